/*
 * Serves loads from memory and sends each save to the one of a block's two slots that is not in
 * use. The path is set first, then the block range, then the blocks, because setting either of the
 * first two empties the table. Load and Save look up the block, have xRead fill every block from
 * the file if that has not been done, and then work on the copy in memory. xForget closes the file
 * and clears m_read, which forces a fresh read. The public methods hold m_mutex throughout, and
 * the x helpers rely on that.
 */
#include "platform/store/settings_store.h"

#include <algorithm>
#include <cstring>

#include "platform/os/device_path.h"
#include "platform/store/slot_header.h"

namespace platform::store {

// The table, the range and the earlier path go even when the new path is refused, so after a
// failed call loads and saves fail until a path is set and blocks are registered again.
bool SettingsStore::SetFilePath(std::u16string devicePath) {
    std::lock_guard lock(m_mutex);
    xForget();
    m_blocks.clear();
    m_firstBlock = 0;
    m_blockCount = kMaxBlocks;
    if (devicePath.empty() || devicePath.size() > kMaxPathLength) {
        m_path.clear();
        return false;
    }
    m_path = std::move(devicePath);
    return true;
}

// Every test comes before the first change, so a refused range leaves the table as it was. The
// last number is first + count - 1: first 65535 with count 1 passes, while count 2 gives 65537 and
// is refused. The 64-bit sum cannot wrap for a large first.
bool SettingsStore::SetBlockRange(uint32_t first, uint32_t count) {
    std::lock_guard lock(m_mutex);
    // Block numbers are 16 bits in the file.
    if (count == 0 || count > kMaxBlocks || uint64_t{first} + count > 0x10000) return false;
    xForget();
    m_blocks.clear();
    m_firstBlock = first;
    m_blockCount = count;
    return true;
}

bool SettingsStore::AddBlock(uint32_t block, uint32_t offset, uint32_t size) {
    std::lock_guard lock(m_mutex);
    // The first test keeps the unsigned subtraction in the second from wrapping.
    if (block < m_firstBlock || block - m_firstBlock >= m_blockCount) return false;
    if (size == 0 || size > kMaxBlockSize) return false;
    // One past the last byte, in 64 bits so that it cannot wrap. Two ranges overlap when each
    // starts before the other ends: with 100 to 149 registered, offset 150 is accepted and 149 is
    // refused.
    const uint64_t end = uint64_t{offset} + size;
    for (const Block& b : m_blocks) {
        if (b.number == block) return b.offset == offset && b.size == size;
        if (offset < uint64_t{b.offset} + b.size && b.offset < end) return false;
    }
    if (m_blocks.size() >= kMaxBlocks) return false;
    Block b;
    b.number = block;
    b.offset = offset;
    b.size = size;
    // Must be taken before the push_back below, while the sum covers only the earlier blocks.
    // After a first block of 100 bytes the second one gets region 2 * (24 + 100) = 248.
    b.region = xFileSize();  // appended: the regions of blocks already registered do not move
    b.data.assign(size, 0);
    xForget();  // the new block's region has not been read yet
    m_blocks.push_back(std::move(b));
    return true;
}

bool SettingsStore::Load(uint32_t block, uint32_t offset, uint32_t length, void* buffer) {
    std::lock_guard lock(m_mutex);
    uint32_t at = 0;
    Block* b = xFind(block, offset, length, buffer, at);
    // xFind comes first, so a bad range is refused without touching the file. A block that was
    // never saved fails here and leaves the buffer unchanged.
    if (!b || !xRead() || b->current < 0) return false;
    std::memcpy(buffer, b->data.data() + at, length);
    return true;
}

bool SettingsStore::Save(uint32_t block, uint32_t offset, uint32_t length, const void* buffer) {
    std::lock_guard lock(m_mutex);
    uint32_t at = 0;
    Block* b = xFind(block, offset, length, buffer, at);
    // The read has to come before the slot is chosen: it sets current, sequence and the bytes that
    // are kept around the saved range.
    if (!b || !xRead() || !xOpenForWriting()) return false;

    // With no content (-1) or content in slot 1 the target is slot 0; with content in slot 0 it is
    // slot 1.
    const int target = b->current == 0 ? 1 : 0;  // never the slot that holds the content
    m_slot.resize(kSlotHeaderSize + b->size);
    uint8_t* payload = m_slot.data() + kSlotHeaderSize;
    // The whole slot is written anew: the bytes around the range keep what the block held.
    std::memcpy(payload, b->data.data(), b->size);
    std::memcpy(payload + at, buffer, length);
    SlotHeader header;
    header.block = static_cast<uint16_t>(b->number);
    header.size = b->size;
    header.sequence = b->sequence + 1;
    header.Encode(m_slot.data(), payload);

    const uint64_t position = b->region + static_cast<uint64_t>(target) * (kSlotHeaderSize + b->size);
    // A failed write or sync leaves the content as it was: the slot written may be torn, but it is not
    // the current one.
    if (!m_file.WriteAt(position, m_slot.data(), m_slot.size()) || !m_file.SyncData()) return false;
    // The copy in memory changes only after the sync, so loads keep giving the earlier content
    // when a save fails.
    std::memcpy(b->data.data(), payload, b->size);
    b->current = target;
    b->sequence = header.sequence;
    return true;
}

bool SettingsStore::Close() {
    std::lock_guard lock(m_mutex);
    // Synced before xForget closes the descriptor. A file that is not open, because nothing was
    // read or none exists yet, counts as success.
    const bool ok = !m_file.IsOpen() || m_file.SyncData();
    xForget();
    return ok;
}

bool SettingsStore::Destroy() {
    std::lock_guard lock(m_mutex);
    // Drops what was read as well as the descriptor: with m_read still set, loads would go on
    // answering the content of the removed file.
    xForget();
    if (m_path.empty()) return false;
    const auto host = platform::os::ResolveDevicePath(std::u16string_view(m_path));
    return host && StoreFile::Remove(*host);
}

SettingsStore::Block* SettingsStore::xFind(uint32_t block, uint32_t offset, uint32_t length,
                                           const void* buffer, uint32_t& at) {
    if (!buffer || length == 0) return nullptr;
    for (Block& b : m_blocks) {
        if (b.number != block) continue;
        // The first test keeps offset - b.offset from wrapping. For a block at offset 1000 with
        // size 50, offset 1040 takes a length of up to 10. Block numbers are unique in the table,
        // so a misfit here ends the search.
        if (offset < b.offset || uint64_t{offset - b.offset} + length > b.size) return nullptr;
        at = offset - b.offset;
        return &b;
    }
    return nullptr;
}

bool SettingsStore::xRead() {
    if (m_read) return true;
    if (m_path.empty()) return false;
    const auto host = platform::os::ResolveDevicePath(std::u16string_view(m_path));
    if (!host) return false;
    // Blocks may still hold content from an earlier read. It is cleared before the file is opened,
    // so a block without a valid slot ends up empty. A failure below leaves m_read false, and the
    // next load or save tries again.
    for (Block& b : m_blocks) {
        b.current = -1;
        b.sequence = 0;
        std::fill(b.data.begin(), b.data.end(), 0);
    }
    switch (m_file.OpenExisting(*host)) {
        case StoreFile::OpenResult::Missing:
            m_read = true;  // every block empty; the first save creates the file
            return true;
        case StoreFile::OpenResult::Failed:
            return false;
        case StoreFile::OpenResult::Opened:
            break;
    }
    std::vector<uint8_t> image;
    // Reads no more than the registered regions take up. A shorter file is accepted, and blocks
    // whose slots lie past its end stay empty.
    if (!m_file.ReadAll(xFileSize(), image)) {
        m_file.Close();
        return false;
    }
    for (Block& b : m_blocks) {
        SlotHeader h;
        const int slot =
            CurrentSlot(image.data(), image.size(), b.region, static_cast<uint16_t>(b.number), b.size, h);
        if (slot < 0) continue;
        b.current = slot;
        b.sequence = h.sequence;
        // The copy stays inside the image because CurrentSlot only answers a slot whose header and
        // payload fit in it whole.
        const uint64_t at = b.region + static_cast<uint64_t>(slot) * (kSlotHeaderSize + b.size);
        std::memcpy(b.data.data(), image.data() + at + kSlotHeaderSize, b.size);
    }
    m_read = true;
    return true;
}

bool SettingsStore::xOpenForWriting() {
    // A file opened by xRead is used as it is. Creation is left for the case where xRead found
    // none, and it sizes the file for all registered blocks at once.
    if (m_file.IsOpen()) return true;
    if (!platform::os::CreateParentFolders(m_path)) return false;
    const auto host = platform::os::ResolveDevicePath(std::u16string_view(m_path));
    return host && m_file.Create(*host, xFileSize());
}

void SettingsStore::xForget() {
    m_file.Close();
    m_read = false;
}

uint64_t SettingsStore::xFileSize() const {
    uint64_t size = 0;
    for (const Block& b : m_blocks) size += 2 * (kSlotHeaderSize + uint64_t{b.size});
    return size;
}

}  // namespace platform::store
