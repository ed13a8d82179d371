/*
 * Starts a program from an open descriptor as a child process, with a packet socket between the
 * two, and follows it until it has ended. Start forks, places the descriptors in the child and
 * then reads a status pipe, so a failed exec comes back as a null result with errno set. Send and
 * Receive use the parent's end of the socket with a time-out. Wait and TryWait reap the child and
 * keep its code in m_exitCode; Terminate and SetPriority look there first, because the process
 * number may be reused after reaping.
 */
#include "platform/process/child_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/os/device_path.h"

extern char** environ;

namespace platform::process {

namespace {

constexpr int kProgramFd = ChildProcess::kChannelFd + 1;
// Above both target numbers, 3 and 4, so neither dup2 in the child can overwrite a source.
constexpr int kFirstSpareFd = 10;

void CloseIfOpen(int fd) {
    if (fd >= 0) close(fd);
}

}  // namespace

std::unique_ptr<ChildProcess> ChildProcess::Start(int programFd, const std::string& name,
                                                  const std::string& workingFolder) {
    if (programFd < 0 || name.empty()) {
        errno = EINVAL;
        return nullptr;
    }
    const std::string folder = workingFolder.empty() ? os::DeviceRoot() : workingFolder;
    int pair[2] = {-1, -1};
    int status[2] = {-1, -1};
    if (socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, pair) != 0) return nullptr;
    // Above the descriptors the child is given, so that placing them cannot overwrite one another.
    const int childEnd = fcntl(pair[1], F_DUPFD_CLOEXEC, kFirstSpareFd);
    const int program = fcntl(programFd, F_DUPFD_CLOEXEC, kFirstSpareFd);
    close(pair[1]);
    if (childEnd < 0 || program < 0 || pipe2(status, O_CLOEXEC) != 0) {
        const int saved = errno;
        CloseIfOpen(pair[0]);
        CloseIfOpen(childEnd);
        CloseIfOpen(program);
        errno = saved;
        return nullptr;
    }

    char* const argv[] = {const_cast<char*>(name.c_str()), nullptr};
    // Our environment, and where the channel is; built before the fork (no allocation after it).
    const std::string channelVar = std::string(kChannelEnv) + "=" + std::to_string(kChannelFd);
    std::vector<char*> envp;
    for (char** e = environ; e && *e; ++e) {
        // The compared length includes the '=', so an inherited setting of the same name is
        // replaced while a longer name with the same beginning stays.
        if (std::strncmp(*e, channelVar.c_str(), std::strlen(kChannelEnv) + 1) != 0) envp.push_back(*e);
    }
    envp.push_back(const_cast<char*>(channelVar.c_str()));
    envp.push_back(nullptr);
    const pid_t pid = fork();
    if (pid == 0) {
        // Only async-signal-safe calls from here on.
        sigset_t none;
        // The signal mask survives exec; without this the program would start with whatever the
        // forking thread had blocked.
        sigemptyset(&none);
        sigprocmask(SIG_SETMASK, &none, nullptr);
        int err = 0;
        // dup2 clears close-on-exec: the channel and the program descriptor (an interpreter opens a
        // script through /dev/fd) survive the exec, nothing else does.
        if (dup2(childEnd, kChannelFd) < 0 || dup2(program, kProgramFd) < 0) err = errno;
        if (err == 0 && !folder.empty() && chdir(folder.c_str()) != 0) err = errno;
        if (err == 0) {
            fexecve(kProgramFd, argv, envp.data());
            err = errno;
        }
        while (write(status[1], &err, sizeof err) < 0 && errno == EINTR) {
        }
        // Not exit(): that would run the parent's exit handlers and flush its copied stdio buffers
        // a second time.
        _exit(127);
    }
    const int forkErrno = errno;
    // The parent's write end has to go before the read below, or the pipe would never report its
    // end after a successful exec.
    close(status[1]);
    close(childEnd);
    close(program);
    if (pid < 0) {
        close(status[0]);
        close(pair[0]);
        errno = forkErrno;
        return nullptr;
    }
    // The status pipe closes on a successful exec; an error number arrives otherwise.
    int childErr = 0;
    ssize_t n;
    do {
        n = read(status[0], &childErr, sizeof childErr);
    } while (n < 0 && errno == EINTR);
    close(status[0]);
    if (n > 0) {
        int ignored = 0;
        // Reaped here because no object will exist to do it.
        while (waitpid(pid, &ignored, 0) < 0 && errno == EINTR) {
        }
        close(pair[0]);
        errno = childErr != 0 ? childErr : ENOEXEC;
        return nullptr;
    }
    return std::unique_ptr<ChildProcess>(new ChildProcess(pid, pair[0]));
}

ChildProcess::~ChildProcess() {
    if (!m_detached && !m_exitCode) {
        // Wait has no time-out, so destruction lasts until the child has ended.
        Terminate();
        Wait();
    }
    CloseIfOpen(m_channel);
}

bool ChildProcess::Send(std::span<const uint8_t> message, int timeoutMs) {
    pollfd p{m_channel, POLLOUT, 0};
    int r;
    do {
        // A signal starts the poll again with the full time-out.
        r = poll(&p, 1, timeoutMs);
    } while (r < 0 && errno == EINTR);
    if (r <= 0 || (p.revents & POLLOUT) == 0) return false;
    const ssize_t n = send(m_channel, message.data(), message.size(), MSG_DONTWAIT | MSG_NOSIGNAL);
    return n == static_cast<ssize_t>(message.size());
}

std::optional<std::vector<uint8_t>> ChildProcess::Receive(int timeoutMs) {
    pollfd p{m_channel, POLLIN, 0};
    int r;
    do {
        r = poll(&p, 1, timeoutMs);
    } while (r < 0 && errno == EINTR);
    if (r <= 0 || (p.revents & POLLIN) == 0) return std::nullopt;
    std::vector<uint8_t> buffer(64 * 1024);
    const ssize_t n = recv(m_channel, buffer.data(), buffer.size(), MSG_DONTWAIT);
    if (n <= 0) return std::nullopt;
    buffer.resize(static_cast<size_t>(n));
    return buffer;
}

// Exit code 3 gives 3, an end by SIGTERM (15) gives 143.
int ChildProcess::DecodeStatus(int status) {
    if (WIFEXITED(status)) return WEXITSTATUS(status);
    if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
    return -1;
}

std::optional<int> ChildProcess::TryWait() {
    if (m_exitCode) return m_exitCode;
    int status = 0;
    pid_t r;
    do {
        r = waitpid(m_pid, &status, WNOHANG);
    } while (r < 0 && errno == EINTR);
    // waitpid gives 0 while the child still runs, and the result then stays empty.
    if (r == m_pid) m_exitCode = DecodeStatus(status);
    return m_exitCode;
}

int ChildProcess::Wait() {
    if (m_exitCode) return *m_exitCode;
    int status = 0;
    pid_t r;
    do {
        r = waitpid(m_pid, &status, 0);
    } while (r < 0 && errno == EINTR);
    // A failed waitpid is kept as -1, so later calls return at once.
    m_exitCode = r == m_pid ? DecodeStatus(status) : -1;
    return *m_exitCode;
}

void ChildProcess::Terminate() {
    if (!m_exitCode && m_pid > 0) kill(m_pid, SIGTERM);
}

}  // namespace platform::process

namespace platform::process {

int ChildProcess::OpenExitDescriptor() const {
#ifdef SYS_pidfd_open
    if (m_pid > 0) return static_cast<int>(syscall(SYS_pidfd_open, m_pid, 0));
#endif
    return -1;
}

void ChildProcess::SetPriority(int level) {
    m_priority = level;
    // Level 1 gives nice 0, level 4 gives 6 and level 7 gives 12. The level is kept even when the
    // call is refused.
    if (m_pid > 0 && !m_exitCode) (void)setpriority(PRIO_PROCESS, static_cast<id_t>(m_pid), (level - 1) * 2);
}

}  // namespace platform::process
