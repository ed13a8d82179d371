#pragma once
// Named shared memory for the pictures that program code draws and the layout shows (wallpapers,
// colour swatches). Opening a name that is already open shares the same pages. The blocks are memfd
// memory named inside this process only: no other process can open them, and nothing is left behind
// when the process dies. A block lives while any holder has it open.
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
        Failed,   // size 0, an existing block smaller than size, or no memory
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

private:
    std::u16string m_name;
    uint8_t* m_data = nullptr;
    size_t m_size = 0;
    bool m_named = false;
};

}  // namespace platform::uiengine
