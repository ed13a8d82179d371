#include "platform/win/named_mutex.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/os/device_path.h"
#include "platform/os/utf16.h"

namespace platform::win {
namespace {

bool IsPlainName(const std::string& name) {
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos &&
           name.find('\\') == std::string::npos && name.find('\0') == std::string::npos;
}

}  // namespace

NamedMutex::Result NamedMutex::Create(std::u16string_view name) {
    Release();
    const std::string file = os::ToUtf8(name);
    const std::string root = os::DeviceRoot();
    if (root.empty() || !IsPlainName(file)) return Result::Failed;
    const std::string folder = root + "/.lock";
    if (mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) return Result::Failed;
    // The lock file is never followed through a link.
    const int fd = open((folder + "/" + file).c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) return Result::Failed;
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int error = errno;
        close(fd);
        return error == EWOULDBLOCK ? Result::AlreadyExists : Result::Failed;
    }
    m_fd = fd;
    return Result::Created;
}

void NamedMutex::Release() {
    if (m_fd < 0) return;
    flock(m_fd, LOCK_UN);
    close(m_fd);
    m_fd = -1;
}

}  // namespace platform::win
