/*
 * Serves decoded skin bitmaps from memory and reads a file again only when its path or stamp has
 * changed. Get resolves the device path, compares a fresh stat with the entry's stamp, and on a
 * miss goes through LoadFile and evicts from the back of m_recent until the new bitmap fits.
 * m_entries, m_recent and m_bytes describe the same set of bitmaps and must change together under
 * m_mutex.
 */
#include "osd/manager/skin_cache.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <optional>
#include <vector>

#include "platform/gdi/bmp_reader.h"
#include "platform/os/device_path.h"

namespace gdi = platform::gdi;

namespace {

// A skin file larger than this is refused, as the picture loader refuses it.
constexpr int64_t kMaxSkinFileBytes = 64ll << 20;

// Seconds and nanoseconds are joined into one count, so 2 s and 5 ns become 2'000'000'005 and two
// writes within one second still differ.
SkinCache::FileStamp StampOf(const struct stat& st) {
    return {static_cast<uint64_t>(st.st_dev), static_cast<uint64_t>(st.st_ino),
            static_cast<int64_t>(st.st_size),
            static_cast<int64_t>(st.st_mtim.tv_sec) * 1'000'000'000 + st.st_mtim.tv_nsec,
            static_cast<int64_t>(st.st_ctim.tv_sec) * 1'000'000'000 + st.st_ctim.tv_nsec};
}

struct Loaded {
    SkinCache::FileStamp stamp;
    std::unique_ptr<gdi::Bitmap> bitmap;
};

// Read through one descriptor, so that the stamp kept is that of the bytes decoded.
std::optional<Loaded> LoadFile(const std::string& hostPath) {
    const int fd = ::open(hostPath.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    struct stat st {};
    std::optional<Loaded> result;
    // The size is checked before the buffer is allocated, so a directory, an empty file or an
    // oversized one costs no memory.
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0 && st.st_size <= kMaxSkinFileBytes) {
        std::vector<uint8_t> bytes(static_cast<size_t>(st.st_size));
        size_t got = 0;
        // read may deliver fewer bytes than asked, hence the loop. An error or an early end of
        // file leaves got short, and the partial data is not decoded.
        while (got < bytes.size()) {
            const ssize_t n = ::read(fd, bytes.data() + got, bytes.size() - got);
            if (n <= 0) break;
            got += static_cast<size_t>(n);
        }
        if (got == bytes.size()) {
            if (auto bitmap = gdi::ReadBmp(bytes)) result = Loaded{StampOf(st), std::move(bitmap)};
        }
    }
    ::close(fd);
    return result;
}

}  // namespace

std::shared_ptr<gdi::Bitmap> SkinCache::Get(uint32_t id, std::u16string_view devicePath) {
    const std::optional<std::string> host = platform::os::ResolveDevicePath(devicePath);
    std::lock_guard lock(m_mutex);
    const auto at = m_entries.find(id);
    struct stat st {};
    if (!host || ::stat(host->c_str(), &st) != 0) {
        if (at != m_entries.end()) xDrop(at);
        return nullptr;
    }
    if (at != m_entries.end()) {
        Entry& e = at->second;
        if (e.hostPath == *host && e.stamp == StampOf(st)) {
            // splice moves the list node without invalidating iterators, so e.recent stays valid.
            m_recent.splice(m_recent.begin(), m_recent, e.recent);
            return e.bitmap;
        }
        xDrop(at);
    }
    std::optional<Loaded> loaded = LoadFile(*host);
    if (!loaded) return nullptr;
    ++m_loads;
    std::shared_ptr<gdi::Bitmap> bitmap(std::move(loaded->bitmap));
    // Counted as 4 bytes a pixel: a 100 by 50 bitmap takes 20000 bytes of the budget.
    const size_t bytes = static_cast<size_t>(bitmap->Width()) * static_cast<size_t>(bitmap->Height()) * 4;
    // Returning here, before the eviction loop, keeps one huge bitmap from emptying the cache for
    // nothing.
    if (bytes > m_budget) return bitmap;  // drawn, never kept
    while (m_bytes + bytes > m_budget && !m_recent.empty()) xDrop(m_entries.find(m_recent.back()));
    m_recent.push_front(id);
    m_entries.emplace(id, Entry{*host, loaded->stamp, bitmap, bytes, m_recent.begin()});
    m_bytes += bytes;
    return bitmap;
}

// The caller holds m_mutex. The entry goes last because its size and list position are read from
// it first. A bitmap still held by a caller lives on through its shared_ptr.
void SkinCache::xDrop(std::unordered_map<uint32_t, Entry>::iterator at) {
    m_bytes -= at->second.bytes;
    m_recent.erase(at->second.recent);
    m_entries.erase(at);
}

void SkinCache::Clear() {
    std::lock_guard lock(m_mutex);
    m_entries.clear();
    m_recent.clear();
    m_bytes = 0;
}

size_t SkinCache::Count() const {
    std::lock_guard lock(m_mutex);
    return m_entries.size();
}

size_t SkinCache::Bytes() const {
    std::lock_guard lock(m_mutex);
    return m_bytes;
}

uint64_t SkinCache::Loads() const {
    std::lock_guard lock(m_mutex);
    return m_loads;
}
