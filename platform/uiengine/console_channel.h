#pragma once
// The console's transport: a reader thread on a stream (standard input) or on a Unix socket that
// serves one client at a time. Each complete line goes to the line handler (which runs it on the
// main thread and answers); its answer is written to the same console.
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "platform/os/worker_thread.h"
#include "platform/uiengine/console_output.h"

namespace platform::uiengine {

class ConsoleChannel {
public:
    using LineHandler = std::function<std::optional<std::string>(std::string_view line)>;
    using EndHandler = std::function<void()>;

    // Longer lines are answered "error line too long" and dropped.
    static constexpr size_t kMaxLine = 64 * 1024;

    explicit ConsoleChannel(ConsoleOutput& output) : m_output(output) {}
    ~ConsoleChannel() { Stop(); }
    ConsoleChannel(const ConsoleChannel&) = delete;
    ConsoleChannel& operator=(const ConsoleChannel&) = delete;

    // Reads lines from inputFd; answers and output lines go to outputFd. onEnd runs when the input ends.
    bool StartStream(int inputFd, int outputFd, LineHandler onLine, EndHandler onEnd);
    // Listens on a Unix socket at path. The folder of path must be a directory of this user that
    // nobody else can write; the socket is made mode 0600 (a stale socket there is replaced), and a
    // client of another user is hung up on. false with a reason when it cannot listen.
    bool StartSocket(const std::string& path, LineHandler onLine, std::string* error);
    // Ends the reader (also while it waits for input) and removes the socket.
    void Stop();

private:
    enum class End { Stopped, Closed };
    End Serve(int fd, const LineHandler& onLine, const std::stop_token& stop);
    bool MakeStopFd();

    ConsoleOutput& m_output;
    os::WorkerThread m_thread;
    int m_stopFd = -1;
    int m_listenFd = -1;
    std::string m_socketPath;
};

}  // namespace platform::uiengine
