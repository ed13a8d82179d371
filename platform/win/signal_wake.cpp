/*
 * Carries one pending note from a signal handler to the loop through an atomic flag and an
 * eventfd. The flag holds the truth; the eventfd only wakes a poll. Fd has to run before the first
 * Notify for that wake to happen.
 */
#include "platform/win/signal_wake.h"

#include <sys/eventfd.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>

namespace platform::win {
namespace {

std::atomic<int> g_fd{-1};
std::atomic<int> g_pending{0};
static_assert(std::atomic<int>::is_always_lock_free, "the signal handler needs lock-free atomics");

}  // namespace

int SignalWake::Fd() {
    int fd = g_fd.load();
    if (fd >= 0) return fd;
    const int made = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    if (made < 0) return -1;
    // On a lost race the exchange loads the winner's descriptor into fd, so all callers share one.
    if (!g_fd.compare_exchange_strong(fd, made)) {
        close(made);  // another thread made it first
        return fd;
    }
    return made;
}

bool SignalWake::Notify() {
    if (g_pending.exchange(1) != 0) return false;
    const int fd = g_fd.load();
    if (fd >= 0) {
        const uint64_t one = 1;
        [[maybe_unused]] const ssize_t n = write(fd, &one, sizeof one);
    }
    return true;
}

bool SignalWake::Take() {
    if (g_pending.load() == 0) return false;
    const int fd = g_fd.load();
    if (fd >= 0) {
        uint64_t count = 0;
        [[maybe_unused]] const ssize_t n = read(fd, &count, sizeof count);
    }
    // Cleared after the read. In the other order, a signal in between could have its wake-up
    // drained while its note stayed set.
    g_pending.store(0);
    return true;
}

}  // namespace platform::win
