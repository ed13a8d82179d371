/*
 * Sends each line to a sink and to a file descriptor, whichever are set, with one mutex guarding
 * both targets and the whole write.
 */
#include "platform/uiengine/console_output.h"

#include <errno.h>
#include <sys/socket.h>
#include <unistd.h>

namespace platform::uiengine {

void ConsoleOutput::SetTarget(int fd, bool socket) {
    std::lock_guard lock(m_mutex);
    m_fd = fd;
    m_socket = socket;
}

void ConsoleOutput::SetSink(std::function<void(const std::string&)> sink) {
    std::lock_guard lock(m_mutex);
    m_sink = std::move(sink);
}

void ConsoleOutput::WriteLine(const std::string& line) {
    std::lock_guard lock(m_mutex);
    // The sink gets the line without its line end, also when there is no console. It runs under
    // the lock, so it must not call back into this object.
    if (m_sink) m_sink(line);
    if (m_fd < 0) return;
    const std::string text = line + "\n";
    size_t done = 0;
    // One call may take only part of the text, so done counts the bytes already written.
    while (done < text.size()) {
        const ssize_t n = m_socket ? send(m_fd, text.data() + done, text.size() - done, MSG_NOSIGNAL)
                                   : write(m_fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;
        done += static_cast<size_t>(n);
    }
}

}  // namespace platform::uiengine
