// The script object "LanguageSetting": the on-screen language (item 0) and three further language
// choices (items 1 to 3), each a position in the setup view's language list.
#include <cstdint>
#include <span>

#include "app/script/enrolled_script_object.h"
#include "app/script/script_method.h"
#include "app/script/script_value_convert.h"
#include "app/settings/settings_page.h"
#include "app/setup/setup_view.h"
#include "app/ui/ui.h"
#include "osd/manager/draw_control.h"
#include "platform/os/recursive_lock.h"
#include "protocol/ipod/ipod_data.h"
#include "protocol/pandora/pndr_data.h"
#include "protocol/system_data.h"

namespace {

constexpr uint8_t kGroupLanguage = 0;
constexpr uint8_t kSourceiPod = 16;
constexpr uint8_t kSourcePandora = 22;
constexpr int32_t kItemOsd = 0;
constexpr int32_t kItemSecond = 2;

// Indexed by the script's item number, so the order is part of the script interface. InItems takes
// its bound from this array, and kItemOsd and kItemSecond are positions in it.
uint16_t SYSTEM_SETTINGS::*const kLanguageFields[] = {
    &SYSTEM_SETTINGS::wOsdLanguage,
    &SYSTEM_SETTINGS::wLanguageItem1,
    &SYSTEM_SETTINGS::wLanguageItem2,
    &SYSTEM_SETTINGS::wLanguageItem3,
};

bool InItems(int32_t item) {
    return item >= 0 && static_cast<size_t>(item) < std::size(kLanguageFields);
}

bool InList(std::span<const uint32_t> list, int32_t index) {
    return index >= 0 && static_cast<size_t>(index) < list.size();
}

// The position of code, searched from the last; 0 when no position holds it.
int32_t PositionOf(std::span<const uint32_t> list, uint32_t code) {
    // The test comes before the decrement, so an empty list makes no pass and a list of three
    // tries 2, 1, 0.
    for (size_t i = list.size(); i-- > 0;) {
        if (list[i] == code) return static_cast<int32_t>(i);
    }
    return 0;
}

BOOL GetLanguageSeleted(uint32_t argc, const ScriptValue* argv, ScriptValue* result) {
    if (argc != 1) return 0;
    const int32_t item = ScriptValueToInt(argv[0]);
    const SYSTEM_SETTINGS* s = SettingsPage::Settings();
    CProtocol* protocol = SettingsPage::Protocol();
    if (!InItems(item) || !s || !protocol) return ScriptAnswer(result, 0);
    const std::span<const uint32_t> list = SetupView::LanguageCodes();
    uint16_t code = 0;
    {
        // The code is copied out so that the lock is not held while the list is searched.
        platform::os::LockGuard guard(protocol->m_csLock);
        code = s->*kLanguageFields[item];
    }
    // No second language: one past the list, the layout's "none".
    if (item == kItemSecond && code == 0) return ScriptAnswer(result, static_cast<int32_t>(list.size()));
    // The other items have no "none" answer: a stored code that the list lacks reads as 0, just
    // like the first language.
    return ScriptAnswer(result, PositionOf(list, code));
}

// The screens that show texts are built again by the layout in the new language.
void RebuildScreens() {
    if (!g_pUI) return;
    const uint8_t source = g_pUI->DefaultView;
    if (source != 0) {
        // These two sources keep a UI state in their protocol data, outside the view. It is set to
        // 0 before the view is destroyed, so the old state does not carry over to the next one.
        if (source == kSourceiPod) {
            if (pSystemData && pSystemData->m_piPodData) pSystemData->m_piPodData->SetiPodUIState(0);
        } else if (source == kSourcePandora) {
            if (pSystemData && pSystemData->m_pPndrData) pSystemData->m_pPndrData->SetPndrUIState(0);
        }
        UI::DestroyUIView(source);
    }
    // Home goes even when DefaultView is 0 and there was no source view to destroy.
    UI::DestroyUIView(kViewHome);
}

int32_t SetOsdLanguage(SYSTEM_SETTINGS& s, CProtocol& protocol, int32_t index) {
    const std::span<const uint32_t> list = SetupView::LanguageCodes();
    if (!InList(list, index)) return 0;
    // List entries have 32 bits and the setting 16, so the low half is what is compared and
    // stored; 0x656E (en) passes unchanged.
    const auto code = static_cast<uint16_t>(list[static_cast<size_t>(index)]);
    {
        platform::os::LockGuard guard(protocol.m_csLock);
        // Comparing and storing under one lock makes them a single step: of two calls at once with
        // the same new language, one goes on and the other answers 0 without rebuilding screens.
        if (s.wOsdLanguage == code) return 0;
        s.wOsdLanguage = code;
    }
    // The lock is released by now, so it is not held during the drawing and view calls. The OSD
    // gets the code before the views are destroyed, so screens built afterwards meet the new
    // language; without an OSD instance just this step is skipped.
    if (CDDrawControl* osd = CDDrawControl::PeekInstance()) osd->SetOsdLanguage(code, 1);
    RebuildScreens();
    protocol.TxMcuSetSettingReq(kGroupLanguage, 0);
    return 1;
}

BOOL SetLanguageSeleted(uint32_t argc, const ScriptValue* argv, ScriptValue* result) {
    if (argc != 2) return 0;
    const int32_t item = ScriptValueToInt(argv[0]);
    const int32_t index = ScriptValueToInt(argv[1]);
    SYSTEM_SETTINGS* s = SettingsPage::Settings();
    CProtocol* protocol = SettingsPage::Protocol();
    if (!InItems(item) || !s || !protocol) return ScriptAnswer(result, 0);
    // Item 0 goes its own way because it has screens to rebuild. It also refuses an index outside
    // the list, which the items below store as 0.
    if (item == kItemOsd) return ScriptAnswer(result, SetOsdLanguage(*s, *protocol, index));
    const std::span<const uint32_t> list = SetupView::LanguageCodes();
    {
        platform::os::LockGuard guard(protocol->m_csLock);
        // Storing 0 for an index outside the list is how item 2 is set to "none": with a list of
        // 5, GetLanguageSeleted answers 5 for it, and passing 5 back stores 0 again.
        s->*kLanguageFields[item] =
            InList(list, index) ? static_cast<uint16_t>(list[static_cast<size_t>(index)]) : 0;
    }
    protocol->TxMcuSetSettingReq(kGroupLanguage, 0);
    return ScriptAnswer(result, 1);
}

constexpr ScriptMethodRegistrar kLanguageSettingMethods[] = {
    {u"GetLanguageSeleted", &GetLanguageSeleted},
    {u"SetLanguageSeleted", &SetLanguageSeleted},
};

EnrolledScriptObject g_languageSettingScript{u"LanguageSetting", kLanguageSettingMethods};

}  // namespace
