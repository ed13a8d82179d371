// CProtocol: construction, the lock, the accessors of the settings block, the request and indication
// tables and the queueing helpers. The request builders are in protocol_requests.cpp, the answer
// handlers in protocol_answers.cpp.
#include "protocol/mcu/protocol.h"

#include <cstring>
#include <string>

#include "platform/ini/ini_file.h"
#include "protocol/my_queue.h"
#include "protocol/system_data.h"

namespace {

// One command paired with the id that answers it; IsReqFrame looks at the first half, IsReqAck at
// both. In each pair of the table below the answer id is the request id plus 128, so 25 is
// answered by 153.
struct McuRequestEntry {
    uint8_t request;
    uint8_t answer;
};

// The command ids that expect an answer, each with its answer id.
constexpr McuRequestEntry MCU_REQUEST_TABLE[] = {
    {0, 128},  {1, 129},  {2, 130},  {3, 131},  {6, 134},  {8, 136},  {9, 137},  {12, 140},
    {15, 143}, {17, 145}, {20, 148}, {21, 149}, {22, 150}, {23, 151}, {24, 152}, {25, 153},
    {27, 155}, {29, 157}, {30, 158}, {31, 159}, {32, 160}, {34, 162},
};
static_assert(std::size(MCU_REQUEST_TABLE) == 22);

// The ids that the MCU sends on its own; always accepted.
constexpr uint8_t MCU_INDICATION_TABLE[] = {132, 135, 138, 139, 141, 144, 146, 154, 156, 161, 165, 171, 173};
// None of these ids is also an answer id in the request table, so an incoming id belongs to one
// table at most. Keep the two apart when adding an id.
static_assert(std::size(MCU_INDICATION_TABLE) == 13);

// True when at least one bit of the mask is set, not all of them. The camera accessors rely on
// this when they pass two bits at once.
bool Has(uint32_t word, uint32_t mask) {
    return (word & mask) != 0;
}

}  // namespace

CProtocol::CProtocol(CSystemData* root) : m_root(root) {
    // Clears the block in one go, so the non-zero start values below, and the parental text loaded
    // at the end, must be written after it.
    std::memset(&m_SysSettings, 0, sizeof m_SysSettings);
    m_SysSettings.dwSysStatus = kSysOsdState | kSysMonitorOn;
    m_SysSettings.dwMpuStatus = kMpuConstructed;
    for (uint8_t& b : m_SysSettings.Audio.abyFaderBalance) b = 24;
    m_byVRMicLevel = 63;
    m_byCurrentView = 0;
    m_byMcuInitInfo2 = 0;
    xLoadInitialParentalText();
}

CProtocol::~CProtocol() = default;

// Looks the root up on each call, so a protocol built with a null root finds pSystemData once that
// is set. The result can still be null, which is why callers test it before use.
CSystemData* CProtocol::Root() const {
    return m_root != nullptr ? m_root : pSystemData;
}

// The initial parental text is a setting of the unit, not a built-in: "\FlashDisk\TK58\system.ini"
// [Parental] InitialPassword, "907856" when missing. Its six characters and terminator fill the seven
// bytes from abyParentalPassword on (into bySystemNumber and the bytes behind it), where the MCU's
// settings answer later puts the real values.
void CProtocol::xLoadInitialParentalText() {
    char16_t text[16] = {};
    platform::ini::ReadPrivateString(kParentalIniSection, kParentalIniKey, kParentalDefault, text,
                                     std::size(text), platform::ini::kSystemIni);
    const char16_t* chosen = text;
    for (const char16_t* c = text; *c != 0; ++c) {
        // A text that is too long or has a character from 0x80 up is replaced whole by the
        // default, not cut. With seven characters, c - text reaches 6 on the last one and the
        // default is taken.
        if (*c >= 0x80 || c - text >= 6) {
            chosen = kParentalDefault;  // only up to six single-byte characters fit
            break;
        }
    }
    SYSTEM_SETTINGS& s = m_SysSettings;
    uint8_t* const bytes[7] = {
        &s.abyParentalPassword[0],
        &s.abyParentalPassword[1],
        &s.abyParentalPassword[2],
        &s.bySystemNumber,
        reinterpret_cast<uint8_t*>(&s.szMpegText4[0]),
        reinterpret_cast<uint8_t*>(&s.szMpegText4[1]),
        reinterpret_cast<uint8_t*>(&s.szMpegText4[2]),
    };
    bool ended = false;
    for (size_t i = 0; i < std::size(bytes); ++i) {
        // From the terminator on, the remaining bytes are zeroed. A four-character text gives four
        // character codes and three zeros.
        if (chosen[i] == 0) ended = true;
        *bytes[i] = ended ? 0 : static_cast<uint8_t>(chosen[i]);
    }
}

// Each Lock(true) needs a matching Lock(false) on the same thread. The lock is recursive, so a
// holder may call the accessors, which take it again.
void CProtocol::Lock(bool on) {
    if (on) {
        m_csLock.Enter();
    } else {
        m_csLock.Leave();
    }
}

// ---------------------------------------------------------------------------------------------
// Queueing

BOOL CProtocol::xQueueRequest(uint8_t cmd, const uint8_t* data, size_t count) {
    // Byte 1 (LEN + 2) must fit a byte, and the slot keeps room for the checksum the tick appends.
    if (count > kMaxRequestData || (count != 0 && data == nullptr)) return 0;
    CSystemData* root = Root();
    if (root == nullptr || root->m_pMcuTxQueue == nullptr) return 0;
    uint8_t slot[kMcuSlotSize] = {};
    slot[kTxSlotCmd] = cmd;
    // Counts 5A, A5, LEN and CMD plus the data, without the checksum. Three data bytes give 7 here
    // and 5 in LEN; the maximum of 251 gives 255 and 253, which still fit a byte.
    slot[kTxSlotCount] = static_cast<uint8_t>(count + 4);
    slot[kTxSlotFrame + 0] = 0x5A;
    slot[kTxSlotFrame + 1] = 0xA5;
    slot[kTxSlotFrame + 2] = static_cast<uint8_t>(count + 2);
    slot[kTxSlotFrame + 3] = cmd;
    if (count != 0) std::memcpy(slot + kTxSlotFrame + 4, data, count);
    return root->m_pMcuTxQueue->QueueIn(slot);
}

// Bytes 4 to 6 and those from byte 8 on stay zero. Without a root or an event queue the event is
// dropped and the caller is not told.
void CProtocol::xQueueEvent(uint8_t kind, uint8_t b1, uint8_t b2, uint8_t b3, uint8_t b7) {
    CSystemData* root = Root();
    if (root == nullptr || root->m_pEventQueue == nullptr) return;
    uint8_t event[kMcuSlotSize] = {};
    event[0] = kind;
    event[1] = b1;
    event[2] = b2;
    event[3] = b3;
    event[7] = b7;
    root->m_pEventQueue->QueueIn(event);
}

// Replaces just the bits under mask; bits of value outside it are ignored. To clear a flag pass 0
// as value, and for the three-bit front kind pass the kind already shifted into place. The report
// goes out even when the word ends up unchanged.
void CProtocol::xChangeMpuStatus(uint32_t mask, uint32_t value) {
    {
        platform::os::LockGuard guard(m_csLock);
        m_SysSettings.dwMpuStatus = (m_SysSettings.dwMpuStatus & ~mask) | (value & mask);
    }
    TxMpuDeviceStatusRep();
}

// ---------------------------------------------------------------------------------------------
// Tables

bool CProtocol::IsReqFrame(uint8_t cmd) {
    for (const McuRequestEntry& e : MCU_REQUEST_TABLE) {
        if (e.request == cmd) return true;
    }
    return false;
}

// An answer counts only for the command that asked for it: IsReqAck(1, 129) is true, IsReqAck(1,
// 130) is false although 130 is a known answer.
bool CProtocol::IsReqAck(uint8_t cmd, uint8_t id) {
    for (const McuRequestEntry& e : MCU_REQUEST_TABLE) {
        if (e.request == cmd && e.answer == id) return true;
    }
    return false;
}

bool CProtocol::IsIndInfo(uint8_t id) {
    for (uint8_t e : MCU_INDICATION_TABLE) {
        if (e == id) return true;
    }
    return false;
}

// ---------------------------------------------------------------------------------------------
// Accessors

uint8_t CProtocol::GetFrontSource() {
    platform::os::LockGuard guard(m_csLock);
    return m_SysSettings.byFrontSource;
}

uint8_t CProtocol::GetRearSource() {
    platform::os::LockGuard guard(m_csLock);
    return m_SysSettings.byRearSource;
}

uint8_t CProtocol::GetAudioSource() {
    platform::os::LockGuard guard(m_csLock);
    return m_SysSettings.Audio.byEqSource;
}

uint8_t CProtocol::GetAspChipType() {
    platform::os::LockGuard guard(m_csLock);
    return m_SysSettings.Audio.byAspChipType;
}

bool CProtocol::IsMpegSource(uint8_t source) {
    return source == 1 || source == 3 || source == 4;
}

uint8_t CProtocol::GetMultiVolume(int type) {
    platform::os::LockGuard guard(m_csLock);
    const AUDIO_SETTINGS& a = m_SysSettings.Audio;
    switch (type) {
        case 0:
        case 4:
        case 5:
            return a.byVolume;
        case 2:
            return a.byVolume2;
        case 3:
            // Type 3 reads as 0 while the low two bits of the volume options are 2;
            // GetMultiVolumeType does not choose type 3 in that state.
            return (m_SysSettings.dwVolumeOptions & 3u) == 2 ? 0 : a.byVolume3;
        default:
            return 0;
    }
}

// Telephone audio is tested first, so it wins over the two status flags: with all three set the
// result is 4, not 3. The result is meant as the argument of GetMultiVolume.
int CProtocol::GetMultiVolumeType() {
    platform::os::LockGuard guard(m_csLock);
    const uint32_t mpu = m_SysSettings.dwMpuStatus;
    if (Has(mpu, kMpuTelAudio)) return 4;
    if (Has(mpu, kMpuStatusFlag1 | kMpuStatusFlag0) && (m_SysSettings.dwVolumeOptions & 3u) != 2) return 3;
    return 0;
}

bool CProtocol::GetMpuStatusFlag(int n) {
    platform::os::LockGuard guard(m_csLock);
    if (n == 0) return Has(m_SysSettings.dwMpuStatus, kMpuStatusFlag0);
    if (n == 1) return Has(m_SysSettings.dwMpuStatus, kMpuStatusFlag1);
    return false;
}

bool CProtocol::IsPandoraSettingOn() {
    platform::os::LockGuard guard(m_csLock);
    return Has(m_SysSettings.dwGeneralFlags, 1u << 2);
}

bool CProtocol::IsUseExternalMicrophone() {
    platform::os::LockGuard guard(m_csLock);
    return Has(m_SysSettings.wBTSettings, 1u << 3);
}

bool CProtocol::GetVideoWideScreen() {
    platform::os::LockGuard guard(m_csLock);
    return Has(m_SysSettings.dwVideoOptions, 1u << 0);
}

bool CProtocol::GetKeyPadMenu() {
    platform::os::LockGuard guard(m_csLock);
    return Has(m_SysSettings.dwMpuStatus, kMpuKeyPadMenu);
}

bool CProtocol::IsiPodUseAnologAudio() {
    platform::os::LockGuard guard(m_csLock);
    return Has(m_SysSettings.dwMpuStatus, kMpuiPodAnalogAudio);
}

bool CProtocol::IsCurrentTelAudioChannel() {
    platform::os::LockGuard guard(m_csLock);
    return Has(m_SysSettings.dwMpuStatus, kMpuTelAudio);
}

namespace {
bool IsDockedKind(uint32_t kind) {
    return kind == kDeviceKindiPod || kind == kDeviceKindPandora;
}
}  // namespace

bool CProtocol::IsFrontiPodExist() {
    platform::os::LockGuard guard(m_csLock);
    const uint32_t dev = m_SysSettings.dwDeviceStatus;
    // A docked kind counts only together with the front USB bit. 0x02100000 has kind 2 in bits 24
    // to 26 and bit 20 set, so the result is true; 0x02000000 gives false.
    return IsDockedKind((dev >> kDevFrontKindShift) & 7u) && Has(dev, kDevFrontUsb);
}

bool CProtocol::IsReariPodExist() {
    platform::os::LockGuard guard(m_csLock);
    return IsDockedKind((m_SysSettings.dwDeviceStatus >> kDevRearKindShift) & 7u);
}

bool CProtocol::IsMpuDetectediPod() {
    platform::os::LockGuard guard(m_csLock);
    return IsDockedKind((m_SysSettings.dwMpuStatus >> kMpuFrontKindShift) & 7u);
}

bool CProtocol::GetParkingStatus() {
    platform::os::LockGuard guard(m_csLock);
    return Has(m_SysSettings.dwDeviceStatus, kDevParkingBrake);
}

bool CProtocol::IsUnitAccOn() {
    platform::os::LockGuard guard(m_csLock);
    return Has(m_SysSettings.dwDeviceStatus, kDevAccOn);
}

bool CProtocol::IsAmpWarning() {
    platform::os::LockGuard guard(m_csLock);
    return Has(m_SysSettings.dwDeviceStatus, kDevAmpWarning);
}

bool CProtocol::IsCurrCameraMode() {
    platform::os::LockGuard guard(m_csLock);
    return Has(m_SysSettings.dwSysStatus, kSysCameraPicture | kSysCameraShown);
}

bool CProtocol::IsManualCameraMode() {
    platform::os::LockGuard guard(m_csLock);
    const uint32_t sys = m_SysSettings.dwSysStatus;
    return Has(sys, kSysCameraPicture | kSysCameraShown) && Has(sys, kSysCameraManual);
}

// Complements IsManualCameraMode within camera mode: while either camera bit is set, exactly one
// of the two is true, and with neither set both are false.
bool CProtocol::IsForceCameraMode() {
    platform::os::LockGuard guard(m_csLock);
    const uint32_t sys = m_SysSettings.dwSysStatus;
    return Has(sys, kSysCameraPicture | kSysCameraShown) && !Has(sys, kSysCameraManual);
}

bool CProtocol::IsUnitWaitPowerOff() {
    platform::os::LockGuard guard(m_csLock);
    return Has(m_SysSettings.dwSysStatus, kSysWaitPowerOff);
}

namespace {
// The day level in dimmer mode 1, and in the automatic modes while the illumination is off.
bool UsesDayLevel(const SYSTEM_SETTINGS& s) {
    // Bits 11 and 12 hold the mode. Mode 1 forces the day level and mode 2 the night level; 0 and
    // 3 follow the illumination bit.
    const uint32_t mode = (s.dwGeneralFlags >> 11) & 3u;
    if (mode == 1) return true;
    return mode != 2 && !Has(s.dwDeviceStatus, kDevIllumination);
}
}  // namespace

uint8_t CProtocol::GetDimmerValue() {
    platform::os::LockGuard guard(m_csLock);
    return UsesDayLevel(m_SysSettings) ? m_SysSettings.byDimmerDay : m_SysSettings.byDimmerNight;
}

// Writes the level that GetDimmerValue would read at this moment, so the other one keeps its
// value. The level is not range-checked, nothing is queued to the MCU, and the result is always
// true.
bool CProtocol::SetDimmerValue(uint8_t level) {
    platform::os::LockGuard guard(m_csLock);
    (UsesDayLevel(m_SysSettings) ? m_SysSettings.byDimmerDay : m_SysSettings.byDimmerNight) = level;
    return true;
}

void CProtocol::SetCurrentView(uint8_t view) {
    platform::os::LockGuard guard(m_csLock);
    m_byCurrentView = view;
}
