#include "platform/os/fake_clock.h"

namespace platform::os {

void FakeClock::Sleep(uint32_t ms) {
    if (m_sleepAdvances) {
        Advance(ms);
        return;
    }
    std::unique_lock lock(m_mutex);
    const uint32_t until = m_now.load() + ms;
    m_cv.wait(lock, [&] { return static_cast<int32_t>(m_now.load() - until) >= 0; });
}

void FakeClock::Advance(uint32_t ms) {
    {
        std::lock_guard lock(m_mutex);
        m_now += ms;
    }
    m_cv.notify_all();
}

}  // namespace platform::os
