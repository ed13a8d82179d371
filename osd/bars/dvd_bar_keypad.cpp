// CDvdBar: the direct-entry keypad for title and chapter numbers, its entry editor and the remote's
// keypad keys.
#include <iterator>

#include "app/main_window.h"
#include "app/ui/ui.h"
#include "osd/bars/dvd_bar.h"
#include "osd/manager/draw_control.h"
#include "platform/gdi/device_context.h"
#include "platform/os/recursive_lock.h"
#include "views/disc/mpeg_view.h"
#include "views/video/video_window.h"

namespace gdi = platform::gdi;

namespace {

// Reloaded when the keypad opens and again after each row action, so the countdown starts over
// with use.
constexpr uint8_t kAutoHideTicks = 100;
constexpr uint32_t kLabelFont = 2;
constexpr uint32_t kBlack = 1;
constexpr uint32_t kWhite = 0;
constexpr uint32_t kBoxFont = 3;
constexpr uint32_t kAlignCentre = 0;
constexpr gdi::GdiRect kEntryBox{444, 112, 592, 142};
constexpr gdi::ColorRef kBoxGrey = gdi::RGB(236, 236, 236);
// Video information items: the current title, the totals of titles and chapters.
constexpr uint32_t kInfoTitle = 9;
constexpr uint32_t kInfoTitleTotal = 10;
constexpr uint32_t kInfoChapterTotal = 12;

enum KeypadRow : uint8_t {
    kPanel = 0,
    kDigit0 = 10,
    kTitle = 11,
    kChapter = 12,
    kOk = 13,
    kClearDigit = 14,
    kClose = 15,
};

// Builds a digit row 115 wide and 56 high from its top left corner: Digit(5, 525, 238) spans 525,
// 238 to 640, 294. The label fields stay zero.
constexpr OsdLabelButton Digit(int32_t n, int32_t left, int32_t top) {
    return {n, left, top, left + 115, top + 56, 0, 0, 0, 0, 0, 1};
}
// A row's position here is its KeypadRow value, and the same index picks its bitmap and its
// action. Moving a row means changing the enum, KeypadBitmap and kKeypadCodes with it.
constexpr OsdLabelButton kKeypadTable[] = {
    {0, 228, 88, 786, 433, 0, 0, 0, 0, 0, 1},
    Digit(1, 395, 175),
    Digit(2, 525, 175),
    Digit(3, 655, 175),
    Digit(4, 395, 238),
    Digit(5, 525, 238),
    Digit(6, 655, 238),
    Digit(7, 395, 302),
    Digit(8, 525, 302),
    Digit(9, 655, 302),
    {10, 525, 365, 640, 421, 0, 0, 0, 0, 0, 1},
    {11, 245, 238, 370, 294, 3022, 250, 250, 364, 280, 1},
    {12, 245, 175, 370, 231, 3023, 250, 187, 364, 217, 1},
    {13, 655, 365, 770, 421, 3025, 660, 377, 774, 407, 1},
    {14, 667, 100, 769, 156, 0, 0, 0, 0, 0, 1},
    {15, 245, 365, 370, 421, 3024, 250, 377, 355, 412, 1},
};
constexpr uint8_t kKeypadRows = std::size(kKeypadTable);
static_assert(kKeypadRows == 16);

constexpr uint32_t kPanelBitmap = 766;
constexpr uint32_t kFirstDigitBitmap = 767;  // digits 1 to 9, three states apart
constexpr uint32_t kDigit0Bitmap = 794;
constexpr uint32_t kTitleChapterBitmap = 1462;
constexpr uint32_t kOkBitmap = 1466;
constexpr uint32_t kClearBitmap = 811;

// Title, chapter and close share one bitmap and differ by their labels. The panel is tested first
// because row - 1u would wrap for row 0. Digit 7, for example, gives 767 + 3 * 6 = 785.
uint32_t KeypadBitmap(uint8_t row) {
    if (row == kPanel) return kPanelBitmap;
    if (row < kDigit0) return kFirstDigitBitmap + 3u * (row - 1u);
    switch (row) {
        case kDigit0:
            return kDigit0Bitmap;
        case kOk:
            return kOkBitmap;
        case kClearDigit:
            return kClearBitmap;
        default:
            return kTitleChapterBitmap;
    }
}

// The remote's keypad codes and their rows; 51 has its own rule.
struct KeypadCode {
    uint32_t code;
    uint8_t row;
};
// Digit codes 33 to 41 map to rows 1 to 9, but 32, the zero, maps to row 10. Code 51 is absent
// because its row depends on the current mode.
constexpr KeypadCode kKeypadCodes[] = {
    {32, kDigit0}, {33, 1}, {34, 2}, {35, 3},      {36, 4},   {37, 5},           {38, 6},
    {39, 7},       {40, 8}, {41, 9}, {44, kClose}, {49, kOk}, {50, kClearDigit},
};
constexpr uint32_t kCodeClose = 44;
constexpr uint32_t kCodeSwitch = 51;

// The decimal value of a text of digits (the decoder's totals are at most three digits).
uint32_t Number(const std::u16string& text) {
    uint32_t value = 0;
    for (char16_t c : text) {
        if (c < u'0' || c > u'9') break;
        value = value * 10 + static_cast<uint32_t>(c - u'0');
        // Stopping past 0xFFFF keeps a long text from overflowing the 32 bits. An empty text gives
        // 0, and a character that is no digit ends the number.
        if (value > 0xFFFF) break;
    }
    return value;
}

void KeyBeep() {
    if (g_pUI) g_pUI->TxBeep(0);
}

}  // namespace

// Opens the keypad in chapter mode with an empty entry. It refuses without an owner or while
// parking blocks the video.
BOOL CDvdBar::ShowKeypad() {
    CDDrawControl* owner = Owner();
    if (!owner) return 0;
    if (g_pUI && g_pUI->m_pVideoWindow && g_pUI->m_pVideoWindow->IsVideoBlockedByParking()) return 0;
    xRestoreKeypadRegisters();
    owner->m_byKeypadShown = 1;
    g_bTouchRegionActive = 0;
    owner->m_byAutoHideCountdown = kAutoHideTicks;
    if (!xShowSub(kKeypad, kKeypadTable, kKeypadRows)) return 0;
    // The mode is set before xEntry(kReset), which picks the title or chapter total by these
    // flags.
    m_bTitleMode = 0;
    m_bChapterMode = 1;
    // Row 0, the panel, is drawn first because its rectangle encloses the other rows. The entry
    // box lies inside it too, so it is drawn after this loop.
    for (uint8_t i = 0; i < kKeypadRows; ++i) DrawButton(i, i == kChapter ? kButtonSelected : kButtonNormal);
    xEntry(kReset);
    xPresentAndShow();
    return 1;
}

void CDvdBar::xDrawKeypadRow(uint8_t row, uint32_t state) {
    xDrawRowBitmap(row, KeypadBitmap(row), state);
    xDrawLabel(row, kLabelFont, state == kButtonSelected ? kWhite : kBlack);
}

// Fills the box before writing the text, otherwise a shorter entry would leave old characters
// behind, as when 12/15 becomes 1/15.
void CDvdBar::xDrawEntryBox() {
    CDDrawControl* owner = Owner();
    if (!owner || !owner->DrawingSurface()) return;
    {
        platform::os::LockGuard guard(owner->m_csBlit);
        gdi::DeviceContext* dc = nullptr;
        platform::ddraw::DDrawSurface* surface = owner->DrawingSurface();
        if (platform::ddraw::Succeeded(surface->GetDC(&dc)) && dc) {
            // Made for this fill and gone after it.
            const auto brush = gdi::CreateSolidBrush(kBoxGrey);
            dc->FillRect(kEntryBox, brush.get());
            // A DirectDraw surface stays locked while its DC is out, so the DC goes back before
            // the text is drawn.
            surface->ReleaseDC(dc);
        }
    }
    owner->DrawTextById(0, kEntryBox.left, kEntryBox.top, kEntryBox.right, kEntryBox.bottom, kBoxFont, kBlack,
                        1, m_entryText.c_str(), kAlignCentre);
}

// Edits the text of the current mode and rebuilds the shown "entry/total" from it. The box is
// redrawn and presented even when a digit is refused.
void CDvdBar::xEntry(EntryOp op, char16_t digit) {
    MpegView* disc = Disc();
    const std::u16string total =
        disc ? disc->GetVideoInfoText(m_bTitleMode ? kInfoTitleTotal : kInfoChapterTotal) : std::u16string();
    std::u16string* text = m_bTitleMode ? &m_titleText : m_bChapterMode ? &m_chapterText : nullptr;
    switch (op) {
        case kAppend:
            // A digit must fit both the length and the value of the total. With a total of 12,
            // typing 1 then 3 makes 13, which is taken back, so the box still shows 1/12. Without
            // a disc view the total is empty and no digit is accepted.
            if (text && text->size() < total.size()) {
                text->push_back(digit);
                if (Number(*text) > Number(total)) {
                    text->pop_back();
                } else {
                    m_entryText = *text + u"/" + total;
                }
            }
            break;
        case kClear:
            if (text) {
                // Removes the last digit only; an entry that is already empty stays empty and
                // shows just the total.
                if (!text->empty()) text->pop_back();
                m_entryText = *text + u"/" + total;
            }
            break;
        case kReset:
            // Both texts are cleared, so digits typed in one mode do not survive a switch to the
            // other.
            m_titleText.clear();
            m_chapterText.clear();
            m_entryText = u"/" + total;
            break;
    }
    xDrawEntryBox();
    if (CDDrawControl* owner = Owner()) owner->Present(0);
}

void CDvdBar::xKeypadAction(uint8_t row) {
    CDDrawControl* owner = Owner();
    MpegView* disc = Disc();
    if (row >= 1 && row <= kDigit0) {
        // Rows 1 to 9 are their own digit, while zero sits in row 10 and needs its own case.
        xEntry(kAppend, row == kDigit0 ? u'0' : static_cast<char16_t>(u'0' + row));
    } else if (row == kTitle || row == kChapter) {
        // Exactly one of the two flags is set here, before the reset below, so the box shows the
        // total of the new mode.
        m_bTitleMode = row == kTitle ? 1 : 0;
        m_bChapterMode = row == kChapter ? 1 : 0;
        xEntry(kReset);
        DrawButton(kTitle, m_bTitleMode ? kButtonSelected : kButtonNormal);
        owner->Present(0);
        DrawButton(kChapter, m_bChapterMode ? kButtonSelected : kButtonNormal);
        owner->Present(0);
    } else if (row == kOk) {
        if (m_bTitleMode) {
            // A title entry starts at chapter 1 of that title. The number is read before the reset
            // below clears the text.
            disc->GotoChapter(static_cast<uint8_t>(Number(m_titleText)), 1);
        } else if (m_bChapterMode) {
            // A chapter entry stays in the current title, whose number is read from the disc view.
            disc->GotoChapter(static_cast<uint8_t>(Number(disc->GetVideoInfoText(kInfoTitle))),
                              static_cast<uint8_t>(Number(m_chapterText)));
        }
        m_bTitleMode = 0;
        m_bChapterMode = 0;
        xEntry(kReset);
        owner->CloseOsd();
    } else if (row == kClearDigit) {
        xEntry(kClear);
    } else if (row == kClose) {
        m_bTitleMode = 0;
        m_bChapterMode = 0;
        xEntry(kReset);
        // KeypadKey tests whether the keypad is shown, so after this the close key can open it
        // again.
        owner->m_byKeypadShown = 0;
        if (owner->IsMiniWinShown()) {
            owner->ClearBelowMiniWin(1);
        } else {
            owner->CloseOsd();
        }
    }
    // Also reached by the panel row, which matches no branch, so a touch beside the buttons still
    // restarts the countdown.
    owner->m_byAutoHideCountdown = kAutoHideTicks;
}

// Turns a remote code into a keypad row and plays it as a touch: pressed picture, beep, DoButton,
// then the resting picture.
BOOL CDvdBar::KeypadKey(uint32_t code) {
    CDDrawControl* owner = Owner();
    if (!owner) return 0;
    uint8_t row = kNoButton;
    if (code == kCodeSwitch) {
        // Code 51 picks the row of the mode that is not active, so repeated presses alternate
        // between title and chapter.
        row = m_bTitleMode ? kChapter : kTitle;
    } else {
        for (const KeypadCode& k : kKeypadCodes)
            if (k.code == code) row = k.row;
    }
    if (row == kNoButton) return 0;
    // Both the owner's flag and the installed table must agree before a row index may be used.
    const bool shown = owner->IsKeypadShown() && CurrentSubBar() == kKeypad;
    if (code == kCodeClose && !shown) return ShowKeypad();
    // A key for a keypad that is not drawn would run a row of another table.
    if (!shown) return 0;
    DrawButton(row, kButtonPressed);
    owner->Present(0);
    KeyBeep();
    DoButton(row, 0);
    // Worked out after DoButton, which may have changed the mode: code 51 in chapter mode runs the
    // title row, which then has to be drawn selected.
    const bool selected = (row == kTitle && m_bTitleMode) || (row == kChapter && m_bChapterMode);
    DrawButton(row, selected ? kButtonSelected : kButtonNormal);
    owner->Present(0);
    return 1;
}
