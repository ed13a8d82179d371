#pragma once
#include <cstdint>

namespace platform::os {

class WakeEvent;

// The injectable clock: every tick count, sleep and timer of the system goes through it, so that
// tests advance time instead of waiting.
class Clock {
public:
    virtual ~Clock() = default;
    // Milliseconds since an arbitrary start, wrapping at 2^32 like the original tick count.
    virtual uint32_t TickCount() = 0;
    virtual void Sleep(uint32_t ms) = 0;
    // Waits for the event or ms of this clock, whichever comes first; true when the event came. The
    // base waits in real time.
    virtual bool WaitEvent(WakeEvent& event, uint32_t ms);
};

// The clock in force: the real monotonic clock unless a test installed another.
Clock& GetClock();
// Installs a clock (nullptr restores the real one). The caller keeps ownership.
void SetClock(Clock* clock);

inline uint32_t TickCount() { return GetClock().TickCount(); }
inline void Sleep(uint32_t ms) { GetClock().Sleep(ms); }

}  // namespace platform::os
