#include "platform/uiengine/shared_memory.h"

#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <map>
#include <mutex>

namespace platform::uiengine {
namespace {

// The named blocks of the process: name -> memfd and how many holders have it open.
struct Block {
    int fd = -1;
    size_t size = 0;
    int holders = 0;
};

struct Registry {
    std::mutex mutex;
    std::map<std::u16string, Block> blocks;
};
Registry& R() {
    static Registry* const registry = new Registry();  // holders may close during exit
    return *registry;
}

int MakeBlock(size_t size) {
    const int fd = memfd_create("tk58-picture", MFD_CLOEXEC);
    if (fd < 0) return -1;
    if (ftruncate(fd, static_cast<off_t>(size)) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

uint8_t* Map(int fd, size_t size) {
    void* p = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    return p == MAP_FAILED ? nullptr : static_cast<uint8_t*>(p);
}

}  // namespace

NamedSharedMemory::Result NamedSharedMemory::Open(std::u16string_view name, size_t size) {
    Close();
    if (size == 0) return Result::Failed;
    if (name.empty()) {
        const int fd = MakeBlock(size);
        if (fd < 0) return Result::Failed;
        m_data = Map(fd, size);
        close(fd);  // the mapping keeps the memory
        if (!m_data) return Result::Failed;
        m_size = size;
        return Result::Created;
    }

    std::lock_guard lock(R().mutex);
    auto it = R().blocks.find(std::u16string(name));
    const bool existed = it != R().blocks.end();
    if (existed && it->second.size < size) return Result::Failed;
    if (!existed) {
        const int fd = MakeBlock(size);
        if (fd < 0) return Result::Failed;
        it = R().blocks.emplace(std::u16string(name), Block{fd, size, 0}).first;
    }
    m_data = Map(it->second.fd, size);
    if (!m_data) {
        if (it->second.holders == 0) {
            close(it->second.fd);
            R().blocks.erase(it);
        }
        return Result::Failed;
    }
    ++it->second.holders;
    m_name = std::u16string(name);
    m_named = true;
    m_size = size;
    return existed ? Result::Opened : Result::Created;
}

void NamedSharedMemory::Close() {
    if (m_data) munmap(m_data, m_size);
    m_data = nullptr;
    m_size = 0;
    if (!m_named) return;
    m_named = false;
    std::lock_guard lock(R().mutex);
    const auto it = R().blocks.find(m_name);
    if (it != R().blocks.end() && --it->second.holders == 0) {
        close(it->second.fd);
        R().blocks.erase(it);
    }
    m_name.clear();
}

}  // namespace platform::uiengine
