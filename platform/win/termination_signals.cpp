/*
 * Routes SIGINT and SIGTERM into SignalWake and keeps the earlier actions so they can be put back.
 * The mutex guards installing and removing only; the handler takes no lock, since it may interrupt
 * a thread that holds one.
 */
#include "platform/win/termination_signals.h"

#include <errno.h>
#include <signal.h>

#include <mutex>

#include "platform/win/signal_wake.h"

namespace platform::win {
namespace {

constexpr int kSignals[] = {SIGINT, SIGTERM};

std::mutex g_mutex;
bool g_installed = false;
struct sigaction g_previous[2];

void OnTerminationSignal(int signo) {
    const int savedErrno = errno;
    if (!SignalWake::Notify()) {
        // The loop has not taken the first signal: the program is stuck outside it. End it the
        // default way.
        signal(signo, SIG_DFL);
        // The signal is blocked while its handler runs, so the raised one takes effect on return.
        // Either signal counts as the second: SIGINT followed by an untaken SIGTERM ends here too.
        raise(signo);
    }
    errno = savedErrno;
}

}  // namespace

BOOL InstallTerminationSignals() {
    std::lock_guard lock(g_mutex);
    if (g_installed) return 1;
    // The eventfd is made here so that the handler never has to create it.
    if (SignalWake::Fd() < 0) return 0;
    struct sigaction action {};
    action.sa_handler = OnTerminationSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (size_t i = 0; i < std::size(kSignals); ++i) {
        if (sigaction(kSignals[i], &action, &g_previous[i]) != 0) {
            // All or nothing: if SIGTERM fails, SIGINT gets its earlier action back.
            for (size_t j = 0; j < i; ++j) sigaction(kSignals[j], &g_previous[j], nullptr);
            return 0;
        }
    }
    g_installed = true;
    return 1;
}

void RemoveTerminationSignals() {
    std::lock_guard lock(g_mutex);
    if (!g_installed) return;
    for (size_t i = 0; i < std::size(kSignals); ++i) sigaction(kSignals[i], &g_previous[i], nullptr);
    g_installed = false;
}

}  // namespace platform::win
