#include "protocol/dab/dab_data.h"

#include <atomic>
#include <cstring>
#include <mutex>
#include <vector>

#include "protocol/mcu/protocol.h"
#include "protocol/store/data_manager.h"
#include "protocol/uart.h"

#define TK58_METHOD_TABLE_CLASS CDABData
TK58_DAB_ENTRY_POINTS(TK58_METHOD_TABLE_FORWARD_)
#undef TK58_METHOD_TABLE_CLASS

namespace {

constexpr char kLibraryName[] = "DABRadio.dll";
constexpr uint8_t kDabSource = 20;
constexpr uint16_t kDabPortKind = kPortDab;
constexpr uint32_t kMaxFrameOut = 0xFFFF;  // TxFrameData's count is 16 bits
constexpr uint8_t kInitRecord[kDabInitRecordSize] = {1, 1, 1, 1};

// What the callbacks reach. The port is swapped under its mutex so that DetachPort waits out a frame
// being written; protocol and store live as long as the root, which outlives this object.
std::mutex g_portMutex;
CUart* g_port = nullptr;
std::atomic<CProtocol*> g_protocol{nullptr};
std::atomic<CDataManager*> g_store{nullptr};

bool BlockLengthOk(uint32_t length, const void* buffer) {
    return buffer != nullptr && length != 0 && length <= kDabSettingsSize;
}

}  // namespace

CDABData::CDABData(CUart* port, CProtocol* protocol, CDataManager* store, NameFilter resolve) {
    {
        std::lock_guard lock(g_portMutex);
        g_port = port;
    }
    g_protocol = protocol;
    g_store = store;

    if (!m_hModule.Load(platform::os::ModuleLibrary::PathInProgramFolder(kLibraryName))) return;
    for (size_t i = 0; i < kCount; ++i)
        if (!resolve || resolve(kNames[i])) m_entryPoints[i] = m_hModule.Symbol(kNames[i]);
    xRegisterCallbacks(&FrameOut, &LoadBlock, &SaveBlock, &ServiceLinkRequest);
    uint8_t record[kDabInitRecordSize];
    std::memcpy(record, kInitRecord, sizeof record);
    xInitSetting(record);
}

CDABData::~CDABData() {
    // The library's thread is joined while it unloads; until then its callbacks find what they reach.
    m_entryPoints.fill(nullptr);
    m_hModule.Unload();
    DetachPort();
    g_protocol = nullptr;
    g_store = nullptr;
}

void CDABData::ParseRxData(const uint8_t* bytes, uint32_t count) {
    if (bytes && count) xParseDABData(bytes, count);
}

bool CDABData::RxDABSrvLinkInd(const uint8_t* data, uint32_t length) {
    uint8_t report[kDabLinkReportSize] = {};
    if (data) std::memcpy(report, data, std::min<uint32_t>(length, kDabLinkReportSize));
    return xServiceLinkReport(report);
}

void CDABData::DetachPort() {
    std::lock_guard lock(g_portMutex);
    g_port = nullptr;
}

uint32_t CDABData::FrameOut(const uint8_t* bytes, uint32_t count) {
    if (!bytes || count == 0 || count > kMaxFrameOut) return 0;
    // TxFrameData may complete a frame in place; the library's bytes stay the library's.
    std::vector<uint8_t> copy(bytes, bytes + count);
    std::lock_guard lock(g_portMutex);
    if (!g_port) return 0;
    return g_port->TxFrameData(copy.data(), static_cast<uint16_t>(count), kDabPortKind) ? 1 : 0;
}

uint32_t CDABData::LoadBlock(uint32_t length, uint8_t* buffer) {
    CDataManager* store = g_store;
    if (!store || !BlockLengthOk(length, buffer)) return 0;
    return store->LoadData(kDabSettingsBlock, kDabSettingsOffset, length, buffer) ? 1 : 0;
}

uint32_t CDABData::SaveBlock(uint32_t length, const uint8_t* buffer) {
    CDataManager* store = g_store;
    if (!store || !BlockLengthOk(length, buffer)) return 0;
    return store->SaveData(kDabSettingsBlock, kDabSettingsOffset, length, buffer) ? 1 : 0;
}

uint32_t CDABData::ServiceLinkRequest(uint8_t kind, const uint16_t* values) {
    CProtocol* protocol = g_protocol;
    if (protocol && (kind == 0 || protocol->GetFrontSource() == kDabSource))
        protocol->TxMcuServiceLinkReq(kind, values);
    return 1;
}
