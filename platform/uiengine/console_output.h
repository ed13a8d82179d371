#pragma once
// Where the console's lines go: the console's file descriptor (standard output or the connected
// client) and, for tests, a sink. Each line is written whole under one lock, so lines of different
// threads never mix.
#include <functional>
#include <mutex>
#include <string>

namespace platform::uiengine {

class ConsoleOutput {
public:
    // fd -1: no console. A socket is written without raising SIGPIPE.
    void SetTarget(int fd, bool socket);
    void SetSink(std::function<void(const std::string&)> sink);
    // Writes line plus a line end. A failing target drops the line.
    void WriteLine(const std::string& line);

private:
    std::mutex m_mutex;
    int m_fd = -1;
    bool m_socket = false;
    std::function<void(const std::string&)> m_sink;
};

}  // namespace platform::uiengine
