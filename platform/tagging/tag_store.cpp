/*
 * Keeps the tags of one file in memory and writes the whole file on each change. Public methods
 * take the mutex, and those that need the tags call LoadLocked, which reads the file only when
 * nothing is cached or the path now resolves elsewhere. Changes are made on a copy or held back
 * until WriteLocked succeeds, so memory does not run ahead of the disk.
 */
#include "platform/tagging/tag_store.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>

#include "platform/os/device_path.h"

namespace platform::tagging {
namespace {

// A write may take fewer bytes than asked, so the loop continues from where the last one stopped.
bool WriteAll(int fd, const uint8_t* bytes, size_t count) {
    while (count > 0) {
        const ssize_t n = ::write(fd, bytes, count);
        if (n < 0) return false;
        bytes += n;
        count -= static_cast<size_t>(n);
    }
    return true;
}

// Failure yields no bytes or fewer than expected; the size check in TagFileCount then refuses
// them, so no separate error is needed.
std::vector<uint8_t> ReadFile(const std::string& path) {
    std::vector<uint8_t> bytes;
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return bytes;
    struct stat st {};
    // Bigger than the largest valid file: not read at all.
    const uint64_t limit = kTagHeaderSize + uint64_t(kTagRecordsMax) * kTagRecordSize;
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && uint64_t(st.st_size) <= limit) {
        bytes.resize(static_cast<size_t>(st.st_size));
        size_t done = 0;
        while (done < bytes.size()) {
            const ssize_t n = ::read(fd, bytes.data() + done, bytes.size() - done);
            if (n <= 0) break;
            done += static_cast<size_t>(n);
        }
        // Drops the tail that was not filled when the file ended early or a read failed.
        bytes.resize(done);
    }
    ::close(fd);
    return bytes;
}

}  // namespace

// The caller must hold m_mutex.
void TagStore::LoadLocked() {
    // A device root moved elsewhere holds another file.
    const auto host = os::ResolveDevicePath(std::u16string_view(m_path));
    if (m_loaded && host.value_or("") == m_loadedFrom) return;
    // Set before reading, so a missing or invalid file counts as loaded and empty and is not read
    // again on each call.
    m_loaded = true;
    m_loadedFrom = host.value_or("");
    m_records.clear();
    if (!host) return;
    const std::vector<uint8_t> bytes = ReadFile(*host);
    if (auto records = DecodeTagFile(bytes.data(), bytes.size())) m_records = std::move(*records);
}

// The caller must hold m_mutex. m_records is left alone; the caller updates it on success.
bool TagStore::WriteLocked(const std::vector<TagRecord>& records) {
    if (!os::CreateParentFolders(m_path)) return false;
    const auto host = os::ResolveDevicePath(std::u16string_view(m_path));
    if (!host) return false;
    // In the same folder, hence normally the same file system, where rename replaces the old file
    // in one step.
    const std::string fresh = *host + ".new";
    const std::vector<uint8_t> bytes = EncodeTagFile(records);
    const int fd = ::open(fresh.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    // The data is synced before the rename, so the final name is not given to contents still
    // waiting to be written.
    bool ok = WriteAll(fd, bytes.data(), bytes.size()) && ::fsync(fd) == 0;
    // close stands first so that it runs even after a failed write.
    ok = ::close(fd) == 0 && ok;
    if (!ok || std::rename(fresh.c_str(), host->c_str()) != 0) {
        std::remove(fresh.c_str());
        return false;
    }
    return true;
}

uint32_t TagStore::Count() {
    std::lock_guard lock(m_mutex);
    LoadLocked();
    return static_cast<uint32_t>(m_records.size());
}

std::vector<TagRecord> TagStore::Records() {
    std::lock_guard lock(m_mutex);
    LoadLocked();
    return m_records;
}

bool TagStore::Add(const TagRecord& record, uint32_t max) {
    std::lock_guard lock(m_mutex);
    LoadLocked();
    // The file format's own limit applies even for a larger max, as DecodeTagFile would refuse
    // such a file.
    if (m_records.size() >= std::min(max, kTagRecordsMax)) return false;
    std::vector<TagRecord> records = m_records;
    records.push_back(record);
    if (!WriteLocked(records)) return false;
    m_records = std::move(records);
    return true;
}

bool TagStore::Delete(uint32_t index) {
    std::lock_guard lock(m_mutex);
    LoadLocked();
    if (index >= m_records.size()) return false;
    std::vector<TagRecord> records = m_records;
    // Later tags move down by one, so indexes a caller holds from before are out of date.
    records.erase(records.begin() + index);
    if (!WriteLocked(records)) return false;
    m_records = std::move(records);
    return true;
}

bool TagStore::Clear() {
    std::lock_guard lock(m_mutex);
    LoadLocked();
    // Leaves a valid file of just the 16-byte header with count 0 rather than deleting it.
    if (!WriteLocked({})) return false;
    m_records.clear();
    return true;
}

void TagStore::Close() {
    std::lock_guard lock(m_mutex);
    // This alone forces the next read; m_loadedFrom may stay as it is.
    m_loaded = false;
    m_records.clear();
    m_records.shrink_to_fit();
}

}  // namespace platform::tagging
