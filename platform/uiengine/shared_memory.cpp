/*
 * Maps blocks of shared memory, either nameless ones for a single object or named ones that
 * several holders share. A named block is looked up in the process-wide registry first and then in
 * the system. The registry keeps one descriptor and a holder count for each block, while each
 * NamedSharedMemory has a mapping of its own. Open and Close change the count under the registry's
 * mutex, and the Close of the last holder unlinks the name.
 */
#include "platform/uiengine/shared_memory.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <map>
#include <mutex>

#include "platform/os/device_path.h"
#include "platform/os/sha256.h"

namespace platform::uiengine {
namespace {

// With the slash and the prefix of a hashed root, the longest system name has 1 + 22 + 64 = 87
// characters.
constexpr size_t kMaxNameLength = 64;
constexpr size_t kRootHashDigits = 16;
constexpr char kShmFolder[] = "/dev/shm";

// The named blocks of the process: system name -> descriptor and how many holders have it open.
struct Block {
    int fd = -1;
    // Size of the whole block, which can be more than a holder asked for and mapped.
    size_t size = 0;
    int holders = 0;
};

struct Registry {
    std::mutex mutex;
    std::map<std::string, Block> blocks;
};
Registry& R() {
    static Registry* const registry = new Registry();  // holders may close during exit
    return *registry;
}

// "tk58.<H>." without the leading slash.
std::string Prefix() {
    // Processes with the same device root get the same names. Without a root the process id takes
    // its place; the leading p is no hex digit, so the two forms cannot coincide.
    const std::string root = platform::os::DeviceRoot();
    const std::string id = root.empty() ? "p" + std::to_string(getpid())
                                        : platform::os::Sha256Hex(root).substr(0, kRootHashDigits);
    return "tk58." + id + ".";
}

// These are all ASCII, so the cast to char in SystemName loses nothing, and a slash cannot get
// into the system name.
bool NameChar(char16_t c) {
    return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9') || c == u'_' ||
           c == u'-' || c == u'.';
}

int MakePrivateBlock(size_t size) {
    const int fd = memfd_create("tk58-picture", MFD_CLOEXEC);
    if (fd < 0) return -1;
    // A new block has length 0, and touching mapped pages beyond its end raises SIGBUS, so it gets
    // its size before it is mapped.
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

// Creates the block exclusively, or opens an existing one that is safe to share. -1 on refusal.
int OpenSystemBlock(const std::string& name, size_t size, size_t& blockSize, bool& existed) {
    // O_EXCL makes the creation and the test for an existing block one step, so only the caller
    // that made the block sees existed as false.
    int fd = shm_open(name.c_str(), O_RDWR | O_CREAT | O_EXCL, 0600);
    if (fd >= 0) {
        if (ftruncate(fd, static_cast<off_t>(size)) != 0) {
            close(fd);
            // Otherwise an empty block would keep the name taken, and later opens would find it
            // too small.
            shm_unlink(name.c_str());
            return -1;
        }
        blockSize = size;
        existed = false;
        return fd;
    }
    if (errno != EEXIST) return -1;
    fd = shm_open(name.c_str(), O_RDWR, 0);
    if (fd < 0) return -1;
    struct stat st {};
    // Accepts only a regular file of the same user, with no rights for group or others and enough
    // room. Mode 0600 passes; 0640 leaves 0040 under the mask and is refused.
    const bool safe = fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == geteuid() &&
                      (st.st_mode & 0077) == 0 && st.st_size >= 0 &&
                      static_cast<uint64_t>(st.st_size) >= size;
    if (!safe) {
        close(fd);
        return -1;
    }
    blockSize = static_cast<size_t>(st.st_size);
    existed = true;
    return fd;
}

}  // namespace

bool NamedSharedMemory::IsValidName(std::u16string_view name) {
    if (name.empty() || name.size() > kMaxNameLength) return false;
    for (char16_t c : name) {
        if (!NameChar(c)) return false;
    }
    return true;
}

std::string NamedSharedMemory::SystemName(std::u16string_view name) {
    if (!IsValidName(name)) return {};
    std::string text = "/" + Prefix();
    for (char16_t c : name) text += static_cast<char>(c);
    return text;
}

NamedSharedMemory::Result NamedSharedMemory::Open(std::u16string_view name, size_t size) {
    // Lets go of what this object held, so a failed Open leaves it empty. This has to happen
    // before the lock below is taken, because Close locks the same mutex.
    Close();
    if (size == 0) return Result::Failed;
    if (name.empty()) {
        const int fd = MakePrivateBlock(size);
        if (fd < 0) return Result::Failed;
        m_data = Map(fd, size);
        close(fd);  // the mapping keeps the memory
        if (!m_data) return Result::Failed;
        m_size = size;
        return Result::Created;
    }
    const std::string systemName = SystemName(name);
    if (systemName.empty()) return Result::Failed;

    std::lock_guard lock(R().mutex);
    auto it = R().blocks.find(systemName);
    bool existed = it != R().blocks.end();
    // A block does not grow for a later holder: when it has 4096 bytes, a request for 8192 fails
    // and one for 1024 maps the first 1024.
    if (existed && it->second.size < size) return Result::Failed;
    if (!existed) {
        size_t blockSize = 0;
        // Sets existed as well, so a block found only in the system is reported as Opened although
        // the registry did not know it.
        const int fd = OpenSystemBlock(systemName, size, blockSize, existed);
        if (fd < 0) return Result::Failed;
        it = R().blocks.emplace(systemName, Block{fd, blockSize, 0}).first;
    }
    m_data = Map(it->second.fd, size);
    if (!m_data) {
        if (it->second.holders == 0) {
            close(it->second.fd);
            shm_unlink(systemName.c_str());
            R().blocks.erase(it);
        }
        return Result::Failed;
    }
    // Counted only once the mapping has worked; m_named is what makes Close give the count back.
    ++it->second.holders;
    m_systemName = systemName;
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
    const auto it = R().blocks.find(m_systemName);
    if (it != R().blocks.end() && --it->second.holders == 0) {
        close(it->second.fd);
        shm_unlink(m_systemName.c_str());
        R().blocks.erase(it);
    }
    m_systemName.clear();
}

int NamedSharedMemory::RemoveStaleBlocks() {
    // Without a root the prefix carries this process's id and would not match blocks left by a
    // process with another id.
    if (platform::os::DeviceRoot().empty()) return 0;
    const std::string prefix = Prefix();
    DIR* folder = opendir(kShmFolder);
    if (!folder) return 0;
    std::lock_guard lock(R().mutex);
    int removed = 0;
    while (const dirent* entry = readdir(folder)) {
        const std::string name = entry->d_name;
        if (name.compare(0, prefix.size(), prefix) != 0) continue;
        const std::string systemName = "/" + name;
        // Registry keys have the leading slash that directory entries lack. Blocks held in this
        // process are left alone.
        if (R().blocks.count(systemName)) continue;
        if (shm_unlink(systemName.c_str()) == 0) ++removed;
    }
    closedir(folder);
    return removed;
}

}  // namespace platform::uiengine
