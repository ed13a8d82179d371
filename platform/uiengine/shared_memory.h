#pragma once
// Named shared memory for the pictures that program code draws and the layout shows (wallpapers,
// colour swatches). Opening a name that is already open shares the same pages.
//
// A named block is POSIX shared memory called "/tk58.<H>.<name>", H the first 16 hex digits of the
// SHA-256 of the device root's absolute path (while no root is set, "p<process id>" stands for H), so
// that any process that knows the root and the name opens the same pixels. Names are 1 to 64
// characters of A-Z, a-z, 0-9, '_', '-' and '.'; anything else is refused. A block is created
// exclusively with mode 0600; an existing one is opened only when it is a regular block of this user,
// not readable by others, and at least as large as asked. The process unlinks a block when its last
// holder in the process closes it; blocks an earlier program left on the same root are removed at
// start (RemoveStaleBlocks). Unnamed blocks are private memfd memory.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace platform::uiengine {

class NamedSharedMemory {
public:
    enum class Result {
        Created,  // a new zero-filled block
        Opened,   // the block of that name existed already; its pages are shared
        Failed,   // size 0, a refused name, an existing block smaller than size or not ours, or no memory
    };

    NamedSharedMemory() = default;
    ~NamedSharedMemory() { Close(); }
    NamedSharedMemory(const NamedSharedMemory&) = delete;
    NamedSharedMemory& operator=(const NamedSharedMemory&) = delete;

    // Maps size bytes of the block called name read-write (an empty name makes a private block).
    // Closes what this object held before.
    Result Open(std::u16string_view name, size_t size);
    void Close();
    uint8_t* Data() const { return m_data; }
    size_t Size() const { return m_size; }

    static bool IsValidName(std::u16string_view name);
    // The system name of a block ("/tk58.<H>.<name>"); empty for a refused name.
    static std::string SystemName(std::u16string_view name);
    // Unlinks the blocks of the current device root's prefix that this process does not hold (one
    // program per root). Answers how many were removed.
    static int RemoveStaleBlocks();

private:
    std::string m_systemName;
    uint8_t* m_data = nullptr;
    size_t m_size = 0;
    bool m_named = false;
};

}  // namespace platform::uiengine
