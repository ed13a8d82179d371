/*
 * Tracks the pen over a bar's button table and turns it into drawing and commands. InstallButtons
 * has to supply a table first; touches then redraw the button under the pen through DrawButton,
 * and pen up runs it through DoButton. The pressed and previous indexes carry the state from one
 * pen event to the next, so that the button left behind can be drawn normal again.
 */
#include "osd/page/draw_bar_page.h"

#include "app/ui/ui.h"
#include "osd/manager/draw_control.h"

namespace {

constexpr uint8_t kBeepKey = 0;
constexpr uint8_t kBeepError = 1;

void Beep(uint8_t kind) {
    if (g_pUI) g_pUI->TxBeep(kind);
}

}  // namespace

void CDDrawBarPage::InstallButtons(const OsdLabelButton* table, uint8_t count) {
    m_pButtons = table;
    m_byButtonCount = table ? count : 0;
    m_byPressed = kNoButton;
    m_byPrevious = kNoButton;
}

void CDDrawBarPage::xDrawRow(uint8_t index, uint32_t state) {
    if (!m_pButtons || index >= m_byButtonCount) return;
    DrawButton(index, state);
}

uint8_t CDDrawBarPage::xHitRow(uint32_t point, bool enabledOnly) const {
    if (!m_pButtons) return kNoButton;
    const int32_t x = static_cast<int32_t>(point & 0xFFFF);
    const int32_t y = static_cast<int32_t>(point >> 16);
    for (unsigned i = 1; i < m_byButtonCount; ++i) {
        const OsdLabelButton& b = m_pButtons[i];
        if (enabledOnly && !b.enabled) continue;
        if (x >= b.left && x < b.right && y >= b.top && y < b.bottom) return static_cast<uint8_t>(i);
    }
    return kNoButton;
}

void CDDrawBarPage::OnTouch(uint32_t point) {
    CDDrawControl* owner = Owner();
    if (!owner || !m_pButtons || m_byButtonCount == 0) return;
    const uint8_t hit = xHitRow(point, true);
    if (hit != kNoButton) {
        m_byPressed = hit;
        xDrawRow(hit, kButtonPressed);
        if (m_byPrevious != hit && m_byPrevious != kNoButton) xDrawRow(m_byPrevious, kButtonNormal);
        owner->Present(0);
        m_byPrevious = m_byPressed;
        return;
    }
    if (m_byPressed != kNoButton) {
        xDrawRow(m_byPressed, kButtonNormal);
        owner->Present(0);
    }
}

void CDDrawBarPage::OnPenUp(uint32_t point) {
    CDDrawControl* owner = Owner();
    if (!owner || !m_pButtons || m_byButtonCount < 2) return;
    // Disabled rows count here, unlike in OnTouch, so that a tap on one gets the error beep.
    const uint8_t hit = xHitRow(point, false);
    if (hit == kNoButton) return;
    if (!m_pButtons[hit].enabled) {
        Beep(kBeepError);
        return;
    }
    Beep(kBeepKey);
    xDrawRow(hit, kButtonNormal);
    owner->Present(0);
    // The released image is presented before the command runs, because the command may install
    // another table in which this index means a different button.
    DoButton(hit, 0);
    m_byPressed = kNoButton;
}
