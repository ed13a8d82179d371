#pragma once
// CDDrawBarPage: a control bar with a button table. It keeps the current table, its count, the
// pressed button and the one last drawn pressed (255 = none), and tracks the pen the same way for
// every bar: buttons are drawn through DrawButton (the current sub-bar's routine) and run through
// DoButton.
#include <cstdint>

#include "osd/page/draw_page.h"
#include "osd/page/osd_button.h"

// Button states of a bar's drawing routine (the DVD keypad adds 3, selected).
inline constexpr uint32_t kButtonNormal = 0;
inline constexpr uint32_t kButtonPressed = 1;
inline constexpr uint32_t kButtonDisabled = 2;
inline constexpr uint32_t kButtonSelected = 3;
inline constexpr uint8_t kNoButton = 255;

class CDDrawBarPage : public CDDrawPage {
public:
    // Pen down and every move: the enabled button under the pen is drawn pressed.
    void OnTouch(uint32_t point) override;
    // Pen up: the button under the pen runs, whichever was pressed before.
    void OnPenUp(uint32_t point) override;

    const OsdLabelButton* Buttons() const { return m_pButtons; }
    uint8_t ButtonCount() const { return m_byButtonCount; }
    uint8_t Pressed() const { return m_byPressed; }
    uint8_t Previous() const { return m_byPrevious; }

protected:
    // A new table: both indexes start again, since an old one may lie past the new count.
    void InstallButtons(const OsdLabelButton* table, uint8_t count);
    // DrawButton only for a row of the current table.
    void xDrawRow(uint8_t index, uint32_t state);
    // The first row from 1 holding point; enabledOnly skips disabled rows. kNoButton for none.
    uint8_t xHitRow(uint32_t point, bool enabledOnly) const;

    const OsdLabelButton* m_pButtons = nullptr;
    uint8_t m_byButtonCount = 0;
    uint8_t m_byPressed = kNoButton;
    uint8_t m_byPrevious = kNoButton;
};
