/*
 * Runs a line-based console on a worker thread, fed by a given descriptor or by a local socket
 * that takes one client at a time. Serve splits the input into lines, passes each to the handler
 * and writes its answer to m_output. An eventfd, m_stopFd, wakes the thread out of its waits. Both
 * start methods begin with Stop, so starting again replaces the running channel, and Stop also
 * clears up after a failed thread start.
 */
#include "platform/uiengine/console_channel.h"

#include <errno.h>
#include <limits.h>
#include <poll.h>
#include <stdlib.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <sys/un.h>
#include <unistd.h>

namespace platform::uiengine {
namespace {

// A client that stops reading must not hold the main thread's output for long.
constexpr int kClientSendTimeoutSeconds = 2;

// Waits until fd is readable (true) or the stop fd fires (false).
bool WaitReadable(int fd, int stopFd) {
    for (;;) {
        pollfd fds[2] = {{fd, POLLIN, 0}, {stopFd, POLLIN, 0}};
        const int n = poll(fds, 2, -1);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return false;
        // Stop is looked at first, so it wins over input that is waiting too. A hang-up on fd also
        // sets revents; it counts as readable so that the following read can report the end.
        if (fds[1].revents) return false;
        if (fds[0].revents) return true;
    }
}

// Returns false so that a failing start can report and return in one statement.
bool SetError(std::string* error, std::string text) {
    if (error) *error = std::move(text);
    return false;
}

}  // namespace

bool ConsoleChannel::MakeStopFd() {
    // Nothing reads the counter, so after one write it stays readable and each later wait ends at
    // once as well.
    m_stopFd = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    return m_stopFd >= 0;
}

// Closed means the input ended or failed, Stopped that the channel is being shut down. A read may
// hold part of a line or several: after "ab\ncd" the handler gets "ab" and "cd" waits in pending.
ConsoleChannel::End ConsoleChannel::Serve(int fd, const LineHandler& onLine, const std::stop_token& stop) {
    std::string pending;
    // True while the rest of an overlong line is being skipped, up to its line end.
    bool discarding = false;
    char buf[4096];
    auto handle = [&](std::string_view line) {
        if (const auto answer = onLine(line)) m_output.WriteLine(*answer);
    };
    while (!stop.stop_requested()) {
        if (!WaitReadable(fd, m_stopFd)) return End::Stopped;
        const ssize_t n = read(fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            if (!pending.empty() && !discarding) handle(pending);  // a last line without its line end
            return End::Closed;
        }
        pending.append(buf, static_cast<size_t>(n));
        size_t start = 0;
        for (size_t nl; (nl = pending.find('\n', start)) != std::string::npos; start = nl + 1) {
            // An overlong line gets one error, given when its line end arrives, whether it came in
            // one read or was thrown away piece by piece.
            if (discarding || nl - start > kMaxLine) {
                discarding = false;
                m_output.WriteLine("error line too long");
            } else {
                handle(std::string_view(pending).substr(start, nl - start));
            }
            if (stop.stop_requested()) return End::Stopped;
        }
        pending.erase(0, start);
        // Bounds the memory for a line that does not end: what has gathered is dropped and the
        // flag remembers that the rest belongs to it.
        if (pending.size() > kMaxLine) {
            discarding = true;
            pending.clear();
        }
    }
    return End::Stopped;
}

bool ConsoleChannel::StartStream(int inputFd, int outputFd, LineHandler onLine, EndHandler onEnd) {
    Stop();
    if (inputFd < 0 || !MakeStopFd()) return false;
    m_output.SetTarget(outputFd, false);
    const bool started = m_thread.Start(
        [this, inputFd, onLine = std::move(onLine), onEnd = std::move(onEnd)](std::stop_token stop) {
            // onEnd runs on the worker thread, and only when the input ended by itself, not after
            // a stop. inputFd is not closed here.
            if (Serve(inputFd, onLine, stop) == End::Closed && onEnd) onEnd();
        },
        platform::os::WorkerThread::Priority::Normal, "UiConsole");
    if (!started) Stop();
    return started;
}

bool ConsoleChannel::StartSocket(const std::string& path, LineHandler onLine, std::string* error) {
    Stop();
    const auto slash = path.rfind('/');
    // "ui.sock" gives folder ".", "/ui.sock" gives "/" and "/run/x/ui.sock" gives "/run/x".
    const std::string folder = slash == std::string::npos ? "." : (slash == 0 ? "/" : path.substr(0, slash));
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    if (name.empty() || name == "." || name == "..") return SetError(error, "bad socket path '" + path + "'");

    char real[PATH_MAX];
    struct stat st {};
    // Links in the folder are resolved first, and the resolved path is used from here on, so the
    // folder checked is the one bound in.
    if (!realpath(folder.c_str(), real) || stat(real, &st) != 0 || !S_ISDIR(st.st_mode))
        return SetError(error, "no folder '" + folder + "'");
    // In such a folder other ordinary users cannot create, remove or swap the socket's name.
    if (st.st_uid != geteuid() || (st.st_mode & (S_IWGRP | S_IWOTH)) != 0)
        return SetError(error,
                        "folder '" + folder + "' must belong to this user and be writable by nobody else");
    const std::string full = std::string(real) + "/" + name;
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    // A path as long as the array is refused as well, which leaves room for the closing zero.
    if (full.size() >= sizeof addr.sun_path) return SetError(error, "socket path too long");
    full.copy(addr.sun_path, full.size());

    // bind fails on a name that exists, so an old socket has to go. lstat does not follow links,
    // so a link is refused instead of having its target judged.
    if (lstat(full.c_str(), &st) == 0) {
        if (!S_ISSOCK(st.st_mode)) return SetError(error, "'" + full + "' exists and is not a socket");
        unlink(full.c_str());  // left by an earlier run
    }
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return SetError(error, "no socket");
    // The mode is set before listen, so no connection is accepted under wider permissions. The
    // stop descriptor is made last, so a failure here leaves only the socket and its name to undo.
    if (bind(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) != 0 ||
        chmod(full.c_str(), 0600) != 0 || listen(fd, 1) != 0 || !MakeStopFd()) {
        close(fd);
        unlink(full.c_str());
        return SetError(error, "cannot listen on '" + full + "'");
    }
    // From here on Stop closes the socket and removes its name.
    m_listenFd = fd;
    m_socketPath = full;

    const bool started = m_thread.Start([this, onLine = std::move(onLine)](std::stop_token stop) {
        while (!stop.stop_requested() && WaitReadable(m_listenFd, m_stopFd)) {
            const int client = accept4(m_listenFd, nullptr, nullptr, SOCK_CLOEXEC);
            if (client < 0) continue;
            ucred peer{};
            socklen_t len = sizeof peer;
            // Checks the user behind the connection as well as the file mode; another user's
            // client, root included, is dropped and the loop waits for the next.
            if (getsockopt(client, SOL_SOCKET, SO_PEERCRED, &peer, &len) != 0 || peer.uid != geteuid()) {
                close(client);
                continue;
            }
            const timeval timeout{kClientSendTimeoutSeconds, 0};
            setsockopt(client, SOL_SOCKET, SO_SNDTIMEO, &timeout, sizeof timeout);
            m_output.SetTarget(client, true);
            const End end = Serve(client, onLine, stop);
            // Output is detached before the close, because the system may soon give the same
            // descriptor number to something else.
            m_output.SetTarget(-1, false);
            close(client);
            // A client that merely left leads back to accept; only a stop ends the loop.
            if (end == End::Stopped) break;
        }
    });
    if (!started) {
        Stop();
        return SetError(error, "no reader thread");
    }
    return true;
}

// Can be called repeatedly or with nothing started, since each descriptor is checked first and
// then set to -1.
void ConsoleChannel::Stop() {
    if (m_stopFd >= 0) {
        const uint64_t one = 1;
        // Must precede the thread's Stop: poll waits without a timeout and would not notice a stop
        // request by itself.
        [[maybe_unused]] const ssize_t n = write(m_stopFd, &one, sizeof one);
    }
    m_thread.Stop();
    m_output.SetTarget(-1, false);
    // The descriptors go only after the thread's Stop, as the worker waits on both of them.
    if (m_listenFd >= 0) close(m_listenFd);
    m_listenFd = -1;
    if (!m_socketPath.empty()) unlink(m_socketPath.c_str());
    m_socketPath.clear();
    if (m_stopFd >= 0) close(m_stopFd);
    m_stopFd = -1;
}

}  // namespace platform::uiengine
