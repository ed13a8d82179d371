// EQView: life, the reset handshake, keys, the EQ curves of the audio source, the extra levels,
// fader and balance, the DBB switch and the user EQ of processor types 1 and 2.
#include "app/eq/eq_view.h"

#include <iterator>

#include "app/eq/eq_code_table.h"
#include "app/ui/ui.h"
#include "platform/os/recursive_lock.h"
#include "protocol/mcu/protocol.h"
#include "protocol/system_data.h"

using platform::os::LockGuard;

namespace {

constexpr uint8_t kSoundSettingsGroup = 7;
constexpr uint32_t kAudioOptionDbb = 1u << 0;
constexpr uint32_t kAudioOptionItem11 = 1u << 1;
constexpr uint8_t kKeyEqReset = 164;
constexpr uint32_t kEqResetRestore = 2;

// A mode's group of 13 bytes: its type level, then band b's byte at 4b + 1.
constexpr unsigned kModeGroupBase = 2;
// Mode 3, for example, has its type level at 2 + 13 * 3 = 41 and its band bytes at 42, 46 and 50.
constexpr unsigned kModeGroupSize = 13;
constexpr unsigned kBandOffset = 1;
constexpr unsigned kBandStride = 4;
constexpr uint8_t kLevelMask = 0x1F;     // bits 0 to 4 of a band byte
constexpr unsigned kFrequencyShift = 5;  // bits 5 to 7
constexpr uint8_t kFrequencyMask = 0x07;

// What an EQ value item is.
enum class ItemKind : uint8_t { Level, Frequency, Fad, Switch };
struct EqItem {
    ItemKind kind;
    uint8_t n;  // the band, or the extra level (0 byFadItem0, 1 to 4 abyFadItems)
};
// Indexed by the item number the layout passes, so the order of the rows is part of the script
// interface: item 5 is the frequency of band 1, item 8 is extra level 2.
constexpr EqItem kEqItems[kEqItemCount] = {
    {ItemKind::Level, 0},     {ItemKind::Level, 1},     {ItemKind::Level, 2},     {ItemKind::Fad, 0},
    {ItemKind::Frequency, 0}, {ItemKind::Frequency, 1}, {ItemKind::Frequency, 2}, {ItemKind::Fad, 1},
    {ItemKind::Fad, 2},       {ItemKind::Fad, 3},       {ItemKind::Fad, 4},       {ItemKind::Switch, 0},
};
// Processor type 2 has no level behind item 9.
constexpr uint32_t kItemNoneWithType2 = 9;
constexpr uint8_t kChipType2 = 2;

// Returns a reference so that reading and writing share one mapping. n comes from kEqItems and is
// not checked here.
uint8_t& FadByte(AUDIO_SETTINGS& a, uint8_t n) {
    return n == 0 ? a.byFadItem0 : a.abyFadItems[n - 1];
}

// The band byte of the record's current mode; null for a mode whose group lies outside the record.
uint8_t* BandByte(uint8_t* record, uint8_t band) {
    const uint8_t mode = record[0];
    // The mode byte is data from the record, so it is checked before it scales an offset.
    if (mode > kEqLastMode) return nullptr;
    return record + kModeGroupBase + kModeGroupSize * mode + kBandOffset + kBandStride * band;
}

// The user EQ: per processor type, the byte of each parameter of band b at base + 4b, stored as
// the value itself or through a code table (bands from kFirstHighBand through the second table).
constexpr int8_t kRaw = -1;
struct UserEqParam {
    uint8_t base;
    int8_t lowTable;
    int8_t highTable;
};
struct UserEqLayout {
    uint8_t chipType;
    uint8_t bands;
    UserEqParam params[3];
};
constexpr uint8_t kFirstHighBand = 3;
constexpr int8_t Table(EqCodeTable t) {
    return static_cast<int8_t>(t);
}
// Type 1 keeps raw values in bytes 43 to 53, between and after the band bytes of mode 3's group.
// Type 2 has five bands in bytes 107 to 125; its parameter 0 changes from table F to table G at
// band 3.
constexpr UserEqLayout kUserEq[] = {
    {1, 3, {{45, kRaw, kRaw}, {43, kRaw, kRaw}, {44, kRaw, kRaw}}},
    {2,
     5,
     {{109, Table(EqCodeTable::F), Table(EqCodeTable::G)},
      {107, kRaw, kRaw},
      {108, Table(EqCodeTable::H), Table(EqCodeTable::H)}}},
};

// The other two fields count only when found is true: a default cell has at 0, which is the
// record's mode byte.
struct UserEqCell {
    unsigned at = 0;
    int8_t table = kRaw;
    bool found = false;
};
// Picks the layout of the processor type and computes the byte from base and band. For type 2,
// parameter 0, band 2 gives byte 109 + 8 = 117 through table F, and band 3 gives byte 121 through
// table G. An unknown type, band or parameter matches no layout and gives a cell that is not
// found.
UserEqCell FindUserEq(uint8_t chipType, uint32_t band, uint32_t param) {
    for (const UserEqLayout& layout : kUserEq) {
        if (layout.chipType != chipType || band >= layout.bands || param >= std::size(layout.params))
            continue;
        const UserEqParam& p = layout.params[param];
        return {p.base + kBandStride * band, band < kFirstHighBand ? p.lowTable : p.highTable, true};
    }
    return {};
}

}  // namespace

// Shared by the whole class: the constructor sets it and the destructor clears it, and the methods
// that use it treat null as having no settings.
AUDIO_SETTINGS* EQView::s_pAudioSettings = nullptr;

BOOL EQViewHost::ViewSendMessage(ViewMessageId id, uint32_t a, uint32_t b, uint32_t c) {
    return UI::ViewSendMessage(id, a, b, c);
}

// A host passed in is not owned and has to outlive the view; without one the view points at its
// own m_programHost. The settings pointer is taken once, here, so a protocol that appears later is
// not picked up by an existing view.
EQView::EQView(EQViewHost* host) : m_pHost(host ? host : &m_programHost) {
    CProtocol* protocol = Protocol();
    s_pAudioSettings = protocol ? &protocol->m_SysSettings.Audio : nullptr;
}

EQView::~EQView() {
    s_pAudioSettings = nullptr;
}

CProtocol* EQView::Protocol() {
    return RootProtocol();
}

// The source can change between calls, so callers hold the lock from this lookup until they have
// finished with the record.
uint8_t* EQView::SourceRecord(CProtocol& protocol) {
    const uint8_t source = protocol.GetAudioSource();
    if (!s_pAudioSettings || source > kMaxEqSource) return nullptr;
    return s_pAudioSettings->aEqRecord[source].abyData;
}

void EQView::Beep() {
    if (g_pUI) g_pUI->TxBeep(0);
}

// Second half of the reset that ResetEQvalue starts. Only when both the asked and the answered bit
// are set does it clear them and tell the layout, so one reset gives one message however often
// this runs.
void EQView::UpdateView() {
    CProtocol* protocol = Protocol();
    if (!protocol) return;
    constexpr uint32_t kBoth = kSysEqResetAsked | kSysEqResetAnswered;
    {
        LockGuard guard(protocol->m_csLock);
        uint32_t& status = protocol->m_SysSettings.dwSysStatus;
        if ((status & kBoth) != kBoth) return;
        status &= ~kBoth;
    }
    // Sent after the guard's scope ends, so this method does not hold the lock while the layout
    // reacts.
    m_pHost->ViewSendMessage(kEqMsgResetDone, 0, 0, 0);
}

BOOL EQView::KeyHandle(KeyCode key, KeyState state) {
    return m_pHost->ViewSendMessage(kEqMsgKey, key, state, 0);
}

// Byte 0 of the record is its current mode. The answer 0 can mean mode 0 or that there is no
// record.
uint32_t EQView::GetEQMode() {
    CProtocol* protocol = Protocol();
    if (!protocol) return 0;
    LockGuard guard(protocol->m_csLock);
    const uint8_t* record = SourceRecord(*protocol);
    return record ? record[0] : 0;
}

// Does not write the record itself but hands source and mode to the request. The mode is not
// range-checked here; BandByte checks it whenever a band is read or changed.
void EQView::SetEQMode(uint8_t mode) {
    CProtocol* protocol = Protocol();
    if (!protocol) return;
    {
        // Refused for a source beyond the records: nothing is stored or sent.
        LockGuard guard(protocol->m_csLock);
        protocol->TxMcuSetEQReq(protocol->GetAudioSource(), mode);
    }
    protocol->TxMpegDeviceRep();
    Beep();
}

// Levels and frequencies come from the source's current mode, and both share one band byte: 0x65
// holds level 5 in its low five bits and frequency 3 in its high three. Extra levels and the
// switch do not depend on the source.
uint32_t EQView::GetEQValue(uint32_t item) {
    CProtocol* protocol = Protocol();
    if (!protocol || !s_pAudioSettings || item >= kEqItemCount) return 0;
    LockGuard guard(protocol->m_csLock);
    const EqItem& e = kEqItems[item];
    switch (e.kind) {
        case ItemKind::Level:
        case ItemKind::Frequency: {
            uint8_t* record = SourceRecord(*protocol);
            const uint8_t* band = record ? BandByte(record, e.n) : nullptr;
            if (!band) return 0;
            return e.kind == ItemKind::Level ? (*band & kLevelMask) : (*band >> kFrequencyShift);
        }
        case ItemKind::Fad:
            if (item == kItemNoneWithType2 && s_pAudioSettings->byAspChipType == kChipType2)
                return kEqNoValue;
            return FadByte(*s_pAudioSettings, e.n);
        case ItemKind::Switch:
            return (protocol->m_SysSettings.dwAudioOptions & kAudioOptionItem11) != 0;
    }
    return 0;
}

// Changes only the addressed part of a shared byte or word and then sends the matching request. An
// item outside the table stores and sends nothing, but the beep still sounds.
void EQView::SetEQValue(uint32_t item, uint8_t value) {
    CProtocol* protocol = Protocol();
    if (!protocol || !s_pAudioSettings) return;
    bool sendGroup7 = false;
    if (item < kEqItemCount) {
        LockGuard guard(protocol->m_csLock);
        const EqItem& e = kEqItems[item];
        switch (e.kind) {
            case ItemKind::Level:
            case ItemKind::Frequency: {
                uint8_t* record = SourceRecord(*protocol);
                uint8_t* band = record ? BandByte(record, e.n) : nullptr;
                if (!band) break;  // no record or no group for its mode: nothing to store or send
                // Each branch keeps the other field's bits and masks the new value so that it
                // cannot spill over. Setting frequency 1 on 0x65 gives 0x05 | 0x20 = 0x25, and
                // level 40 is stored as 8.
                if (e.kind == ItemKind::Level) {
                    *band = static_cast<uint8_t>((*band & ~kLevelMask) | (value & kLevelMask));
                } else {
                    *band = static_cast<uint8_t>((*band & kLevelMask) | (value & kFrequencyMask)
                                                                            << kFrequencyShift);
                }
                protocol->TxMcuSetEQReq(protocol->GetAudioSource(), record[0]);
                break;
            }
            case ItemKind::Fad:
                FadByte(*s_pAudioSettings, e.n) = value;
                protocol->TxMcuSetFadReq();
                break;
            case ItemKind::Switch: {
                uint32_t& options = protocol->m_SysSettings.dwAudioOptions;
                // Only bit 0 of the value counts: 3 switches the option on, 2 switches it off. The
                // DBB bit in the same word stays as it is.
                options = (value & 1) != 0 ? (options | kAudioOptionItem11) : (options & ~kAudioOptionItem11);
                sendGroup7 = true;
                break;
            }
        }
    }
    // The switch only raises a flag inside the lock, so that this request goes out after the guard
    // is released.
    if (sendGroup7) protocol->TxMcuSetSettingReq(kSoundSettingsGroup, 0);
    Beep();
}

// Reads the first byte of group 0, 1 or 2, which are bytes 2, 15 and 28, whatever the record's
// current mode is.
uint32_t EQView::GetEQTypeLevel(uint32_t type) {
    CProtocol* protocol = Protocol();
    if (!protocol || type >= kEqTypeLevelCount) return 0;
    LockGuard guard(protocol->m_csLock);
    const uint8_t* record = SourceRecord(*protocol);
    return record ? record[kModeGroupBase + kModeGroupSize * type] : 0;
}

void EQView::SetEQTypeLevel(uint32_t type, uint8_t level) {
    CProtocol* protocol = Protocol();
    if (!protocol || type >= kEqTypeLevelCount) return;
    LockGuard guard(protocol->m_csLock);
    uint8_t* record = SourceRecord(*protocol);
    if (!record) return;
    record[kModeGroupBase + kModeGroupSize * type] = level;
    // The type doubles as the mode number, so the request names the group just changed and not the
    // mode in record[0].
    protocol->TxMcuSetEQReq(protocol->GetAudioSource(), static_cast<uint8_t>(type));
}

uint32_t EQView::GetDBBMode() {
    CProtocol* protocol = Protocol();
    if (!protocol) return 0;
    LockGuard guard(protocol->m_csLock);
    return (protocol->m_SysSettings.dwAudioOptions & kAudioOptionDbb) != 0;
}

// Takes no value: each call flips the bit, so a caller that wants a given state has to compare
// GetDBBMode first.
void EQView::SetDBBMode() {
    CProtocol* protocol = Protocol();
    if (!protocol) return;
    {
        LockGuard guard(protocol->m_csLock);
        protocol->m_SysSettings.dwAudioOptions ^= kAudioOptionDbb;
    }
    protocol->TxMcuSetSettingReq(kSoundSettingsGroup, 0);
    protocol->TxMpegDeviceRep();
    Beep();
}

uint32_t EQView::GetFadeBanlance() {
    CProtocol* protocol = Protocol();
    if (!protocol || !s_pAudioSettings) return 0;
    LockGuard guard(protocol->m_csLock);
    const uint8_t* b = s_pAudioSettings->abyFaderBalance;
    // Packs the four bytes lowest first whatever the platform's byte order: 1, 2, 3, 4 become
    // 0x04030201. SetFadeBanlance unpacks them the same way.
    return uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24;
}

void EQView::SetFadeBanlance(uint32_t value) {
    CProtocol* protocol = Protocol();
    if (!protocol || !s_pAudioSettings) return;
    {
        LockGuard guard(protocol->m_csLock);
        // GetFadeBanlance takes the same lock again, which works only because the lock is
        // recursive. An unchanged value ends here with no request and no beep.
        if (GetFadeBanlance() == value) return;
        for (unsigned i = 0; i < 4; ++i)
            s_pAudioSettings->abyFaderBalance[i] = static_cast<uint8_t>(value >> (8 * i));
        protocol->TxMcuSetFadReq();
    }
    Beep();
}

void EQView::ResetEQvalue() {
    CProtocol* protocol = Protocol();
    if (!protocol) return;
    {
        LockGuard guard(protocol->m_csLock);
        uint32_t& status = protocol->m_SysSettings.dwSysStatus;
        // Clearing the answered bit drops an answer left from before, which would let UpdateView
        // finish this reset at once. The bits are set before the key request goes out, so an early
        // answer is not wiped.
        status = (status & ~kSysEqResetAnswered) | kSysEqResetAsked;
    }
    protocol->TxMcuKeyReq(kKeyEqReset, kEqResetRestore);
    Beep();
}

uint32_t EQView::GetEQFilterType() {
    CProtocol* protocol = Protocol();
    if (!protocol || !s_pAudioSettings) return 0;
    LockGuard guard(protocol->m_csLock);
    // The same byte that SpeakerSetting::SetSpeakerSettingMode writes and that selects how the
    // crossover parameters are read and written.
    return s_pAudioSettings->abyFilter[0];
}

// Reads the raw byte or turns its code into a position. On type 2, parameter 0, a stored 20 reads
// as 13 for band 2 (table F) but as 2 for band 3 (table G).
uint32_t EQView::GetCustomEQParamVal(uint32_t band, uint32_t param) {
    CProtocol* protocol = Protocol();
    if (!protocol || !s_pAudioSettings) return 0;
    LockGuard guard(protocol->m_csLock);
    const UserEqCell cell = FindUserEq(s_pAudioSettings->byAspChipType, band, param);
    const uint8_t* record = SourceRecord(*protocol);
    if (!cell.found || !record) return 0;
    const uint8_t stored = record[cell.at];
    return cell.table == kRaw ? stored : EqCodeRead(static_cast<EqCodeTable>(cell.table), stored);
}

// Mirrors GetCustomEQParamVal: on type 2, position 2 for parameter 0 of band 3 stores code 20. A
// position past the end of the table stores that table's outside code instead of leaving the byte
// alone.
void EQView::SetCustomEQParamVal(uint32_t band, uint32_t param, uint8_t value) {
    CProtocol* protocol = Protocol();
    if (!protocol || !s_pAudioSettings) return;
    LockGuard guard(protocol->m_csLock);
    const UserEqCell cell = FindUserEq(s_pAudioSettings->byAspChipType, band, param);
    uint8_t* record = SourceRecord(*protocol);
    if (cell.found && record) {
        record[cell.at] =
            cell.table == kRaw ? value : EqCodeWrite(static_cast<EqCodeTable>(cell.table), value);
    }
    // Whatever was stored, the user EQ becomes the source's mode.
    protocol->TxMcuSetEQReq(protocol->GetAudioSource(), kEqUserMode);
}
