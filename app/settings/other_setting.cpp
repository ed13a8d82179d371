// The script object "OtherSetting": the camera options, two further option pairs, the navigation
// prompt and voice mixing, and the Pandora switch.
#include <cstdint>
#include <iterator>

#include "app/base/view_message_id.h"
#include "app/script/enrolled_script_object.h"
#include "app/script/script_method.h"
#include "app/script/script_value_convert.h"
#include "app/settings/settings_page.h"
#include "app/ui/ui.h"
#include "protocol/system_data.h"

namespace {

constexpr uint8_t kSourcePandora = 22;
constexpr uint32_t kNaviMixMute = 2;

void TellNaviPrompt(const SYSTEM_SETTINGS&, int32_t value, bool) {
    // Masked to the two bits that item 4 stores, so the UI hears the value as kept: 5 is passed on
    // as 1.
    if (g_pUI) g_pUI->OnNaviPromptSetting(static_cast<uint32_t>(value) & 3u);
}
void TellNaviMix(const SYSTEM_SETTINGS&, int32_t value, bool) {
    // Reduces the two-bit choice to a flag: 2 gives 1, while 0, 1 and 3 give 0. The mask comes
    // first, so 6 counts as 2.
    if (g_pUI) g_pUI->OnNaviMixSetting((static_cast<uint32_t>(value) & 3u) == kNaviMixMute ? 1 : 0);
}

// Pandora is offered by modules 1 and 2 in area 0 and by module 3.
bool HidePandora(const SYSTEM_SETTINGS&) {
    // Without system data the module is unknown, and the item is hidden rather than offered.
    if (!pSystemData) return true;
    const uint8_t module = pSystemData->m_byModule;
    // The area matters to modules 1 and 2 alone: in area 1, module 1 hides the item and module 3
    // still offers it.
    const bool offered = ((module == 1 || module == 2) && pSystemData->m_byArea == 0) || module == 3;
    return !offered;
}
// The home menu learns that Pandora's availability may have changed.
void TellPandora(const SYSTEM_SETTINGS&, int32_t, bool) {
    // The message names the source, 22, but not whether it is now on; a receiver has to look that
    // up itself.
    UI::ViewSendMessage(kMsgSourceAvailable, kSourcePandora, 0, 0);
}

// Row of a two-bit choice, 0 to 3, held at the given bit and the one above. Rows in the same word
// must start at least two bits apart, as items 5 and 4 do at bits 0 and 2 of dwVolumeOptions.
constexpr PageItem Masked(uint32_t item, settings_layout::FieldRef field, uint8_t bit, uint8_t group,
                          ItemGet get = ItemGet::kValue) {
    PageItem row{item};
    row.field = field;
    row.bit = bit;
    row.width = 2;
    row.store = ItemStore::kMasked;
    row.get = get;
    row.request = ItemRequest::kGroup;
    row.arg = group;
    return row;
}

// The request group belongs to the item, not to the word: items 0 and 1 both lie in
// dwCameraOptions but are sent with groups 3 and 7.
constexpr PageItem kOtherItems[] = {
    {.item = 0,
     .field = TK58_SETTING(dwCameraOptions),
     .bit = 0,
     .store = ItemStore::kBool,
     .inverted = true,
     .request = ItemRequest::kGroup,
     .arg = 3},
    Masked(1, TK58_SETTING(dwCameraOptions), 3, 7, ItemGet::kHidden),
    Masked(2, TK58_SETTING(dwOtherOptions), 0, 7),
    Masked(3, TK58_SETTING(dwOtherOptions), 2, 7, ItemGet::kHidden),
    [] {
        // Masked has no parameter for a hook, so the lambda adds it to the finished row; item 5
        // does the same.
        PageItem row = Masked(4, TK58_SETTING(dwVolumeOptions), 2, 9);
        row.after = &TellNaviPrompt;
        return row;
    }(),
    [] {
        PageItem row = Masked(5, TK58_SETTING(dwVolumeOptions), 0, 9);
        row.after = &TellNaviMix;
        return row;
    }(),
    {.item = 6,
     .field = TK58_SETTING(dwGeneralFlags),
     .bit = 2,
     .store = ItemStore::kLowBit,
     .request = ItemRequest::kGroup,
     .arg = 3,
     .hidden = &HidePandora,
     .underLock = nullptr,
     .after = &TellPandora},
};
static_assert(std::size(kOtherItems) == 7);

BOOL GetOtherSelected(uint32_t argc, const ScriptValue* argv, ScriptValue* result) {
    if (argc != 1) return 0;
    return ScriptAnswer(result, SettingsPage::Get(kOtherItems, ScriptValueToInt(argv[0])));
}

// An item outside the table changes nothing and answers 1.
BOOL SetOtherSelected(uint32_t argc, const ScriptValue* argv, ScriptValue* result) {
    if (argc != 2) return 0;
    const int32_t item = ScriptValueToInt(argv[0]);
    // The cast turns a negative item into a large number, -1 into 4294967295, which matches no
    // row. Looking the item up first settles the answer here, whatever Set would answer for an
    // unknown one.
    if (!SettingsPage::Find(kOtherItems, static_cast<uint32_t>(item))) return ScriptAnswer(result, 1);
    return ScriptAnswer(result, SettingsPage::Set(kOtherItems, item, ScriptValueToInt(argv[1])));
}

constexpr ScriptMethodRegistrar kOtherSettingMethods[] = {
    {u"GetOtherSelected", &GetOtherSelected},
    {u"SetOtherSelected", &SetOtherSelected},
};

EnrolledScriptObject g_otherSettingScript{u"OtherSetting", kOtherSettingMethods};

}  // namespace
