// CDDrawControl: choosing and loading the language module of the OSD language.
#include "app/ui/ui.h"
#include "osd/manager/draw_control.h"
#include "osd/manager/language_module.h"
#include "osd/manager/osd_page_hooks.h"
#include "protocol/mcu/protocol.h"
#include "protocol/system_data.h"

namespace {

constexpr std::u16string_view kLanguageFolder = u"\\FlashDisk\\TK58\\DDrawLanguage\\";

// Packs a two-letter language code with the first letter in the high byte, so Code('d', 'e') is
// 0x6465. The casts to uint8_t keep a negative char from spreading its sign bits over the high
// byte.
constexpr uint16_t Code(char a, char b) {
    return static_cast<uint16_t>(static_cast<uint8_t>(a) << 8 | static_cast<uint8_t>(b));
}

enum class Area : uint8_t { Any, Zero, NotZero };
struct LanguageRow {
    uint16_t code;
    Area area;
    const char16_t* module;
};
// A language has either one Any row or a Zero and NotZero pair that together cover every area
// value. A new regional variant needs both halves, or one group of areas would find no module.
constexpr LanguageRow kLanguages[] = {
    {Code('c', 's'), Area::Any, u"\\Language_Czech.dll"},
    {Code('d', 'e'), Area::Any, u"\\Language_German.dll"},
    {Code('e', 'l'), Area::Any, u"\\Language_Greek.dll"},
    {Code('e', 's'), Area::NotZero, u"\\Language_Spanish.dll"},
    {Code('e', 's'), Area::Zero, u"\\Language_Mexican_Spanish.dll"},
    {Code('f', 'r'), Area::NotZero, u"\\Language_French.dll"},
    {Code('f', 'r'), Area::Zero, u"\\Language_Canadian_French.dll"},
    {Code('i', 'n'), Area::Any, u"\\Language_Indonesian.dll"},
    {Code('i', 't'), Area::Any, u"\\Language_Italian.dll"},
    {Code('j', 'a'), Area::Any, u"\\Language_Jap.dll"},
    {Code('m', 's'), Area::Any, u"\\Language_Malay.dll"},
    {Code('n', 'l'), Area::Any, u"\\Language_Dutch.dll"},
    {Code('p', 'l'), Area::Any, u"\\Language_Polish.dll"},
    {Code('s', 'v'), Area::Any, u"\\Language_Swedish.dll"},
    {Code('t', 'h'), Area::Any, u"\\Language_Thai.dll"},
};

// The settings are read under the protocol's lock. Without a protocol the result is 0, which
// matches no row of kLanguages.
uint16_t CurrentOsdLanguage() {
    CProtocol* protocol = RootProtocol();
    if (!protocol) return 0;
    platform::os::LockGuard guard(protocol->m_csLock);
    return protocol->m_SysSettings.wOsdLanguage;
}

// Returns the first row that fits both code and area, or null when no row does. Missing system
// data counts as area 0, so 'es' then gives the Mexican Spanish module.
const char16_t* ModuleFor(uint16_t code) {
    const uint8_t area = pSystemData ? pSystemData->m_byArea : 0;
    for (const LanguageRow& row : kLanguages) {
        if (row.code != code) continue;
        if (row.area == Area::Zero && area != 0) continue;
        if (row.area == Area::NotZero && area == 0) continue;
        return row.module;
    }
    return nullptr;
}

}  // namespace

std::u16string CDDrawControl::LanguageModuleName() const {
    return m_hLanguage ? m_hLanguage->Name() : std::u16string();
}

// m_wOsdLanguage is refreshed from the settings on every call, even when the module is kept,
// because xSelectFontFor picks the font set by it. The code argument decides just which module is
// loaded. Once a load has been tried, a later call without force leaves the module as it is.
BOOL CDDrawControl::SetOsdLanguage(uint16_t code, BOOL force) {
    m_wOsdLanguage = CurrentOsdLanguage();
    if (m_bLanguageLoaded && !force) return 1;
    LoadLanguageModule(code == kOsdLanguageCurrent ? m_wOsdLanguage : code);
    m_bLanguageLoaded = true;
    return 1;
}

BOOL CDDrawControl::LoadLanguageModule(uint16_t code) {
    // The old module goes first, so a code without a row ends with no module and LoadOsdText then
    // reads the program's own strings.
    m_hLanguage.reset();
    if (const char16_t* module = ModuleFor(code)) {
        // The folder ends with a backslash and the name starts with one: the path holds two in a row.
        std::u16string path(kLanguageFolder);
        path += module;
        // A missing or bad module leaves none: texts come from the program's own table.
        m_hLanguage = LanguageModule::Load(path, std::u16string(module + 1));
    }
    if (m_dwMiniWinShown && m_byOsdShown && g_pUI) {
        if (const auto kind = OsdPageHooks().miniWinKind) g_pUI->SetMiniWinRefresh(kind(*this), 1);
    }
    return 1;
}
