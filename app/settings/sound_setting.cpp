// The script object "SoundSetting": the sound options, some of which belong to the audio processor
// (its filters and fader item), and the key requests of the sound page.
#include <cstdint>
#include <iterator>

#include "app/script/enrolled_script_object.h"
#include "app/script/script_method.h"
#include "app/script/script_value_convert.h"
#include "app/settings/settings_page.h"
#include "protocol/system_data.h"

namespace {

// The processor type whose filters and fader item the page does not show.
constexpr uint8_t kOwnFilterChip = 2;
constexpr uint8_t kSoundGroup = 7;

bool ChipTwo(const SYSTEM_SETTINGS& s) {
    return s.Audio.byAspChipType == kOwnFilterChip;
}
// Narrower than ChipTwo: item 4 stays visible on this chip type unless the first filter byte is 1.
bool ChipTwoFilterOne(const SYSTEM_SETTINGS& s) {
    return ChipTwo(s) && s.Audio.abyFilter[0] == 1;
}

// Item 12 belongs to module 0, and to module 2 in area 4.
bool Item12Shown() {
    // Without system data the item counts as not shown, so it is hidden and its setter refused.
    return pSystemData &&
           (pSystemData->m_byModule == 0 || (pSystemData->m_byModule == 2 && pSystemData->m_byArea == 4));
}
bool HideItem12(const SYSTEM_SETTINGS&) {
    return !Item12Shown();
}
// Uses the same test as HideItem12, so item 12 can be set exactly when the getter shows it. The
// value plays no part.
bool AllowItem12(const SYSTEM_SETTINGS&, int32_t) {
    return Item12Shown();
}

constexpr settings_layout::FieldRef kOptions = TK58_SETTING(dwAudioOptions);

// A row for one inverted bit of dwAudioOptions: setting the item to 1 clears the bit, and the
// getter answers 1 while it is clear. Option(0, 1) thus maps item 0 to bit 1. A hidden callback
// affects only the getter; the setter looks at allow instead.
constexpr PageItem Option(uint32_t item, uint8_t bit, bool (*hidden)(const SYSTEM_SETTINGS&) = nullptr) {
    return {.item = item,
            .field = kOptions,
            .bit = bit,
            .store = ItemStore::kBool,
            .inverted = true,
            .request = ItemRequest::kGroup,
            .arg = kSoundGroup,
            .hidden = hidden};
}

// A row that stores nothing: the getter answers 0 and the setter only sends the key code. With
// value left at 0 the key carries the caller's value; Key(11, 164, 4) sends 4 each time.
constexpr PageItem Key(uint32_t item, uint8_t code, uint32_t value = 0) {
    return {
        .item = item, .get = ItemGet::kZero, .request = ItemRequest::kKey, .arg = code, .keyValue = value};
}

// Item 3 is write-only for the layout: the getter answers 255, yet the setter stores bit 0 of
// wGroup0Flags and sends group 0 instead of the sound group. Item 8 shares the options field but
// is not inverted and takes the value's lowest bit, so 2 stores 0 and 3 stores 1. A refused item
// 12 answers 1, the same as a stored one, so the layout cannot tell the two apart.
constexpr PageItem kSoundItems[] = {
    Option(0, 1),
    {.item = 1,
     .field = TK58_SETTING(bySoundItem1),
     .store = ItemStore::kWhole,
     .request = ItemRequest::kGroup,
     .arg = kSoundGroup},
    Option(2, 0),
    {.item = 3,
     .field = TK58_SETTING(wGroup0Flags),
     .bit = 0,
     .store = ItemStore::kBool,
     .inverted = true,
     .get = ItemGet::kHidden,
     .request = ItemRequest::kGroup,
     .arg = 0},
    {.item = 4,
     .field = TK58_SETTING(Audio.byFadItem0),
     .store = ItemStore::kWhole,
     .request = ItemRequest::kFad,
     .hidden = &ChipTwoFilterOne},
    Option(5, 2, &ChipTwo),
    {.item = 6,
     .field = TK58_SETTING(Audio.abyFilter[1]),
     .store = ItemStore::kWhole,
     .request = ItemRequest::kFilter,
     .hidden = &ChipTwo},
    {.item = 7,
     .field = TK58_SETTING(Audio.abyFilter[2]),
     .store = ItemStore::kWhole,
     .request = ItemRequest::kFilter,
     .hidden = &ChipTwo},
    {.item = 8,
     .field = kOptions,
     .bit = 3,
     .store = ItemStore::kLowBit,
     .request = ItemRequest::kGroup,
     .arg = kSoundGroup},
    Key(9, 173),
    Key(10, 174),
    Key(11, 164, 4),
    {.item = 12,
     .field = TK58_SETTING(bySoundItem12),
     .bit = 0,
     .store = ItemStore::kBool,
     .inverted = true,
     .request = ItemRequest::kGroup,
     .arg = kSoundGroup,
     .hidden = &HideItem12,
     .allow = &AllowItem12,
     .refusedAnswer = 1},
};
// Items 0 to 12 without a gap.
static_assert(std::size(kSoundItems) == 13);

BOOL GetSoundSelected(uint32_t argc, const ScriptValue* argv, ScriptValue* result) {
    if (argc != 1) return 0;
    return ScriptAnswer(result, SettingsPage::Get(kSoundItems, ScriptValueToInt(argv[0])));
}

// An item outside the table answers 0 and sends nothing, unlike the setter of the clock page,
// which still sends its group.
BOOL SetSoundSelected(uint32_t argc, const ScriptValue* argv, ScriptValue* result) {
    if (argc != 2) return 0;
    return ScriptAnswer(result,
                        SettingsPage::Set(kSoundItems, ScriptValueToInt(argv[0]), ScriptValueToInt(argv[1])));
}

constexpr ScriptMethodRegistrar kSoundSettingMethods[] = {
    {u"GetSoundSelected", &GetSoundSelected},
    {u"SetSoundSelected", &SetSoundSelected},
};

EnrolledScriptObject g_soundSettingScript{u"SoundSetting", kSoundSettingMethods};

}  // namespace
