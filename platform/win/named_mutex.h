#pragma once
// The single-instance lock: a named lock that the operating system frees when the holding process
// dies, however it dies. It is an exclusive flock on a file of this user's lock folder
// ($XDG_RUNTIME_DIR/tk58 when that folder exists, else /tmp/tk58-UID; made 0700 and refused when anyone
// else owns it or may write it), named NAME.HASH, HASH being the 64-bit FNV-1a of the canonical
// device root path in 16 hex digits. The lock is kept outside the device root so that deleting and
// re-making the root cannot take it away from a program that runs on it; tools/run computes the
// same path to find out whether a root is in use.
#include <string>
#include <string_view>

namespace platform::win {

class NamedMutex {
public:
    enum class Result {
        Created,        // this object now holds the lock
        AlreadyExists,  // another holder has it; this object holds nothing
        Failed,         // no device root, a bad name, or the lock file cannot be opened
    };

    NamedMutex() = default;
    ~NamedMutex() { Release(); }
    NamedMutex(const NamedMutex&) = delete;
    NamedMutex& operator=(const NamedMutex&) = delete;

    // Takes the lock named name (a plain file name: no slashes, not "." or ".."). Releases a lock this
    // object held before.
    Result Create(std::u16string_view name);
    void Release();
    bool Held() const { return m_fd >= 0; }

    // The folder of the lock files, and the file of the lock name on the current device root
    // (empty without a root or for a bad name).
    static std::string LockFolder();
    static std::string LockFile(std::u16string_view name);

private:
    int m_fd = -1;
};

}  // namespace platform::win
