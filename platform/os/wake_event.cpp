#include "platform/os/wake_event.h"

#include <linux/futex.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

#include "platform/os/clock.h"

namespace platform::os {
namespace {

static_assert(sizeof(std::atomic<uint32_t>) == sizeof(uint32_t) && std::atomic<uint32_t>::is_always_lock_free,
              "the event's flag is the futex word");

uint32_t* Word(std::atomic<uint32_t>& flag) {
    return reinterpret_cast<uint32_t*>(&flag);
}

}  // namespace

void WakeEvent::Set() {
    if (m_set.exchange(1, std::memory_order_acq_rel) == 0)
        syscall(SYS_futex, Word(m_set), FUTEX_WAKE_PRIVATE, 1, nullptr, nullptr, 0);
}

bool WakeEvent::Wait(uint32_t ms) {
    return GetClock().WaitEvent(*this, ms);
}

void WakeEvent::BlockFor(uint32_t ms) {
    const timespec wait{static_cast<time_t>(ms / 1000), static_cast<long>(ms % 1000) * 1000000L};
    // Returns at once when the flag is no longer 0: a Set between the look and the wait is not lost.
    syscall(SYS_futex, Word(m_set), FUTEX_WAIT_PRIVATE, 0, &wait, nullptr, 0);
}

}  // namespace platform::os
