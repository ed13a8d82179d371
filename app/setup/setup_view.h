#pragma once
// SetupView: the settings menu (screen 71) that holds the settings pages. It points the pages at the
// settings block, owns the list of on-screen languages of the model and sale area, remembers the
// settings page shown and its item index, tells the layout when settings that other screens change
// have changed (clock minute, on-screen language, general item 13, backlight level), and watches the
// sequence of pages for two hidden gestures: one leaves for the system shell, one opens the factory
// page. Both target sums are settings of the unit ("\FlashDisk\TK58\system.ini" [Service]
// ShellGestureSum, FactoryGestureSum); a sum of 0 is off.
//
// The page shown, the item index and the running sums are static: the layout asks for them through
// script methods that work without the view object. Everything runs on the main thread.
#include <cstdint>
#include <span>
#include <vector>

#include "app/base/view_base.h"
#include "app/factory/factory_view.h"
#include "platform/os/types.h"

inline constexpr uint32_t kSetupPageNone = 255;
inline constexpr uint32_t kSetupPageLast = 8;
inline constexpr uint8_t kShellGestureSumDefault = 0;  // off: a service unit sets its own
inline constexpr uint8_t kFactoryGestureSumDefault = 92;

struct SetupLanguage {
    uint8_t position;
    uint32_t code;
};

class SetupView : public ViewBase {
public:
    // Points the settings pages at the protocol's block, builds the language lists for the model and
    // area, forgets the page shown and reads the gesture settings.
    SetupView();
    ~SetupView() override;

    void OpenView() override;   // both running sums start again
    void CloseView() override;  // no page shown
    void UpdateView() override;
    // A release of key 32 to 49 goes to the layout (8003); every key is taken.
    BOOL KeyHandle(KeyCode key, KeyState state) override;

    // The codes the language page chooses from: the list of the setup view that exists, empty without
    // one.
    static std::span<const uint32_t> LanguageCodes();
    // Points the language page at a list its owner keeps alive (null: none). Each view shares its own.
    static void ShareLanguageCodes(const std::vector<uint32_t>* codes) { s_languages = codes; }
    const std::vector<SetupLanguage>& Entries() const { return m_entries; }

    // The page shown; with none recorded, the page that the screen entered from calls for.
    static uint32_t GetSetupPage();
    // Records the page and runs the hidden gestures; pages above 8 and the page shown change nothing.
    static void SetSetupPage(uint32_t page);
    static uint32_t GetItemIndex() { return s_itemIndex; }
    static void SetItemIndex(uint32_t index) { s_itemIndex = index; }
    // Leaves for the system shell: 1 when the shell started (the program then ends), else 0.
    static BOOL ExitApp();

    // The running sums and the target sums in force.
    static uint8_t ShellSum() { return s_shellSum; }
    static uint8_t FactorySum() { return s_factorySum; }
    static uint8_t ShellGestureSum() { return s_shellTarget; }
    static uint8_t FactoryGestureSum() { return s_factoryTarget; }
    // Reads both target sums from the settings file (a value outside 0 to 255 is off).
    static void LoadGestureSettings();

private:
    static void xOpenFactoryPage();

    std::vector<SetupLanguage> m_entries;
    std::vector<uint32_t> m_codes;  // the same languages, for the language page
    uint32_t m_lastMinute = 0;
    uint16_t m_lastOsdLanguage = 0;
    uint8_t m_lastItem13 = 0;
    uint8_t m_lastDimmer = 0;

    // The list the language page reads: the codes of the one setup view, which owns them.
    static const std::vector<uint32_t>* s_languages;
    static uint32_t s_page;
    static uint32_t s_itemIndex;
    static uint8_t s_shellSum;
    static uint8_t s_factorySum;
    static uint8_t s_shellTarget;
    static uint8_t s_factoryTarget;
};
