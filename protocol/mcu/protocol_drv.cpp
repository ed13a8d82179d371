#include "protocol/mcu/protocol_drv.h"

#include <cstring>
#include <vector>

#include "protocol/dvbt/dvbt_data.h"
#include "protocol/mpeg/mpeg_link.h"
#include "protocol/my_queue.h"
#include "protocol/system_data.h"
#include "protocol/uart.h"

namespace {

using platform::os::LockGuard;

static_assert(std::atomic<uint16_t>::is_always_lock_free && std::atomic<uint8_t>::is_always_lock_free);

constexpr uint16_t kFirstResendTicks = 10;
constexpr uint16_t kResendTicks = 50;
constexpr uint8_t kReportCmd = 3;
constexpr uint8_t kReportResends = 10;
constexpr uint8_t kAudioCmd = 9;
constexpr uint8_t kUpgradeDataCmd = 21;
constexpr uint8_t kKeyCmd = 12;
constexpr uint8_t kKeyEnterUpgrade = 162;

// Positions in an MCU_TX_SLOT of the first two data bytes.
constexpr size_t kTxSlotD0 = kTxSlotFrame + 4;
constexpr size_t kTxSlotD1 = kTxSlotFrame + 5;

// What a received id does to the waiting request.
enum class Release : uint8_t {
    kNone,        // a report: the request keeps waiting
    kAlways,      // the answer releases the request
    kAudioGroup,  // 137: releases only when its group is the one asked for; handled in any case
    kBlock,       // 149: only the answer for the block sent counts; any other is ignored
};

using Handler = void (*)(CProtocol&, const uint8_t*);

struct McuDispatchEntry {
    uint8_t id;
    Release release;
    Handler handler;  // null: release only
};

#define TK58_ON(method) [](CProtocol& p, const uint8_t* f) { p.method(f); }

constexpr McuDispatchEntry kDispatch[] = {
    {128, Release::kAlways, TK58_ON(RxMcuInitCfm)},
    {129, Release::kAlways, nullptr},
    {130, Release::kAlways, TK58_ON(RxMcuDeviceStatusCfm)},
    {131, Release::kAlways, nullptr},
    {132, Release::kNone, TK58_ON(RxMcuDeviceStatusCfm)},
    {134, Release::kAlways, TK58_ON(RxMcuSourceCfm)},
    {135, Release::kNone, TK58_ON(RxMcuSourceCfm)},
    {136, Release::kAlways, nullptr},
    {137, Release::kAudioGroup, TK58_ON(RxMcuAudioCfm)},
    {138, Release::kNone, TK58_ON(RxMcuAudioCfm)},
    {140, Release::kAlways, nullptr},
    {141, Release::kNone, TK58_ON(RxMcuKeyInd)},
    {143, Release::kAlways, TK58_ON(RxRadioInfoCfm)},
    {144, Release::kNone, TK58_ON(RxRadioInfoCfm)},
    {145, Release::kAlways, TK58_ON(RxCDCInfoCfm)},
    {146, Release::kNone, TK58_ON(RxCDCInfoCfm)},
    {148, Release::kAlways, [](CProtocol& p, const uint8_t* f) { p.RxUpgradeCfm(f, 1); }},
    {149, Release::kBlock, [](CProtocol& p, const uint8_t* f) { p.RxUpgradeCfm(f, 1); }},
    {150, Release::kAlways, [](CProtocol& p, const uint8_t* f) { p.RxUpgradeCfm(f, 1); }},
    {151, Release::kAlways, TK58_ON(RxMcuVersionCfm)},
    {152, Release::kAlways, nullptr},
    {153, Release::kAlways, TK58_ON(RxMcuGetSettingCfm)},
    {154, Release::kNone, TK58_ON(RxMcuGetSettingCfm)},
    {155, Release::kAlways, nullptr},
    // The factory page waits for this report's debug data.
    {156, Release::kNone, TK58_ON(RxMcuDebugInd)},
    {161, Release::kNone, TK58_ON(RxMcuAutoDimInd)},
    {162, Release::kAlways, TK58_ON(RxMcuSwcCfm)},
    {165, Release::kNone, TK58_ON(RxMcuSwcInd)},
    {171, Release::kNone, TK58_ON(RxMcuRadioDBGinfo)},
    // The data count of the report is its length byte (in front of the id) less id and check byte.
    {173, Release::kNone, [](CProtocol& p, const uint8_t* f) { p.RxMcuDABSrvLinkInd(f, f[-1] > 2 ? f[-1] - 2 : 0); }},
};

#undef TK58_ON

const McuDispatchEntry* FindDispatch(uint8_t id) {
    for (const McuDispatchEntry& e : kDispatch) {
        if (e.id == id) return &e;
    }
    return nullptr;
}

void WritePort(CUart* uart, const uint8_t* bytes, uint32_t length, uint16_t kind) {
    if (uart == nullptr || bytes == nullptr || length == 0 || length > 0xFFFF) return;
    std::vector<uint8_t> copy(bytes, bytes + length);
    uart->TxFrameData(copy.data(), static_cast<uint16_t>(length), kind);
}

}  // namespace

CProtocolDrv::CProtocolDrv(CSystemData* root) : m_root(root) {}

CProtocolDrv::~CProtocolDrv() = default;

CSystemData* CProtocolDrv::Root() const {
    return m_root != nullptr ? m_root : pSystemData;
}

bool CProtocolDrv::IsMcuUpgradeCmd(uint8_t cmd) {
    return cmd == 20 || cmd == 21 || cmd == 22;
}

void CProtocolDrv::SystemStart() {
    CSystemData* root = Root();
    if (root == nullptr || root->m_pProtocol == nullptr) return;
    root->m_pProtocol->TxMcuInitReq();
    root->m_pProtocol->TxMcuSwcReq();
}

void CProtocolDrv::CustTaskDetect() {
    TxDataHandle();
    RxDataHandle();
    MpegTaskDetect();
    DvbtTaskDetect();
    ModuleTxDetect();
}

void CProtocolDrv::TxDataHandle() {
    if (m_wWaiting != 0) {
        if (m_wCountdown != 0) {
            --m_wCountdown;
            return;
        }
        // Only the device status report gives up: its eleventh expiry sends it a last time.
        if (m_abyCurrentReq[kTxSlotCmd] == kReportCmd) {
            if (m_byResendCount < kReportResends) {
                ++m_byResendCount;
            } else {
                m_wWaiting = 0;
                m_byResendCount = 0;
            }
        }
        m_wCountdown = kResendTicks;
        xSendCurrent();
        return;
    }

    CSystemData* root = Root();
    if (root == nullptr || root->m_pMcuTxQueue == nullptr) return;
    uint8_t slot[kMcuSlotSize];
    if (!root->m_pMcuTxQueue->QueueOutCopy(slot, sizeof slot)) return;
    m_byResendCount = 0;
    std::memcpy(m_abyCurrentReq, slot, sizeof m_abyCurrentReq);
    const uint8_t cmd = m_abyCurrentReq[kTxSlotCmd];
    m_byCurrentCmd.store(cmd, std::memory_order_release);
    if (CProtocol::IsReqFrame(cmd)) {
        if (cmd == kAudioCmd) m_dwExpectedKey = m_abyCurrentReq[kTxSlotD0];
        if (cmd == kUpgradeDataCmd) {
            m_dwExpectedKey =
                static_cast<uint32_t>(m_abyCurrentReq[kTxSlotD0]) << 8 | m_abyCurrentReq[kTxSlotD1];
        }
        m_wWaiting = 1;
        m_wCountdown = kFirstResendTicks;
    } else {
        m_wWaiting = 0;
    }
    xSendCurrent();
}

void CProtocolDrv::xSendCurrent() {
    CSystemData* root = Root();
    CProtocol* protocol = root != nullptr ? root->m_pProtocol : nullptr;
    if (protocol == nullptr) return;
    const uint8_t cmd = m_abyCurrentReq[kTxSlotCmd];

    bool upgradeOnly;
    {
        LockGuard guard(protocol->m_csLock);
        upgradeOnly = (protocol->m_SysSettings.dwMpuStatus & kMpuUpgradeOnly) != 0;
    }
    if (upgradeOnly && !IsMcuUpgradeCmd(cmd)) {
        // Blocked by the upgrade gate: discarded, not kept.
        m_wWaiting = 0;
        m_wCountdown = 0;
        m_byResendCount = 0;
        return;
    }

    const uint8_t count = m_abyCurrentReq[kTxSlotCount];
    if (count < 4 || root->m_pMcuUart == nullptr) return;
    // The port appends the checksum behind the frame.
    uint8_t frame[256 + 1] = {};
    std::memcpy(frame, m_abyCurrentReq + kTxSlotFrame, count);
    if (!root->m_pMcuUart->TxFrameData(frame, count, kPortMcu)) return;

    // Arm the gate on the frame that asks for the upgrade itself, so that a request sent ahead of it
    // cannot shut the key out.
    const bool upgradeKey =
        cmd == kKeyCmd && m_abyCurrentReq[kTxSlotD0] == kKeyEnterUpgrade && m_abyCurrentReq[kTxSlotD1] == 0;
    LockGuard guard(protocol->m_csLock);
    uint32_t& mpu = protocol->m_SysSettings.dwMpuStatus;
    if (upgradeKey && (mpu & kMpuUpgradeRequested) != 0) mpu |= kMpuUpgradeOnly;
}

void CProtocolDrv::RxDataHandle() {
    CSystemData* root = Root();
    if (root == nullptr || root->m_pMcuRxQueue == nullptr) return;
    uint8_t slot[kMcuSlotSize];
    if (!root->m_pMcuRxQueue->QueueOutCopy(slot, sizeof slot)) return;
    const uint8_t id = slot[kRxSlotCmd];
    if (!CProtocol::IsReqAck(m_abyCurrentReq[kTxSlotCmd], id) && !CProtocol::IsIndInfo(id)) return;
    CProtocol* protocol = root->m_pProtocol;
    const McuDispatchEntry* entry = FindDispatch(id);
    if (protocol == nullptr || entry == nullptr) return;

    const uint8_t* frame = slot + kRxSlotCmd;
    [&] {
        LockGuard guard(protocol->m_csLock);
        switch (entry->release) {
            case Release::kNone:
                break;
            case Release::kAlways:
                xRelease();
                break;
            case Release::kAudioGroup:
                if (frame[1] == m_dwExpectedKey) xRelease();
                break;
            case Release::kBlock:
                if ((static_cast<uint32_t>(frame[1]) << 8 | frame[2]) != m_dwExpectedKey) return;
                xRelease();
                break;
        }
        if (entry->handler != nullptr) entry->handler(*protocol, frame);
    }();
    // What a handler could not do under the protocol's lock.
    protocol->RunDeferredMpegSwitch();
}

void CProtocolDrv::MpegTaskDetect() {
    CSystemData* root = Root();
    if (root == nullptr) return;
    if (root->m_pMpegRxQueue != nullptr) {
        uint8_t slot[kMcuSlotSize];
        if (root->m_pMpegRxQueue->QueueOutCopy(slot, sizeof slot) && slot[kRxSlotLen] >= 1 &&
            root->m_pProtocol != nullptr) {
            root->m_pProtocol->RxMpegData(slot + kRxSlotCmd, slot[kRxSlotLen] - 1u);
        }
    }
    if (root->m_pMpegLink != nullptr) {
        root->m_pMpegLink->SendStep();
        root->m_pMpegLink->WatchStep();
    }
}

void CProtocolDrv::DvbtTaskDetect() {
    CSystemData* root = Root();
    if (root == nullptr || root->m_pDvbtRxQueue == nullptr) return;
    if (root->m_pDVBTData != nullptr) root->m_pDVBTData->CheckRestartDeadline();
    uint8_t slot[kMcuSlotSize];
    // Taken in any case, so that the port's read thread never stalls on a full queue. The slot holds a
    // marker byte, then the frame from its 01: the reply's code at 3, its data count at 4.
    if (!root->m_pDvbtRxQueue->QueueOutCopy(slot, sizeof slot)) return;
    if (root->m_pDVBTData != nullptr) root->m_pDVBTData->RxData(&slot[3], slot[4]);
}

// One queued block per tick to each module port.
void CProtocolDrv::ModuleTxDetect() {
    CSystemData* root = Root();
    if (root == nullptr) return;
    uint8_t slot[kMcuSlotSize];
    if (root->m_pBTTxQueue != nullptr && root->m_pBTTxQueue->QueueOutCopy(slot, sizeof slot)) {
        ToBTUartPort(slot + 2, slot[1]);
    }
    if (root->m_pXmTxQueue != nullptr && root->m_pXmTxQueue->QueueOutCopy(slot, sizeof slot)) {
        ToXmUartPort(slot + 2, slot[1]);
    }
}

void CProtocolDrv::ToBTUartPort(const uint8_t* bytes, uint32_t length) {
    CSystemData* root = Root();
    if (root != nullptr) WritePort(root->m_pBTUart, bytes, length, kPortBluetooth);
}

void CProtocolDrv::ToXmUartPort(const uint8_t* bytes, uint32_t length) {
    CSystemData* root = Root();
    if (root != nullptr) WritePort(root->m_pXmUart, bytes, length, kPortSxm);
}
