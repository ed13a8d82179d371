#pragma once
#include <condition_variable>
#include <cstdint>
#include <mutex>

namespace platform::os {

// An auto-reset event for a thread that would otherwise look at a flag on every period: Set wakes
// the waiter, or is kept for its next Wait. The time-out runs on the injectable clock.
class WakeEvent {
public:
    void Set();
    // Returns true (and resets the event) once it is set, false when ms of the clock passed first.
    bool Wait(uint32_t ms);

private:
    friend class Clock;
    friend class FakeClock;
    // Takes the event if set; m_mutex held.
    bool Take() {
        const bool set = m_set;
        m_set = false;
        return set;
    }

    std::mutex m_mutex;
    std::condition_variable m_cv;
    bool m_set = false;
};

}  // namespace platform::os
