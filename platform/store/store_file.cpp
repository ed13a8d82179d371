/*
 * Wraps one POSIX descriptor for the store and reports failures as return values. m_fd is -1 while
 * closed, and reads, writes and syncs then fail. Opening or creating closes the earlier descriptor
 * first, so an object holds at most one.
 */
#include "platform/store/store_file.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <utility>

namespace platform::store {
namespace {

// A new or removed name is durable only once the folder itself is synced; syncing the file does
// not cover its directory entry.
bool SyncFolderOf(const std::string& path) {
    const auto slash = path.rfind('/');
    // "/a/b" gives "/a", "/b" gives "/" and "b" gives ".".
    const std::string folder = slash == std::string::npos ? "." : (slash == 0 ? "/" : path.substr(0, slash));
    const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return false;
    const bool ok = fsync(fd) == 0;
    close(fd);
    return ok;
}

}  // namespace

// An empty function is replaced here, so SyncData can call m_sync without a test.
StoreFile::StoreFile(SyncFunction sync) : m_sync(sync ? std::move(sync) : SyncFunction(fdatasync)) {}

StoreFile::OpenResult StoreFile::OpenExisting(const std::string& path) {
    Close();
    m_fd = open(path.c_str(), O_RDWR | O_CLOEXEC);
    if (m_fd >= 0) return OpenResult::Opened;
    // The store treats Missing as a file with every block empty, but Failed as an error, so only
    // ENOENT may answer Missing.
    return errno == ENOENT ? OpenResult::Missing : OpenResult::Failed;
}

bool StoreFile::Create(const std::string& path, uint64_t size) {
    Close();
    m_fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (m_fd < 0) return false;
    struct stat st {};
    bool ok = fstat(m_fd, &st) == 0;
    // The unused slots read as zeros, which no slot header matches.
    if (ok && static_cast<uint64_t>(st.st_size) < size) ok = ftruncate(m_fd, static_cast<off_t>(size)) == 0;
    // A full fsync rather than m_sync, as the new file's length and metadata matter too. The
    // folder follows once the file itself is on disk.
    ok = ok && fsync(m_fd) == 0 && SyncFolderOf(path);
    // Left open, the file would pass the IsOpen test in SettingsStore::xOpenForWriting, and the
    // next save would skip the steps that failed here.
    if (!ok) Close();
    return ok;
}

void StoreFile::Close() {
    if (m_fd >= 0) close(m_fd);
    m_fd = -1;
}

bool StoreFile::ReadAll(uint64_t limit, std::vector<uint8_t>& out) const {
    out.clear();
    if (m_fd < 0) return false;
    struct stat st {};
    if (fstat(m_fd, &st) != 0) return false;
    // The limit caps the allocation below, however large the file is.
    const uint64_t size = std::min<uint64_t>(static_cast<uint64_t>(st.st_size), limit);
    out.resize(size);
    size_t done = 0;
    while (done < size) {
        const ssize_t n = pread(m_fd, out.data() + done, size - done, static_cast<off_t>(done));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;  // shrunk meanwhile: what was read is what there is
        done += static_cast<size_t>(n);
    }
    out.resize(done);
    return true;
}

// pwrite may take fewer bytes than asked, so the loop goes on from done; a signal before any byte
// was written is simply retried. False can mean that part of the data is already in the file.
bool StoreFile::WriteAt(uint64_t position, const uint8_t* data, size_t size) const {
    if (m_fd < 0) return false;
    size_t done = 0;
    while (done < size) {
        const ssize_t n = pwrite(m_fd, data + done, size - done, static_cast<off_t>(position + done));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

bool StoreFile::SyncData() const {
    return m_fd >= 0 && m_sync(m_fd) == 0;
}

// Answers false when the name is gone but the folder sync failed, since the removal may then not
// survive a power loss.
bool StoreFile::Remove(const std::string& path) {
    if (unlink(path.c_str()) == 0) return SyncFolderOf(path);
    return errno == ENOENT;  // nothing to remove
}

}  // namespace platform::store
