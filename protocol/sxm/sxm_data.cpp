#include "protocol/sxm/sxm_data.h"

#include <cstring>
#include <mutex>
#include <vector>

#include "platform/os/constant_time.h"
#include "platform/tagging/tag_file_manage.h"
#include "protocol/ipod/ipod_data.h"
#include "protocol/mcu/protocol.h"
#include "protocol/store/data_manager.h"
#include "protocol/system_data.h"
#include "protocol/uart.h"

#define TK58_METHOD_TABLE_CLASS CSXmData
TK58_SXM_ENTRY_POINTS(TK58_METHOD_TABLE_FORWARD_)
#undef TK58_METHOD_TABLE_CLASS

namespace {

constexpr char kLibraryName[] = "SiriusXm.dll";
constexpr uint32_t kMaxFrameOut = 0xFFFF;  // TxFrameData's count is 16 bits
constexpr uint8_t kFlagTagging = 20;
constexpr uint8_t kPowerUpKey = 180;
constexpr uint32_t kPowerUpValue = 7;
constexpr uint8_t kAreaPowerUp = 0;  // the sale area whose tuner the library powers up itself
constexpr int kDeleteAllTags = -1;
constexpr uint8_t kLinkExitPowerOff = 1;

// What the callbacks reach. The port is swapped under its mutex so that DetachPort waits out a frame
// being written; the rest lives as long as the root, which outlives this object.
std::mutex g_portMutex;
CUart* g_port = nullptr;
std::atomic<CProtocol*> g_protocol{nullptr};
std::atomic<CDataManager*> g_store{nullptr};
std::atomic<uint8_t> g_area{0};
std::atomic<CSXmData*> g_self{nullptr};
std::function<CiPodData*()> g_ipod;  // set before the library sees the callbacks, cleared after it went

bool AreaRangeOk(uint8_t area, uint32_t length, const void* buffer) {
    return area < kSxmAreaCount && buffer != nullptr && length != 0 && length <= kSxmAreaSize[area];
}

}  // namespace

CSXmData::CSXmData(Links links, NameFilter resolve) {
    {
        std::lock_guard lock(g_portMutex);
        g_port = links.port;
    }
    g_protocol = links.protocol;
    g_store = links.store;
    g_area = links.area;
    g_ipod = std::move(links.ipod);
    g_self = this;

    if (!m_hModule.Load(platform::os::ModuleLibrary::PathInProgramFolder(kLibraryName))) return;
    for (size_t i = 0; i < kCount; ++i)
        if (!resolve || resolve(kNames[i])) m_entryPoints[i] = m_hModule.Symbol(kNames[i]);
    xRegisterCallbacks(&ScreenVisible, &BaudChange, &PowerUp, &SaveArea, &LoadArea, &FrameOut, &StoreTag,
                       &DeleteTag, &HostVersion);
    const auto record = InitRecord();
    xInitSetting(record.data());
}

CSXmData::~CSXmData() {
    // The library's thread is joined while it unloads; until then its callbacks find what they reach.
    m_entryPoints.fill(nullptr);
    m_hModule.Unload();
    DetachPort();
    g_self = nullptr;
    g_protocol = nullptr;
    g_store = nullptr;
    g_ipod = nullptr;
}

std::array<uint8_t, kSxiInitRecordSize> CSXmData::InitRecord() {
    std::array<uint8_t, kSxiInitRecordSize> r{};
    r[0] = 1;
    constexpr uint32_t kWord4 = 383 & 0xFFF;
    for (int i = 0; i < 4; ++i) r[4 + i] = static_cast<uint8_t>(kWord4 >> (8 * i));
    r[8] = 3;
    r[9] = 0;
    r[10] = 1;
    r[11] = 2;
    return r;  // the words at 12 and 16 stay 0
}

bool CSXmData::SxmLinkExit(uint8_t kind) {
    if (kind == kLinkExitPowerOff) platform::tagging::CloseSXMTaggingFile();
    return xLinkExit(kind);
}

void CSXmData::ResetData(uint8_t mode) {
    if (mode <= 2) DataResets(static_cast<uint8_t>(mode + 3));
}

void CSXmData::StoreStatus(uint8_t status, int32_t value) {
    // Written before the flag: the view that sees flag 20 reads these.
    m_lTaggingValue.store(value, std::memory_order_release);
    m_byTaggingStatus.store(status, std::memory_order_release);
    SetSxiFlag(kFlagTagging, true);
}

bool CSXmData::SetSxmTaggingStatus(uint8_t status, long value) {
    m_lTaggingValue.store(0, std::memory_order_release);
    switch (status) {
        case 0:
        case 4:
        case 5:
            StoreStatus(status, 0);
            return true;
        case 3:
            StoreStatus(status, static_cast<int32_t>(value));
            return true;
        default:
            return false;
    }
}

void CSXmData::SetViewTaggingStatus(uint8_t status) {
    StoreStatus(status, 0);
}

uint16_t CSXmData::GetCurrentTags() {
    return static_cast<uint16_t>(platform::tagging::GetSXMTaggingDataCount() & 0xFFFF);
}

void CSXmData::CloseTaggingFile() {
    platform::tagging::CloseSXMTaggingFile();
}

int CSXmData::VerifyLockPwd(int code) {
    const bool match = m_lockAttempts.Attempt([&] {
        int stored = 0;
        if (!GetLockPwd(&stored)) return false;
        uint8_t a[4], b[4];
        for (int i = 0; i < 4; ++i) {
            a[i] = static_cast<uint8_t>(static_cast<uint32_t>(code) >> (8 * i));
            b[i] = static_cast<uint8_t>(static_cast<uint32_t>(stored) >> (8 * i));
        }
        const bool equal = platform::os::ConstantTimeEqual(a, b);
        // Nothing of the stored code outlives the check.
        volatile int* wipe = &stored;
        *wipe = 0;
        std::memset(b, 0, sizeof b);
        return equal;
    });
    return match ? 1 : 0;
}

void CSXmData::DetachPort() {
    std::lock_guard lock(g_portMutex);
    g_port = nullptr;
}

int CSXmData::ScreenVisible() {
    CSXmData* self = g_self;
    if (!self || !self->GetViewOpened()) return 0;
    CProtocol* protocol = g_protocol;
    if (!protocol) return 1;
    protocol->Lock(true);
    const bool naviOnTop = (protocol->m_SysSettings.dwSysStatus & kSysNaviOnTop) != 0;
    protocol->Lock(false);
    return naviOnTop ? 0 : 1;
}

int CSXmData::BaudChange(int baud) {
    if (baud <= 0) return 0;
    // The satellite port's rate (the root's rate change for source 7); this may run on the port's own
    // read thread, which the port allows for.
    std::lock_guard lock(g_portMutex);
    if (g_port) g_port->ChangRate(static_cast<uint32_t>(baud));
    return 1;
}

int CSXmData::PowerUp() {
    if (g_area != kAreaPowerUp) return 0;
    if (CProtocol* protocol = g_protocol) protocol->TxMcuKeyReq(kPowerUpKey, kPowerUpValue);
    std::lock_guard lock(g_portMutex);
    if (g_port) g_port->PortInit(kPortSxm);
    return 1;
}

int CSXmData::SaveArea(uint8_t area, uint32_t length, const uint8_t* buffer) {
    CDataManager* store = g_store;
    if (!store || !AreaRangeOk(area, length, buffer)) return 0;
    return store->SaveData(kSxmSettingsBlock, kSxmAreaOffset[area], length, buffer) ? 1 : 0;
}

int CSXmData::LoadArea(uint8_t area, uint32_t length, uint8_t* buffer) {
    CDataManager* store = g_store;
    if (!store || !AreaRangeOk(area, length, buffer)) return 0;
    return store->LoadData(kSxmSettingsBlock, kSxmAreaOffset[area], length, buffer) ? 1 : 0;
}

int CSXmData::FrameOut(const uint8_t* bytes, uint32_t count) {
    if (!bytes || count == 0 || count > kMaxFrameOut) return 0;
    // TxFrameData may complete a frame in place; the library's bytes stay the library's.
    std::vector<uint8_t> copy(bytes, bytes + count);
    std::lock_guard lock(g_portMutex);
    if (!g_port) return 0;
    return g_port->TxFrameData(copy.data(), static_cast<uint16_t>(count), kPortSxm) ? 1 : 0;
}

int CSXmData::StoreTag(const uint8_t* record) {
    CSystemData::WriteLog("CB_SxiStoreiTunes()\n");
    if (!record) return 0;
    if (!platform::tagging::AddSXMTagData(record)) return 0;
    CiPodData* ipod = g_ipod ? g_ipod() : nullptr;
    if (ipod) ipod->SetNeedStoreSXMTagging();
    return 0;
}

int CSXmData::DeleteTag(int index) {
    CSystemData::WriteLog("CB_SxiDeleteiTunes()\n");
    if (index == kDeleteAllTags) {
        platform::tagging::ClearAllSXMTaggingDataBuffer();
    } else if (index >= 0) {
        // An index outside the stored tags deletes nothing (the store checks it whole, never cut).
        platform::tagging::DeleteSXMTagData(static_cast<uint32_t>(index));
    }
    return 0;
}

int CSXmData::HostVersion(char* buffer) {
    if (!buffer) return 0;
    static_assert(sizeof kHostVersion <= kSxiVersionBufferSize);
    std::memcpy(buffer, kHostVersion, sizeof kHostVersion);
    return 1;
}
