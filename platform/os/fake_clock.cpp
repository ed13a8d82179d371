/*
 * Manual time shared between threads: sleepers wait on one condition variable until Advance moves
 * m_now far enough, and a test thread steps them by pairing AwaitSleeps with Advance.
 */
#include "platform/os/fake_clock.h"

#include "platform/os/wake_event.h"

namespace platform::os {

void FakeClock::Sleep(uint32_t ms) {
    if (m_sleepAdvances) {
        Advance(ms);
        return;
    }
    std::unique_lock lock(m_mutex);
    const uint32_t until = m_now.load() + ms;
    ++m_sleeps;
    m_lastSleepEnd = until;
    m_cv.notify_all();
    // The signed difference keeps the comparison right when the 32-bit count wraps: now 0xFFFFFFF0
    // and until 0x10 give -32, so the sleep goes on.
    m_cv.wait(lock, [&] { return static_cast<int32_t>(m_now.load() - until) >= 0; });
}

uint32_t FakeClock::AwaitSleeps(uint64_t n) {
    std::unique_lock lock(m_mutex);
    m_cv.wait(lock, [&] { return m_sleeps >= n; });
    return m_lastSleepEnd;
}

bool FakeClock::WaitEvent(WakeEvent& event, uint32_t ms) {
    const uint32_t until = m_now.load() + ms;
    for (;;) {
        if (event.Take()) return true;
        if (m_sleepAdvances) {
            Advance(ms);
            return false;
        }
        if (static_cast<int32_t>(m_now.load() - until) >= 0) return false;
        // Advance does not know the event: look at the fake time again after a short real wait.
        event.BlockFor(1);
    }
}

void FakeClock::Advance(uint32_t ms) {
    {
        // Changed under the mutex, so that a sleeper between its check and its wait cannot miss
        // the notify.
        std::lock_guard lock(m_mutex);
        m_now += ms;
    }
    m_cv.notify_all();
}

}  // namespace platform::os
