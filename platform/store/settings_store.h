#pragma once
// SettingsStore: the settings file behind the store library's entry points. Blocks are registered
// with their offset and size; each save of a block is durable and atomic on its own (see
// slot_header.h for the file format). The current content of every block is kept in memory, so loads
// do not touch the file once it has been read.
#include <cstdint>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "platform/store/store_file.h"

namespace platform::store {

class SettingsStore {
public:
    // Limits that keep a damaged or hostile registration from asking for absurd amounts of memory.
    static constexpr uint32_t kMaxBlocks = 64;
    static constexpr uint32_t kMaxBlockSize = 1u << 20;
    static constexpr uint32_t kMaxPathLength = 260;

    // sync is the file's data sync (fdatasync unless given).
    explicit SettingsStore(StoreFile::SyncFunction sync = {}) : m_file(std::move(sync)) {}

    // Sets the device path of the file and starts over: no blocks, nothing read yet.
    bool SetFilePath(std::u16string devicePath);
    // Limits the block numbers that may be registered to [first, first + count) and clears the table.
    bool SetBlockRange(uint32_t first, uint32_t count);
    // Registers a block. Re-registering a block with the same offset and size succeeds and changes
    // nothing; a different number of an overlapping range is refused.
    bool AddBlock(uint32_t block, uint32_t offset, uint32_t size);

    // The caller passes an offset inside the block and 1 or more bytes that end inside it (the block's
    // own offset and up to its size, or a range within it). A load gives the range's bytes; a save
    // rewrites the block's slot whole, the range from the buffer and the rest as it was.
    bool Load(uint32_t block, uint32_t offset, uint32_t length, void* buffer);
    bool Save(uint32_t block, uint32_t offset, uint32_t length, const void* buffer);

    // Syncs and closes the file; the next load or save reads it again.
    bool Close();
    // Removes the file; the blocks are empty until saved again into a new file.
    bool Destroy();

private:
    struct Block {
        uint32_t number = 0;
        uint32_t offset = 0;
        uint32_t size = 0;
        uint64_t region = 0;  // file position of slot 0
        int current = -1;     // slot holding the content, -1 for none
        uint64_t sequence = 0;
        std::vector<uint8_t> data;  // the content, zeros while there is none
    };

    Block* xFind(uint32_t block, uint32_t offset, uint32_t length, const void* buffer, uint32_t& at);
    bool xRead();            // reads the file once (a missing file leaves every block empty)
    bool xOpenForWriting();  // creates the file on the first save
    void xForget();          // closes the file and drops what was read
    uint64_t xFileSize() const;

    std::mutex m_mutex;
    std::u16string m_path;
    uint32_t m_firstBlock = 0;
    uint32_t m_blockCount = kMaxBlocks;
    std::vector<Block> m_blocks;
    StoreFile m_file;
    bool m_read = false;
    std::vector<uint8_t> m_slot;  // scratch for one slot image
};

}  // namespace platform::store
