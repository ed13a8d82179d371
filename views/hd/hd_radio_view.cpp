/*
 * Carries input one way and state the other between the layout and the HD Radio library. Layout
 * commands and hardware keys are looked up in two tables and both end in Key, which hands a code
 * and a value to CHDData. In return UpdateView polls the library's numbered flags, clears each one
 * it finds and passes the news to the layout, the MCU or the docked player. OpenView sends the
 * present values outright, since flags report changes only. The radio's state stays in CHDData,
 * which is fetched anew for each use and may be null.
 */
#include "views/hd/hd_radio_view.h"

#include <iterator>

#include "app/ui/key_globals.h"
#include "protocol/hd/hd_data.h"
#include "protocol/mcu/protocol.h"
#include "protocol/system_data.h"

namespace {

constexpr uint8_t kBeepNormal = 0;
constexpr uint8_t kBeepError = 1;

// What a layout command sends to the library: code and value, and whether a running seek is then
// told that the view's seek state is 0.
enum class Arg : uint8_t { None, Zero, P1, Preset };
struct Command {
    uint8_t code;
    Arg arg;
    bool seekReset;
};
// Marks a command without effect; HdRadioKeyProc leaves on Arg::None before the code 0 could be
// sent.
constexpr Command kNothing{0, Arg::None, false};
// The position is the layout's command index and differs from the library code: command 9 sends
// code 7 with p1, command 7 sends code 8 with a preset. Inserting a row would shift every command
// after it.
constexpr Command kCommands[kHdCommandCount] = {
    {2, Arg::Zero, true},
    {3, Arg::Zero, true},
    {4, Arg::Zero, true},
    {5, Arg::Zero, true},
    {6, Arg::Zero, true},
    {12, Arg::Zero, false},
    kNothing,
    {8, Arg::Preset, false},
    {9, Arg::Preset, false},
    {7, Arg::P1, true},
    {10, Arg::Zero, true},
    {11, Arg::Zero, true},
    {15, Arg::P1, false},
    {18, Arg::Zero, true},
    {19, Arg::Zero, false},
    {16, Arg::P1, true},
    {20, Arg::Zero, true},
    {21, Arg::Zero, false},
    kNothing,
    kNothing,
    kNothing,
    kNothing,
    kNothing,
    kNothing,
    kNothing,
    kNothing,
    kNothing,
    kNothing,
    kNothing,
    {17, Arg::Zero, false},
    {14, Arg::Zero, false},
    {22, Arg::Zero, false},
    {25, Arg::Zero, false},
};
// The commands that keep their own scan state.
constexpr uint8_t kPresetScanCommand = 13;
// These are command indexes, not library codes: command 15 sends code 16, and command 16 sends
// code 20.
constexpr uint8_t kPtySeekCommand = 15;
constexpr uint8_t kAutoStoreCommand = 16;

// The hardware keys: what a short press sends on its release and what the first hold step sends.
struct KeyRow {
    // Both ends of the key range belong to the row.
    KeyCode first;
    KeyCode last;
    uint8_t releaseCode;
    uint8_t holdCode;
    bool digit;  // the value is key - 33
};
// Key 35 is digit 3: released early it sends code 8 with value 2, held it sends code 9 with value
// 2. These are the zero-based values a layout preset of 3 also gives.
constexpr KeyRow kKeys[] = {
    {20, 20, 23, 5, false},  // next
    {21, 21, 24, 6, false},  // previous
    {33, 38, 8, 9, true},    // digits 1-6: recall, store
};
constexpr KeyCode kFirstDigit = 33;
constexpr KeyCode kBandKey = 62;
constexpr KeyCode kTagKey = 67;
constexpr uint8_t kBandCode = 2;
constexpr uint8_t kTagCode = 14;

// The flags of step 2 of the update, in the order they are tested, with the message each gives and
// the value it carries.
struct FlagRow {
    uint8_t flag;
    uint32_t message;
    // A plain function pointer, so the table's lambdas must not capture; they get the library as
    // their argument.
    uint32_t (*value)(CHDData&);
    bool refreshMiniWin;
};
uint32_t Zero(CHDData&) {
    return 0;
}
// The order is kept when several flags are up at once, and flag 10 is tested before 9. The preset
// value is cast to 8 bits, so an index of 255 becomes 0, the layout's number for none. Message
// numbers do not follow the flag numbers throughout, so take both from the row.
constexpr FlagRow kFlags[] = {
    {2, kHdMsgFrequency, [](CHDData& d) -> uint32_t { return d.GetHDCurrfreq(); }, true},
    {3, kHdMsgPreset, [](CHDData& d) -> uint32_t { return uint8_t(d.GetHDCurrPreset() + 1); }, true},
    {4, 9104, &Zero, false},
    {5, 9106, [](CHDData& d) -> uint32_t { return static_cast<uint32_t>(d.GetHDLocal()); }, false},
    {6, 9108, [](CHDData& d) -> uint32_t { return d.GetHDBlending(); }, false},
    {7, kHdMsgSelectedPty, [](CHDData& d) -> uint32_t { return d.GetHDSelectedPtyType(); }, false},
    {8, kHdMsgPty, [](CHDData& d) -> uint32_t { return d.GetHDCurrentPtyTypeValue(); }, false},
    {10, 9111, &Zero, false},
    {9, kHdMsgAudioType, [](CHDData& d) -> uint32_t { return d.GetHDCurrentAutioTypeValue(); }, false},
    {11, kHdMsgPresetScanBreak, [](CHDData& d) -> uint32_t { return d.GethdPresetScanStatusValue(); }, false},
    {12, 9114, [](CHDData& d) -> uint32_t { return d.GethdPtySeekStatusValue(); }, false},
    {13, 9115, [](CHDData& d) -> uint32_t { return d.GethdAsSeekStatusValue(); }, false},
    {14, kHdMsgProgramme, &Zero, true},
    {15, 9117, &Zero, false},
    {16, kHdMsgTagLight, [](CHDData&) -> uint32_t { return HdRadioView::TagLight(); }, false},
    {17, 9119, [](CHDData& d) -> uint32_t { return d.GetHDTaggingHilightInfoStateValue(); }, false},
    {18, 9120, [](CHDData& d) -> uint32_t { return d.GetHdRadioStatusValue(); }, true},
    {19, 9122, [](CHDData& d) -> uint32_t { return d.GetHdSignalStrengthLevelValue(); }, false},
    {20, 9121, [](CHDData& d) -> uint32_t { return d.GetHdTaggingDeleteStatusValue(); }, false},
    {22, 9128, &Zero, false},
    {23, 9132, &Zero, false},
    {24, 9133, &Zero, false},
    {25, 9129, &Zero, false},
    {26, 9130, &Zero, false},
};
// These flags stay out of the table because they need more than one message, or another receiver;
// UpdateView tests the band first and the rest last.
constexpr uint8_t kFlagBand = 1;
constexpr uint8_t kFlagCopyTag = 21;
constexpr uint8_t kFlagRequestOn = 27;
constexpr uint8_t kFlagRequestOff = 28;
constexpr uint8_t kFlagTransferCount = 29;

}  // namespace

// A host passed in is not owned and must outlive the view. The fallback is the view's own member;
// as HdRadioViewHost cannot be copied, neither can the view, so the pointer cannot end up in
// another view's member.
HdRadioView::HdRadioView(HdRadioViewHost* host) : m_pHost(host ? host : &m_programHost) {}

CHDData* HdRadioView::Data() {
    return pSystemData ? pSystemData->m_pHDData : nullptr;
}

void HdRadioView::McuKey(uint8_t code, uint32_t value) {
    if (CProtocol* protocol = RootProtocol()) protocol->TxMcuKeyReq(code, value);
}

// Clears the flag before the caller acts on it, so one raised again during the handling is kept
// for the next update.
bool HdRadioView::TakeFlag(uint8_t flag) {
    CHDData* hd = Data();
    if (!hd || !hd->GetHDRadioFlag(flag)) return false;
    hd->SetHDRadioFlag(flag, 0);
    return true;
}

void HdRadioView::Key(uint8_t code, uint32_t value) {
    if (CHDData* hd = Data()) hd->HDRadioKeyProc(code, value, 0);
}

uint32_t HdRadioView::TagLight() {
    CHDData* hd = Data();
    return hd && hd->GetHDRadioTagLightFlag() && !hd->GetHDRadioTagBusyFlag() ? 1 : 0;
}

uint8_t HdRadioView::GetCurrPresetNo() {
    CHDData* hd = Data();
    return hd ? static_cast<uint8_t>(hd->GetHDCurrPreset() + 1) : 0;
}

uint8_t HdRadioView::GetStatusValue() {
    CHDData* hd = Data();
    return hd ? hd->GetHdRadioStatusValue() : 0;
}

BOOL HdRadioView::HdRadioKeyProc(uint8_t index, uint32_t p1, uint32_t) {
    CHDData* hd = Data();
    // A command ends whatever scan it does not continue itself.
    if (hd) {
        // Done before the index is checked, so even a command without effect, or one out of range,
        // ends the scans. Command 13 keeps the preset scan but still ends the other two.
        if (index != kPresetScanCommand) hd->SetHDRadioPresetScanStateFromView(0);
        if (index != kPtySeekCommand) hd->SetHDRadioPTYSeekStateFromView(0);
        if (index != kAutoStoreCommand) hd->SetHDRadioASSeekStateFromView(0);
    }
    if (index >= kHdCommandCount) return 1;
    const Command& c = kCommands[index];
    if (c.arg == Arg::None) return 1;
    // Layout presets count from 1 and the library's from 0: 3 is sent as 2. A 0 would wrap to
    // 4294967295, so it is refused with the error beep and nothing is sent.
    if (c.arg == Arg::Preset && p1 == 0) {
        m_pHost->TxBeep(kBeepError);
        return 1;
    }
    const uint32_t value = c.arg == Arg::P1 ? p1 : c.arg == Arg::Preset ? p1 - 1 : 0;
    Key(c.code, value);
    m_pHost->TxBeep(kBeepNormal);
    // The seeking status is read after the command has gone out, so it includes what the command
    // changed.
    if (c.seekReset && hd && hd->GetHdSeekingStatusValue() != 0) hd->SetHDRadioSeekStateFromView(0);
    return 1;
}

BOOL HdRadioView::KeyHandle(KeyCode key, KeyState state) {
    // Sent for all keys, those without a row included, and before the key has its effect.
    if (state == kKeyPress || state == kKeyRelease) m_pHost->ViewSendMessage(kHdMsgKey, key, state);
    for (const KeyRow& row : kKeys) {
        if (key < row.first || key > row.last) continue;
        const uint32_t value = row.digit ? uint32_t(key - kFirstDigit) : 0;
        // A count of 0 means that no hold step came before, so the release ends a short press. A
        // held key acts at count 1 and leaves 2 behind, which fails both tests from then on.
        if (state == kKeyRelease && g_KeyRepeatCount == 0) {
            Key(row.releaseCode, value);
            m_pHost->TxBeep(kBeepNormal);
        } else if (state == kKeyHeldHalfSecond && g_KeyRepeatCount == 1) {
            Key(row.holdCode, value);
            m_pHost->TxBeep(kBeepNormal);
            ++g_KeyRepeatCount;  // the release that follows does nothing
        }
        return 1;
    }
    // Band and tag have no hold action, so they need not wait for the release to know which one is
    // meant.
    if (state == kKeyPress && (key == kBandKey || key == kTagKey)) {
        Key(key == kBandKey ? kBandCode : kTagCode, 0);
        m_pHost->TxBeep(kBeepNormal);
    }
    return 1;
}

void HdRadioView::UpdateView() {
    CHDData* hd = Data();
    if (!hd) return;
    if (hd->GetHDRadioFlag(kFlagBand)) {
        // The band is tested before the table, so the MCU has the AM state, and the layout the new
        // band, ahead of a frequency or preset message from the same update.
        const uint8_t band = hd->GetHDCurrBand();
        McuKey(kHdMcuKeyAmBand, band == kHdBandAm ? 1 : 0);
        hd->SetHDRadioFlag(kFlagBand, 0);
        m_pHost->ViewSendMessage(kHdMsgBand, band, 0);
    }
    for (const FlagRow& row : kFlags) {
        if (!TakeFlag(row.flag)) continue;
        // The value is read now, not when the flag was raised, so several changes between two
        // updates reach the layout as one message with the latest value.
        m_pHost->ViewSendMessage(row.message, row.value(*hd), 0);
        if (row.refreshMiniWin) m_pHost->RefreshMiniWin();
    }
    if (TakeFlag(kFlagCopyTag)) m_pHost->StoreTagOnPlayer();
    if (TakeFlag(kFlagRequestOn)) McuKey(kHdMcuKeyRequest, 1);
    if (TakeFlag(kFlagRequestOff)) McuKey(kHdMcuKeyRequest, 0);
    if (TakeFlag(kFlagTransferCount)) m_pHost->ViewSendMessage(kHdMsgTransferCount, 0, 0);
}

void HdRadioView::OpenView() {
    CHDData* hd = Data();
    // Without the library the messages still go out, with 0 as their value, so the layout does not
    // keep showing old ones.
    auto value = [hd](uint32_t (*get)(CHDData&)) { return hd ? get(*hd) : 0u; };
    m_pHost->ViewSendMessage(kHdMsgPreset, GetCurrPresetNo(), 0);
    m_pHost->ViewSendMessage(kHdMsgSelectedPty,
                             value([](CHDData& d) -> uint32_t { return d.GetHDSelectedPtyType(); }), 0);
    m_pHost->ViewSendMessage(kHdMsgPty,
                             value([](CHDData& d) -> uint32_t { return d.GetHDCurrentPtyTypeValue(); }), 0);
    m_pHost->ViewSendMessage(kHdMsgAudioType,
                             value([](CHDData& d) -> uint32_t { return d.GetHDCurrentAutioTypeValue(); }), 0);
    m_pHost->ViewSendMessage(kHdMsgPresetScanBreak,
                             value([](CHDData& d) -> uint32_t { return d.GethdPresetScanStatusValue(); }), 0);
    m_pHost->ViewSendMessage(kHdMsgProgramme, 0, 0);
    m_pHost->ViewSendMessage(kHdMsgTagLight, TagLight(), 0);
    if (hd) hd->SetHDRadioBuildInValueFromView(0);
}

// Also reached through ViewExit, so it may run twice in a row; the second call just sets the same
// 0 again.
void HdRadioView::CloseView() {
    if (CHDData* hd = Data()) hd->SetHDRadioInitDoneValueFromView(0);
}
