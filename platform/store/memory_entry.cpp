// The entry points of the store library (Memory.so), resolved by name by CDataManager. One store per
// process; each entry point takes the store's lock, so callers on any thread are serialised.
#include <string>

#include "platform/os/utf16.h"
#include "platform/store/memory_entry_points.h"
#include "platform/store/settings_store.h"

// The definitions below cannot drift from the table: another signature does not compile.
TK58_MODULE_EXPORTS(TK58_MEMORY_ENTRY_POINTS)

namespace {

platform::store::SettingsStore& Store() {
    static platform::store::SettingsStore store;
    return store;
}

}  // namespace

extern "C" {

// The device path of the settings file; forgets the blocks and whatever was read before.
BOOL InitMemFilePath(const char16_t* path) {
    if (!path) return 0;
    const size_t length = platform::os::StrLen(path);
    if (length > platform::store::SettingsStore::kMaxPathLength) return 0;
    return Store().SetFilePath(std::u16string(path, length)) ? 1 : 0;
}

// (first block number, number of blocks, unused, unused): the block numbers that may be registered.
BOOL InitMemDllData(uint32_t firstBlock, uint32_t blockCount, uint32_t, uint32_t) {
    return Store().SetBlockRange(firstBlock, blockCount) ? 1 : 0;
}

BOOL InitMemDataStruct(uint32_t block, uint32_t offset, uint32_t size) {
    return Store().AddBlock(block, offset, size) ? 1 : 0;
}

BOOL LoadData(uint32_t block, uint32_t offset, uint32_t length, void* buffer) {
    return Store().Load(block, offset, length, buffer) ? 1 : 0;
}

BOOL SaveData(uint32_t block, uint32_t offset, uint32_t length, const void* buffer) {
    return Store().Save(block, offset, length, buffer) ? 1 : 0;
}

// Flushes and closes the file; later calls open it again.
BOOL MemoryExit() {
    return Store().Close() ? 1 : 0;
}

// Removes the stored data; the next save starts a new file.
BOOL MemoryDestroy() {
    return Store().Destroy() ? 1 : 0;
}

}  // extern "C"
