// The script objects "FactorySystem" and "FactoryRadio": the factory switches of the MCU's settings
// groups, the customer model and sale area, and the tuner values. The items are tables of the
// settings pages' kind, stored through the settings layout so that a field keeps only what its
// group carries.
#include <cstdint>
#include <iterator>

#include "app/factory/factory_view.h"
#include "app/script/enrolled_script_object.h"
#include "app/script/script_method.h"
#include "app/script/script_value_convert.h"
#include "app/settings/settings_page.h"
#include "platform/ini/ini_file.h"
#include "protocol/system_data.h"

namespace {

using platform::ini::kSystemIni;
constexpr char16_t kModelSection[] = u"CustomerModel";

int32_t ReadModule(const SYSTEM_SETTINGS&) {
    return pSystemData ? pSystemData->m_byModule : 0;
}
int32_t ReadArea(const SYSTEM_SETTINGS&) {
    return pSystemData ? pSystemData->m_byArea : 0;
}

// The customer model takes effect at the next start.
void ChangeModule(const SYSTEM_SETTINGS&, int32_t value, bool) {
    CSystemData* root = pSystemData;
    if (!root) return;
    root->m_byModule = static_cast<uint8_t>(value);
    root->SetSectionKeyValue(kModelSection, u"Module", value, kSystemIni);
}

// A new sale area rebuilds the unit's settings: the settings file goes and the MCU restores its own.
void ChangeArea(const SYSTEM_SETTINGS&, int32_t value, bool) {
    CSystemData* root = pSystemData;
    if (!root) return;
    root->m_byArea = static_cast<uint8_t>(value);
    root->SetSectionKeyValue(kModelSection, u"Area", value, kSystemIni);
    FactoryView::ResetSettings();
}

constexpr PageItem Group(uint32_t item, settings_layout::FieldRef field, uint8_t group) {
    return {.item = item, .field = field, .store = ItemStore::kWhole, .request = ItemRequest::kGroup, .arg = group};
}
constexpr PageItem InvertedBit(uint32_t item, settings_layout::FieldRef field, uint8_t bit, uint8_t group) {
    return {.item = item,
            .field = field,
            .bit = bit,
            .store = ItemStore::kBool,
            .inverted = true,
            .request = ItemRequest::kGroup,
            .arg = group};
}

constexpr PageItem kSystemItems[] = {
    Group(1, TK58_SETTING(byFactoryItem1), 3),
    InvertedBit(2, TK58_SETTING(dwVideoOptions), 2, 7),
    InvertedBit(3, TK58_SETTING(dwFactoryOptions), 1, 4),
    InvertedBit(4, TK58_SETTING(wFactoryOptions), 2, 4),
    {.item = 5, .read = &ReadModule, .after = &ChangeModule},
    {.item = 6, .read = &ReadArea, .after = &ChangeArea},
};
constexpr PageItem kSystemNumber[] = {Group(0, TK58_SETTING(bySystemNumber), 0)};

constexpr PageItem kRadioItems[] = {
    Group(0, TK58_SETTING(byRadioArea), 5),
    Group(1, TK58_SETTING(byRadioItem1), 5),
    Group(2, TK58_SETTING(byRadioItem2), 6),
};
constexpr PageItem kRadioNumbers[] = {
    Group(3, TK58_SETTING(abyRadioNumber[0]), 5),
    Group(4, TK58_SETTING(abyRadioNumber[1]), 5),
    Group(5, TK58_SETTING(abyRadioNumber[2]), 5),
    Group(6, TK58_SETTING(abyRadioNumber[3]), 5),
};

BOOL GetSystemNumber(uint32_t argc, const ScriptValue* argv, ScriptValue* result) {
    if (argc != 1) return 0;
    return ScriptAnswer(result, SettingsPage::Get(kSystemNumber, ScriptValueToInt(argv[0])) & 0x0F);
}

BOOL SetSystemNumber(uint32_t argc, const ScriptValue* argv, ScriptValue* result) {
    if (argc != 2) return 0;
    SettingsPage::Set(kSystemNumber, ScriptValueToInt(argv[0]), ScriptValueToInt(argv[1]));
    return ScriptAnswer(result, 1);
}

BOOL GetSystemSeleted(uint32_t argc, const ScriptValue* argv, ScriptValue* result) {
    if (argc != 1) return 0;
    const int32_t item = ScriptValueToInt(argv[0]);
    // Items the page does not know answer 1.
    if (item < 0 || !SettingsPage::Find(kSystemItems, static_cast<uint32_t>(item))) return ScriptAnswer(result, 1);
    return ScriptAnswer(result, SettingsPage::Get(kSystemItems, item));
}

// The setters answer 1 whatever the item: an item outside the table does nothing.
template <const auto& kTable>
BOOL SetItem(uint32_t argc, const ScriptValue* argv, ScriptValue* result) {
    if (argc != 2) return 0;
    SettingsPage::Set(kTable, ScriptValueToInt(argv[0]), ScriptValueToInt(argv[1]));
    return ScriptAnswer(result, 1);
}

template <const auto& kTable>
BOOL GetItem(uint32_t argc, const ScriptValue* argv, ScriptValue* result) {
    if (argc != 1) return 0;
    return ScriptAnswer(result, SettingsPage::Get(kTable, ScriptValueToInt(argv[0])));
}

// A radio number's setter answers 0 for an item outside 3 to 6.
BOOL SetRadioNumber(uint32_t argc, const ScriptValue* argv, ScriptValue* result) {
    if (argc != 2) return 0;
    return ScriptAnswer(result, SettingsPage::Set(kRadioNumbers, ScriptValueToInt(argv[0]), ScriptValueToInt(argv[1])));
}

constexpr ScriptMethodRegistrar kFactorySystemMethods[] = {
    {u"GetSystemNumber", &GetSystemNumber},
    {u"SetSystemNumber", &SetSystemNumber},
    {u"GetSystemSeleted", &GetSystemSeleted},
    {u"SetSystemSeleted", &SetItem<kSystemItems>},
};
static_assert(std::size(kFactorySystemMethods) == 4);

constexpr ScriptMethodRegistrar kFactoryRadioMethods[] = {
    {u"GetRadioNumber", &GetItem<kRadioNumbers>},
    {u"SetRadioNumber", &SetRadioNumber},
    {u"GetRadioSeleted", &GetItem<kRadioItems>},
    {u"SetRadioSeleted", &SetItem<kRadioItems>},
};
static_assert(std::size(kFactoryRadioMethods) == 4);

EnrolledScriptObject g_factorySystemScript{u"FactorySystem", kFactorySystemMethods};
EnrolledScriptObject g_factoryRadioScript{u"FactoryRadio", kFactoryRadioMethods};

}  // namespace
