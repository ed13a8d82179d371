#include "platform/os/wake_event.h"

#include "platform/os/clock.h"

namespace platform::os {

void WakeEvent::Set() {
    {
        std::lock_guard lock(m_mutex);
        m_set = true;
    }
    m_cv.notify_one();
}

bool WakeEvent::Wait(uint32_t ms) {
    return GetClock().WaitEvent(*this, ms);
}

}  // namespace platform::os
