/*
 * Takes a per-user, per-device-root lock by holding an exclusive flock on a file. Create builds
 * the path from the name and a hash of the device root, checks that the folder is private, then
 * opens and locks the file. The open descriptor is the lock: Held looks only at it, and Release or
 * the end of the process gives it up.
 */
#include "platform/win/named_mutex.h"

#include <errno.h>
#include <fcntl.h>
#include <stdlib.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>

#include "platform/os/device_path.h"
#include "platform/os/utf16.h"

namespace platform::win {
namespace {

constexpr std::uint64_t kFnvOffset = 0xcbf29ce484222325ULL;
// The standard 64-bit FNV parameters. Another program computes the same file name, so a change
// here would make the two look at different locks.
constexpr std::uint64_t kFnvPrime = 0x100000001b3ULL;

// The name becomes one path component. A separator could lead out of the lock folder, and an
// embedded NUL would cut the path short in open.
bool IsPlainName(const std::string& name) {
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos &&
           name.find('\\') == std::string::npos && name.find('\0') == std::string::npos;
}

std::uint64_t Fnv1a(std::string_view text) {
    std::uint64_t hash = kFnvOffset;
    for (const char c : text) {
        // The cast keeps bytes from 0x80 up from being sign-extended into the upper bits where
        // char is signed.
        hash ^= static_cast<unsigned char>(c);
        hash *= kFnvPrime;
    }
    return hash;
}

// Someone else who could create or swap files in the folder could take or fake the lock.
bool IsPrivateFolder(const std::string& folder) {
    if (mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) return false;
    struct stat st {};
    // lstat does not follow a link, so a link in the folder's place fails the directory test. Any
    // group or other permission bit refuses the folder: mode 0750 leaves 050 after the mask.
    return lstat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == geteuid() &&
           (st.st_mode & 077) == 0;
}

}  // namespace

std::string NamedMutex::LockFolder() {
    // The runtime folder only when it is there: a session without one (a CI job, su) still locks.
    const char* runtime = getenv("XDG_RUNTIME_DIR");
    struct stat st {};
    if (runtime && runtime[0] == '/' && stat(runtime, &st) == 0 && S_ISDIR(st.st_mode))
        return std::string(runtime) + "/tk58";
    // For user 1000 this gives /tmp/tk58-1000.
    return "/tmp/tk58-" + std::to_string(geteuid());
}

std::string NamedMutex::LockFile(std::u16string_view name) {
    const std::string file = os::ToUtf8(name);
    const std::string root = os::DeviceRoot();
    if (root.empty() || !IsPlainName(file)) return {};
    char hash[17];
    std::snprintf(hash, sizeof hash, "%016llx", static_cast<unsigned long long>(Fnv1a(root)));
    return LockFolder() + "/" + file + "." + hash;
}

NamedMutex::Result NamedMutex::Create(std::u16string_view name) {
    // Must come first: flock belongs to the open file, so a lock this object still held would make
    // its own second Create answer AlreadyExists.
    Release();
    const std::string path = LockFile(name);
    if (path.empty() || !IsPrivateFolder(LockFolder())) return Result::Failed;
    // The lock file is never followed through a link.
    const int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) return Result::Failed;
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        // Saved because close may overwrite errno, which tells a held lock from a real failure.
        const int error = errno;
        close(fd);
        return error == EWOULDBLOCK ? Result::AlreadyExists : Result::Failed;
    }
    m_fd = fd;
    return Result::Created;
}

// The file stays on disk. Were it deleted, one process could hold the old file while another locks
// a new one at the same path.
void NamedMutex::Release() {
    if (m_fd < 0) return;
    flock(m_fd, LOCK_UN);
    close(m_fd);
    m_fd = -1;
}

}  // namespace platform::win
