#pragma once
#include <atomic>
#include <condition_variable>
#include <mutex>

#include "platform/os/clock.h"

namespace platform::os {

// Test fake: time moves only when the test calls Advance. Sleep blocks until enough time was
// advanced (or returns at once with SetSleepAdvances(true), which advances time by the sleep).
class FakeClock final : public Clock {
public:
    explicit FakeClock(uint32_t start = 0) : m_now(start) {}
    uint32_t TickCount() override { return m_now.load(); }
    void Sleep(uint32_t ms) override;
    // Waits until the event is set or the clock was advanced by ms (with SetSleepAdvances(true): the
    // event or, at once, an advance by ms).
    bool WaitEvent(WakeEvent& event, uint32_t ms) override;
    void Advance(uint32_t ms);
    void SetSleepAdvances(bool on) { m_sleepAdvances = on; }
    // Blocks until Sleep was entered n times in all: a thread that sleeps between its steps has then
    // finished the step before. Returns the time the latest Sleep ends at.
    uint32_t AwaitSleeps(uint64_t n);

private:
    std::atomic<uint32_t> m_now;
    std::atomic<bool> m_sleepAdvances{false};
    uint64_t m_sleeps = 0;        // under m_mutex
    uint32_t m_lastSleepEnd = 0;  // under m_mutex
    std::mutex m_mutex;
    std::condition_variable m_cv;
};

// Installs a FakeClock for the lifetime of the guard.
class ScopedFakeClock {
public:
    explicit ScopedFakeClock(uint32_t start = 0) : m_clock(start) { SetClock(&m_clock); }
    ~ScopedFakeClock() { SetClock(nullptr); }
    FakeClock& operator*() { return m_clock; }
    FakeClock* operator->() { return &m_clock; }

private:
    FakeClock m_clock;
};

}  // namespace platform::os
