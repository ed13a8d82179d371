// The script object "GeneralSetting": the general settings page (colour scheme, tuner area, screen
// off, dimmer, option bar, anti-theft switch, ...), the touch calibration and the model queries.
#include <cstdint>
#include <iterator>

#include "app/base/view_message_id.h"
#include "app/script/enrolled_script_object.h"
#include "app/script/script_method.h"
#include "app/script/script_value_convert.h"
#include "app/settings/settings_page.h"
#include "app/settings/touch_calibration.h"
#include "app/ui/ui.h"
#include "app/upgrade/upgrade_files.h"
#include "platform/board/board.h"
#include "protocol/bt/bt_data.h"
#include "protocol/radio/radio_data.h"
#include "protocol/system_data.h"

namespace {

constexpr ViewMessageId kMsgUIColorChanging = kGeneralSettingMessages.first;  // 8006
constexpr ViewMessageId kMsgUIColorChanged = kGeneralSettingMessages.last;    // 8007
constexpr uint8_t kViewIllumination = 85;

constexpr uint32_t kBTMicBit = 3;

// False when there is no system data, so HideIllumination then does not hide its item.
bool ModuleTwoAreaFour() {
    return pSystemData && pSystemData->m_byModule == 2 && pSystemData->m_byArea == 4;
}

// Items 0 and 1 act only on a value that differs from what is stored (as the field would keep it).
bool DiffersFromStored(const SYSTEM_SETTINGS& s, settings_layout::FieldRef field, int32_t value) {
    // The value is cut to the field's width before comparing: with an 8-bit field, 257 counts as
    // equal to a stored 1, since storing it would leave 1.
    return (static_cast<uint32_t>(value) & settings_layout::FieldMask(field)) !=
           settings_layout::ReadField(s, field);
}

void AfterUIColor(const SYSTEM_SETTINGS&, int32_t, bool changed) {
    // Choosing the colour already in use ends here and the views hear nothing; a real change sends
    // 8006 and then 8007, in that order.
    if (!changed) return;
    UI::ViewSendMessage(kMsgUIColorChanging, 0, 0, 0);
    UI::ViewSendMessage(kMsgUIColorChanged, 0, 0, 0);
}

// The allow test of item 1. Choosing the stored area again is refused, which keeps ResetTunerData
// from discarding tuner data when nothing changed; the row's refusedAnswer of 1 is what the script
// gets in that case.
bool AreaDiffers(const SYSTEM_SETTINGS& s, int32_t value) {
    return DiffersFromStored(s, TK58_SETTING(byRadioArea), value);
}

// A new area: the tuner data start again from the area's defaults.
void ResetTunerData(const SYSTEM_SETTINGS&, int32_t, bool) {
    if (pSystemData && pSystemData->m_pRadioData) pSystemData->m_pRadioData->ResetData(0);
}

// Item 4 has no settings field: this hook and StoreDimmer go through the protocol object in its
// place. Without a protocol it reads as 0.
int32_t ReadDimmer(const SYSTEM_SETTINGS&) {
    CProtocol* protocol = SettingsPage::Protocol();
    return protocol ? protocol->GetDimmerValue() : 0;
}
void StoreDimmer(SYSTEM_SETTINGS&, int32_t value) {
    // ApplyBacklight makes the same cut to 8 bits, so the dimmer value and the backlight are given
    // the same number: 256 hands 0 to both. Changing one cast without the other would let them
    // drift apart.
    if (CProtocol* protocol = SettingsPage::Protocol()) protocol->SetDimmerValue(static_cast<uint8_t>(value));
}
void ApplyBacklight(const SYSTEM_SETTINGS&, int32_t value, bool) {
    platform::board::SetBackLight(static_cast<uint8_t>(value));
}

bool HideIllumination(const SYSTEM_SETTINGS&) {
    return ModuleTwoAreaFour();
}
// Item 5 is an action rather than a setting: reading it gives 0, and its after hook opens the
// illumination view whatever value was passed.
int32_t ReadZero(const SYSTEM_SETTINGS&) {
    return 0;
}
void OpenIllumination(const SYSTEM_SETTINGS&, int32_t, bool) {
    if (g_pUI) g_pUI->OpenUIView(kViewIllumination);
}

// The anti-theft lock is switched on here; switching it off takes the password of the lock screen.
bool LockSwitchOn(const SYSTEM_SETTINGS&, int32_t value) {
    return value != 0;
}

// The Bluetooth module is told while the lock holds the bit it is told.
void TellBTMic(SYSTEM_SETTINGS& s, int32_t) {
    // Item 19 is an inverted row, so the script's value and the stored bit are opposites. Taking
    // the bit from wBTSettings tells the library the same sense as item 3 of BTSetting, which uses
    // the same bit.
    const bool mic = (s.wBTSettings >> kBTMicBit) & 1u;
    if (pSystemData && pSystemData->m_pBTData) pSystemData->m_pBTData->SetBTMicSetting(mic);
}

// Items 6, 11, 12 and 14 to 18 share this word, and item 6 of OtherSetting holds bit 2 of it. A
// new flag has to be checked against both tables; they take bits 0, 2 and 5 to 12.
constexpr settings_layout::FieldRef kFlags = TK58_SETTING(dwGeneralFlags);

// Field and group 3 are fixed here, so an item that needs another of either is written out as a
// row of its own, as item 19 is.
constexpr PageItem GroupBit(uint32_t item, uint8_t bit, bool inverted = false,
                            ItemGet get = ItemGet::kValue) {
    PageItem row{item};
    row.field = kFlags;
    row.bit = bit;
    row.store = ItemStore::kBool;
    row.inverted = inverted;
    row.get = get;
    row.request = ItemRequest::kGroup;
    row.arg = 3;
    return row;
}

// Scripts address a row by its item number, so numbers have to stay as they are. Items 7 to 10
// have no field, request or hook and just keep their numbers taken. Item 18 is two bits wide and
// covers bits 11 and 12.
constexpr PageItem kGeneralItems[] = {
    {.item = 0,
     .field = TK58_SETTING(byUIColor),
     .store = ItemStore::kWhole,
     .get = ItemGet::kHidden,
     .request = ItemRequest::kGroup,
     .arg = 3,
     .after = &AfterUIColor},
    {.item = 1,
     .field = TK58_SETTING(byRadioArea),
     .store = ItemStore::kWhole,
     .request = ItemRequest::kGroup,
     .arg = 5,
     .allow = &AreaDiffers,
     .refusedAnswer = 1,
     .after = &ResetTunerData},
    {.item = 2,
     .field = TK58_SETTING(byTunerFlags),
     .bit = 0,
     .store = ItemStore::kBool,
     .inverted = true,
     .get = ItemGet::kHidden,
     .request = ItemRequest::kGroup,
     .arg = 5},
    {.item = 3,
     .field = TK58_SETTING(byScreenOffDelay),
     .store = ItemStore::kWhole,
     .request = ItemRequest::kGroup,
     .arg = 3},
    {.item = 4,
     .request = ItemRequest::kGroup,
     .arg = 8,
     .read = &ReadDimmer,
     .underLock = &StoreDimmer,
     .after = &ApplyBacklight},
    {.item = 5,
     .request = ItemRequest::kGroup,
     .arg = 3,
     .hidden = &HideIllumination,
     .read = &ReadZero,
     .after = &OpenIllumination},
    GroupBit(6, 0),
    {.item = 7, .get = ItemGet::kZero, .answer = 0},
    {.item = 8, .get = ItemGet::kZero, .answer = 0},
    {.item = 9, .get = ItemGet::kHidden, .answer = 0},
    {.item = 10, .get = ItemGet::kHidden, .answer = 0},
    GroupBit(11, 6, true),
    GroupBit(12, 7),
    {.item = 13,
     .field = TK58_SETTING(byGeneralItem13),
     .store = ItemStore::kWhole,
     .get = ItemGet::kHidden,
     .request = ItemRequest::kGroup,
     .arg = 4},
    GroupBit(14, 8),
    GroupBit(15, 9),
    GroupBit(16, 10, false, ItemGet::kHidden),
    [] {
        // GroupBit has no parameters for allow and refusedAnswer, so a lambda adds them to a
        // finished row. Any non-zero value passes LockSwitchOn; 0 is refused and the script gets
        // 0.
        PageItem row = GroupBit(17, 5);
        row.allow = &LockSwitchOn;
        row.refusedAnswer = 0;
        return row;
    }(),
    {.item = 18,
     .field = kFlags,
     .bit = 11,
     .width = 2,
     .store = ItemStore::kMasked,
     .request = ItemRequest::kGroup,
     .arg = 3},
    {.item = 19,
     .field = TK58_SETTING(wBTSettings),
     .bit = kBTMicBit,
     .store = ItemStore::kBool,
     .inverted = true,
     .get = ItemGet::kHidden,
     .request = ItemRequest::kGroup,
     .arg = 1,
     .underLock = &TellBTMic},
};
static_assert(std::size(kGeneralItems) == 20);

BOOL CalibrationStart(uint32_t argc, const ScriptValue*, ScriptValue* result) {
    if (argc != 0) return 0;
    return ScriptAnswer(result, RunTouchCalibration());
}

BOOL GetGeneralSeleted(uint32_t argc, const ScriptValue* argv, ScriptValue* result) {
    if (argc != 1) return 0;
    // A string or element argument reads as 0 and so addresses item 0; it is not reported as an
    // error.
    return ScriptAnswer(result, SettingsPage::Get(kGeneralItems, ScriptValueToInt(argv[0])));
}

BOOL SetGeneralSeleted(uint32_t argc, const ScriptValue* argv, ScriptValue* result) {
    if (argc != 2) return 0;
    return ScriptAnswer(
        result, SettingsPage::Set(kGeneralItems, ScriptValueToInt(argv[0]), ScriptValueToInt(argv[1])));
}

// The colour's row, item 0, is marked kHidden for reading, so this method takes byUIColor straight
// from the settings. An answer of 0 is either colour 0 or missing settings.
BOOL GetUIColor(uint32_t argc, const ScriptValue*, ScriptValue* result) {
    if (argc != 0) return 0;
    const SYSTEM_SETTINGS* s = SettingsPage::Settings();
    CProtocol* protocol = SettingsPage::Protocol();
    if (!s || !protocol) return ScriptAnswer(result, 0);
    platform::os::LockGuard guard(protocol->m_csLock);
    return ScriptAnswer(result, static_cast<int32_t>(s->byUIColor));
}

BOOL DetectUpdFile(uint32_t argc, const ScriptValue* argv, ScriptValue* result) {
    if (argc != 1) return 0;
    // The argument is cut to a byte, so 256 asks for the same as 0.
    return ScriptAnswer(result, DetectUpgradeFiles(0, ScriptValueToByte(argv[0])));
}

BOOL GetCurModelType(uint32_t argc, const ScriptValue*, ScriptValue* result) {
    if (argc != 0) return 0;
    // A constant: m_byModule does not enter it, so scripts cannot tell modules apart by this
    // answer.
    return ScriptAnswer(result, 1);
}

BOOL GetModelSaleArea(uint32_t argc, const ScriptValue*, ScriptValue* result) {
    if (argc != 0) return 0;
    return ScriptAnswer(result, pSystemData ? static_cast<int32_t>(pSystemData->m_byArea) : 0);
}

// In registration order.
constexpr ScriptMethodRegistrar kGeneralSettingMethods[] = {
    {u"CalibrationStart", &CalibrationStart},   {u"GetGeneralSeleted", &GetGeneralSeleted},
    {u"SetGeneralSeleted", &SetGeneralSeleted}, {u"GetUIColor", &GetUIColor},
    {u"DetectUpdFile", &DetectUpdFile},         {u"GetCurModelType", &GetCurModelType},
    {u"GetModelSaleArea", &GetModelSaleArea},
};
static_assert(std::size(kGeneralSettingMethods) == 7);

EnrolledScriptObject g_generalSettingScript{u"GeneralSetting", kGeneralSettingMethods};

}  // namespace
