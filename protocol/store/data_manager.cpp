/*
 * Sets up the settings library once, in the constructor, then hands each call to m_memory and
 * returns its answer unchanged.
 */
#include "protocol/store/data_manager.h"

CDataManager::CDataManager() {
    // Without the library every call below and every wrapper answers false.
    if (!m_memory.Load(platform::os::ModuleLibrary::PathInProgramFolder("Memory.dll"))) return;
    m_memory.InitMemFilePath(u"\\Data\\TK58\\Local.Dat");
    m_memory.InitMemDllData(0, 12, 0, 12);
    // The blocks abut, so resizing one moves those after it: block 4 at 3084 plus 1024 gives 4108,
    // where block 5 starts.
    for (const SettingsBlock& b : kSettingsBlocks) m_memory.InitMemDataStruct(b.block, b.offset, b.size);
}

CDataManager::~CDataManager() = default;  // the library is freed with m_memory

// The offset counts from the start of the file: the radio presets pass 3084 for block 4.
BOOL CDataManager::LoadData(uint32_t block, uint32_t offset, uint32_t length, void* buffer) {
    return m_memory.LoadData(block, offset, length, buffer);
}

BOOL CDataManager::SaveData(uint32_t block, uint32_t offset, uint32_t length, const void* buffer) {
    return m_memory.SaveData(block, offset, length, buffer);
}

BOOL CDataManager::MemFileExit() {
    return m_memory.MemoryExit();
}

BOOL CDataManager::MemFileDestroy() {
    return m_memory.MemoryDestroy();
}
