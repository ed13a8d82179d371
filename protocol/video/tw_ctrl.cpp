/*
 * Drives the video processor through its device driver: selects the input channel, sets picture
 * levels and loads register sets for the keypad and guide displays. The constructor opens the
 * device and the destructor closes it; in between, requests go through xIoControl, which fails
 * quietly while no device is open. SwitchTW8816Channel is the central path: it reads the picture
 * settings from the protocol object, closes the old channel, waits where needed and sets up the
 * new one. Methods hold m_csLock and call one another under it, so the lock has to be recursive.
 */
#include "protocol/video/tw_ctrl.h"

#include "platform/board/video_processor.h"
#include "platform/os/clock.h"
#include "protocol/mcu/protocol.h"
#include "protocol/system_data.h"

namespace board = platform::board;

namespace {

using RegisterSet = std::array<uint8_t, board::kVideoRegisterSetSize>;
// xLoadRegisterSet takes an array of exactly 8 bytes, so another size in the board header has to
// stop the build here.
static_assert(sizeof(RegisterSet) == 8);

// The keypad sets for variants 1 and 0 differ only in the sixth byte, 0x04 against 0x05; the
// normal sets below differ in the same place.
constexpr RegisterSet kKeypadSet1{0xFF, 0x00, 0x62, 0x43, 0x63, 0x04, 0xB8, 0x08};
constexpr RegisterSet kKeypadSet0{0xFF, 0x00, 0x62, 0x43, 0x63, 0x05, 0xB8, 0x08};
constexpr RegisterSet kNormalSet1{0xFF, 0x00, 0x62, 0xFA, 0x63, 0x00, 0xB8, 0x0C};
constexpr RegisterSet kNormalSet0{0xFF, 0x00, 0x62, 0xFA, 0x63, 0x01, 0xB8, 0x0C};
constexpr RegisterSet kGuideSet{0xFF, 0x00, 0x62, 0xC6, 0x63, 0x00, 0xB8, 0x0F};
constexpr RegisterSet kGuideRestoreSet{0xFF, 0x00, 0x62, 0x93, 0x63, 0x00, 0xB8, 0x15};

constexpr uint8_t kRegBrightness = 0x10;
constexpr uint8_t kRegContrast = 0x11;
constexpr uint8_t kRegSaturationU = 0x13;
constexpr uint8_t kRegSaturationV = 0x14;
constexpr uint8_t kRegHue = 0x15;
constexpr uint8_t kRegColorControl = 0x0C;
constexpr uint8_t kColorControlValue = 0xC4;

constexpr uint32_t kClassWaitMs = 300;
constexpr uint32_t kReopenWaitMs = 100;

// Input type -> channel (0: none) and the input mode it is read in (-1: none set).
struct InputRow {
    uint8_t type;
    uint8_t channel;
    // With -1 the switch leaves the input mode alone and also skips the wait for a class change.
    int8_t inputMode;
};
constexpr InputRow kInputs[] = {
    {1, 1, 0}, {2, 1, 1}, {3, 1, 0}, {4, 1, 1}, {5, 2, -1}, {7, 4, -1}, {8, 2, 0}, {9, 2, 1},
};

// Channel -> block bytes 0 to 5; the last row serves every other channel.
struct ChannelRow {
    uint8_t channel;
    uint8_t bytes[6];
};
// Channel 1, which input types 1 to 4 use, has no row of its own and so gets the last one.
constexpr ChannelRow kChannelBytes[] = {
    {2, {4, 0, 67, 36, 65, 36}},
    {4, {3, 2, 21, 23, 21, 23}},
    {0, {0, 2, 24, 21, 20, 21}},
};

// Mode -> the block's mode word; other modes 0 (normal).
struct ModeRow {
    uint8_t mode;
    uint32_t word;
};
constexpr ModeRow kModeWords[] = {{0, 0x10100}, {2, 0x10101}, {3, 0x10001}};

constexpr uint32_t ModeWord(uint8_t mode) {
    for (const ModeRow& row : kModeWords)
        if (row.mode == mode) return row.word;
    return 0;
}

// Class 1 holds the types that kInputs reads in input mode 0; the rest, unlisted types included,
// are class 0. Going from type 1 to 3 keeps the class, going from 1 to 2 changes it.
uint8_t InputClass(uint8_t type) {
    return (type == 1 || type == 3 || type == 8) ? 1 : 0;
}

// Writes the low byte first whatever the host's byte order, and needs no alignment of p: 200
// becomes C8 00 00 00.
void PutU32(uint8_t* p, uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}

}  // namespace

const std::array<uint8_t, CTWCtrl::kLevelCount> CTWCtrl::kBrightnessTable{
    128, 150, 161, 169, 177, 185, 193, 201, 209, 216, 211, 224, 227, 230, 235, 240, 246, 255, 10, 20, 32};
const std::array<uint8_t, CTWCtrl::kLevelCount> CTWCtrl::kContrastTable{
    0, 11, 25, 39, 53, 67, 81, 95, 109, 121, 133, 145, 157, 169, 181, 193, 205, 217, 229, 241, 255};
const std::array<uint8_t, CTWCtrl::kLevelCount> CTWCtrl::kSaturationTable{
    0, 32, 56, 79, 101, 122, 141, 159, 177, 192, 207, 213, 218, 223, 228, 233, 238, 242, 246, 250, 255};

CTWCtrl::CTWCtrl(CProtocol* protocol) : m_pProtocol(protocol) {
    InitTW8816();
}

CTWCtrl::~CTWCtrl() {
    DeInitTW8816();
}

// The result can still be null, so the caller tests it.
CProtocol* CTWCtrl::xProtocol() const {
    return m_pProtocol ? m_pProtocol : RootProtocol();
}

// Overwrites m_hDevice, so an open handle has to be closed first, as SetBacksightMth does. A newly
// opened device counts as having no channel set up.
void CTWCtrl::InitTW8816() {
    platform::os::LockGuard guard(m_csLock);
    m_hDevice = board::CreateFile(board::kVideoProcessorName);
    if (IsOpen()) m_byChannelSetUp = 0;
}

void CTWCtrl::DeInitTW8816() {
    platform::os::LockGuard guard(m_csLock);
    if (!IsOpen()) return;
    // The channel closes while the handle is still valid. If that fails the handle is closed all
    // the same, and the next successful InitTW8816 clears the flag.
    if (m_byChannelSetUp && xIoControl(board::kIoctlVideoChannelClose, nullptr, 0)) m_byChannelSetUp = 0;
    board::CloseHandle(m_hDevice);
    m_hDevice = board::kInvalidDevice;
}

bool CTWCtrl::xIoControl(uint32_t code, const void* in, uint32_t inSize, void* out, uint32_t outSize) {
    if (!IsOpen()) return false;
    uint32_t returned = 0;
    return board::DeviceIoControl(m_hDevice, code, in, inSize, out, outSize, &returned) != 0;
}

void CTWCtrl::xWriteRegister(uint8_t reg, uint8_t value) {
    const uint8_t record[board::kVideoRegisterWriteSize] = {reg, value};
    static_assert(sizeof record == 2);
    xIoControl(board::kIoctlVideoWriteRegister, record, sizeof record);
}

void CTWCtrl::xLoadRegisterSet(const std::array<uint8_t, 8>& set) {
    xIoControl(board::kIoctlVideoRegisterSet, set.data(), static_cast<uint32_t>(set.size()));
}

// Fills one zeroed block and sends it in a single request. The picture bytes come from
// m_byBrightness, m_byContrast and m_bySaturation, so these must be set before the call.
bool CTWCtrl::xSetUpChannel(uint8_t channel, uint8_t mode) {
    uint8_t block[board::kVideoBlockSize] = {};
    static_assert(sizeof block == 68);
    const ChannelRow* row = &kChannelBytes[std::size(kChannelBytes) - 1];
    for (const ChannelRow& r : kChannelBytes)
        if (r.channel == channel) {
            row = &r;
            break;
        }
    for (int i = 0; i < 6; ++i) block[i] = row->bytes[i];
    PutU32(block + 8, 5);
    PutU32(block + board::kVideoBlockModeWord, ModeWord(mode));
    PutU32(block + 16, 200);
    block[board::kVideoBlockBrightness] = m_byBrightness;
    block[board::kVideoBlockContrast] = m_byContrast;
    block[62] = block[63] = 1;
    // Saturation goes in twice, just as SetVideoSaturation writes it to two registers.
    block[board::kVideoBlockSaturation] = block[65] = m_bySaturation;
    return xIoControl(board::kIoctlVideoChannelSetUp, block, sizeof block);
}

void CTWCtrl::SwitchTW8816Channel(uint8_t type, uint8_t mode) {
    platform::os::LockGuard guard(m_csLock);
    if (!IsOpen()) return;
    // A repeated request does nothing, so changed picture settings are not picked up by asking for
    // the same type and mode again.
    if (type == m_byCurrType && mode == m_byCurrMode) return;

    // 1. The picture values of the set-up.
    uint8_t levels[3] = {kMiddleLevel, kMiddleLevel, kMiddleLevel};
    // These defaults, with the middle levels, apply when there is no protocol object.
    uint8_t variant = 0;
    bool naviOnTop = false, camera = false;
    if (CProtocol* protocol = xProtocol()) {
        // Taken inside m_csLock; a thread that takes the two locks in the opposite order could
        // deadlock with this one. The values are copied out so that the protocol's lock is free
        // again before the waits below.
        platform::os::LockGuard settings(protocol->m_csLock);
        const SYSTEM_SETTINGS& s = protocol->m_SysSettings;
        levels[0] = s.byVideoBrightness;
        levels[1] = s.byVideoContrast;
        levels[2] = s.byVideoSaturation;
        variant = static_cast<uint8_t>(s.dwVideoOptions & 1u);
        naviOnTop = (s.dwSysStatus & kSysNaviOnTop) != 0;
        camera = (s.dwSysStatus & kSysCameraPicture) != 0;
    }
    // The stored levels go through ClampLevel first because the tables' operator[] does not check
    // its index. Level 10 gives contrast 133 and saturation 207.
    m_byBrightness = kBrightnessTable[ClampLevel(levels[0])];
    m_byContrast = kContrastTable[ClampLevel(levels[1])];
    m_bySaturation = kSaturationTable[ClampLevel(levels[2])];

    // 2. The current channel closes.
    if (m_byChannelSetUp && xIoControl(board::kIoctlVideoChannelClose, nullptr, 0)) m_byChannelSetUp = 0;

    // 3. Over the navigation program the picture waits for it to let the video plane go.
    bool waited = false;
    // The old channel is already closed during this wait. Type 0 shows no input and a camera
    // picture must not be delayed, so both go on at once. m_csLock stays held, so other callers
    // wait too.
    if (type != 0 && naviOnTop && !camera) {
        platform::os::Sleep(kClassWaitMs);
        waited = true;
    }

    // 4. The new channel.
    const InputRow* input = nullptr;
    for (const InputRow& row : kInputs)
        if (row.type == type) input = &row;
    const uint8_t inputClass = InputClass(type);
    bool failed = false;
    if (input) {
        if (xSetUpChannel(input->channel, mode))
            m_byChannelSetUp = 1;
        else
            failed = true;
        if (input->inputMode >= 0) {
            // A change of class needs the same pause before the input mode changes, but only if
            // step 3 has not already waited; a switch thus sleeps 300 ms at most.
            if (!waited && inputClass != m_byCurrClass) platform::os::Sleep(kClassWaitMs);
            SetVideoInputMode(input->inputMode == 1);
        }
    } else if (m_byKeypadMode) {
        // Reached for types without a row, such as 0: the keypad's register set is replaced by the
        // normal one.
        xRestoreRegisters(variant);
    }

    // 5. A set-up that failed is not taken as the current input, so that the next request retries.
    m_byCurrType = failed ? kNoInput : type;
    // Class and mode are recorded even after a failure; kNoInput in m_byCurrType is what lets the
    // retry past the check at the top.
    m_byCurrClass = inputClass;
    m_byCurrMode = mode;
}

// A level outside the table is ignored here, not clamped. Only the register changes: the next
// channel switch takes its level from the system settings again, so a lasting change has to be
// stored there as well.
void CTWCtrl::SetVideoBrightness(uint8_t level) {
    platform::os::LockGuard guard(m_csLock);
    if (!IsOpen() || level >= kLevelCount) return;
    // Page 0 is selected first because the register number that follows is meant for that page.
    xWriteRegister(board::kVideoPageRegister, 0);
    xWriteRegister(kRegBrightness, kBrightnessTable[level]);
}

void CTWCtrl::SetVideoContrast(uint8_t level) {
    platform::os::LockGuard guard(m_csLock);
    if (!IsOpen() || level >= kLevelCount) return;
    xWriteRegister(board::kVideoPageRegister, 0);
    xWriteRegister(kRegContrast, kContrastTable[level]);
}

void CTWCtrl::SetVideoSaturation(uint8_t level) {
    platform::os::LockGuard guard(m_csLock);
    if (!IsOpen() || level >= kLevelCount) return;
    xWriteRegister(board::kVideoPageRegister, 0);
    xWriteRegister(kRegSaturationU, kSaturationTable[level]);
    xWriteRegister(kRegSaturationV, kSaturationTable[level]);
}

// The value goes to the register as it is, without a level table or a range check.
void CTWCtrl::SetVideoHue(uint8_t value) {
    platform::os::LockGuard guard(m_csLock);
    if (!IsOpen()) return;
    xWriteRegister(board::kVideoPageRegister, 0);
    xWriteRegister(kRegHue, value);
}

void CTWCtrl::SetColorCtlRegister() {
    platform::os::LockGuard guard(m_csLock);
    if (!IsOpen()) return;
    xWriteRegister(board::kVideoPageRegister, 0);
    xWriteRegister(kRegColorControl, kColorControlValue);
}

// Needs no check for an open device, since xIoControl makes it.
void CTWCtrl::SetVideoInputMode(bool mode) {
    platform::os::LockGuard guard(m_csLock);
    xIoControl(mode ? board::kIoctlVideoInputMode1 : board::kIoctlVideoInputMode0, nullptr, 0);
}

// Sets m_byKeypadMode, by which SwitchTW8816Channel knows that the normal set has to be restored.
// Any variant other than 1 loads the set for 0.
void CTWCtrl::xWriteRegisters(uint8_t variant) {
    platform::os::LockGuard guard(m_csLock);
    if (!IsOpen()) return;
    xLoadRegisterSet(variant == 1 ? kKeypadSet1 : kKeypadSet0);
    m_byKeypadMode = 1;
}

void CTWCtrl::xRestoreRegisters(uint8_t variant) {
    platform::os::LockGuard guard(m_csLock);
    if (!IsOpen()) return;
    xLoadRegisterSet(variant == 1 ? kNormalSet1 : kNormalSet0);
    m_byKeypadMode = 0;
}

// The guide has one set for both variants and its own flag. A channel switch does not look at that
// flag, so leaving the guide takes a call of xRestoreRegistersDTV.
void CTWCtrl::xWriteRegistersDTV() {
    platform::os::LockGuard guard(m_csLock);
    if (!IsOpen()) return;
    xLoadRegisterSet(kGuideSet);
    m_byEPGMode = 1;
}

void CTWCtrl::xRestoreRegistersDTV() {
    platform::os::LockGuard guard(m_csLock);
    if (!IsOpen()) return;
    xLoadRegisterSet(kGuideRestoreSet);
    m_byEPGMode = 0;
}

uint8_t CTWCtrl::ChecKeypadMode() {
    platform::os::LockGuard guard(m_csLock);
    return m_byKeypadMode;
}

uint8_t CTWCtrl::CheckEPGMode() {
    platform::os::LockGuard guard(m_csLock);
    return m_byEPGMode;
}

// Answers 1 when the driver's method word equals kBacksightWord, 0 when it differs and 255 when it
// could not be read, so a plain test for non-zero does not tell the first from the last.
uint32_t CTWCtrl::GetBacksightStu() {
    platform::os::LockGuard guard(m_csLock);
    uint8_t word[board::kVideoCameraMethodSize] = {};
    static_assert(sizeof word == 2);
    if (!xIoControl(board::kIoctlVideoCameraMethod, nullptr, 0, word, sizeof word)) return 255;
    return static_cast<uint16_t>(word[0] | word[1] << 8) == kBacksightWord ? 1 : 0;
}

BOOL CTWCtrl::SetBacksightMth() {
    platform::os::LockGuard guard(m_csLock);
    // Low byte first, the order in which GetBacksightStu puts the word together.
    const uint8_t word[board::kVideoCameraMethodSize] = {kBacksightWord & 0xFF, kBacksightWord >> 8};
    if (!xIoControl(board::kIoctlVideoCameraMethod, word, sizeof word)) return 0;
    // The driver takes the new method when it is opened again.
    board::CloseHandle(m_hDevice);
    // The handle is invalid during the pause, but m_csLock is held until the reopen, so no other
    // locked method runs in between.
    m_hDevice = board::kInvalidDevice;
    platform::os::Sleep(kReopenWaitMs);
    InitTW8816();
    return 1;
}

// Lets a caller keep several calls together. Each Lock(true) needs a Lock(false) on the same
// thread.
void CTWCtrl::Lock(bool enter) {
    if (enter)
        m_csLock.Enter();
    else
        m_csLock.Leave();
}

// Maps in two straight pieces that meet at the middle; both arrays are ordered minimum, maximum,
// middle. With source {0, 100, 50} and target {0, 255, 128}, 75 gives 128 + 25 * 127 / 50 = 191
// and 25 gives 64. Values outside the source range are not clamped but continue the line.
bool CTWCtrl::Mapping(int32_t value, const int32_t* source, int32_t* out, const int32_t* target) {
    if (!source || !out || !target) return false;
    // Widened to 64 bits so that the products below do not overflow at 32.
    const int64_t minimum = source[0], maximum = source[1], middle = source[2];
    const int64_t tMinimum = target[0], tMaximum = target[1], tMiddle = target[2];
    const int64_t v = value;
    if (v > middle) {
        // An empty upper half would divide by zero, so the result is 0 and false; the lower half
        // does the same. Null pointers also give false, but leave the output unwritten.
        if (maximum == middle) return *out = 0, false;
        *out = static_cast<int32_t>(tMiddle + (v - middle) * (tMaximum - tMiddle) / (maximum - middle));
    } else {
        if (middle == minimum) return *out = 0, false;
        *out = static_cast<int32_t>(tMinimum + (v - minimum) * (tMiddle - tMinimum) / (middle - minimum));
    }
    return true;
}
