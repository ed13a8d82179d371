#pragma once
// CVideoBarBase: what the bars over the MPEG decoder's video share (the DVD bar, the disc bar and
// the disc-video and USB video bars): the disc view's keys, hide, the row drawing by skin id and
// state, the hold seek on previous and next, the tick's conditions and the video processor's keypad
// register set. Their pen tracking is the bar base's; a lift anywhere once previous or next has been
// held ends the seek as a lift on the button does, so the decoder never keeps winding.
#include <cstdint>
#include <string>

#include "osd/page/draw_bar_page.h"

class MpegView;

inline constexpr uint8_t kVideoBarMode = 10;

class CVideoBarBase : public CDDrawBarPage {
public:
    void OnPenUp(uint32_t point) override;

    uint32_t HoldCount() const { return m_dwHoldCount; }

    // The disc view object; null while the slot holds none.
    static MpegView* Disc();
    // MpegView::KeyHandle (code, 2).
    static void Key(uint8_t code);

protected:
    // The hold seek of a previous (forward false) or next row by the owner's touch state; kind is the
    // play-time panel's.
    void xHoldSeek(uint8_t row, bool forward, uint8_t kind);
    // Erases below the mini window when it is up, else closes the OSD; only while the overlay shows.
    void xHide();
    // Draws a row's bitmap (id plus state, except for row 0 and plain bitmaps) and its label.
    void xDrawRowBitmap(uint8_t index, uint32_t bitmap, uint32_t state, bool addState = true);
    void xDrawLabel(uint8_t index, uint32_t font, uint32_t colour);
    // Every row of the table, each normal or disabled.
    void xDrawAll();
    void xPresentAndShow();
    // A value text in rect, font 3, centred.
    void xDrawValue(const std::u16string& text, int32_t left, int32_t top, int32_t right, int32_t bottom,
                    uint32_t colour);
    // The tick runs only while the overlay shows, the screen is one of the bar's and navigation is
    // not in front.
    bool xTickAllowed(uint8_t view, uint8_t otherView = 0) const;
    // A disc view flag: read and cleared.
    static bool xTakeFlag(MpegView* disc, uint8_t flag);
    // The wide-screen bit of the video options.
    static uint8_t xWideBit();
    // The video processor's keypad register set in and out.
    static void xWriteKeypadRegisters();
    static void xRestoreKeypadRegisters();
    static bool xCustomerArea();  // customer model 2 sold in area 4

    uint32_t m_dwHoldCount = 0;
    // The previous or next row whose hold passed 2000 ms; 255 for none.
    uint8_t m_bySeekRow = kNoButton;
    const OsdLabelButton* m_pSeekTable = nullptr;
};
