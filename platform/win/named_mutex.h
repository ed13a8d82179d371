#pragma once
// The single-instance lock: a named lock that the operating system frees when the holding process
// dies, however it dies. It is an exclusive flock on the file ROOT/.lock/<name> below the device
// root; a second holder, in this or another process, finds it taken.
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

private:
    int m_fd = -1;
};

}  // namespace platform::win
