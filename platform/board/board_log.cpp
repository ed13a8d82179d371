#include "platform/board/board_log.h"

#include <fcntl.h>
#include <unistd.h>

#include "platform/os/device_path.h"

namespace platform::board {

void AppendBoardLog(std::string_view text) {
    if (text.empty()) return;
    const auto path = os::ResolveDevicePath(std::u16string_view(kBoardLogPath));
    if (!path) return;
    const int fd = ::open(path->c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (fd < 0) return;
    // One write per text, so that lines of concurrent callers never mix.
    size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n <= 0) break;
        done += static_cast<size_t>(n);
    }
    ::close(fd);
}

}  // namespace platform::board
