#pragma once
// FactoryView: the service screen (screen 73). It shows every version of the unit, sets the customer
// model and sale area, a few factory switches of the MCU's settings groups and tuner values, and runs
// the MCU's three debug pages (TFT, DVD, keys), whose measurements the MCU streams while a page is
// active. The page asks for no credential: it is reached only through the setup view's hidden gesture
// and, where a unit's home layout offers one, its home icon.
#include <cstdint>

#include "app/base/view_base.h"
#include "platform/os/types.h"

struct MCU_DEBUG_BLOCK;

inline constexpr uint8_t kViewFactory = 73;

// ViewMessageIds of the debug pages.
inline constexpr uint32_t kFactoryMsgTft = 8712;  // {item, value, 0}
inline constexpr uint32_t kFactoryMsgDvd = 8713;
inline constexpr uint32_t kFactoryMsgKey = 8714;

// The debug page shown.
enum : uint32_t {
    kFactoryPageTft = 3,
    kFactoryPageDvd = 4,
    kFactoryPageKeys = 5,
    kFactoryNoPage = 255,
};

// The MCU's debug types.
enum : uint8_t {
    kDebugTypeKeys = 0,
    kDebugTypeTft = 1,
    kDebugTypeDvd = 2,
};

class FactoryView : public ViewBase {
public:
    // Points the view at the debug block of the root's settings; no page is shown.
    FactoryView();
    ~FactoryView() override = default;

    void OpenView() override;
    // Ends an active debug page; no page is shown.
    void CloseView() override;
    // Hands new debug data of the page shown to the layout (every 100 ms while the screen is current).
    void UpdateView() override;

    static uint32_t Page() { return s_dwPage; }
    // "SetCurrentPage": ends the old page's debug output when it runs, then records the page.
    static void SetCurrentPage(uint32_t page);

    // The debug switches of the TFT, DVD and key pages ("Get/Set...Seleted"): i 0 starts (any value
    // but 1) or ends (1) the type's debug output, i 1 asks for a refresh (TFT and DVD only).
    static int32_t DebugSwitch(int32_t i);
    static void SetDebugSwitch(uint8_t type, int32_t i, int32_t value);

    // Destroys the settings file and, only when that worked, asks the MCU to restore its settings.
    static bool ResetSettings();

private:
    static uint32_t s_dwPage;
    static MCU_DEBUG_BLOCK* s_pDebug;
};
