// The DVB-T bar's tables and its drawing routines: one constant table per sub-bar and popup, a
// parallel table of where each row's skin bitmap goes, and one loop per table.
#include <algorithm>
#include <cstdio>
#include <iterator>
#include <memory>

#include "osd/bars/dvbt_bar.h"
#include "osd/bars/dvbt_bar_tables.h"
#include "osd/manager/draw_control.h"
#include "platform/gdi/bitmap.h"
#include "platform/gdi/bmp_reader.h"
#include "platform/gdi/device_context.h"
#include "protocol/dvbt/dvbt_data.h"

namespace gdi = platform::gdi;

namespace dvbt_bar {

// clang-format off
const OsdLabelButton kMainBar[kMainBarRows] = {
    {0, 0, 329, 800, 480, 0, 0, 0, 0, 0, 1},
    {1, 307, 336, 490, 364, 0, 0, 0, 0, 0, 1},
    {2, 105, 371, 190, 437, 3108, 105, 414, 190, 437, 1},
    {3, 194, 371, 279, 437, 0, 0, 0, 0, 0, 1},
    {4, 520, 371, 605, 437, 0, 0, 0, 0, 0, 1},
    {5, 311, 371, 492, 437, 3105, 311, 414, 492, 437, 1},
    {6, 610, 371, 695, 437, 3038, 610, 414, 695, 437, 1},
    {7, 706, 371, 791, 437, 3002, 706, 416, 791, 437, 1},
};
// Each entry shares its index with kMainBar, so a row added to one table needs a row in the other.
// The stateful ids lie three apart, so states 0 to 2 stay within a row's own bitmaps: row 2 in
// state 1 draws 1016, while state 3 would reach 1018, which belongs to row 3.
const RowArt kMainArt[kMainBarRows] = {
    {1011, 0, 329, false}, {1012, 307, 336, true}, {1015, 105, 371, true}, {1018, 194, 371, true},
    {1021, 520, 371, true}, {1030, 311, 371, true}, {1024, 610, 371, true}, {1027, 706, 371, true},
};

// The labels on screen are drawn from m_options, not from this table, because xDrawOptionsRow
// rewrites row 5's text id at run time. The id given here for row 5 is its wording while no scan
// runs.
const OsdLabelButton kOptionsBar[kOptionsBarRows] = {
    {0, 0, 329, 800, 480, 0, 0, 0, 0, 0, 1},
    {1, 307, 336, 490, 364, 0, 0, 0, 0, 0, 1},
    {2, 95, 371, 220, 437, 3010, 95, 416, 220, 437, 1},
    {3, 225, 371, 350, 437, 3011, 225, 416, 350, 437, 1},
    {4, 355, 371, 480, 437, 3109, 353, 416, 482, 437, 1},
    {5, 494, 371, 602, 437, kTextChannelScan, 488, 418, 610, 437, 1},
    {6, 706, 371, 791, 437, 3015, 706, 414, 791, 437, 1},
};
// Row 5's bitmap is the idle one; xDrawOptionsRow chooses between it and kBitmapStop at each draw.
const RowArt kOptionsArt[kOptionsBarRows] = {
    {1011, 0, 329, false}, {1012, 307, 336, true}, {1036, 95, 371, true}, {1039, 225, 371, true},
    {1065, 355, 371, true}, {kBitmapChannelScan, 494, 371, true}, {1057, 706, 371, true},
};

// Rows 4 and 5 are stacked and meet at y 417, together covering 371 to 463. Label rectangles may
// be wider than their button, as in row 2 with 98 to 187 against 100 to 185.
const OsdLabelButton kEpgBar[kEpgBarRows] = {
    {0, 0, 329, 800, 480, 0, 0, 0, 0, 0, 1},
    {1, 307, 336, 490, 364, 0, 0, 0, 0, 0, 1},
    {2, 100, 371, 185, 437, 3159, 98, 416, 187, 437, 1},
    {3, 246, 396, 331, 442, 0, 0, 0, 0, 0, 1},
    {4, 358, 371, 443, 417, 0, 0, 0, 0, 0, 1},
    {5, 358, 417, 443, 463, 0, 0, 0, 0, 0, 1},
    {6, 467, 396, 552, 442, 0, 0, 0, 0, 0, 1},
    {7, 612, 371, 697, 437, 3021, 610, 414, 699, 437, 1},
    {8, 707, 371, 792, 437, 3059, 705, 416, 794, 437, 1},
};
const RowArt kEpgArt[kEpgBarRows] = {
    {1011, 0, 329, false}, {1012, 307, 336, true}, {1419, 100, 371, true},
    {1139, 246, 396, true}, {1133, 358, 371, true}, {1136, 358, 417, true},
    {1142, 467, 396, true}, {1148, 612, 371, true}, {1422, 707, 371, true},
};

// Rows 0 and 1 form the box and stay during a scan; the two buttons must stay at rows 2 and 3,
// because xDrawPromptRow hides everything from row 2 up while scanning.
const OsdButton kScanPrompt[kScanPromptRows] = {
    {0, 120, 120, 677, 357, 1},
    {1, 538, 356, 555, 371, 1},
    {2, 221, 276, 358, 334, 1},
    {3, 440, 276, 577, 334, 1},
};
// Both buttons use bitmap 1060, so the label is all that tells them apart on screen.
const PopupArt kScanPromptArt[kScanPromptRows] = {
    {1063, 120, 120, false, 0, {}}, {1064, 538, 356, false, 0, {}},
    {1060, 221, 276, true, 3025, {238, 288, 345, 322}}, {1060, 440, 276, true, 3115, {455, 288, 562, 322}},
};

// Rows 3 to 6 are the four visible countries, 49 pixels apart, and xDrawCountryRow turns the row
// number into a country index, so their position in the table matters. Row 2 is the scroll bar,
// whose 98 pixels of height are the 32 of the thumb plus the 66 of kScrollTravel.
const OsdButton kCountryList[kCountryListRows] = {
    {0, 177, 87, 623, 356, 1},
    {1, 406, 355, 423, 370, 1},
    {2, 574, 203, 585, 301, 1},
    {3, 186, 155, 541, 201, 1},
    {4, 186, 204, 541, 250, 1},
    {5, 186, 253, 541, 299, 1},
    {6, 186, 302, 541, 348, 1},
    {7, 553, 155, 608, 201, 1},
    {8, 553, 304, 608, 350, 1},
};
// Row 2 is empty because xDrawScrollBar paints it. Rows 3 to 6 have label 0 but still need their
// text rectangle, which receives the country looked up at draw time.
const PopupArt kCountryListArt[kCountryListRows] = {
    {1070, 177, 87, false, 0, {}}, {1064, 406, 355, false, 0, {}}, {0, 0, 0, false, 0, {}},
    {1071, 186, 155, true, 0, {196, 160, 530, 192}}, {1071, 186, 204, true, 0, {196, 210, 530, 242}},
    {1071, 186, 253, true, 0, {196, 258, 530, 290}}, {1071, 186, 302, true, 0, {196, 306, 530, 338}},
    {1075, 553, 155, true, 0, {}}, {1078, 553, 304, true, 0, {}},
};
// clang-format on

}  // namespace dvbt_bar

using namespace dvbt_bar;

namespace {

constexpr uint32_t kBlack = 1;
constexpr uint32_t kAlignCentre = 0;
constexpr uint32_t kAlignLeft = 1;
// Despite the name, LabelFont uses this pair of fonts for the labels and values of the whole bar,
// not just for the search mode.
constexpr uint32_t kSearchModeFontGreek = 1;
constexpr uint32_t kSearchModeFont = 2;
constexpr uint32_t kBitmapStop = 1051;
constexpr uint32_t kBitmapSelectedCountry = 1074;
constexpr uint32_t kBitmapProgressEmpty = 1068;
constexpr uint32_t kBitmapProgressFull = 1069;
constexpr int32_t kProgressX = 248;
constexpr int32_t kProgressY = 239;
constexpr uint32_t kBitmapScrollTrack = 1081;
constexpr uint32_t kBitmapThumbOnly = 1473;
constexpr uint32_t kBitmapThumbTop = 1474;
constexpr uint32_t kBitmapThumbBottom = 1475;
constexpr uint32_t kBitmapThumbMiddle = 1476;
constexpr int32_t kScrollX = 574;
constexpr int32_t kScrollY = 203;
// The distance the thumb moves between the first and the last page; it must change together with
// the height of row 2 in kCountryList.
constexpr int32_t kScrollTravel = 66;
constexpr uint8_t kOsdModeShortcut = 16;
constexpr uint8_t kCountryBlank = 15;  // the list's last place holds no country

// The bitmap is passed apart from the art entry so that a caller can swap it, as the scan button
// does, and keep the entry's place and state handling. An id of 0 draws nothing.
void DrawArt(CDDrawControl& owner, const RowArt& art, uint32_t state, uint32_t bitmap) {
    if (bitmap == 0) return;
    owner.DrawBitmapById(bitmap + (art.stateful ? state : 0), art.x, art.y, -1, -1, 0);
}

}  // namespace

// The language is read at each call, so a change shows at the next redraw. Without an owner the
// ordinary font is returned.
uint32_t CDvbtBar::LabelFont() const {
    const CDDrawControl* owner = Owner();
    return owner && owner->OsdLanguage() == kOsdLanguageGreek ? kSearchModeFontGreek : kSearchModeFont;
}

void CDvbtBar::xDrawLabel(const OsdLabelButton* table, uint8_t row) {
    if (CDDrawControl* owner = Owner()) owner->DrawTextItem(table, row, LabelFont(), kBlack);
}

// The bitmap goes first because the texts lie on top of it. Row 5 carries two texts: the current
// search mode at y 380 to 410 and its fixed label below, from 414.
void CDvbtBar::xDrawMainRow(uint8_t row, uint32_t state) {
    CDDrawControl* owner = Owner();
    if (!owner || row >= kMainBarRows) return;
    DrawArt(*owner, kMainArt[row], state, kMainArt[row].bitmap);
    if (row == 5) {
        CDVBTData* dvbt = Data();
        const uint8_t mode = dvbt ? dvbt->GetSearchMode() : 0;
        // Greek gets the smaller font for the value in mode 0 alone; the label under it goes
        // through LabelFont, which ignores the mode.
        const uint32_t font =
            mode == 0 && owner->OsdLanguage() == kOsdLanguageGreek ? kSearchModeFontGreek : kSearchModeFont;
        if (dvbt)
            owner->DrawTextById(dvbt->GetDvbtSearchString(), 323, 380, 475, 410, font, kBlack, 0, nullptr,
                                kAlignCentre);
    }
    xDrawLabel(kMainBar, row);
}

void CDvbtBar::xDrawOptionsRow(uint8_t row, uint32_t state) {
    CDDrawControl* owner = Owner();
    if (!owner || row >= kOptionsBarRows) return;
    const bool scanning = owner->IsDvbtScanning();
    // Row 1 spans y 336 to 364, while the prompt box reaches down to 357 and the country list to
    // 356. Drawing the row while a popup is up would paint over the popup's lower edge.
    if (row == 1 && (ScanPromptShown() || CountryListShown())) return;
    uint32_t bitmap = kOptionsArt[row].bitmap;
    if (row == 5) {
        bitmap = scanning ? kBitmapStop : kBitmapChannelScan;
        // The text id must be set before xDrawLabel reads it below. It changes only when this row
        // is drawn, so a change of the scan flag needs a redraw of row 5 to become visible.
        m_options[5].labelTextId = scanning ? kTextStop : kTextChannelScan;
    }
    DrawArt(*owner, kOptionsArt[row], state, bitmap);
    CDVBTData* dvbt = Data();
    if (dvbt && row == 2) {
        owner->DrawTextById(dvbt->GetDvbtAudioLang(), 105, 380, 210, 410, LabelFont(), kBlack, 0, nullptr,
                            kAlignCentre);
    } else if (dvbt && row == 3) {
        owner->DrawTextById(dvbt->GetDvbtSubLang(), 233, 380, 340, 410, LabelFont(), kBlack, 0, nullptr,
                            kAlignCentre);
    }
    xDrawLabel(m_options.data(), row);
}

void CDvbtBar::xDrawEpgRow(uint8_t row, uint32_t state) {
    CDDrawControl* owner = Owner();
    if (!owner || row >= kEpgBarRows) return;
    DrawArt(*owner, kEpgArt[row], state, kEpgArt[row].bitmap);
    xDrawLabel(kEpgBar, row);
}

void CDvbtBar::xDrawPromptRow(uint8_t row, uint32_t state) {
    CDDrawControl* owner = Owner();
    if (!owner || row >= kScanPromptRows) return;
    // The buttons go while the scan runs: the box then shows the progress.
    if (row >= 2 && owner->IsDvbtScanning()) return;
    const PopupArt& art = kScanPromptArt[row];
    owner->DrawBitmapById(art.bitmap + (art.stateful ? state : 0), art.x, art.y, -1, -1, 0);
    if (art.label != 0) {
        owner->DrawTextById(art.label, art.text.left, art.text.top, art.text.right, art.text.bottom,
                            LabelFont(), kBlack, 0, nullptr, kAlignCentre);
    }
}

// Rows 3 to 6 show a window of four countries chosen by m_byCountryPage, row 2 is handed to the
// scroll bar, and the remaining rows are plain bitmaps.
void CDvbtBar::xDrawCountryRow(uint8_t row, uint32_t state) {
    CDDrawControl* owner = Owner();
    if (!owner || row >= kCountryListRows) return;
    if (row == 2) {
        xDrawScrollBar();
        return;
    }
    const PopupArt& art = kCountryListArt[row];
    if (row >= 3 && row <= 6) {
        // On page 2, row 5 gives 2 * 4 + 5 - 3 = 10. Four pages of four rows cover indexes 0 to
        // 15.
        const uint8_t index = static_cast<uint8_t>(m_byCountryPage * 4 + row - 3);
        const uint32_t bitmap = index == m_bySelectedCountry ? kBitmapSelectedCountry : art.bitmap;
        owner->DrawBitmapById(bitmap + state, art.x, art.y, -1, -1, 0);
        CDVBTData* dvbt = Data();
        // Place 15 still gets its button bitmap, so the last page keeps four rows, but no name is
        // asked for.
        if (dvbt && index != kCountryBlank) {
            owner->DrawTextById(dvbt->GetDvbtCountry(index), art.text.left, art.text.top, art.text.right,
                                art.text.bottom, LabelFont(), kBlack, 0, nullptr, kAlignLeft);
        }
        return;
    }
    owner->DrawBitmapById(art.bitmap + (art.stateful ? state : 0), art.x, art.y, -1, -1, 0);
}

// The popup is recognised by the address of its table, so m_pPopup must point to these very
// tables; a copy, or null, draws nothing.
void CDvbtBar::xDrawPopupRow(uint8_t row, uint32_t state) {
    if (m_pPopup == kScanPrompt) {
        xDrawPromptRow(row, state);
    } else if (m_pPopup == kCountryList) {
        xDrawCountryRow(row, state);
    }
}

void CDvbtBar::xDrawScrollBar() {
    CDDrawControl* owner = Owner();
    if (!owner) return;
    owner->DrawBitmapById(kBitmapScrollTrack, kScrollX, kScrollY, -1, -1, 0);
    // This branch also keeps the division below from dividing by zero when there is a single page.
    if (kDvbtCountryPages <= 1) {
        owner->DrawBitmapById(kBitmapThumbOnly, kScrollX, kScrollY, 11, 32, 0);
        return;
    }
    // Integer steps of 66 / 3 put the thumb at 0, 22, 44 and 66 for pages 0 to 3. The track drawn
    // above has already covered the thumb's old place.
    const int32_t offset = m_byCountryPage * kScrollTravel / (kDvbtCountryPages - 1);
    // The thumb is built from three pieces: the top at 0, a middle stretched to 24 pixels from 4,
    // and the bottom from 28.
    owner->DrawBitmapById(kBitmapThumbTop, kScrollX, kScrollY + offset, -1, -1, 0);
    owner->DrawBitmapById(kBitmapThumbMiddle, kScrollX, kScrollY + 4 + offset, 11, 24, 0);
    owner->DrawBitmapById(kBitmapThumbBottom, kScrollX, kScrollY + 28 + offset, -1, -1, 0);
}

// Redraws what depends on the page and the selection, leaving the box and the arrows alone. It
// does not present the result.
void CDvbtBar::xDrawCountryRows() {
    xDrawScrollBar();
    for (uint8_t row = 3; row <= 6; ++row) xDrawCountryRow(row, kButtonNormal);
}

void CDvbtBar::xDrawProgress(uint8_t index, bool finished) {
    CDDrawControl* owner = Owner();
    if (!owner) return;
    // The empty bar goes first and wipes the earlier fill. If the full bitmap cannot be loaded
    // below, the bar simply stays empty.
    owner->DrawBitmapById(kBitmapProgressEmpty, kProgressX, kProgressY, -1, -1, 0);
    if (finished) {
        owner->DrawBitmapById(kBitmapProgressFull, kProgressX, kProgressY, -1, -1, 0);
        return;
    }
    // The fill grows by transponder but never past its own bitmap: a long scan would run off the bar.
    char16_t path[kOsdTextMax + 1];
    if (!owner->xGetResourcePath(kBitmapProgressFull, path, kOsdTextMax + 1)) return;
    const std::unique_ptr<gdi::Bitmap> full = gdi::SHLoadDIBitmap(path);
    if (!full) return;
    // Index 10 fills 50 pixels. Index 0 gives a width of 0 and returns before the blit.
    const int32_t width = std::min<int32_t>(kDvbtProgressStep * index, full->GetObject().width);
    if (width <= 0) return;
    owner->xBlitBitmap(full.get(), kProgressX, kProgressY, width, kDvbtProgressHeight, 0);
}

void CDvbtBar::xFillWhite(int32_t left, int32_t top, int32_t right, int32_t bottom) {
    CDDrawControl* owner = Owner();
    platform::ddraw::DDrawSurface* surface = owner ? owner->DrawingSurface() : nullptr;
    if (!surface) return;
    // The guard lives until the function returns, so the lock covers the whole span from GetDC to
    // ReleaseDC.
    platform::os::LockGuard guard(owner->m_csBlit);
    gdi::DeviceContext* dc = nullptr;
    if (surface->GetDC(&dc) != platform::ddraw::kDdOk || !dc) return;
    const std::unique_ptr<gdi::Brush> brush = gdi::CreateSolidBrush(gdi::RGB(255, 255, 255));
    dc->FillRect({left, top, right, bottom}, brush.get());
    surface->ReleaseDC(dc);
}

BOOL CDvbtBar::DrawButton(uint32_t index, uint32_t state) {
    // Checked before the narrowing, since 256 would otherwise become row 0. A row beyond the
    // current table is ignored by its drawing routine, yet the result is still 1.
    if (index > 255) return 0;
    const auto row = static_cast<uint8_t>(index);
    switch (SubBar()) {
        case kDvbtSubBarMain:
            xDrawMainRow(row, state);
            break;
        case kDvbtSubBarOptions:
            xDrawOptionsRow(row, state);
            break;
        case kDvbtSubBarEpg:
            xDrawEpgRow(row, state);
            break;
        default:
            return 0;
    }
    return 1;
}

// Takes the zero-based index of a transponder, redraws the progress popup and, on the last one,
// closes the scan and returns to the options bar.
BOOL CDvbtBar::UpdateScanProgress(uint8_t index) {
    CDDrawControl* owner = Owner();
    if (!owner || owner->GetOsdMode() == kOsdModeShortcut) return 0;
    CDVBTData* dvbt = Data();
    // Without data the count is 0, and the test below then cannot take any index for the last one.
    const uint8_t count = dvbt ? dvbt->GetDvbtTotalTPNum() : 0;
    // Only the last transponder ends a scan: an index of 100 is not the end of a long one.
    const bool last = count != 0 && index == count - 1;
    // Nothing may be painted here, but the last transponder must still end the scan, or it would
    // stay open.
    if (NaviOnTopOrCamera()) {
        if (last) FinishScan();
        return 1;
    }
    if (!owner->IsDvbtScanning()) return 1;
    // Index 120 of a longer scan is stored as 99, because 100 is reserved for a finished scan.
    m_byScanStep = last ? kDvbtScanFinished : std::min<uint8_t>(index, kDvbtScanFinished - 1);
    xDrawProgress(index, last);
    owner->DrawTextById(3112, 120, 175, 677, 220, LabelFont(), kBlack, 0, nullptr, kAlignCentre);
    owner->DrawTextById(3113, 120, 275, 677, 320, LabelFont(), kBlack, 0, nullptr, kAlignCentre);
    // The number changes in place, so its box is cleared before the new digits are drawn. The box
    // lies inside the rectangle of text 3113, so this has to come after that text.
    xFillWhite(550, 275, 620, 320);
    char number[12];
    std::snprintf(number, sizeof number, "%d", dvbt ? static_cast<int>(dvbt->m_byScanCount) : 0);
    const std::u16string found(number, number + std::char_traits<char>::length(number));
    owner->DrawTextById(0, 550, 275, 620, 320, LabelFont(), kBlack, 1, found.c_str(), kAlignCentre);
    owner->Present(0);
    if (last) {
        FinishScan();
        // The scan is ended first because the options bar picks Stop or the scan label from the
        // scan flag while it draws.
        ShowOptions();
    }
    return 1;
}
