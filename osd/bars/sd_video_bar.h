#pragma once
// CSdVideoBar: the control bar over the SD card's videos (OSD mode 15, VideoBarKind 4): a main bar
// and an options bar. Its pen tracking is its own: pen down takes the last row under the pen, a move
// draws the new row pressed without drawing the old one back, pen up runs the row without a beep of
// its own. Its actions are the media view's keys.
#include <cstdint>

#include "osd/page/draw_page.h"
#include "osd/page/osd_button.h"

inline constexpr uint8_t kSdBarMode = 15;
inline constexpr uint8_t kSdBarKind = 4;

class CSdVideoBar : public CDDrawPage {
public:
    static CSdVideoBar* GetInstance();

    // The main bar.
    BOOL Show(int32_t, int32_t, int32_t) override;
    void OnTimer() override;
    void OnTouch(uint32_t point) override;
    void OnPenUp(uint32_t point) override;
    void OnPenDown(uint32_t point) override;
    BOOL DrawButton(uint32_t index, uint32_t state) override;

    BOOL ShowOptions();
    const OsdLabelButton* Buttons() const { return m_pButtons; }
    uint8_t ButtonCount() const { return m_byButtonCount; }
    uint8_t Pressed() const { return m_byPressed; }
    uint32_t HoldCount() const { return m_dwHoldCount; }
    uint32_t LastPenUpX() const { return m_dwPenUpX; }
    uint32_t LastPenUpY() const { return m_dwPenUpY; }

private:
    bool xTouchable() const;
    uint8_t xFirstRow(uint32_t point, bool enabledOnly) const;
    void xMainAction(uint8_t row);
    void xOptionAction(uint8_t row);
    void xStepAction(uint8_t row);
    void xHide();
    static void xKey(uint8_t code);
    static void xBeep();
    void xDrawAll();

    const OsdLabelButton* m_pButtons = nullptr;
    uint8_t m_byButtonCount = 0;
    uint8_t m_byPressed = 255;
    uint32_t m_dwPenUpX = 0;
    uint32_t m_dwPenUpY = 0;
    uint32_t m_dwHoldCount = 0;
};
