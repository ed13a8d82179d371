#pragma once
// The timers of the message loop. Pure bookkeeping over tick counts (no clock of its own), so that
// the coalescing rule can be checked with any tick values.
#include <cstdint>
#include <optional>
#include <vector>

#include "platform/win/win_types.h"

namespace platform::win {

class TimerList {
public:
    struct Fired {
        WindowHandle window = nullptr;
        uintptr_t id = 0;
        TimerProc callback = nullptr;
    };

    static constexpr uint32_t kMinimumInterval = 10;

    // Sets or replaces a timer first due at now + ms (see SetTimer for the id rules). 0 on refusal.
    uintptr_t Set(WindowHandle window, uintptr_t id, uint32_t ms, TimerProc callback, uint32_t now);
    bool Kill(WindowHandle window, uintptr_t id);
    void KillAll(WindowHandle window);
    // The callback of a live timer (null when it has none); false when the timer does not exist.
    bool Find(WindowHandle window, uintptr_t id, TimerProc* callback) const;

    // The most overdue timer that is due at now, rescheduled to its next due time after now: after a
    // stall of several intervals it fires once and keeps its phase. Nothing when none is due.
    std::optional<Fired> TakeDue(uint32_t now);
    // Milliseconds until the next timer is due (0 when one is due), nothing without timers.
    std::optional<uint32_t> TimeToNext(uint32_t now) const;
    bool Empty() const { return m_timers.empty(); }

private:
    struct Timer {
        WindowHandle window;
        uintptr_t id;
        uint32_t interval;
        uint32_t due;
        TimerProc callback;
    };
    Timer* Lookup(WindowHandle window, uintptr_t id);

    std::vector<Timer> m_timers;
    uintptr_t m_nextFreeId = 1;
};

}  // namespace platform::win
