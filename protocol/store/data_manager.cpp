#include "protocol/store/data_manager.h"

CDataManager::CDataManager() {
    const std::string path = platform::os::ModuleLibrary::PathInProgramFolder("Memory.dll");
    if (path.empty() || !m_library.Load(path)) return;  // every wrapper answers false

    m_InitMemFilePath = reinterpret_cast<InitMemFilePathFn>(m_library.Symbol("InitMemFilePath"));
    m_InitMemDllData = reinterpret_cast<InitMemDllDataFn>(m_library.Symbol("InitMemDllData"));
    m_InitMemDataStruct = reinterpret_cast<InitMemDataStructFn>(m_library.Symbol("InitMemDataStruct"));
    m_LoadData = reinterpret_cast<LoadDataFn>(m_library.Symbol("LoadData"));
    m_SaveData = reinterpret_cast<SaveDataFn>(m_library.Symbol("SaveData"));
    m_MemoryExit = reinterpret_cast<MemoryExitFn>(m_library.Symbol("MemoryExit"));
    m_MemoryDestroy = reinterpret_cast<MemoryDestroyFn>(m_library.Symbol("MemoryDestroy"));

    if (m_InitMemFilePath) m_InitMemFilePath(u"\\Data\\TK58\\Local.Dat");
    if (m_InitMemDllData) m_InitMemDllData(0, 12, 0, 12);
    if (m_InitMemDataStruct)
        for (const SettingsBlock& b : kSettingsBlocks) m_InitMemDataStruct(b.block, b.offset, b.size);
}

CDataManager::~CDataManager() = default;  // the library is freed with m_library

BOOL CDataManager::LoadData(uint32_t block, uint32_t offset, uint32_t length, void* buffer) {
    return m_LoadData ? m_LoadData(block, offset, length, buffer) : 0;
}

BOOL CDataManager::SaveData(uint32_t block, uint32_t offset, uint32_t length, const void* buffer) {
    return m_SaveData ? m_SaveData(block, offset, length, buffer) : 0;
}

BOOL CDataManager::MemFileExit() { return m_MemoryExit ? m_MemoryExit() : 0; }

BOOL CDataManager::MemFileDestroy() { return m_MemoryDestroy ? m_MemoryDestroy() : 0; }
