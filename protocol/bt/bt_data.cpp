/*
 * Connects the Bluetooth library to the program in both directions. Calls into the library go
 * through entry points resolved at construction, while its callbacks reach the port, protocol,
 * store and face through globals guarded by g_linkLock: callbacks take it shared, and the
 * constructor, destructor and DetachPort take it exclusively. The globals are set before the
 * callbacks are registered, and registration comes before the settings record is handed over. View
 * requests and update reports end as stored values plus a raised flag, for other code to pick up.
 */
#include "protocol/bt/bt_data.h"

#include <mutex>
#include <shared_mutex>
#include <string>
#include <vector>

#include "platform/board/board.h"
#include "platform/os/clock.h"
#include "protocol/bt/bt_settings_record.h"
#include "protocol/mcu/protocol.h"
#include "protocol/store/data_manager.h"
#include "protocol/uart.h"

#define TK58_METHOD_TABLE_CLASS CBTData
TK58_BLUETOOTH_ENTRY_POINTS(TK58_METHOD_TABLE_FORWARD_)
#undef TK58_METHOD_TABLE_CLASS

namespace {

constexpr uint8_t kPageCount = 19;
constexpr uint32_t kBlock = 6;
constexpr uint32_t kBlockOffset = 8204;
constexpr uint16_t kFrameKindRaw = 2;
constexpr uint8_t kKeyBluetooth = 167;
constexpr uint32_t kResetPulseMs = 500;
constexpr uint32_t kLineStepMs = 100;
constexpr uint32_t kOptionSyncMode = 0x1;

constexpr int kFlagModuleUp = 1;
constexpr int kFlagPowered = 2;
constexpr int kFlagSetUpDone = 3;
constexpr int kFlagSetUpBusy = 4;
constexpr int kFlagPageChange = 9;
constexpr int kFlagUpdateReport = 26;
constexpr int kFlagA2dpConnected = 43;
constexpr uint8_t kProfileA2dp = 3;

// What the callbacks reach. They take no context, and the library may call them before the root's
// global pointer is set, so they never go through it; the face sets these before registering them.
// The lock keeps a callback's use of a pointer apart from the face letting go of it.
std::shared_mutex g_linkLock;
CBTData* g_face = nullptr;
CUart* g_port = nullptr;
CProtocol* g_protocol = nullptr;
CDataManager* g_store = nullptr;

bool OnSave(uint32_t length, const uint8_t* buffer) {
    if (!buffer || length > kBtBlockSize) return false;
    std::shared_lock lock(g_linkLock);
    return g_store && g_store->SaveData(kBlock, kBlockOffset, length, buffer) != 0;
}

bool OnLoad(uint32_t length, uint8_t* buffer) {
    if (!buffer || length > kBtBlockSize) return false;
    std::shared_lock lock(g_linkLock);
    return g_store && g_store->LoadData(kBlock, kBlockOffset, length, buffer) != 0;
}

bool OnSend(const uint8_t* bytes, uint32_t count) {
    if (!bytes || count == 0 || count > UINT16_MAX) return false;
    std::vector<uint8_t> copy(bytes, bytes + count);  // the port's writer takes a mutable buffer
    std::shared_lock lock(g_linkLock);
    return g_port && g_port->TxFrameData(copy.data(), static_cast<uint16_t>(count), kFrameKindRaw) != 0;
}

// The shared lock is held through the whole power change, including the reset pulse, so the
// destructor and DetachPort wait for it. BTPowerCtrl must therefore not take g_linkLock itself.
bool OnPower(bool on) {
    std::shared_lock lock(g_linkLock);
    return g_face && g_face->BTPowerCtrl(on);
}

bool OnMcuKey(uint32_t value) {
    std::shared_lock lock(g_linkLock);
    return g_protocol && g_protocol->TxMcuKeyReq(kKeyBluetooth, value) != 0;
}

bool OnLines() {
    return CBTData::ControlLineSequence();
}

bool OnReport(uint32_t a, uint32_t b) {
    std::shared_lock lock(g_linkLock);
    if (!g_face) return false;
    // The words go first: whoever sees flag 26 reads both of this report.
    g_face->m_dwUpdateReportA.store(a, std::memory_order_release);
    g_face->m_dwUpdateReportB.store(b, std::memory_order_release);
    g_face->SetBluetoothFlag(kFlagUpdateReport, true);
    return true;
}

bool OnView(uint32_t kind) {
    std::shared_lock lock(g_linkLock);
    return g_face && g_face->OnViewRequest(kind);
}

bool SetLine(uint32_t line, uint32_t level) {
    return platform::board::SetGPIOOutput(line, level) != 0;
}

// The reset routine takes the final level and sets the opposite one first.
bool ResetPulse(uint32_t line, uint32_t finalLevel) {
    bool ok = SetLine(line, finalLevel ? 0 : 1);
    platform::os::Sleep(kResetPulseMs);
    // The write stands before ok in the expression so that it happens even when the first one
    // failed. With finalLevel 0 the line goes to 1, stays there for 500 ms and ends at 0.
    ok = SetLine(line, finalLevel) && ok;
    return ok;
}

// The view request table: kind to page, with the rule that may refuse it.
enum class PageRule : uint8_t {
    Fixed,                    // always the page
    Previous,                 // the stored previous page
    SyncFrom11,               // only with the sync mode set and page 11 shown
    SyncFrom12OrWithoutSync,  // with the sync mode set only from page 12
    From12,                   // only from page 12
};
struct ViewRequest {
    uint32_t kind;
    uint8_t page;
    PageRule rule;
};
constexpr ViewRequest kViewRequests[] = {
    {1, 0, PageRule::Fixed},       {2, 2, PageRule::Fixed},
    {3, 12, PageRule::SyncFrom11}, {4, 13, PageRule::SyncFrom12OrWithoutSync},
    {5, 18, PageRule::From12},     {6, 0, PageRule::Previous},
    {7, 3, PageRule::Fixed},       {8, 2, PageRule::Fixed},
    {9, 10, PageRule::Fixed},      {10, 2, PageRule::Fixed},
    {11, 8, PageRule::Fixed},      {12, 5, PageRule::Fixed},
    {13, 6, PageRule::Fixed},      {14, 9, PageRule::Fixed},
    {15, 7, PageRule::Fixed},
};

}  // namespace

CBTData::CBTData(CUart* port, CProtocol* protocol, CDataManager* store) {
    {
        // The block ends before the library is loaded: the callbacks take this lock shared, and
        // one that runs inside registration or initialisation on this thread would deadlock
        // against an exclusive hold.
        std::unique_lock lock(g_linkLock);
        g_face = this;
        g_port = port;
        g_protocol = protocol;
        g_store = store;
    }
    const std::string path = platform::os::ModuleLibrary::PathInProgramFolder("Bluetooth.dll");
    if (path.empty() || !m_hModule.Load(path)) return;
    platform::os::ResolveEntryPoints(m_hModule, kNames, m_entryPoints);
    xRegisterBtCBFunc(OnSave, OnLoad, OnSend, OnPower, OnMcuKey, OnLines, OnReport, OnView);
    BtSettingsRecord::Settings record = BtSettingsRecord::BuildSettings(BtSettingsRecord::Read());
    xInitBTSetting(record.data());
    m_byModuleType = record[BtSettingsRecord::kModuleType];
    m_byPBSyncMode = (record[BtSettingsRecord::kOptions] & kOptionSyncMode) ? 1 : 0;
    m_dwUpdateReportA = 0;
    m_dwUpdateReportB = 0;
    m_byViewType = 0;
    m_byPrevViewType = 0;
}

CBTData::~CBTData() {
    {
        // Taking the lock exclusively waits out callbacks still using the pointers. The comparison
        // with this keeps an older face from clearing the pointers of one built after it.
        std::unique_lock lock(g_linkLock);
        if (g_face == this) {
            g_face = nullptr;
            g_port = nullptr;
            g_protocol = nullptr;
            g_store = nullptr;
        }
    }
    // The library's thread ends as it is unloaded; its callbacks find nothing to reach meanwhile.
    m_entryPoints.fill(nullptr);
    m_hModule.Unload();
}

// A frame being sent holds the lock shared, so on return no callback is using the port, and later
// sends answer false.
void CBTData::DetachPort() {
    std::unique_lock lock(g_linkLock);
    if (g_face == this) g_port = nullptr;
}

bool CBTData::SetViewType(uint8_t page) {
    if (page >= kPageCount) return false;
    m_byViewType = page;
    return true;
}

bool CBTData::SetPrevViewType(uint8_t page) {
    if (page >= kPageCount) return false;
    m_byPrevViewType = page;
    return true;
}

bool CBTData::SendA2DPConnect(bool connect) {
    const bool connected = GetBluetoothFlag(kFlagA2dpConnected);
    // False can also mean that there was nothing to do, as when a connection is asked for while
    // flag 43 is already set.
    if (connect && !connected) return SendConnectDeviceCmd(kProfileA2dp, 0);
    if (!connect && connected) return SendDisconnectDeviceCmd(kProfileA2dp, 0);
    return false;
}

bool CBTData::SetBTMicSetting(bool on) {
    if (m_byModuleType == 2) return xSetMicrophoneSetting(on);
    return SetLine(kBtMicLine, on ? 1 : 0);
}

// Both directions first put the control line at 0 and reset at 1. Switching on, the pulse then
// brings reset down to 0 after 500 ms; switching off, reset stays at 1. A refused line does not
// stop the later steps: the powered state records what was asked for, and the answer tells whether
// the board took every write.
bool CBTData::BTPowerCtrl(bool on) {
    bool ok = SetLine(kBtControlLine, 0);
    ok = SetLine(kBtResetLine, 1) && ok;
    ok = SetLine(kBtPowerLine, on ? 1 : 0) && ok;
    if (on) {
        ok = ResetPulse(kBtResetLine, 0) && ok;
    } else {
        for (int flag : {kFlagModuleUp, kFlagSetUpDone, kFlagSetUpBusy}) SetBluetoothFlag(flag, false);
    }
    SetBluetoothFlag(kFlagPowered, on);
    m_byPowerFlag = on ? 1 : 0;
    return ok;
}

bool CBTData::SetBtGpio(uint32_t line, uint8_t level) {
    return SetLine(line, level);
}

void CBTData::ResetData(uint8_t mode) {
    if (mode != 0) return;
    BtSettingsRecord::Reset record = BtSettingsRecord::BuildReset(BtSettingsRecord::Read());
    xResetBTSetting(record.data());
}

// Five writes with a pause between neighbours, so the caller is blocked for about 400 ms.
bool CBTData::ControlLineSequence() {
    struct Step {
        uint32_t line;
        uint32_t level;
    };
    static constexpr Step kSteps[] = {
        {kBtControlLine, 0}, {kBtResetLine, 1}, {kBtControlLine, 1}, {kBtResetLine, 0}, {kBtControlLine, 0},
    };
    bool first = true;
    for (const Step& s : kSteps) {
        if (!first) platform::os::Sleep(kLineStepMs);
        first = false;
        SetLine(s.line, s.level);
    }
    return true;
}

// Turns a view request into a page change. With sync mode on and page 11 shown, kind 3 stores page
// 12 and raises flag 9; from page 12, kind 4 then gives 13. Without sync mode kind 3 is refused,
// while kind 4 works from any page but 13 itself.
bool CBTData::OnViewRequest(uint32_t kind) {
    // Read once, so that the rule and the comparison below judge the same page even if another
    // thread changes it.
    const uint8_t current = m_byViewType.load();
    const bool sync = m_byPBSyncMode != 0;
    uint8_t page = 0;  // kind 1 and any kind outside the table
    for (const ViewRequest& r : kViewRequests) {
        if (r.kind != kind) continue;
        bool allowed = true;
        page = r.page;
        switch (r.rule) {
            case PageRule::Fixed:
                break;
            case PageRule::Previous:
                page = m_byPrevViewType.load();
                break;
            case PageRule::SyncFrom11:
                allowed = sync && current == 11;
                break;
            case PageRule::SyncFrom12OrWithoutSync:
                allowed = !sync || current == 12;
                break;
            case PageRule::From12:
                allowed = current == 12;
                break;
        }
        if (!allowed) return false;
    }
    // A page already shown is no change, so no flag is raised. An unknown kind keeps page 0, so
    // with page 0 shown it ends here too.
    if (page == current) return false;
    // The page is stored before the flag is raised, so that code reacting to flag 9 finds the new
    // page.
    if (page < kPageCount) m_byViewType = page;
    SetBluetoothFlag(kFlagPageChange, true);
    return true;
}
