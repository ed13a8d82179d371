// CProtocol: the builders of every frame to the MCU, the changes of the head unit's state that are
// reported to it, the writes to the Bluetooth and satellite-radio ports and the forwards to the MPEG
// decoder link.
#include <cstring>
#include <filesystem>
#include <string>

#include "platform/board/board.h"
#include "platform/docking/dock_control_channel.h"
#include "platform/os/device_path.h"
#include "protocol/ipod/ipod_data.h"
#include "protocol/pandora/pndr_data.h"
#include "protocol/mcu/protocol.h"
#include "protocol/mcu/protocol_drv.h"
#include "protocol/mcu/settings_layout.h"
#include "protocol/mpeg/mpeg.h"
#include "protocol/mpeg/mpeg_link.h"
#include "protocol/my_queue.h"
#include "protocol/radio/radio_data.h"
#include "protocol/system_data.h"
#include "protocol/uart.h"

namespace {

using platform::os::LockGuard;

// Must equal the constant of the same name in protocol_drv.cpp: xSendCurrent recognises the
// upgrade key by this code in the first data byte and a 0 in the second.
constexpr uint8_t kKeyEnterUpgrade = 162;
constexpr uint8_t kKeyLeaveUpgrade = 163;
constexpr uint8_t kKeyiPodMute = 178;

// The data bytes of one request, filled in order.
struct Data {
    // Put drops whatever exceeds this capacity without telling the caller, so a builder that takes
    // a variable amount has to check the size beforehand, as TxMcuUPGDataReq does.
    uint8_t bytes[kMaxRequestData] = {};
    size_t count = 0;
    void Put(uint8_t b) {
        if (count < sizeof bytes) bytes[count++] = b;
    }
    // High byte first: 0x0102 goes out as 01 02. The driver puts an upgrade block number together
    // in the same order, so the two must change together.
    void PutBigEndian16(uint16_t v) {
        Put(static_cast<uint8_t>(v >> 8));
        Put(static_cast<uint8_t>(v));
    }
};

}  // namespace

// Like the other builders this one only hands its bytes to xQueueRequest. The frame leaves later,
// when the driver's tick takes it from the send queue, so the return value says nothing about the
// MCU's answer.
BOOL CProtocol::TxMcuInitReq() {
    const uint8_t d[] = {0};
    return xQueueRequest(0, d, sizeof d);
}

BOOL CProtocol::TxMcuMonitorReq() {
    const uint8_t d[] = {0};
    return xQueueRequest(1, d, sizeof d);
}

BOOL CProtocol::TxMcuDeviceReq() {
    return xQueueRequest(2, nullptr, 0);
}

// The report is packed under the lock, so that it shows one consistent state, and queued after the
// lock is released.
BOOL CProtocol::TxMpuDeviceStatusRep() {
    uint8_t d[settings_layout::kDeviceReportBytes];
    {
        LockGuard guard(m_csLock);
        settings_layout::PackDeviceStatusReport(m_SysSettings, d);
        // Must follow the packing: d is uninitialised until then, and this bit is added to what
        // the packer wrote.
        if (GetMultiVolumeType() == 3) d[2] |= 1u << 6;
        if ((m_SysSettings.dwMpuStatus & (kMpuTelAudio | kMpuStatusFlag0)) != 0) {
            m_SysSettings.dwSysStatus |= kSysReportPending;
        }
    }
    return xQueueRequest(3, d, sizeof d);
}

BOOL CProtocol::TxMcuSourceStartRep(uint8_t code) {
    return xQueueRequest(5, &code, 1);
}

BOOL CProtocol::TxMcuSourceReq(uint8_t front, uint8_t rear) {
    const uint8_t d[] = {front, rear};
    return xQueueRequest(6, d, sizeof d);
}

// Command 8 carries all audio writes, and its first data byte names the group: 0 here, 1 for an EQ
// record, 2 for the gains, 3 for the filter and 4 for the speaker settings.
BOOL CProtocol::TxMcuSetFadReq() {
    Data d;
    d.Put(0);
    {
        LockGuard guard(m_csLock);
        // The table alone decides which fields go out and in what order. Each is cut to its low 8
        // bits, so a wider field loses its upper part.
        for (const settings_layout::FieldRef& f : settings_layout::AudioGroup0Set()) {
            d.Put(static_cast<uint8_t>(settings_layout::ReadField(m_SysSettings, f)));
        }
    }
    return xQueueRequest(8, d.bytes, d.count);
}

BOOL CProtocol::TxMcuSetEQReq(uint8_t source, uint8_t mode) {
    // The source indexes the 25 EQ records.
    if (source > kMaxEqSource) return 0;
    Data d;
    {
        LockGuard guard(m_csLock);
        // The chip type decides which record bytes are sent and in what order. An empty layout
        // ends the call before the record is touched, so a refused request leaves the stored mode
        // as it was.
        const auto layout = settings_layout::EqLayout(m_SysSettings.Audio.byAspChipType);
        if (layout.empty()) return 0;
        EQ_SOURCE_RECORD& rec = m_SysSettings.Audio.aEqRecord[source];
        rec.abyData[0] = mode;
        d.Put(1);
        d.Put(source);
        d.Put(mode);
        for (uint8_t at : layout) d.Put(rec.abyData[at]);
    }
    return xQueueRequest(8, d.bytes, d.count);
}

// Changes one source's gain but sends the whole row from source 1 on. Setting source 3 to 7 gives
// the data 2, gain of 1, gain of 2, 7, and then the gains of the remaining sources.
BOOL CProtocol::TxMcuSetEqBandGain(uint8_t source, uint8_t gain) {
    if (source > kMaxEqSource) return 0;
    Data d;
    d.Put(2);
    {
        LockGuard guard(m_csLock);
        AUDIO_SETTINGS& a = m_SysSettings.Audio;
        a.aEqRecord[source].abyData[1] = gain;
        for (size_t s = 1; s < kEqSourceCount; ++s) d.Put(a.aEqRecord[s].abyData[1]);
    }
    return xQueueRequest(8, d.bytes, d.count);
}

BOOL CProtocol::TxMcuSetFilterSetting() {
    Data d;
    {
        LockGuard guard(m_csLock);
        // The number of filter bytes depends on the chip type. 0 means there is nothing to send,
        // and no frame is queued.
        const size_t n = settings_layout::FilterByteCount(m_SysSettings.Audio.byAspChipType);
        if (n == 0) return 0;
        d.Put(3);
        for (size_t i = 0; i < n; ++i) d.Put(m_SysSettings.Audio.abyFilter[i]);
    }
    return xQueueRequest(8, d.bytes, d.count);
}

BOOL CProtocol::TxMcuSetSpkSetting() {
    Data d;
    d.Put(4);
    {
        LockGuard guard(m_csLock);
        for (const settings_layout::FieldRef& f : settings_layout::AudioGroup4()) {
            d.Put(static_cast<uint8_t>(settings_layout::ReadField(m_SysSettings, f)));
        }
    }
    return xQueueRequest(8, d.bytes, d.count);
}

// The driver remembers this group as the key it expects. After a request for group 2, a 137 for
// group 4 is still handled, but the request keeps waiting and is resent until a 137 for group 2
// arrives.
BOOL CProtocol::TxMcuAudioReq(uint8_t group) {
    return xQueueRequest(9, &group, 1);
}

// Returns 0 only when the start-up check refuses the key. After that it returns 1 whatever
// xQueueRequest reports.
BOOL CProtocol::TxMcuKeyReq(uint8_t code, uint32_t value) {
    {
        LockGuard guard(m_csLock);
        // Nothing goes out until the start-up data is complete.
        if ((m_SysSettings.dwSysStatus & kSysStartupDone) == 0) return 0;
        if (code == kKeyEnterUpgrade) {
            // Only the low byte of value counts: 0 asks for the upgrade, anything else withdraws
            // the request. This flag does not block traffic yet. The driver adds kMpuUpgradeOnly
            // when it sends this very frame, so requests queued earlier still get out.
            if ((value & 0xFFu) == 0) {
                m_SysSettings.dwMpuStatus |= kMpuUpgradeRequested;
            } else {
                m_SysSettings.dwMpuStatus &= ~kMpuUpgradeRequested;
            }
        } else if (code == kKeyLeaveUpgrade) {
            // Both flags have to be cleared before the frame is sent. Keys travel as command 12,
            // which is not one of the upgrade commands 20 to 22, so a gate still closed would
            // discard the key meant to open it.
            m_SysSettings.dwMpuStatus &= ~(kMpuUpgradeRequested | kMpuUpgradeOnly);
        }
    }
    // The value goes low byte first, unlike the 16-bit numbers of the other requests: 0x01020304
    // becomes 04 03 02 01.
    const uint8_t d[] = {code, static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8),
                         static_cast<uint8_t>(value >> 16), static_cast<uint8_t>(value >> 24)};
    xQueueRequest(12, d, sizeof d);
    return 1;
}

BOOL CProtocol::TxRadioInfoReq(uint8_t x) {
    return xQueueRequest(15, &x, 1);
}

BOOL CProtocol::TxCDCInfoReq() {
    return xQueueRequest(17, nullptr, 0);
}

BOOL CProtocol::TxMcuUPGStartReq() {
    return xQueueRequest(20, nullptr, 0);
}

// The block number leads the data because the driver reads it back from there as the expected key.
// Block 258 goes out as 01 02, and only a 149 carrying 01 02 releases it. A count of 0 is
// accepted, even with null bytes.
BOOL CProtocol::TxMcuUPGDataReq(uint16_t block, const uint8_t* bytes, uint16_t count) {
    // The block number and the image bytes must fit one frame.
    if (count > kMaxRequestData - 2 || (count != 0 && bytes == nullptr)) return 0;
    Data d;
    d.PutBigEndian16(block);
    for (uint16_t i = 0; i < count; ++i) d.Put(bytes[i]);
    return xQueueRequest(21, d.bytes, d.count);
}

BOOL CProtocol::TxMcuUPGCheckSumReq(uint16_t sum) {
    Data d;
    d.PutBigEndian16(sum);
    return xQueueRequest(22, d.bytes, d.count);
}

BOOL CProtocol::TxMcuVersionReq() {
    return xQueueRequest(23, nullptr, 0);
}

BOOL CProtocol::TxMcuSetSettingReq(uint8_t group, uint8_t /*unused*/) {
    if (group >= kSettingGroupCount) return 0;
    Data d;
    d.Put(group);
    {
        LockGuard guard(m_csLock);
        // Before the MCU has reported its settings the block holds none of them: a group packed now
        // would overwrite what the MCU keeps.
        if ((m_SysSettings.dwSysStatus & kSysStartupDone) == 0) return 0;
        // PackGroup writes straight into the buffer, past Put's bounds check, so a group may hold
        // at most kMaxRequestData - 1 bytes behind the group number.
        d.count += settings_layout::PackGroup(m_SysSettings, group, d.bytes + d.count);
    }
    return xQueueRequest(24, d.bytes, d.count);
}

BOOL CProtocol::TxMcuGetSettingsReq() {
    return xQueueRequest(25, nullptr, 0);
}

// Always four data bytes, with the arguments placed by type and the rest 0. With a = 5 and b = 6,
// type 1 sends 1 0 5 6 and type 2 sends 2 5 6 0. Type 0 ignores b, and any other type sends only
// itself and zeros.
BOOL CProtocol::TxMcuDebugReq(uint8_t type, uint8_t a, uint8_t b) {
    uint8_t d[4] = {type, 0, 0, 0};
    switch (type) {
        case 0:
            d[1] = a;
            break;
        case 1:
            d[2] = a;
            d[3] = b;
            break;
        case 2:
            d[1] = a;
            d[2] = b;
            break;
        default:
            break;
    }
    return xQueueRequest(27, d, sizeof d);
}

BOOL CProtocol::TxMcuSwcReq() {
    return xQueueRequest(34, nullptr, 0);
}

BOOL CProtocol::TxMcuSetSwc() {
    uint8_t d[sizeof(SWC_KEY_TABLE)];
    {
        LockGuard guard(m_csLock);
        // Copied under the lock, so that the frame cannot mix old and new keys when another thread
        // changes the table under the same lock.
        std::memcpy(d, m_SysSettings.SwcKeyTable.abyData, sizeof d);
    }
    return xQueueRequest(35, d, sizeof d);
}

BOOL CProtocol::TxMcuSwcSetMode(uint8_t mode, uint8_t key) {
    const uint8_t d[] = {mode, key};
    return xQueueRequest(36, d, sizeof d);
}

// The length is fixed, so the caller must supply at least 12 readable bytes.
BOOL CProtocol::TxMcuCanBTInfo(const uint8_t* bytes) {
    if (bytes == nullptr) return 0;
    return xQueueRequest(41, bytes, 12);
}

BOOL CProtocol::TxMcuRadioDBGReq(uint8_t x) {
    // The bytes not filled below stay 0: the last four in any case, and all eight behind x when
    // there is no radio object.
    uint8_t d[9] = {x};
    CSystemData* root = Root();
    if (root != nullptr && root->m_pRadioData != nullptr) {
        CRadioData& radio = *root->m_pRadioData;
        radio.Lock(1);
        // Items 8 to 11: the adjustable tuner values.
        for (int i = 0; i < 4; ++i) d[1 + i] = radio.m_DebugInfo.abyItem7[1 + i];
        radio.Lock(0);
    }
    return xQueueRequest(43, d, sizeof d);
}

BOOL CProtocol::TxMcuServiceLinkReq(uint8_t x, const uint16_t* values) {
    Data d;
    d.Put(x);
    // Null values send six zeros, so the frame has 13 data bytes either way: x and six 16-bit
    // numbers.
    for (int i = 0; i < 6; ++i) d.PutBigEndian16(values != nullptr ? values[i] : 0);
    return xQueueRequest(44, d.bytes, d.count);
}

BOOL CProtocol::TxHdRadioBandInfo(uint8_t x) {
    return xQueueRequest(48, &x, 1);
}

// ---------------------------------------------------------------------------------------------
// Reported state

void CProtocol::SetMpuStatusFlag(int n, bool on) {
    uint32_t mask;
    if (n == 0) {
        mask = kMpuStatusFlag0;
    } else if (n == 1) {
        mask = kMpuStatusFlag1;
    } else {
        return;
    }
    // The first argument selects the bits to change, the second gives their new state: the mask
    // itself sets the flag, 0 clears it.
    xChangeMpuStatus(mask, on ? mask : 0);
}

bool CProtocol::SetiPodUseAnologAudio(bool on) {
    xChangeMpuStatus(kMpuiPodAnalogAudio, on ? kMpuiPodAnalogAudio : 0);
    return true;
}

namespace {
// The port name is "DSK3" or "DSK3:" (the device manager's legacy names end in a colon).
bool IsPortName(const char16_t* name, size_t capacity, const char16_t* want) {
    // Every read is checked against capacity, because a name that fills its array may have no
    // terminator.
    size_t i = 0;
    for (; want[i] != 0; ++i) {
        if (i >= capacity || name[i] != want[i]) return false;
    }
    // The name must end here or go on with a colon, so "DSK31" does not pass for "DSK3". Whatever
    // follows the colon is ignored.
    return i >= capacity || name[i] == 0 || name[i] == u':';
}
}  // namespace

void CProtocol::DeviceInsertOrRemove(const DEVICE_BROADCAST_HDR* header, bool arrived) {
    // The type is checked before the cast below, since only a port notification has the szName
    // field that is read there.
    if (header == nullptr || header->dwDeviceType != kDeviceTypePort) return;
    const auto* port = reinterpret_cast<const DEVICE_BROADCAST_PORT*>(header);
    const size_t capacity = std::size(port->szName);
    if (IsPortName(port->szName, capacity, u"DSK3")) {
        xChangeMpuStatus(kMpuStorageCard, arrived ? kMpuStorageCard : 0);
    } else if (IsPortName(port->szName, capacity, u"DSK4")) {
        xChangeMpuStatus(kMpuFrontKindMask, (arrived ? kDeviceKindUsb : kDeviceKindNone)
                                                << kMpuFrontKindShift);
    }
}

void CProtocol::iPodInsertOrRemove(bool inserted) {
    CSystemData* root = Root();
    if (inserted) {
        uint32_t kind = kDeviceKindiPod;
        // A player whose previous function was Pandora is reported as a Pandora device right away.
        // Without an iPod object the plain iPod kind is used.
        if (root != nullptr && root->m_piPodData != nullptr && root->m_piPodData->IsPrevFunTypePandora())
            kind = kDeviceKindPandora;
        xChangeMpuStatus(kMpuFrontKindMask, kind << kMpuFrontKindShift);
        if (root != nullptr && root->m_piPodData != nullptr) root->m_piPodData->OniPodConnect(1, 0);
    } else {
        // The status is changed before the objects are told, on removal as on insertion, so their
        // handlers already find the new device kind.
        xChangeMpuStatus(kMpuFrontKindMask, 0);
        if (root != nullptr && root->m_piPodData != nullptr) root->m_piPodData->OniPodConnect(0, 0);
        // A removed player may have been in use as either kind, so the Pandora object is told as
        // well.
        if (root != nullptr && root->m_pPndrData != nullptr) {
            root->m_pPndrData->OnPndrConnect(0, 0);
        }
    }
}

// Sent as an ordinary key, so it is subject to the same start-up check and is dropped before
// start-up is complete.
void CProtocol::SetiPodAudioMute(bool on) {
    TxMcuKeyReq(kKeyiPodMute, on ? 1 : 0);
}

void CProtocol::SetVideoWideScreen(bool on) {
    {
        LockGuard guard(m_csLock);
        // Only bit 0 is the wide-screen choice; the other options in the word are kept.
        const uint32_t options = m_SysSettings.dwVideoOptions;
        settings_layout::Store(m_SysSettings, &SYSTEM_SETTINGS::dwVideoOptions,
                               on ? (options | 1u) : (options & ~1u));
    }
    // Called outside the block above because it takes the lock itself. Before start-up is complete
    // the new option is stored but this request is refused.
    TxMcuSetSettingReq(7, 0);
}

// Changes the status word directly and queues no report, unlike the setters that go through
// xChangeMpuStatus.
void CProtocol::SetKeyPadMenu(bool on) {
    LockGuard guard(m_csLock);
    m_SysSettings.dwMpuStatus =
        on ? (m_SysSettings.dwMpuStatus | kMpuKeyPadMenu) : (m_SysSettings.dwMpuStatus & ~kMpuKeyPadMenu);
}

namespace {
// The device manager's search by legacy name: on this build a device ("DSK3:") is present when the
// command line maps its name to a host path (--port DSK3:=/media/card) and that path exists.
bool LegacyDevicePresent(const char* name) {
    const auto path = platform::os::PortPath(name);
    if (!path) return false;
    // With the error code the check does not throw on a file system error; a path that cannot be
    // examined counts as absent.
    std::error_code ec;
    return std::filesystem::exists(*path, ec);
}
}  // namespace

void CProtocol::DetectInsertedDevice() {
    LockGuard guard(m_csLock);
    uint32_t& mpu = m_SysSettings.dwMpuStatus;
    // The card flag is rebuilt from nothing, while the front kind is replaced only when a device
    // is found. That kind is a field of several bits, so it is masked out before a new one is put
    // in; otherwise two kinds would merge.
    mpu &= ~kMpuStorageCard;
    if (LegacyDevicePresent("DSK3:")) mpu |= kMpuStorageCard;
    // In this order, so that a docked player wins over a USB stick.
    if (LegacyDevicePresent("DSK4:"))
        mpu = (mpu & ~kMpuFrontKindMask) | (kDeviceKindUsb << kMpuFrontKindShift);
    if (platform::docking::DockPresent())
        mpu = (mpu & ~kMpuFrontKindMask) | (kDeviceKindiPod << kMpuFrontKindShift);
}

int CProtocol::SetNavigationVRMic(bool on) {
    LockGuard guard(m_csLock);
    platform::board::SetDeviceWaveIn(on ? 2 : 1, m_byVRMicLevel);
    return 1;
}

int CProtocol::ResetNavigationVRMic() {
    LockGuard guard(m_csLock);
    // Stored before the call, which passes it on, and kept as the level for later
    // SetNavigationVRMic calls.
    m_byVRMicLevel = 63;
    platform::board::SetDeviceWaveIn(1, m_byVRMicLevel);
    return 1;
}

// ---------------------------------------------------------------------------------------------
// Module ports

void CProtocol::TxBTData(const uint8_t* bytes, uint32_t count) {
    if (bytes == nullptr || count == 0) return;
    CSystemData* root = Root();
    if (root == nullptr) return;
    // A block whose count fits the slot's count byte waits for the tick; a longer one goes out now.
    if (count <= kMaxQueuedModuleBlock && root->m_pBTTxQueue != nullptr) {
        // The driver's ModuleTxDetect reads this layout: the count at 1, the bytes from 2. Three
        // bytes A B C are stored as 0 3 A B C and written as a block of 3. One such block leaves
        // per tick.
        uint8_t slot[kMcuSlotSize] = {};
        slot[1] = static_cast<uint8_t>(count);
        std::memcpy(slot + 2, bytes, count);
        root->m_pBTTxQueue->QueueIn(slot);
    } else if (count > kMaxQueuedModuleBlock && root->m_pProtocolDrv != nullptr) {
        // Runs on the caller's thread and does not wait for the queue, so a long block can
        // overtake shorter ones queued before it.
        root->m_pProtocolDrv->ToBTUartPort(bytes, count);
    }
}

void CProtocol::TxXmData(const uint8_t* bytes, uint32_t count, int now) {
    if (bytes == nullptr || count == 0) return;
    CSystemData* root = Root();
    if (root == nullptr) return;
    // A non-zero now sends even a short block at once, ahead of those still queued. A block too
    // long for the count byte takes the direct path whatever now says.
    if (now == 0 && count <= kMaxQueuedModuleBlock) {
        if (root->m_pXmTxQueue == nullptr) return;
        uint8_t slot[kMcuSlotSize] = {};
        slot[1] = static_cast<uint8_t>(count);
        std::memcpy(slot + 2, bytes, count);
        root->m_pXmTxQueue->QueueIn(slot);
    } else if (root->m_pProtocolDrv != nullptr) {
        root->m_pProtocolDrv->ToXmUartPort(bytes, count);
    }
}

// ---------------------------------------------------------------------------------------------
// MPEG decoder forwards

void CProtocol::TxMpegKey(uint8_t key, uint8_t value) {
    CSystemData* root = Root();
    if (root == nullptr || root->m_pMPEG == nullptr) return;
    root->m_pMPEG->TxMpegKey(key, value);
}

void CProtocol::MpegSwitchSource(uint8_t source) {
    CSystemData* root = Root();
    if (root == nullptr || root->m_pMpegLink == nullptr) return;
    root->m_pMpegLink->SwitchSource(source);
}

void CProtocol::RepMpegTsPos(uint32_t point, uint32_t state) {
    CSystemData* root = Root();
    if (root == nullptr || root->m_pMPEG == nullptr) return;
    root->m_pMPEG->RepTsPos(point, state);
}

void CProtocol::TxMpegDeviceRep() {
    CSystemData* root = Root();
    if (root == nullptr || root->m_pMPEG == nullptr) return;
    root->m_pMPEG->TxMpuDeviceStatusRep();
}

void CProtocol::TxMpegGotoTime(uint32_t title, uint32_t time) {
    CSystemData* root = Root();
    if (root == nullptr || root->m_pMpegLink == nullptr) return;
    // Title in the low half, time in the high half: title 2 and time 90 give 0x005A0002. Values
    // above 65535 lose their upper bits.
    const uint32_t arg = (title & 0xFFFFu) + ((time & 0xFFFFu) << 16);
    root->m_pMpegLink->QueueRequest(28, arg);
}

void CProtocol::TxMpegGotoChapter(uint32_t title, uint32_t chapter) {
    CSystemData* root = Root();
    if (root == nullptr || root->m_pMpegLink == nullptr) return;
    // One byte each, title lowest: title 1 and chapter 12 give 0x0C01. Masking keeps a number
    // above 255 from spilling into its neighbour.
    const uint32_t arg = (title & 0xFFu) | ((chapter & 0xFFu) << 8);
    root->m_pMpegLink->QueueRequest(27, arg);
}

void CProtocol::TxMpegGotoTrack(uint32_t a, uint32_t b) {
    CSystemData* root = Root();
    if (root == nullptr || root->m_pMpegLink == nullptr) return;
    const uint32_t arg = (a & 0xFFu) | ((b & 0xFFu) << 8);
    root->m_pMpegLink->QueueRequest(26, arg);
}

void CProtocol::TxMpegRearRemoteCtr(uint8_t key) {
    CSystemData* root = Root();
    if (root == nullptr || root->m_pMpegLink == nullptr) return;
    // The key sits in the top byte: 0x12 becomes 0x12000000.
    const uint32_t arg = static_cast<uint32_t>(key) << 24;
    root->m_pMpegLink->QueueRequest(5, arg);
}

BOOL CProtocol::UpdMpeg() {
    CSystemData* root = Root();
    if (root == nullptr || root->m_pMpegLink == nullptr) return 0;
    return root->m_pMpegLink->StartUpdate();
}

BOOL CProtocol::TxMpegData() {
    CSystemData* root = Root();
    if (root == nullptr || root->m_pMpegLink == nullptr || root->m_pMpegUart == nullptr) return 0;
    // Room for the header, the largest request (LEN fits a byte) and the check byte.
    uint8_t frame[3 + 255 + 1] = {0x5A, 0xA5};
    // The request goes directly behind the three header bytes. The limit of 254 keeps the length
    // byte, which is one more, within 255.
    const uint32_t n = root->m_pMpegLink->TakeNextRequest(&frame[3], 254);
    if (n == 0 || n > 254) return 0;
    // The length byte counts the check byte as well, while the size given to the port does not: a
    // request of 4 bytes has length 5 and is handed over as 7 bytes, header included.
    frame[2] = static_cast<uint8_t>(n + 1);
    if (root->m_pMPEG == nullptr) return 0;
    platform::os::LockGuard guard(root->m_pMPEG->m_csLock);
    root->m_pMpegUart->TxFrameData(frame, static_cast<uint16_t>(n + 3), kPortMpeg);
    return 1;
}

// The driver's tick passes the received frame without its length byte, and count is that length
// less one, so it can be 0.
void CProtocol::RxMpegData(const uint8_t* bytes, uint32_t count) {
    CSystemData* root = Root();
    if (bytes == nullptr || root == nullptr || root->m_pMpegLink == nullptr) return;
    root->m_pMpegLink->RxData(bytes, count);
}
