// CDDrawControl: the picture adjust page (backlight, brightness, contrast, colour) and its backlight-only
// form.
#include <array>

#include "app/ui/ui.h"
#include "app/ui/ui_status.h"
#include "osd/manager/draw_control.h"
#include "osd/strips/strip_format.h"
#include "osd/strips/strip_sources.h"
#include "protocol/mcu/protocol.h"

namespace gdi = platform::gdi;

namespace {

constexpr uint8_t kModePicture = 3;
constexpr uint8_t kSubBarPicture = 5;
constexpr uint8_t kAutoHideTicks = 100;
constexpr uint8_t kNoRow = 255;
constexpr uint32_t kBlack = 1;
constexpr uint32_t kHighlightColour = 3;
constexpr uint32_t kAlignCentre = 0;
constexpr uint32_t kAlignLeft = 1;
constexpr uint32_t kFont = 2;

// After the background the rows come in pairs, odd for minus and even for plus. Rows 1 and 2
// belong to value row 1, rows 7 and 8 to value row 4; drawing, touch and keys all rely on this
// order.
constexpr std::array<OsdButton, 9> kPicturePage{{
    {0, 228, 88, 786, 433, 1},
    {1, 397, 173, 512, 231, 1},
    {2, 655, 173, 770, 231, 1},
    {3, 397, 237, 512, 295, 1},
    {4, 655, 237, 770, 295, 1},
    {5, 397, 300, 512, 358, 1},
    {6, 655, 300, 770, 358, 1},
    {7, 397, 365, 512, 423, 1},
    {8, 655, 365, 770, 423, 1},
}};
// Keeps the numbering of the full page, so rows 1 and 2 again step value row 1, the backlight.
constexpr std::array<OsdButton, 3> kBacklightPage{{
    {0, 228, 88, 785, 325, 1},
    {1, 396, 214, 511, 272, 1},
    {2, 654, 214, 769, 272, 1},
}};
constexpr gdi::GdiRect kBacklightTouch{229, 88, 786, 322};
constexpr uint32_t kPictureBackground = 823, kBacklightBackground = 1354;
constexpr uint32_t kMinusBitmap = 824, kPlusBitmap = 827;
constexpr uint32_t kTrack = 845, kKnob = 830;

// The four value rows of the picture page (1 backlight, 2 brightness, 3 contrast, 4 colour).
struct ValueRow {
    PictureValue value;
    // The smallest value a step may reach: 1 for the backlight, 0 for the other three. The upper
    // limit kHighest is common to all.
    int32_t lowest;
    uint32_t nameId;
    gdi::GdiRect name;
    uint32_t labelBitmap;  // "_N"; "_C" follows
    int32_t labelY;
    int32_t trackY;
    int32_t knobY;
    gdi::GdiRect valueRect;
};
constexpr std::array<ValueRow, 4> kValueRows{{
    {PictureValue::kBacklight, 1, 3072, {270, 186, 395, 219}, 1346, 187, 173, 215, {558, 180, 610, 210}},
    {PictureValue::kBrightness, 0, 3073, {270, 250, 395, 283}, 1348, 251, 237, 279, {558, 244, 610, 274}},
    {PictureValue::kContrast, 0, 3074, {270, 315, 395, 348}, 1350, 315, 301, 343, {558, 307, 610, 337}},
    {PictureValue::kColour, 0, 3075, {270, 378, 395, 411}, 1352, 379, 365, 407, {558, 372, 610, 402}},
}};
// The backlight page's one slider.
constexpr int32_t kBacklightTrackY = 215, kBacklightKnobY = 257;
constexpr gdi::GdiRect kBacklightValue{558, 220, 610, 250};
constexpr int32_t kHighest = 20;

void Beep(uint8_t kind) {
    if (g_pUI) g_pUI->TxBeep(kind);
}

// Right and bottom edges lie outside a button. Starting from 0 includes the background, which lets
// the caller tell a point on the page from one beside it; starting from 1 finds buttons only.
uint8_t HitRow(const OsdButton* table, uint8_t count, unsigned from, uint32_t point) {
    if (!table) return kNoRow;
    const int32_t x = static_cast<int32_t>(point & 0xFFFF);
    const int32_t y = static_cast<int32_t>(point >> 16);
    for (unsigned i = from; i < count; ++i) {
        const OsdButton& b = table[i];
        if (x >= b.left && x < b.right && y >= b.top && y < b.bottom) return static_cast<uint8_t>(i);
    }
    return kNoRow;
}

}  // namespace

// Gives the field itself rather than its value, so that opening, drawing and stepping share one
// mapping. Rows outside 1 to 4 give null; loops over kValueRows stay inside that range and use the
// result unchecked.
int32_t* CDDrawControl::xPictureField(uint8_t valueRow) {
    switch (valueRow) {
        case 1:
            return &m_nBacklight;
        case 2:
            return &m_nBrightness;
        case 3:
            return &m_nContrast;
        case 4:
            return &m_nColour;
        default:
            return nullptr;
    }
}

void CDDrawControl::xDrawPictureRow(uint8_t row, uint32_t state) {
    if (!m_pPictureAdjust || row >= m_byPictureCount) return;
    const OsdButton& b = m_pPictureAdjust[row];
    if (row == 0) {
        DrawBitmapById(m_dwBacklightOnly ? kBacklightBackground : kPictureBackground, b.left, b.top, -1, -1,
                       0);
        return;
    }
    // The state is added to the bitmap id: row 3 pressed draws 824 + 1 = 825, row 4 pressed 827 +
    // 1 = 828.
    DrawBitmapById((row % 2 ? kMinusBitmap : kPlusBitmap) + state, b.left, b.top, -1, -1, 0);
}

// row 0: the first draw (knobs only); 1 to 4: that row's track and knob again.
void CDDrawControl::xPictureSliders(int row) {
    if (m_dwBacklightOnly) {
        // The track is drawn before the knob to cover the knob's old position; the first draw has
        // no old knob to cover.
        if (row != 0) DrawBitmapById(kTrack, 527, kBacklightTrackY, -1, -1, 0);
        DrawBitmapById(kKnob, StripFormat::KnobX(m_nBacklight), kBacklightKnobY, -1, -1, 0);
        const std::u16string text = StripFormat::PictureText(m_nBacklight, true);
        const gdi::GdiRect& r = kBacklightValue;
        DrawTextById(0, r.left, r.top, r.right, r.bottom, kFont, kBlack, 1, text.c_str(), kAlignCentre);
        Present(0);
        return;
    }
    for (unsigned i = 0; i < kValueRows.size(); ++i) {
        const ValueRow& v = kValueRows[i];
        const int32_t value = *xPictureField(static_cast<uint8_t>(i + 1));
        // Only the named row gets its track and knob again, while the numbers of all four rows are
        // rewritten on each call.
        if (row == 0 || static_cast<unsigned>(row) == i + 1) {
            if (row != 0) DrawBitmapById(kTrack, 527, v.trackY, -1, -1, 0);
            DrawBitmapById(kKnob, StripFormat::KnobX(value), v.knobY, -1, -1, 0);
        }
        const std::u16string text = StripFormat::PictureText(value, i == 0);
        DrawTextById(0, v.valueRect.left, v.valueRect.top, v.valueRect.right, v.valueRect.bottom, kFont,
                     kBlack, 1, text.c_str(), kAlignCentre);
    }
    Present(0);
}

// The previous row is drawn plain before the current one is drawn selected. When both are the same
// row, as after two steps of one value, the selected look therefore wins.
void CDDrawControl::xPictureHighlight() {
    const auto label = [this](uint8_t valueRow, bool selected) {
        if (valueRow < 1 || valueRow > kValueRows.size()) return;
        const ValueRow& v = kValueRows[valueRow - 1];
        DrawBitmapById(v.labelBitmap + (selected ? 1 : 0), 241, v.labelY, -1, -1, 0);
        DrawTextById(v.nameId, v.name.left, v.name.top, v.name.right, v.name.bottom, kFont,
                     selected ? kHighlightColour : kBlack, 0, nullptr, kAlignLeft);
    };
    label(m_byPicturePrevRow, false);
    label(m_byPictureRow, true);
    Present(0);
}

// Runs under the page lock and builds the whole page before ShowOverlay. A refusal by
// xScanShownOnTv returns 0 before any state has changed.
BOOL CDDrawControl::OpenPictureAdjust(BOOL backlightOnly) {
    platform::os::LockGuard guard(m_csPage);
    if (xScanShownOnTv()) return 0;
    xRestoreVideoRegisters(true, false);  // as the shortcut menu
    if (m_dwMiniWinShown) {
        EraseArea(0);
    } else {
        ClearSurface(0);
    }
    m_byAutoHideCountdown = kAutoHideTicks;
    m_bySubBar = kSubBarPicture;
    m_byOsdMode = kModePicture;
    m_dwPageShown = 1;
    m_dwPictureShown = 1;
    m_byKeypadShown = 0;
    m_dwBacklightOnly = backlightOnly ? 1 : 0;
    SetOsdLanguage(kOsdLanguageCurrent, 0);
    if (m_dwBacklightOnly) {
        m_pPictureAdjust = kBacklightPage.data();
        m_byPictureCount = static_cast<uint8_t>(kBacklightPage.size());
        SetTouchRegion(kBacklightTouch);
    } else {
        m_pPictureAdjust = kPicturePage.data();
        m_byPictureCount = static_cast<uint8_t>(kPicturePage.size());
    }
    m_byPicturePressed = kNoRow;
    // Row 0 comes first because its background would cover the buttons.
    for (uint8_t row = 0; row < m_byPictureCount; ++row) xDrawPictureRow(row, 0);

    const StripSources& sources = CurrentStripSources();
    // All four values are loaded even on the backlight page. Without a getter a field keeps its
    // last value, and in both cases it is brought into range before a knob position is worked out
    // from it.
    for (uint8_t i = 0; i < kValueRows.size(); ++i) {
        int32_t* field = xPictureField(static_cast<uint8_t>(i + 1));
        if (sources.getPicture) *field = sources.getPicture(kValueRows[i].value);
        *field = StripFormat::PictureInRange(*field, kValueRows[i].lowest);
    }
    // A valid selection from the last opening is kept; anything else starts at the backlight.
    if (m_byPictureRow < 1 || m_byPictureRow > kValueRows.size()) m_byPictureRow = 1;

    if (m_dwBacklightOnly) {
        DrawTextById(3077, 241, 110, 691, 145, kFont, kBlack, 0, nullptr, kAlignLeft);
        DrawTextById(3072, 273, 228, 398, 261, kFont, kBlack, 0, nullptr, kAlignLeft);
    } else {
        DrawTextById(3076, 241, 110, 691, 145, kFont, kBlack, 0, nullptr, kAlignLeft);
        for (const ValueRow& v : kValueRows)
            DrawTextById(v.nameId, v.name.left, v.name.top, v.name.right, v.name.bottom, kFont, kBlack, 0,
                         nullptr, kAlignLeft);
        xPictureHighlight();
    }
    xPictureSliders(0);
    ShowOverlay(1);
    return 1;
}

// Takes a button row, not a value row: row 5 gives (5 + 1) / 2 = 3, contrast, and being odd steps
// it down, say from 10 to 9. The field, the setter and the screen are then updated in that order.
void CDDrawControl::xPictureAction(uint8_t row) {
    if (row == 0 || row >= m_byPictureCount) return;
    const uint8_t valueRow = static_cast<uint8_t>((row + 1) / 2);
    int32_t* field = xPictureField(valueRow);
    if (!field) return;
    const ValueRow& v = kValueRows[valueRow - 1];
    const int32_t value = StripFormat::PictureInRange(*field, v.lowest);
    const int32_t next = row % 2 ? value - 1 : value + 1;
    // At a limit nothing happens: backlight 1 with minus would give 0, below its lowest 1, so the
    // value, the selection and the auto-hide countdown all stay as they are.
    if (next < v.lowest || next > kHighest) return;
    // The old selection has to be saved before it is overwritten, since xPictureHighlight needs it
    // to draw that label plain.
    m_byPicturePrevRow = m_byPictureRow;
    m_byPictureRow = valueRow;
    *field = next;
    if (const auto set = CurrentStripSources().setPicture) set(v.value, next);
    m_byAutoHideCountdown = kAutoHideTicks;
    xPictureSliders(valueRow);
    if (!m_dwBacklightOnly) xPictureHighlight();
}

// With the mini window shown the page is erased and the OSD is not closed; otherwise the OSD is
// closed. The OSD state change is reported in both cases.
void CDDrawControl::xClosePictureAdjust() {
    if (m_dwMiniWinShown) {
        EraseArea(0);
    } else {
        CloseOsd();
    }
    ui_status::ChangeSysStatus(kSysOsdState, true);
}

void CDDrawControl::PictureTouch(uint32_t point) {
    const uint8_t row = HitRow(m_pPictureAdjust, m_byPictureCount, 1, point);
    // Repeated moves over the button already pressed are ignored, which avoids drawing and
    // presenting it again.
    if (row == kNoRow || row == m_byPicturePressed) return;
    m_byPicturePressed = row;
    xDrawPictureRow(row, 1);
    Present(0);
}

// A release outside the page closes it, while one on the bare background only beeps if no button
// was pressed. The button that runs is the one recorded by PictureTouch, not the one under the pen
// at release.
void CDDrawControl::PicturePenUp(uint32_t point) {
    const uint8_t row = HitRow(m_pPictureAdjust, m_byPictureCount, 0, point);
    if (row == kNoRow) {
        xClosePictureAdjust();
        return;
    }
    Beep(0);
    const uint8_t pressed = m_byPicturePressed;
    // The button is shown released before its action runs, and the index is cleared at the end so
    // that the next touch on the same button counts again.
    if (pressed != kNoRow) xDrawPictureRow(pressed, 0);
    Present(0);
    if (pressed != kNoRow) xPictureAction(pressed);
    m_byPicturePressed = kNoRow;
}

// Index 0 steps the selected value down and 1 steps it up; 2 and 3 move the selection. Other
// states and indexes are ignored, and the result is 1 in every case.
BOOL CDDrawControl::PictureAdjustKey(uint32_t index, uint32_t state) {
    if (state != 1 && state != 3) return 1;
    if (index <= 1) {
        // The backlight page has buttons for value row 1 only, so a step with another row selected
        // does nothing.
        if (m_dwBacklightOnly && m_byPictureRow != 1) return 1;
        // The reverse of the mapping in xPictureAction: value row 3 gives button 5 for minus and 6
        // for plus.
        const uint8_t button = static_cast<uint8_t>(2 * m_byPictureRow - (index == 0 ? 1 : 0));
        if (button >= m_byPictureCount) return 1;
        xDrawPictureRow(button, 1);
        Present(0);
        xPictureAction(button);
        xDrawPictureRow(button, 0);
        Present(0);
        Beep(0);
        return 1;
    }
    // The selection wraps around, from 1 up to 4 and from 4 down to 1. The backlight page has a
    // single value, so these keys do nothing there.
    if ((index == 2 || index == 3) && !m_dwBacklightOnly) {
        m_byPicturePrevRow = m_byPictureRow;
        if (index == 2) {
            m_byPictureRow = m_byPictureRow <= 1 ? 4 : static_cast<uint8_t>(m_byPictureRow - 1);
        } else {
            m_byPictureRow = m_byPictureRow >= 4 ? 1 : static_cast<uint8_t>(m_byPictureRow + 1);
        }
        m_byAutoHideCountdown = kAutoHideTicks;
        xPictureHighlight();
        Beep(0);
    }
    return 1;
}
