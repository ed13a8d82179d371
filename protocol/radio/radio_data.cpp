/*
 * Turns tuner payloads into the current radio state: band, frequencies, RDS flags, station name,
 * program type and radio text. RxDataHandler takes the lock and picks a handler by the first byte;
 * the handler compares new values with stored ones and adds a bit to m_dwChangeMask for what
 * differs. Preset names live in memory and are written to the data store as a fixed byte image
 * whenever they change. The getters take the same lock and return copies, so their results stay
 * valid after later payloads.
 */
#include "protocol/radio/radio_data.h"

#include <algorithm>
#include <cstring>
#include <string_view>

#include "platform/os/utf16.h"
#include "protocol/store/data_manager.h"
#include "protocol/radio/radio_pty_tables.h"
#include "protocol/radio/rds_charset.h"
#include "protocol/system_data.h"

using platform::os::LockGuard;

namespace {

// Bits of the status bytes that the payload handlers test.
constexpr uint8_t kTunerAutoStore = 0x08;
// These masks must agree with the bit numbers in CheckFlag's table: 0x02 is bit 1 there and 0x40
// is bit 6.
constexpr uint8_t kRdsStatusTaInfo = 0x02;
constexpr uint8_t kRdsStatusEws = 0x40;
constexpr uint8_t kRdsSwitchPtyBlink = 0x04;
constexpr uint8_t kRdsSwitchRdsOn = 0x10;
constexpr uint8_t kRdsInfoEon = 0x02;

constexpr size_t kFreqListBytes = kRadioBandCount * kRadioFreqSlots * 2;
// RxFreqList reads this many bytes after the kind byte. A change to the band or slot count would
// alter the payload layout, and the assert stops the build.
static_assert(kFreqListBytes == 70);
// One stored byte, one reserved byte and 18 bytes of name, that is nine 16-bit units with the
// terminator. The 2 added below is for the reserved bytes at the end of the block.
constexpr size_t kPresetRecordSize = 20;
static_assert(kRadioFmBandCount * kRadioPresetCount * kPresetRecordSize + 2 == kRadioPresetImageSize);

// The text of a buffer up to its terminator, never past its capacity.
std::u16string BoundedText(const char16_t* text, size_t capacity) {
    return std::u16string(text, std::find(text, text + capacity, u'\0'));
}

}  // namespace

// In the order of the accessors: tuner status, RDS status, RDS switch, RDS info.
// clang-format off
enum class CRadioData::Flag : uint8_t {
    // PsSwitch and PSSwitch differ only in case but are separate flags: the first is bit 2 of the
    // tuner status, the second bit 0 of the RDS info.
    SeekUp, SeekDown, PsSwitch, AsSwitch, StereoSwitch, LocalSwitch,
    AFSwitch, RdsTAInfo, TASwitch, RDSStation, RBDSSwitch, EWSSwitch, TPSwitch,
    AFBlink, PTYBlink, TABlink, RDSSwitch, CTSwitch, EONSwitch, REGSwitch,
    PSSwitch, EONInfo,
    Count
};
// clang-format on

CRadioData::CRadioData() {
    // Every field starts zeroed; the preset names stay zero when block 4 cannot be loaded.
    LoadPresetNames();
    m_byRadioType = 0;
    // The PTY tables must be filled before the first payload, because ExPlainPtyIndex searches the
    // RDS one.
    xInitRBDSPTYQueue();
    xInitRDSPTYQueue();
    m_byPtyIndex = 0;
    m_byRadioTextLength = 0;
    m_byInfoTimeout = 0;
}

CRadioData::~CRadioData() = default;

// ---- payloads -------------------------------------------------------------------------------------

void CRadioData::RxDataHandler(const uint8_t* d1) {
    // No length is passed, so the caller must supply the whole payload of its kind: 11 bytes for
    // kind 0, 71 for kind 1, 13 for kind 2, and the kind byte plus kRadioTextLength for kind 3.
    if (!d1) return;
    using Handler = void (CRadioData::*)(const uint8_t*);
    // The position in this table is the payload kind.
    static constexpr Handler kHandlers[] = {&CRadioData::RxStatus, &CRadioData::RxFreqList, &CRadioData::RxPs,
                                            &CRadioData::RxRadioText};
    const uint8_t kind = d1[0];
    if (kind >= std::size(kHandlers)) return;  // unknown kinds are ignored
    // Held for the whole handler, so a getter sees a report either fully applied or not at all.
    // The handlers rely on this and take no lock themselves.
    LockGuard guard(m_csLock);
    (this->*kHandlers[kind])(d1);
}

void CRadioData::RxStatus(const uint8_t* d1) {
    const uint8_t band = d1[1];
    const uint8_t preset = d1[2];
    // Low byte first: bytes 0x2E and 0x22 give 0x222E, which is 8750.
    const uint16_t freq = static_cast<uint16_t>(d1[3] | d1[4] << 8);
    const uint8_t signal = d1[5];
    const uint8_t tuner = d1[6];
    const uint8_t rdsStatus = d1[7];
    const uint8_t rdsSwitch = d1[8];
    const uint8_t rdsInfo = d1[9];
    const uint8_t rdsStatusEx = d1[10];

    // A band outside the frequency list would index past it: such a band, and the frequency that
    // belongs to it, are ignored; the rest of the report still applies.
    if (band < kRadioBandCount) {
        if (band != m_byBand) {
            m_byBand = band;
            m_dwChangeMask |= kRadioChangeBand;
        }
        uint16_t& current = m_awFreqList[m_byBand][0];  // the row of the new band
        // The comparison is with the frequency last known for this band. Returning to a band that
        // is still on its old frequency therefore sets the band bit alone.
        if (freq != current) {
            current = freq;
            m_dwChangeMask |= kRadioChangeFreq;
        }
    }
    if (preset != m_byPreset) {
        m_byPreset = preset;
        m_dwChangeMask |= kRadioChangePreset;
    }
    if (signal != m_bySignal) {
        m_bySignal = signal;
        m_dwChangeMask |= kRadioChangeSignal;
    }
    if (tuner != m_byTunerStatus) {
        // Acts only when the auto store bit goes from set to clear, so it needs the old status and
        // must run before the new one is stored.
        if ((m_byTunerStatus & kTunerAutoStore) && !(tuner & kTunerAutoStore)) {
            // Auto store has filled new presets: the names stored with the old ones no longer apply.
            ClearPresetNames();
            m_dwChangeMask |= kRadioChangePresetList;
            SavePresetNames();
        }
        m_byTunerStatus = tuner;
        m_dwChangeMask |= kRadioChangeTunerStatus;
    }
    if (rdsStatus != m_byRdsStatus || rdsSwitch != m_byRdsSwitch || rdsInfo != m_byRdsInfo ||
        rdsStatusEx != m_byRdsStatusEx) {
        // The end of the blinking is reported once, on the change from set to clear. The start
        // raises only the general RDS status bit.
        if ((m_byRdsSwitch & kRdsSwitchPtyBlink) && !(rdsSwitch & kRdsSwitchPtyBlink))
            m_dwChangeMask |= kRadioChangePtyBlinkEnd;
        // XOR leaves the bits that changed. Old 0x40 and new 0x42 give 0x02, which is in the mask,
        // so traffic info is reported; a change of bit 0 alone is not.
        if (((m_byRdsStatus ^ rdsStatus) & (kRdsStatusTaInfo | kRdsStatusEws)) ||
            ((m_byRdsInfo ^ rdsInfo) & kRdsInfoEon))
            m_dwChangeMask |= kRadioChangeTrafficInfo;
        // The old values are overwritten only after the edge tests above have used them.
        m_byRdsStatus = rdsStatus;
        m_byRdsSwitch = rdsSwitch;
        m_byRdsInfo = rdsInfo;
        m_byRdsStatusEx = rdsStatusEx;
        m_dwChangeMask |= kRadioChangeRdsStatus;
    }
    // Derived from the switch byte just stored, so the type follows the RDS switch in the same
    // report.
    const uint8_t radioType = (m_byRdsSwitch & kRdsSwitchRdsOn) ? 1 : 0;
    if (radioType != m_byRadioType) {
        m_byRadioType = radioType;
        m_dwChangeMask |= kRadioChangeRadioType;
    }
    // Must follow the radio type update, because the index is 0 for any type but 1.
    ExPlainPtyIndex();
}

void CRadioData::RxFreqList(const uint8_t* d1) {
    // The payload is decoded into a local copy first, so that the old list is still there to
    // compare with.
    uint16_t list[kRadioBandCount][kRadioFreqSlots];
    const uint8_t* p = d1 + 1;
    for (auto& row : list)
        for (uint16_t& word : row) {
            word = static_cast<uint16_t>(p[0] | p[1] << 8);
            p += 2;
        }
    // Only the current band's row is compared; other rows are replaced without a change bit.
    // m_byBand is a valid row because RxStatus stores it only after its range check.
    const uint16_t* oldRow = m_awFreqList[m_byBand];
    const uint16_t* newRow = list[m_byBand];
    // Slot 0 holds the current frequency and the slots after it the presets, so the two are
    // compared apart and raise different bits.
    if (!std::equal(newRow + 1, newRow + kRadioFreqSlots, oldRow + 1))
        m_dwChangeMask |= kRadioChangePresetList;
    if (newRow[0] != oldRow[0]) m_dwChangeMask |= kRadioChangeFreq;
    std::memcpy(m_awFreqList, list, sizeof(list));
}

void CRadioData::RxPs(const uint8_t* d1) {
    const uint8_t pty = d1[10];
    const uint8_t extra = d1[11];
    const uint8_t charset = d1[12];
    // Zero means no new character set: the last one stays in use, for this name and for later
    // radio text.
    if (charset != 0) m_byRdsCharset = charset;

    char16_t ps[kRadioPsLength + 1] = {};
    RdsInfoAsciiToUnicode(d1 + 1, kRadioPsLength, ps, kRadioPsLength + 1, m_byRdsCharset);
    // The name is compared after conversion, so a new character set that gives other characters
    // counts as a change too.
    if (platform::os::StrCmp(ps, m_szPS) != 0) {
        std::copy(std::begin(ps), std::end(ps), m_szPS);
        m_dwChangeMask |= kRadioChangeFreq;
    }
    if (pty != m_byPty) {
        m_byPty = pty;
        // A new program type shares the frequency bit with a new station name; neither has a bit
        // of its own here.
        m_dwChangeMask |= kRadioChangeFreq;
    }
    // Stored without a comparison and without a change bit.
    m_byPsExtra = extra;
    ExPlainPtyIndex();
}

void CRadioData::RxRadioText(const uint8_t* d1) {
    char16_t text[kRadioTextLength + 1] = {};
    // The payload carries no character set of its own, so the text is read with the one from the
    // last station name payload that gave one.
    RdsInfoAsciiToUnicode(d1 + 1, kRadioTextLength, text, kRadioTextLength + 1, m_byRdsCharset);
    if (platform::os::StrCmp(text, m_szRadioText) != 0) {
        std::copy(std::begin(text), std::end(text), m_szRadioText);
        m_dwChangeMask |= kRadioChangeRadioText;
        // Counts the converted text up to its terminator, so it can be shorter than the payload
        // field. It is renewed only with the text and so stays in step with it.
        m_byRadioTextLength = static_cast<uint8_t>(platform::os::StrLen(m_szRadioText));
    }
}

void CRadioData::RxRadioDBGinfo(const uint8_t* d1) {
    if (!d1) return;
    // This entry is not reached through RxDataHandler, so it takes the lock itself.
    LockGuard guard(m_csLock);
    const uint8_t* p = d1;
    for (uint8_t& item : m_DebugInfo.abyItem0) item = *p++;
    // The byte order is the reverse of the other payloads: 0x12 and 0x34 give 0x1234.
    for (uint16_t& item : m_DebugInfo.awItem4) {  // high byte first
        item = static_cast<uint16_t>(p[0] << 8 | p[1]);
        p += 2;
    }
    for (uint8_t& item : m_DebugInfo.abyItem7) item = *p++;
    // Set on every call, even when the values are the same as before.
    m_dwChangeMask |= kRadioChangeDebug;
}

// ---- presets --------------------------------------------------------------------------------------

BOOL CRadioData::SaveRDSPSInfo(uint8_t index) {
    LockGuard guard(m_csLock);
    // Names exist only for FM presets and only while the radio type is 1. Otherwise nothing is
    // changed and 0 is returned.
    if (m_byBand >= kRadioFmBandCount || m_byRadioType == 0 || index >= kRadioPresetCount) return 0;
    RADIO_PRESET_NAME& record = m_PresetNames[m_byBand][index];
    std::copy(std::begin(m_szPS), std::end(m_szPS), record.szName);
    record.byStored = 1;
    m_dwChangeMask |= kRadioChangePresetList;
    // The result is that of the write to the store. If it fails, the name in memory and its change
    // bit stay.
    return SavePresetNames();
}

void CRadioData::ResetData(uint8_t mode) {
    // Only modes 1 and 2 clear the names, in memory and in the store; any other mode leaves both
    // alone.
    if (mode != 1 && mode != 2) return;
    LockGuard guard(m_csLock);
    ClearPresetNames();
    SavePresetNames();
}

void CRadioData::ClearPresetNames() {
    m_PresetNames = RADIO_PRESET_BLOCK{};
}

BOOL CRadioData::LoadPresetNames() {
    CDataManager* store = GetDataManagerPointer();
    // Loading goes through a local image, so a failed read leaves the names in memory untouched.
    PresetImage image{};
    if (!store ||
        !store->LoadData(kRadioPresetBlock, kRadioPresetBlockOffset, kRadioPresetImageSize, image.data()))
        return 0;
    PresetNamesFromImage(image, m_PresetNames);
    return 1;
}

BOOL CRadioData::SavePresetNames() {
    // RxStatus, SaveRDSPSInfo and ResetData call this with the lock held, so the names cannot
    // change while the image is built and written.
    CDataManager* store = GetDataManagerPointer();
    if (!store) return 0;
    const PresetImage image = PresetNamesToImage(m_PresetNames);
    return store->SaveData(kRadioPresetBlock, kRadioPresetBlockOffset, kRadioPresetImageSize, image.data());
}

// Writes each field byte by byte, so the stored form does not depend on the compiler's padding or
// the machine's byte order. PresetNamesFromImage must read the fields in exactly this order.
CRadioData::PresetImage CRadioData::PresetNamesToImage(const RADIO_PRESET_BLOCK& names) {
    PresetImage image{};
    uint8_t* p = image.data();
    for (const auto& band : names.aName)
        for (const RADIO_PRESET_NAME& record : band) {
            *p++ = record.byStored;
            *p++ = record.byReserved;
            // Low byte first: the letter A, 0x0041, is stored as 0x41 then 0x00.
            for (char16_t c : record.szName) {
                *p++ = static_cast<uint8_t>(c & 0xFF);
                *p++ = static_cast<uint8_t>(c >> 8);
            }
        }
    for (uint8_t b : names.abyReserved) *p++ = b;
    return image;
}

void CRadioData::PresetNamesFromImage(const PresetImage& image, RADIO_PRESET_BLOCK& names) {
    const uint8_t* p = image.data();
    for (auto& band : names.aName)
        for (RADIO_PRESET_NAME& record : band) {
            record.byStored = *p++;
            record.byReserved = *p++;
            for (char16_t& c : record.szName) {
                c = static_cast<char16_t>(p[0] | p[1] << 8);
                p += 2;
            }
            // The view reads the names without a lock: a damaged file must not leave one unterminated.
            record.szName[kRadioPsLength] = 0;
        }
    // The tail bytes are read back as they were written, so a load followed by a save keeps them.
    for (uint8_t& b : names.abyReserved) b = *p++;
}

// ---- conversion and tables ------------------------------------------------------------------------

BOOL CRadioData::RdsInfoAsciiToUnicode(const uint8_t* src, uint32_t srcLen, char16_t* dst, uint32_t dstLen,
                                       uint8_t charset) {
    // A destination of one unit is accepted and receives just the terminator.
    if (!src || !dst || dstLen < 1) return 0;
    uint32_t count = 0;
    // Stops at a zero byte, at the end of the source or one unit before the end of the
    // destination. With 8 source bytes and room for 9 units, up to 8 characters are converted and
    // the terminator always fits.
    while (count < srcLen && count + 1 < dstLen && src[count] != 0) {
        dst[count] = RdsCharToUnicode(src[count], charset);
        ++count;
    }
    dst[count] = 0;
    return 1;
}

void CRadioData::xInitRDSPTYQueue() {
    // The loop counts to kRdsPtyCount, so the assert ties that number to the real size of the
    // source table.
    static_assert(std::size(kRdsPtyNames) == kRdsPtyCount);
    for (size_t i = 0; i < kRdsPtyCount; ++i) {
        m_RdsPtyTable[i].byCode = kRdsPtyNames[i].byCode;
        platform::os::StrCopy(m_RdsPtyTable[i].szName, std::size(m_RdsPtyTable[i].szName),
                              kRdsPtyNames[i].pszName);
    }
}

void CRadioData::xInitRBDSPTYQueue() {
    static_assert(std::size(kRbdsPtyNames) == kRbdsPtyCount);
    // This table is filled the same way, but ExPlainPtyIndex does not search it.
    for (size_t i = 0; i < kRbdsPtyCount; ++i) {
        m_RbdsPtyTable[i].byCode = kRbdsPtyNames[i].byCode;
        platform::os::StrCopy(m_RbdsPtyTable[i].szName, std::size(m_RbdsPtyTable[i].szName),
                              kRbdsPtyNames[i].pszName);
    }
}

void CRadioData::ExPlainPtyIndex() {
    // Index 0 is also the answer when the radio type is not 1 or no row has the code, so 0 alone
    // does not prove a match.
    m_byPtyIndex = 0;
    if (m_byRadioType != 1) return;
    for (size_t i = 0; i < kRdsPtyCount; ++i)
        if (m_RdsPtyTable[i].byCode == m_byPty) {
            m_byPtyIndex = static_cast<uint8_t>(i);
            return;
        }
}

// ---- accessors ------------------------------------------------------------------------------------

void CRadioData::Lock(int enter) {
    // Lets a caller hold the lock over several steps. Each call with a nonzero argument needs a
    // matching call with 0 on the same thread, or payload handling stays blocked.
    if (enter)
        m_csLock.Enter();
    else
        m_csLock.Leave();
}

uint8_t CRadioData::GetRadioType() const {
    LockGuard guard(m_csLock);
    return m_byRadioType;
}

uint8_t CRadioData::GetRadioRTLength() const {
    LockGuard guard(m_csLock);
    return m_byRadioTextLength;
}

std::u16string CRadioData::GetPS() const {
    LockGuard guard(m_csLock);
    // The copy is made while the lock is held; the caller may keep it after the next station name
    // arrives.
    return BoundedText(m_szPS, std::size(m_szPS));
}

std::u16string CRadioData::GetRadioText() const {
    LockGuard guard(m_csLock);
    return BoundedText(m_szRadioText, std::size(m_szRadioText));
}

std::u16string CRadioData::GetPresetName(uint8_t band, uint8_t index) const {
    // Bands from kRadioFmBandCount up have no names. They give an empty string, as does a preset
    // whose name was never stored.
    if (band >= kRadioFmBandCount || index >= kRadioPresetCount) return {};
    LockGuard guard(m_csLock);
    const RADIO_PRESET_NAME& record = m_PresetNames[band][index];
    return BoundedText(record.szName, std::size(record.szName));
}

BOOL CRadioData::CheckFlag(Flag flag) const {
    struct FlagBit {
        // A pointer to member picks which status byte to read, so one table serves all four bytes.
        uint8_t CRadioData::*field;
        uint8_t bit;
    };
    // One entry per Flag, in its order.
    // clang-format off
    static constexpr FlagBit kFlagBits[] = {
        {&CRadioData::m_byTunerStatus, 0}, {&CRadioData::m_byTunerStatus, 1}, {&CRadioData::m_byTunerStatus, 2},
        {&CRadioData::m_byTunerStatus, 3}, {&CRadioData::m_byTunerStatus, 4}, {&CRadioData::m_byTunerStatus, 5},
        {&CRadioData::m_byRdsStatus, 0}, {&CRadioData::m_byRdsStatus, 1}, {&CRadioData::m_byRdsStatus, 3},
        {&CRadioData::m_byRdsStatus, 4}, {&CRadioData::m_byRdsStatus, 5}, {&CRadioData::m_byRdsStatus, 6},
        {&CRadioData::m_byRdsStatus, 7},
        {&CRadioData::m_byRdsSwitch, 0}, {&CRadioData::m_byRdsSwitch, 2}, {&CRadioData::m_byRdsSwitch, 3},
        {&CRadioData::m_byRdsSwitch, 4}, {&CRadioData::m_byRdsSwitch, 5}, {&CRadioData::m_byRdsSwitch, 6},
        {&CRadioData::m_byRdsSwitch, 7},
        {&CRadioData::m_byRdsInfo, 0}, {&CRadioData::m_byRdsInfo, 1},
    };
    // clang-format on
    static_assert(std::size(kFlagBits) == static_cast<size_t>(Flag::Count));
    // RDSSwitch is number 16, whose entry is bit 4 of m_byRdsSwitch: a byte of 0x10 shifted right
    // by 4 gives 1. Flag::Count is only the size and must not be passed.
    const FlagBit& entry = kFlagBits[static_cast<size_t>(flag)];
    LockGuard guard(m_csLock);
    return ((this->*entry.field) >> entry.bit) & 1;
}

// Each of these checks takes the lock for itself, so two calls in a row may see two different
// status reports.
BOOL CRadioData::CheckSeekUpFlag() const {
    return CheckFlag(Flag::SeekUp);
}
BOOL CRadioData::CheckSeekDownFlag() const {
    return CheckFlag(Flag::SeekDown);
}
BOOL CRadioData::CheckPsSwitchFlag() const {
    return CheckFlag(Flag::PsSwitch);
}
// The same bit whose clearing makes RxStatus drop the stored preset names.
BOOL CRadioData::CheckAsSwitchFlag() const {
    return CheckFlag(Flag::AsSwitch);
}
BOOL CRadioData::CheckStereoSwitchFlag() const {
    return CheckFlag(Flag::StereoSwitch);
}
BOOL CRadioData::CheckLocalSwitchFlag() const {
    return CheckFlag(Flag::LocalSwitch);
}
BOOL CRadioData::CheckAFSwitchFlag() const {
    return CheckFlag(Flag::AFSwitch);
}
BOOL CRadioData::CheckRdsTAInfoFlag() const {
    return CheckFlag(Flag::RdsTAInfo);
}
BOOL CRadioData::CheckTASwitchFlag() const {
    return CheckFlag(Flag::TASwitch);
}
BOOL CRadioData::CheckRDSStationFlag() const {
    return CheckFlag(Flag::RDSStation);
}
BOOL CRadioData::CheckRBDSSwitchFlag() const {
    return CheckFlag(Flag::RBDSSwitch);
}
BOOL CRadioData::CheckEWSSwitchFlag() const {
    return CheckFlag(Flag::EWSSwitch);
}
BOOL CRadioData::CheckTPSwitchFlag() const {
    return CheckFlag(Flag::TPSwitch);
}
BOOL CRadioData::CheckAFBlinkFlag() const {
    return CheckFlag(Flag::AFBlink);
}
BOOL CRadioData::CheckPTYBlinkFlag() const {
    return CheckFlag(Flag::PTYBlink);
}
BOOL CRadioData::CheckTABlinkFlag() const {
    return CheckFlag(Flag::TABlink);
}
// The bit from which RxStatus derives the radio type.
BOOL CRadioData::CheckRDSSwitchFlag() const {
    return CheckFlag(Flag::RDSSwitch);
}
BOOL CRadioData::CheckCTSwitchFlag() const {
    return CheckFlag(Flag::CTSwitch);
}
BOOL CRadioData::CheckEONSwitchFlag() const {
    return CheckFlag(Flag::EONSwitch);
}
BOOL CRadioData::CheckREGSwitchFlag() const {
    return CheckFlag(Flag::REGSwitch);
}
BOOL CRadioData::CheckPSSwitchFlag() const {
    return CheckFlag(Flag::PSSwitch);
}
// RxStatus reports a change of this bit as a traffic info change.
BOOL CRadioData::CheckEONInfoFlag() const {
    return CheckFlag(Flag::EONInfo);
}
