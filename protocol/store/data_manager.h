#pragma once
// CDataManager: binds the settings-store library (Memory.so in the program folder), registers the
// twelve blocks of "\Data\TK58\Local.Dat" and forwards every load and save.
#include "platform/os/module_library.h"
#include "platform/os/types.h"
#include "platform/store/memory_entry_points.h"

struct SettingsBlock {
    uint32_t block;
    uint32_t offset;
    uint32_t size;
};
// Block number, offset in the file and size, in registration order.
inline constexpr SettingsBlock kSettingsBlocks[12] = {
    {0, 0, 12},        {1, 12, 1024},     {2, 1036, 1024},    {3, 2060, 1024},
    {4, 3084, 1024},   {5, 4108, 4096},   {6, 8204, 1024},    {7, 9228, 153600},
    {8, 162828, 2048}, {9, 164876, 1024}, {10, 165900, 1024}, {11, 166924, 1024},
};
inline constexpr uint32_t kSettingsFileSize = 167948;

class CDataManager {
public:
    CDataManager();
    ~CDataManager();
    CDataManager(const CDataManager&) = delete;
    CDataManager& operator=(const CDataManager&) = delete;

    BOOL LoadData(uint32_t block, uint32_t offset, uint32_t length, void* buffer);
    BOOL SaveData(uint32_t block, uint32_t offset, uint32_t length, const void* buffer);
    BOOL MemFileExit();
    BOOL MemFileDestroy();

private:
    platform::store::MemoryFace m_memory;
};
