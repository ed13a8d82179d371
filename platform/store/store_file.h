#pragma once
// The settings file as the store uses it: positioned reads and writes on one descriptor, data syncs,
// and syncs of the folder when the file is created or removed, so that those survive a power loss.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace platform::store {

class StoreFile {
public:
    enum class OpenResult { Opened, Missing, Failed };

    // The data sync of a descriptor, fdatasync unless given; answers 0 on success.
    using SyncFunction = std::function<int(int fd)>;

    explicit StoreFile(SyncFunction sync = {});
    ~StoreFile() { Close(); }
    StoreFile(const StoreFile&) = delete;
    StoreFile& operator=(const StoreFile&) = delete;

    // Opens an existing file for reading and writing.
    OpenResult OpenExisting(const std::string& path);
    // Opens or creates the file, extends it to at least size bytes and makes its entry in the folder
    // durable.
    bool Create(const std::string& path, uint64_t size);
    bool IsOpen() const { return m_fd >= 0; }
    void Close();

    // Reads from the start up to limit bytes (fewer when the file is shorter).
    bool ReadAll(uint64_t limit, std::vector<uint8_t>& out) const;
    bool WriteAt(uint64_t position, const uint8_t* data, size_t size) const;
    bool SyncData() const;

    // Removes the file (a missing file counts as removed) and syncs its folder.
    static bool Remove(const std::string& path);

private:
    SyncFunction m_sync;
    int m_fd = -1;
};

}  // namespace platform::store
