#pragma once
// Outside programs started as children, each with a channel bound to it: one end of a socket pair
// (SOCK_SEQPACKET, so messages keep their bounds) is inherited by the child as descriptor kChannelFd,
// the other stays here. Messages from the child come only through its own channel.
//
// A program is started from a descriptor (DeviceFile) that was checked before: no shell, no search
// path, no arguments beyond its name, so nothing from outside reaches a command line.
#include <sys/types.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace platform::process {

class ChildProcess {
public:
    static constexpr int kChannelFd = 3;
    // The environment variable that names the channel's descriptor for the child.
    static constexpr char kChannelEnv[] = "TK58_CHANNEL_FD";

    // Starts the program held by programFd with argv {name}, the working folder given (the device root
    // when empty) and the parent's environment. Nothing when the start failed (the program could not be
    // executed); the reason is in errno.
    static std::unique_ptr<ChildProcess> Start(int programFd, const std::string& name,
                                               const std::string& workingFolder = {});

    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;
    // A child still running is ended (SIGTERM) and reaped unless it was detached.
    ~ChildProcess();

    pid_t Pid() const { return m_pid; }
    int ChannelFd() const { return m_channel; }

    // One message; false when the child does not take it within timeoutMs (a hung program) or is gone.
    bool Send(std::span<const uint8_t> message, int timeoutMs);
    // One message when one arrives within timeoutMs; an empty optional on time-out or a closed channel.
    std::optional<std::vector<uint8_t>> Receive(int timeoutMs);

    // The exit code once the child has ended (128 + signal when a signal ended it).
    std::optional<int> TryWait();
    int Wait();
    void Terminate();
    // A descriptor that becomes readable when the child ends (pidfd; the caller closes it), -1 when the
    // kernel has none.
    int OpenExitDescriptor() const;
    // Priority levels of the programs' threads (1 in front ... 7 behind), kept and applied as a nice
    // value as far as we may (raising a nice value back needs a privilege we do not ask for).
    void SetPriority(int level);
    int Priority() const { return m_priority; }
    // Leaves the child running on its own when this object goes (the program that replaces us).
    void Detach() { m_detached = true; }

private:
    ChildProcess(pid_t pid, int channel) : m_pid(pid), m_channel(channel) {}
    static int DecodeStatus(int status);

    pid_t m_pid = -1;
    int m_channel = -1;
    std::optional<int> m_exitCode;
    bool m_detached = false;
    int m_priority = 0;
};

}  // namespace platform::process
