// CDvdBar: the main bar, options, more options and the menu pad, their actions and the tick. The
// keypad lives in dvd_bar_keypad.cpp.
#include "osd/bars/dvd_bar.h"

#include <algorithm>
#include <iterator>

#include "app/ui/ui.h"
#include "osd/manager/draw_control.h"
#include "protocol/mcu/protocol.h"
#include "protocol/system_data.h"
#include "views/disc/mpeg_view.h"

namespace {

constexpr uint32_t kFont = 1;
constexpr uint32_t kWhite = 0;
constexpr uint32_t kBlue = 2;
constexpr uint32_t kGrey = 4;
// While the touch state has this value, the tick repeats the seek of a pressed previous or next
// button.
constexpr uint32_t kTouchHeld = 3;
// The strip code used when a sub-bar is opened; the tick passes the codes from kStreamFlags
// instead.
constexpr uint8_t kStripPlain = 255;

enum Key : uint8_t {
    kKeyPlayPause = 17,
    kKeyRepeat = 27,
    kKeyUp = 45,
    kKeyDown = 46,
    kKeyLeft = 47,
    kKeyRight = 48,
    kKeyMenu = 52,
    kKeyAudio = 53,
    kKeySubtitle = 54,
    kKeyAngle = 55,
};

// The order must match kMainBar and kMainBitmaps. The other sub-bars keep the hide button at row 1
// too, so their actions also test against kHide.
enum MainRow : uint8_t { kBackground, kHide, kPlayPause, kKeyPad, kPrevious, kNext, kMenu, kOption };

// This is a template: the constructor copies it into m_main, because the tick enables and disables
// the key pad row. A change made here reaches the screen through that copy.
constexpr OsdLabelButton kMainBar[] = {
    {0, 0, 329, 800, 480, 0, 0, 0, 0, 0, 1},
    {1, 307, 336, 490, 364, 0, 0, 0, 0, 0, 1},
    {2, 8, 371, 93, 437, 0, 0, 0, 0, 0, 1},
    {3, 100, 371, 185, 437, 3000, 100, 418, 185, 437, 1},
    {4, 194, 371, 279, 437, 0, 0, 0, 0, 0, 1},
    {5, 520, 371, 605, 437, 0, 0, 0, 0, 0, 1},
    {6, 612, 371, 697, 437, 3041, 612, 418, 697, 437, 1},
    {7, 706, 371, 791, 437, 3002, 706, 416, 791, 437, 1},
};
constexpr OsdLabelButton kOptionsBar[] = {
    {0, 0, 329, 800, 480, 0, 0, 0, 0, 0, 1},
    {1, 307, 336, 490, 364, 0, 0, 0, 0, 0, 1},
    {2, 95, 371, 220, 437, 3005, 95, 416, 220, 437, 1},
    {3, 225, 371, 350, 437, 3010, 225, 416, 350, 437, 1},
    {4, 355, 371, 480, 437, 3011, 355, 416, 480, 437, 1},
    {5, 485, 371, 610, 437, 3012, 485, 416, 610, 437, 1},
    {6, 612, 371, 697, 437, 0, 0, 0, 0, 0, 1},
    {7, 706, 371, 791, 437, 3015, 706, 416, 791, 437, 1},
};
// Installed directly, without a writable copy, so its rows cannot be enabled or disabled at run
// time as those of the main bar and the options can.
constexpr OsdLabelButton kMoreOptionsBar[] = {
    {0, 0, 329, 800, 480, 0, 0, 0, 0, 0, 1},
    {1, 307, 336, 490, 364, 0, 0, 0, 0, 0, 1},
    {2, 8, 371, 132, 442, 0, 0, 0, 0, 0, 1},
    {3, 95, 371, 220, 437, 3017, 95, 416, 220, 437, 1},
    {4, 245, 371, 330, 437, 3018, 245, 418, 330, 437, 1},
    {5, 362, 371, 470, 437, 3019, 355, 418, 482, 445, 1},
    {6, 504, 371, 589, 437, 3020, 502, 418, 591, 437, 1},
    {7, 706, 371, 791, 437, 3015, 706, 416, 791, 437, 1},
};
constexpr OsdLabelButton kMenuPadBar[] = {
    {0, 0, 329, 800, 480, 0, 0, 0, 0, 0, 1},
    {1, 307, 336, 490, 364, 0, 0, 0, 0, 0, 1},
    {2, 100, 371, 185, 437, 3015, 100, 416, 185, 437, 1},
    {3, 246, 396, 331, 442, 0, 0, 0, 0, 0, 1},
    {4, 358, 371, 443, 417, 0, 0, 0, 0, 0, 1},
    {5, 358, 417, 443, 463, 0, 0, 0, 0, 0, 1},
    {6, 467, 396, 552, 442, 0, 0, 0, 0, 0, 1},
    {7, 612, 371, 697, 437, 3021, 612, 416, 697, 437, 1},
};
// A row added to either table stops the build until the row count in the class follows, which
// keeps the constructor's copies and the installed counts in step.
static_assert(std::size(kMainBar) == CDvdBar::kMainRows && std::size(kOptionsBar) == CDvdBar::kOptionRows);
// The bitmap tables below hold eight entries and are indexed by row without a check of their own,
// so these two sizes must agree with them.
static_assert(std::size(kMoreOptionsBar) == 8 && std::size(kMenuPadBar) == 8);

// Normal bitmaps by row; the main bar's play/pause and key pad and the options' repeat depend on the
// decoder.
constexpr uint32_t kMainBitmaps[] = {1011, 1012, 1082, 1085, 1088, 1091, 1335, 1097};
constexpr uint32_t kPauseBitmap = 1100;
constexpr uint32_t kKeyPadOffBitmap = 1087;
constexpr uint32_t kOptionBitmaps[] = {1011, 1012, 1103, 1106, 1109, 1112, 1118, 1115};
constexpr uint32_t kRepeatMenuBitmap = 1105;
// Row 3 reuses 1103, the repeat button's bitmap from the options, and row 7 shares 1115 with the
// options' last row.
constexpr uint32_t kMoreBitmaps[] = {1011, 1012, 1121, 1103, 1124, 1127, 1130, 1115};
constexpr uint32_t kMenuPadBitmaps[] = {1011, 1012, 1145, 1139, 1133, 1136, 1142, 1148};

// The options' value texts: rows 2 to 5.
struct ValueBox {
    int32_t left, top, right, bottom;
};
// Indexed by row - 2 in the options. The more options bar borrows the first box for its row 3,
// whose button has the same rectangle as the options' row 2.
constexpr ValueBox kValueBoxes[] = {
    {105, 380, 210, 410}, {233, 380, 340, 410}, {363, 380, 470, 410}, {493, 380, 600, 410}};
// The repeat value by the play mode's low three bits; others read "All".
struct RepeatText {
    uint8_t mode;
    uint32_t text;
};
constexpr RepeatText kRepeatTexts[] = {{0, 3009}, {3, 3071}, {4, 3022}, {5, 3023}};
constexpr uint32_t kRepeatOtherText = 3071;
constexpr uint32_t kOnText = 3016;
constexpr uint32_t kOffText = 3009;
// Video information items of the options' audio, subtitle and angle.
constexpr uint32_t kInfoItems[] = {0, 5, 15};

// Flags 1, 3 and 4: the options row to redraw and the strip's action code.
struct StreamFlag {
    uint8_t flag;
    uint8_t optionRow;
    uint8_t strip;
};
// One flag drives two reactions in the tick: the audio flag redraws options row 3 if that bar is
// up and shows strip 40 on whichever sub-bar is current.
constexpr StreamFlag kStreamFlags[] = {
    {kVideoFlagAudio, 3, 40}, {kVideoFlagSubtitle, 4, 43}, {kVideoFlagAngle, 5, 42}};

}  // namespace

CDvdBar* CDvdBar::GetInstance() {
    return PageInstance<CDvdBar>();
}

CDvdBar::CDvdBar() {
    std::copy(std::begin(kMainBar), std::end(kMainBar), m_main);
    std::copy(std::begin(kOptionsBar), std::end(kOptionsBar), m_options);
}

// m_bySub keeps its last value after the buttons are gone, so the button table decides whether
// there is a current sub-bar at all.
uint8_t CDvdBar::CurrentSubBar() const {
    return m_pButtons ? m_bySub : 255;
}

// The common first step of the sub-bars here. If EnterPage refuses, the old table and m_bySub stay
// as they were. Drawing has to wait until this returns 1, because DrawButton picks its routine by
// m_bySub and its rows from the installed table.
BOOL CDvdBar::xShowSub(SubBar sub, const OsdLabelButton* table, uint8_t count) {
    if (!EnterPage(kDvdBarKind, kVideoBarMode, sub)) return 0;
    InstallButtons(table, count);
    m_bySub = sub;
    return 1;
}

BOOL CDvdBar::Show(int32_t, int32_t, int32_t) {
    if (!xShowSub(kMain, m_main, kMainRows)) return 0;
    CDDrawControl* owner = Owner();
    // Row 0 covers the whole bar area, so the rows come before the strip, the play time and the
    // file counter, which would otherwise be painted over. Presenting comes last, so the bar
    // appears complete.
    xDrawAll();
    owner->ShowInfoStrip(kStripPlain, 0, 0);
    owner->DrawPlayTime(kDvdBarKind);
    owner->DrawFileCounter(kDvdBarKind);
    xPresentAndShow();
    return 1;
}

BOOL CDvdBar::ShowOptions() {
    if (!xShowSub(kOptions, m_options, kOptionRows)) return 0;
    if (MpegView* disc = Disc()) {
        // The rows are about to be drawn from the disc's current values, so changes still pending
        // need no second redraw.
        disc->ClearVideoFlags();
        // The next tick reads the menu state again.
        if (xCustomerArea()) disc->SetVideoFlag(kVideoFlagMenu, 1);
    }
    xDrawAll();
    Owner()->ShowInfoStrip(kStripPlain, 0, 0);
    xPresentAndShow();
    return 1;
}

BOOL CDvdBar::ShowMoreOptions() {
    if (!xShowSub(kMoreOptions, kMoreOptionsBar, static_cast<uint8_t>(std::size(kMoreOptionsBar)))) return 0;
    CDDrawControl* owner = Owner();
    // Must be read before xDrawAll, since row 3 takes its on or off text from it. Reading it at
    // each opening also picks up a change made elsewhere.
    m_byWide = xWideBit();
    owner->m_byInfoPanelShown = 0;
    xDrawAll();
    owner->ShowInfoStrip(kStripPlain, 0, 0);
    xPresentAndShow();
    return 1;
}

BOOL CDvdBar::ShowMenuPad() {
    if (!xShowSub(kMenuPad, kMenuPadBar, static_cast<uint8_t>(std::size(kMenuPadBar)))) return 0;
    xDrawAll();
    xPresentAndShow();
    return 1;
}

// --- drawing -----------------------------------------------------------------------------------

BOOL CDvdBar::DrawButton(uint32_t index, uint32_t state) {
    if (!Owner() || !m_pButtons || index >= m_byButtonCount) return 0;
    const uint8_t row = static_cast<uint8_t>(index);
    // A disabled row looks disabled whatever state was asked for, except the selected state, which
    // passes through.
    if (!m_pButtons[row].enabled && state != kButtonSelected) state = kButtonDisabled;
    switch (m_bySub) {
        case kMain:
            xDrawMain(row, state);
            break;
        case kOptions:
            xDrawOptions(row, state);
            break;
        case kMoreOptions:
            xDrawMoreOptions(row, state);
            break;
        case kMenuPad:
            xDrawRowBitmap(row, kMenuPadBitmaps[row], state);
            xDrawLabel(row, kFont, kWhite);
            break;
        case kKeypad:
            xDrawKeypadRow(row, state);
            break;
        default:
            return 0;
    }
    return 1;
}

void CDvdBar::xDrawMain(uint8_t row, uint32_t state) {
    MpegView* disc = Disc();
    if (row == kPlayPause) {
        // Just the upper 16 bits of the play state are compared: 0x00020000 counts as playing and
        // shows the pause bitmap. Without a disc the play bitmap is shown.
        const bool playing = disc && (disc->GetPlayState() >> 16) == 2;
        xDrawRowBitmap(row, playing ? kPauseBitmap : kMainBitmaps[row], state);
    } else if (row == kKeyPad) {
        // Any menu state other than 0 lights the key pad; otherwise it gets its off bitmap and a
        // grey label.
        const bool menu = disc && disc->GetMenuState() != 0;
        if (menu) {
            xDrawRowBitmap(row, kMainBitmaps[row], state);
        } else {
            xDrawRowBitmap(row, kKeyPadOffBitmap, state, false);
        }
        xDrawLabel(row, kFont, menu ? kWhite : kGrey);
        return;
    } else {
        xDrawRowBitmap(row, kMainBitmaps[row], state);
    }
    xDrawLabel(row, kFont, kWhite);
}

// Draws the button and label, then for rows 2 to 5 the current value above the label. The repeat
// row gets a fixed bitmap instead of its usual one while the disc is in menu state 1 in the
// customer area.
void CDvdBar::xDrawOptions(uint8_t row, uint32_t state) {
    MpegView* disc = Disc();
    if (row == 2 && xCustomerArea() && disc && disc->GetMenuState() == 1) {
        xDrawRowBitmap(row, kRepeatMenuBitmap, state, false);
    } else {
        xDrawRowBitmap(row, kOptionBitmaps[row], state);
    }
    xDrawLabel(row, kFont, kWhite);
    if (row < 2 || row > 5) return;
    const ValueBox& box = kValueBoxes[row - 2];
    std::u16string value;
    if (row == 2) {
        // Keeps the low three bits: a play mode of 11 gives 3 and so text 3071. Values missing
        // from the table, such as 1 or 2, keep the default text set below.
        m_byRepeatMode = disc ? (disc->GetPlayMode() & 7) : 0;
        uint32_t text = kRepeatOtherText;
        for (const RepeatText& r : kRepeatTexts)
            if (r.mode == m_byRepeatMode) text = r.text;
        value = Owner()->LoadOsdText(text);
    } else if (disc) {
        // Rows 3, 4 and 5 ask for items 0, 5 and 15. With no disc the value stays empty.
        value = disc->GetVideoInfoText(kInfoItems[row - 3]);
    }
    xDrawValue(value, box.left, box.top, box.right, box.bottom, kBlue);
}

void CDvdBar::xDrawMoreOptions(uint8_t row, uint32_t state) {
    xDrawRowBitmap(row, kMoreBitmaps[row], state);
    xDrawLabel(row, kFont, kWhite);
    if (row == 3) {
        const ValueBox& box = kValueBoxes[0];
        xDrawValue(Owner()->LoadOsdText(m_byWide ? kOnText : kOffText), box.left, box.top, box.right,
                   box.bottom, m_byWide ? kBlue : kGrey);
    }
}

// Redraws and presents a single row for the tick. The state comes from the row's enabled field, so
// a caller that changes the field must do so first.
void CDvdBar::xRedraw(uint8_t row) {
    xDrawRow(row, m_pButtons && row < m_byButtonCount && m_pButtons[row].enabled ? kButtonNormal
                                                                                 : kButtonDisabled);
    Owner()->Present(0);
}

// --- actions -----------------------------------------------------------------------------------

BOOL CDvdBar::DoButton(uint32_t index, uint32_t) {
    // The action routines rely on this check and use Disc() and Owner() without testing them
    // again. It also means that without a disc no button acts, not even hide.
    if (!Disc() || !Owner() || !m_pButtons || index >= m_byButtonCount) return 0;
    const uint8_t row = static_cast<uint8_t>(index);
    switch (m_bySub) {
        case kMain:
            xMainAction(row);
            break;
        case kOptions:
            xOptionsAction(row);
            break;
        case kMoreOptions:
            xMoreOptionsAction(row);
            break;
        case kMenuPad:
            xMenuPadAction(row);
            break;
        case kKeypad:
            xKeypadAction(row);
            break;
        default:
            return 0;
    }
    return 1;
}

void CDvdBar::xMainAction(uint8_t row) {
    switch (row) {
        case kHide:
            xHide();
            break;
        case kPlayPause:
            Key(kKeyPlayPause);
            break;
        case kKeyPad:
            // Menu state 1 is required here, so in any other state a press has no effect.
            if (Disc()->GetMenuState() == 1) {
                // The registers are written on the way into the menu pad; each of its exits, rows
                // 1, 2 and 7, restores them. A new way out has to do the same.
                xWriteKeypadRegisters();
                ShowMenuPad();
            }
            break;
        case kPrevious:
        case kNext:
            // The tick comes back here through DoButton while the button is held, so this must
            // cope with repeated calls for one press.
            xHoldSeek(row, row == kNext, kDvdBarKind);
            break;
        case kMenu:
            Key(kKeyMenu);
            break;
        case kOption:
            ShowOptions();
            break;
        default:
            break;
    }
}

void CDvdBar::xOptionsAction(uint8_t row) {
    // Indexed by row, with two unused places for the background and hide. The keys do not touch
    // the values on screen: those are redrawn when the tick sees the matching flag.
    static constexpr uint8_t kKeys[] = {0, 0, kKeyRepeat, kKeyAudio, kKeySubtitle, kKeyAngle};
    if (row == kHide) {
        xHide();
    } else if (row >= 2 && row < std::size(kKeys)) {
        Key(kKeys[row]);
    } else if (row == 6) {
        ShowMoreOptions();
    } else if (row == 7) {
        Show(0, 0, 0);
    }
}

void CDvdBar::xMoreOptionsAction(uint8_t row) {
    CDDrawControl* owner = Owner();
    switch (row) {
        case kHide:
            xHide();
            break;
        case 2:
            ShowOptions();
            break;
        case 3:
            // The bar is hidden after the toggle, so the new value is not drawn here; the next
            // opening reads it through xWideBit. Without a protocol object the change is not sent.
            m_byWide = m_byWide ? 0 : 1;
            xHide();
            if (CProtocol* protocol = RootProtocol()) protocol->SetVideoWideScreen(m_byWide != 0);
            break;
        case 4:
            ShowKeypad();
            break;
        case 5:
            owner->OpenPictureAdjust(0);
            break;
        case 6:
            // The button toggles: with the panel up, reopening this sub-bar paints over it;
            // otherwise the panel is shown.
            if (owner->m_byInfoPanelShown) {
                ShowMoreOptions();
                // ShowMoreOptions clears the flag itself when it succeeds; this also clears it
                // when the page could not be entered.
                owner->m_byInfoPanelShown = 0;
            } else {
                owner->ShowVideoInfoPanel(kDvdBarKind);
                owner->m_byInfoPanelShown = 1;
            }
            break;
        case 7:
            Show(0, 0, 0);
            break;
        default:
            break;
    }
}

void CDvdBar::xLeaveMenuPadAndHide() {
    xRestoreKeypadRegisters();
    xHide();
}

void CDvdBar::xMenuPadAction(uint8_t row) {
    // Rows 3 to 6 send left, up, down and right, following the layout of the pad. Row 0 falls
    // through to the default branch and sends nothing.
    static constexpr uint8_t kKeys[] = {0, 0, 0, kKeyLeft, kKeyUp, kKeyDown, kKeyRight};
    switch (row) {
        case kHide:
            xLeaveMenuPadAndHide();
            break;
        case 2:
            // Restored before the main bar opens, because no action of that bar restores the
            // registers.
            xRestoreKeypadRegisters();
            Show(0, 0, 0);
            break;
        case 7:
            // The key is sent while the pad's registers are still in place; they are restored
            // straight after.
            Key(kKeyPlayPause);
            xLeaveMenuPadAndHide();
            break;
        default:
            if (row >= 3 && row < std::size(kKeys)) Key(kKeys[row]);
            break;
    }
}

// --- the tick ----------------------------------------------------------------------------------

void CDvdBar::OnTimer() {
    if (!xTickAllowed(1)) return;
    MpegView* disc = Disc();
    CDDrawControl* owner = Owner();
    if (!disc) return;
    const bool menu = disc->GetMenuState() != 0;
    // A flag shown by one sub-bar is taken only while that sub-bar is up. On the pads neither
    // branch runs, and just the stream flags further down are handled.
    if (m_bySub == kMain) {
        if (owner->m_dwTouchState == kTouchHeld && (m_byPressed == kPrevious || m_byPressed == kNext))
            DoButton(m_byPressed, 0);
        if (xTakeFlag(disc, kVideoFlagPlayState)) xRedraw(kPlayPause);
        if (xTakeFlag(disc, kVideoFlagMenu)) {
            // Set before xRedraw, which picks the normal or disabled look from this field.
            m_main[kKeyPad].enabled = menu ? 1 : 0;
            xRedraw(kKeyPad);
        }
    } else if (m_bySub == kOptions) {
        if (xCustomerArea() && xTakeFlag(disc, kVideoFlagMenu)) {
            // The reverse of the key pad: repeat is disabled while a menu is open and enabled
            // outside one. Outside the customer area the flag is not taken here and the row keeps
            // its state.
            m_options[2].enabled = menu ? 0 : 1;
            xRedraw(2);
        }
        if (xTakeFlag(disc, kVideoFlagRepeat)) xRedraw(2);
    }
    // Kept outside the branches above so that a change of audio, subtitle or angle is announced on
    // every sub-bar, while the row itself is redrawn only where it exists.
    for (const StreamFlag& f : kStreamFlags) {
        if (!xTakeFlag(disc, f.flag)) continue;
        if (m_bySub == kOptions) xRedraw(f.optionRow);
        owner->ShowInfoStrip(f.strip, 0, 0);
    }
}
