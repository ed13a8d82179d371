/*
 * Opens regular files by device path, reads and hashes them through an owned descriptor, and
 * copies one file over another. Both ways of opening go through OpenRegular, and a DeviceFile
 * closes its descriptor when it goes. Reading uses pread with explicit offsets, so the
 * descriptor's own position does not matter to ReadAll or the copy.
 */
#include "platform/process/device_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <string>

#include "platform/os/device_path.h"

namespace platform::process {

namespace {

bool WriteAll(int fd, const uint8_t* bytes, size_t count) {
    // write may take only a part: after 40000 of 65536 bytes the loop goes on with the remaining
    // 25536.
    while (count > 0) {
        const ssize_t n = write(fd, bytes, count);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        bytes += n;
        count -= static_cast<size_t>(n);
    }
    return true;
}

}  // namespace

namespace {

std::optional<int> OpenRegular(std::u16string_view devicePath, int flags) {
    const std::optional<std::string> host = os::ResolveDevicePath(devicePath);
    if (!host) return std::nullopt;
    // Without waiting: opening a FIFO for reading would block until someone writes to it.
    const int fd = open(host->c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | flags);
    if (fd < 0) return std::nullopt;
    struct stat st {};
    // The type is checked on the open descriptor, so a change of the path in between does not
    // matter; F_SETFL 0 then removes O_NONBLOCK.
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || fcntl(fd, F_SETFL, 0) != 0) {
        close(fd);
        return std::nullopt;
    }
    return fd;
}

}  // namespace

std::optional<DeviceFile> DeviceFile::OpenNoLink(std::u16string_view devicePath) {
    const std::optional<int> fd = OpenRegular(devicePath, O_NOFOLLOW);
    if (!fd) return std::nullopt;
    return DeviceFile(*fd);
}

std::optional<DeviceFile> DeviceFile::Open(std::u16string_view devicePath) {
    const std::optional<int> fd = OpenRegular(devicePath, 0);
    if (!fd) return std::nullopt;
    return DeviceFile(*fd);
}

DeviceFile::DeviceFile(DeviceFile&& other) noexcept : m_fd(other.m_fd) {
    // The emptied source must not close the descriptor again.
    other.m_fd = -1;
}

DeviceFile& DeviceFile::operator=(DeviceFile&& other) noexcept {
    if (this != &other) {
        if (m_fd >= 0) close(m_fd);
        m_fd = other.m_fd;
        other.m_fd = -1;
    }
    return *this;
}

DeviceFile::~DeviceFile() {
    if (m_fd >= 0) close(m_fd);
}

std::optional<Digest> DeviceFile::Sha256() const {
    return Sha256OfDescriptor(m_fd);
}

std::optional<std::vector<uint8_t>> DeviceFile::ReadAll(size_t maxBytes) const {
    std::vector<uint8_t> out;
    uint8_t buffer[64 * 1024];
    off_t at = 0;
    for (;;) {
        const ssize_t n = pread(m_fd, buffer, sizeof buffer, at);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return std::nullopt;
        if (n == 0) break;
        // Checked before the append: a file of exactly maxBytes passes, one byte more gives
        // nothing. An empty file gives an empty vector.
        if (out.size() + static_cast<size_t>(n) > maxBytes) return std::nullopt;
        out.insert(out.end(), buffer, buffer + n);
        at += n;
    }
    return out;
}

bool CopyDeviceFile(std::u16string_view from, std::u16string_view to, unsigned mode) {
    std::optional<DeviceFile> source = DeviceFile::Open(from);
    if (!source || !os::CreateParentFolders(to)) return false;
    const std::optional<std::string> target = os::ResolveDevicePath(to);
    if (!target) return false;
    // Written beside the target and renamed at the end, so the target keeps its old content until
    // the copy is complete.
    const std::string temporary = *target + ".part";
    // A leftover would make the O_EXCL open fail.
    unlink(temporary.c_str());
    const int out = open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode & 0777);
    if (out < 0) return false;
    // open applies the umask (0755 under 027 becomes 0750); fchmod sets the full mode.
    bool ok = fchmod(out, mode & 0777) == 0;
    uint8_t buffer[64 * 1024];
    off_t at = 0;
    while (ok) {
        const ssize_t n = pread(source->Descriptor(), buffer, sizeof buffer, at);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            ok = n == 0;
            break;
        }
        ok = WriteAll(out, buffer, static_cast<size_t>(n));
        at += n;
    }
    // close stands first so that it runs after a failure too, and its own error counts.
    ok = close(out) == 0 && ok;
    if (ok) ok = std::rename(temporary.c_str(), target->c_str()) == 0;
    if (!ok) unlink(temporary.c_str());
    return ok;
}

}  // namespace platform::process
