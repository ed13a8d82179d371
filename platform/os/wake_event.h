#pragma once
#include <atomic>
#include <cstdint>

namespace platform::os {

// An auto-reset event for a thread that would otherwise look at a flag on every period: Set wakes
// the waiter, or is kept for its next Wait. The time-out runs on the injectable clock. A wait that
// times out costs one system call and touches nothing else.
class WakeEvent {
public:
    void Set();
    // Returns true (and resets the event) once it is set, false when ms of the clock passed first.
    bool Wait(uint32_t ms);

private:
    friend class Clock;
    friend class FakeClock;
    bool Take() { return m_set.exchange(0, std::memory_order_acq_rel) != 0; }
    // Blocks while the event is clear, at most ms of real time (less when a signal interrupts).
    void BlockFor(uint32_t ms);

    std::atomic<uint32_t> m_set{0};  // also the kernel's wait word
};

}  // namespace platform::os
