#include "protocol/hd/hd_data.h"

#include <atomic>
#include <mutex>
#include <vector>

#include "platform/tagging/tag_file_manage.h"
#include "protocol/store/data_manager.h"
#include "protocol/uart.h"

#define TK58_METHOD_TABLE_CLASS CHDData
#define TK58_METHOD_TABLE_LOCK m_csLock
TK58_HD_ENTRY_POINT_LINES(TK58_METHOD_TABLE_FORWARD_, TK58_METHOD_TABLE_LOCKED_FORWARD_)
#undef TK58_METHOD_TABLE_LOCK
#undef TK58_METHOD_TABLE_CLASS

namespace {

constexpr char kLibraryName[] = "HDRadio.dll";
constexpr uint8_t kServiceKey = 1;
constexpr uint8_t kTagStatusPlayerFull = 4;
constexpr uint8_t kTagStatusUnsupported = 5;
constexpr uint32_t kMaxFrameOut = 0xFFFF;  // TxFrameData's count is 16 bits

// What the callbacks reach. The port is swapped under its mutex so that DetachPort waits out a line
// being written; the store lives as long as the root, which outlives this object.
std::mutex g_portMutex;
CUart* g_port = nullptr;
std::atomic<CDataManager*> g_store{nullptr};

bool BlockLengthOk(uint32_t length, const void* buffer) {
    return buffer != nullptr && length != 0 && length <= kHdSettingsSize;
}

}  // namespace

CHDData::CHDData(CUart* port, CDataManager* store, NameFilter resolve) {
    {
        std::lock_guard lock(g_portMutex);
        g_port = port;
    }
    g_store = store;

    if (!m_hModule.Load(platform::os::ModuleLibrary::PathInProgramFolder(kLibraryName))) return;
    for (size_t i = 0; i < kCount; ++i)
        if (!resolve || resolve(kNames[i])) m_entryPoints[i] = m_hModule.Symbol(kNames[i]);
    xDllInit(&FrameOut, &LoadBlock, &SaveBlock, 0, 0, 0, 0);
}

CHDData::~CHDData() {
    // The library's thread is joined while it unloads; until then its callbacks find what they reach.
    {
        platform::os::LockGuard guard(m_csLock);
        m_entryPoints.fill(nullptr);
    }
    m_hModule.Unload();
    DetachPort();
    g_store = nullptr;
}

void CHDData::Lock(bool enter) {
    if (enter)
        m_csLock.Enter();
    else
        m_csLock.Leave();
}

void CHDData::HDRadioService() {
    HDRadioKeyProc(kServiceKey, 0, 0);
}

void CHDData::SetHdTaggingStatus(uint8_t status) {
    if (status == kTagStatusPlayerFull) xPlayerFull();
    if (status == kTagStatusUnsupported) xPlayerUnsupported();
}

int CHDData::ResetHdData() {
    return xSaveToDefault(0);
}

int CHDData::ResetHdDataByHardwareReset() {
    return xSaveToDefaultByHardwareReset(0);
}

uint16_t CHDData::GetSavedTaggingCountValue() {
    return static_cast<uint16_t>(platform::tagging::GetTaggingDataCount() & 0xFFFF);
}

void CHDData::HdLinkExit() {
    platform::tagging::CloseHDTaggingFile();
}

void CHDData::DetachPort() {
    std::lock_guard lock(g_portMutex);
    g_port = nullptr;
}

uint32_t CHDData::FrameOut(const uint8_t* bytes, uint32_t count) {
    if (!bytes || count == 0 || count > kMaxFrameOut) return 0;
    // TxFrameData may complete a frame in place; the library's bytes stay the library's.
    std::vector<uint8_t> copy(bytes, bytes + count);
    std::lock_guard lock(g_portMutex);
    if (!g_port) return 0;
    return g_port->TxFrameData(copy.data(), static_cast<uint16_t>(count), kPortHdRadio) ? 1 : 0;
}

uint32_t CHDData::LoadBlock(uint32_t length, uint8_t* buffer) {
    CDataManager* store = g_store;
    if (!store || !BlockLengthOk(length, buffer)) return 0;
    return store->LoadData(kHdSettingsBlock, kHdSettingsOffset, length, buffer) ? 1 : 0;
}

uint32_t CHDData::SaveBlock(uint32_t length, const uint8_t* buffer) {
    CDataManager* store = g_store;
    if (!store || !BlockLengthOk(length, buffer)) return 0;
    return store->SaveData(kHdSettingsBlock, kHdSettingsOffset, length, buffer) ? 1 : 0;
}
