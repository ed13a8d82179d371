/*
 * Runs a two-page control bar, main and options, over a video file that the decoder plays. Show
 * and ShowOptions install a button table and record the page in m_bySub; DrawButton and DoButton
 * then read a row index by that page, so row 2 is play/pause on one and audio on the other. Most
 * playback buttons only send a key code. Their pictures follow later, when OnTimer takes the
 * change flags from the disc view and redraws the rows concerned. Bitmaps, bar kind, stop
 * behaviour and permitted views come from m_style.
 */
#include "osd/bars/file_video_bar.h"

#include <iterator>

#include "app/ui/ui.h"
#include "osd/manager/draw_control.h"
#include "protocol/mcu/protocol.h"
#include "protocol/system_data.h"
#include "views/disc/mpeg_view.h"
#include "views/video/video_window.h"

namespace {

constexpr uint32_t kFont = 1;
constexpr uint32_t kWhite = 0;
constexpr uint32_t kBlue = 2;
constexpr uint32_t kGrey = 4;
constexpr uint32_t kTouchHeld = 3;
constexpr uint8_t kStripPlain = 255;
constexpr uint8_t kInfoPanelKind = 1;  // the decoder's video information

enum Key : uint8_t {
    kKeyPlayPause = 17,
    kKeyStop = 19,
    kKeyRepeat = 27,
    kKeyAudio = 53,
    kKeySubtitle = 54,
};

// The order must match kMainBar and the style's main bitmaps, since all are indexed by the same
// row.
enum MainRow : uint8_t { kBackground, kHide, kPlayPause, kRepeat, kPrevious, kNext, kStop, kOption };
enum OptionRow : uint8_t {
    kOptBackground,
    kOptHide,
    kOptAudio,
    kOptSubtitle,
    kOptWide,
    kOptInformation,
    kOptBack
};

constexpr OsdLabelButton kMainBar[] = {
    {0, 0, 329, 800, 480, 0, 0, 0, 0, 0, 1},   {1, 307, 336, 490, 364, 0, 0, 0, 0, 0, 1},
    {2, 8, 371, 93, 437, 0, 0, 0, 0, 0, 1},    {3, 100, 371, 185, 437, 0, 0, 0, 0, 0, 1},
    {4, 194, 371, 279, 437, 0, 0, 0, 0, 0, 1}, {5, 520, 371, 605, 437, 0, 0, 0, 0, 0, 1},
    {6, 612, 371, 697, 437, 0, 0, 0, 0, 0, 1}, {7, 706, 371, 791, 437, 3002, 706, 416, 791, 437, 1},
};
// Rows follow OptionRow, and the style's options bitmaps use the same index.
constexpr OsdLabelButton kOptionsBar[] = {
    {0, 0, 329, 800, 480, 0, 0, 0, 0, 0, 1},
    {1, 307, 336, 490, 364, 0, 0, 0, 0, 0, 1},
    {2, 95, 371, 220, 437, 3010, 95, 416, 220, 437, 1},
    {3, 225, 371, 350, 437, 3011, 225, 416, 350, 437, 1},
    {4, 355, 371, 480, 437, 3017, 355, 416, 480, 437, 1},
    {5, 506, 371, 591, 437, 3020, 504, 416, 593, 437, 1},
    {6, 706, 371, 791, 437, 3015, 706, 416, 791, 437, 1},
};
constexpr uint8_t kMainRows = std::size(kMainBar);
constexpr uint8_t kOptionRows = std::size(kOptionsBar);
static_assert(kMainRows == 8 && kOptionRows == 7);

// The options' value boxes: audio, subtitle, wide screen.
struct ValueBox {
    int32_t left, top, right, bottom;
};
// Indexed by row minus kOptAudio, as is kInfoItems: the subtitle row, 3, gives 3 - 2 = 1, which is
// the box starting at 233 and information item 5.
constexpr ValueBox kValueBoxes[] = {{105, 380, 210, 410}, {233, 380, 340, 410}, {363, 380, 470, 410}};
constexpr uint32_t kInfoItems[] = {0, 5};  // audio, subtitle
constexpr uint32_t kOnText = 3016;
constexpr uint32_t kOffText = 3009;

// Flags 1 and 3: the options row to redraw and the strip's action code.
struct StreamFlag {
    uint8_t flag;
    uint8_t optionRow;
    uint8_t strip;
};
constexpr StreamFlag kStreamFlags[] = {{kVideoFlagAudio, kOptAudio, 40},
                                       {kVideoFlagSubtitle, kOptSubtitle, 43}};

}  // namespace

BOOL CFileVideoBar::Show(int32_t, int32_t, int32_t) {
    // Done before the page is built, so that its labels are drawn in the reloaded language.
    if (m_style.reloadLanguage) {
        if (CDDrawControl* owner = Owner()) owner->SetOsdLanguage(kOsdLanguageCurrent, 0);
    }
    if (!EnterPage(m_style.kind, kVideoBarMode, 0)) return 0;
    CDDrawControl* owner = Owner();
    InstallButtons(kMainBar, kMainRows);
    // DrawButton chooses bitmaps by m_bySub, so it is set along with the table and before any row
    // is drawn.
    m_bySub = 0;
    xDrawAll();
    owner->ShowInfoStrip(kStripPlain, 0, 0);
    owner->DrawPlayTime(m_style.kind);
    owner->DrawFileCounter(m_style.kind);
    xPresentAndShow();
    return 1;
}

BOOL CFileVideoBar::ShowOptions() {
    if (!EnterPage(m_style.kind, kVideoBarMode, 1)) return 0;
    // Flags still pending from the main bar are dropped; the rows drawn below read the current
    // audio and subtitle texts themselves.
    if (MpegView* disc = Disc()) disc->ClearVideoFlags();
    // The setting is read afresh on each opening, because both the value drawn and the next toggle
    // start from m_byWide.
    m_byWide = xWideBit();
    InstallButtons(kOptionsBar, kOptionRows);
    m_bySub = 1;
    xDrawAll();
    Owner()->ShowInfoStrip(kStripPlain, 0, 0);
    xPresentAndShow();
    return 1;
}

BOOL CFileVideoBar::DrawButton(uint32_t index, uint32_t state) {
    CDDrawControl* owner = Owner();
    if (!owner || !m_pButtons || index >= m_byButtonCount) return 0;
    const uint8_t row = static_cast<uint8_t>(index);
    // A disabled row overrides whatever state the caller asked for.
    if (!m_pButtons[row].enabled) state = kButtonDisabled;
    MpegView* disc = Disc();
    if (m_bySub == 0) {
        uint32_t bitmap = m_style.main[row];
        // The play state is in the high word: 0x00020000 shifted right by 16 gives 2, which
        // selects the pause picture. Other states, or no disc view, keep the play picture.
        if (row == kPlayPause && disc && (disc->GetPlayState() >> 16) == 2) bitmap = m_style.pause;
        if (row == kRepeat) {
            // Only the low three bits hold the repeat mode. Modes 1 and 2 have their own picture,
            // and the rest fall back to repeat[0], which also keeps the index inside the array.
            const uint8_t mode = disc ? (disc->GetPlayMode() & 7) : 0;
            bitmap = m_style.repeat[mode == 1 || mode == 2 ? mode : 0];
        }
        xDrawRowBitmap(row, bitmap, state);
        xDrawLabel(row, kFont, kWhite);
        return 1;
    }
    if (m_bySub != 1) return 1;  // no other sub-bar: nothing to draw
    xDrawRowBitmap(row, m_style.options[row], state);
    xDrawLabel(row, kFont, kWhite);
    // These values are read from the decoder at each draw, so redrawing the row is enough to
    // refresh them.
    if (row == kOptAudio || row == kOptSubtitle) {
        const ValueBox& box = kValueBoxes[row - kOptAudio];
        xDrawValue(disc ? disc->GetVideoInfoText(kInfoItems[row - kOptAudio]) : std::u16string(), box.left,
                   box.top, box.right, box.bottom, kBlue);
    } else if (row == kOptWide) {
        const ValueBox& box = kValueBoxes[2];
        xDrawValue(owner->LoadOsdText(m_byWide ? kOnText : kOffText), box.left, box.top, box.right,
                   box.bottom, m_byWide ? kBlue : kGrey);
    }
    return 1;
}

// Needs the disc view as well as the owner, so the row actions can use both without testing again.
// The phase is ignored.
BOOL CFileVideoBar::DoButton(uint32_t index, uint32_t) {
    if (!Disc() || !Owner() || !m_pButtons || index >= m_byButtonCount) return 0;
    if (m_bySub == 0) {
        xMainAction(static_cast<uint8_t>(index));
    } else if (m_bySub == 1) {
        xOptionsAction(static_cast<uint8_t>(index));
    }
    return 1;
}

void CFileVideoBar::xMainAction(uint8_t row) {
    switch (row) {
        case kHide:
            xHide();
            break;
        case kPlayPause:
            Key(kKeyPlayPause);
            break;
        case kRepeat:
            Key(kKeyRepeat);
            break;
        case kPrevious:
        case kNext:
            // Previous and next share one call, with the second argument true for next. OnTimer
            // repeats it while the button is held.
            xHoldSeek(row, row == kNext, m_style.kind);
            break;
        case kStop:
            Key(kKeyStop);
            // Only styles with stopVideo set also stop the picture in the video window, after the
            // stop key has been sent.
            if (m_style.stopVideo && g_pUI && g_pUI->m_pVideoWindow) g_pUI->m_pVideoWindow->StopVideo();
            break;
        case kOption:
            ShowOptions();
            break;
        default:
            break;
    }
}

void CFileVideoBar::xOptionsAction(uint8_t row) {
    CDDrawControl* owner = Owner();
    switch (row) {
        case kOptHide:
            xHide();
            break;
        case kOptAudio:
            Key(kKeyAudio);
            break;
        case kOptSubtitle:
            Key(kKeySubtitle);
            break;
        case kOptWide:
            // The new value is flipped here first because the call below sends it. The bar closes
            // instead of redrawing the row, and ShowOptions reads the setting again next time.
            m_byWide = m_byWide ? 0 : 1;
            owner->CloseOsd();
            // Bit 0 of the video options under the settings' lock, then group 7 to the MCU.
            if (CProtocol* protocol = RootProtocol()) protocol->SetVideoWideScreen(m_byWide != 0);
            break;
        case kOptInformation:
            // This button toggles: the first press shows the panel, and the next one draws the
            // options page again and clears the mark.
            if (owner->m_byInfoPanelShown) {
                ShowOptions();
                owner->m_byInfoPanelShown = 0;
            } else {
                owner->ShowVideoInfoPanel(kInfoPanelKind);
                owner->m_byInfoPanelShown = 1;
            }
            break;
        case kOptBack:
            Show(0, 0, 0);
            break;
        default:
            break;
    }
}

void CFileVideoBar::OnTimer() {
    // The tick does its work only in the views the style names.
    if (!xTickAllowed(m_style.views[0], m_style.views[1])) return;
    MpegView* disc = Disc();
    CDDrawControl* owner = Owner();
    if (!disc) return;
    if (m_bySub == 0) {
        // A held previous or next is run again on each tick. The page test matters, because rows 4
        // and 5 on the options bar are wide screen and information.
        if (owner->m_dwTouchState == kTouchHeld && (m_byPressed == kPrevious || m_byPressed == kNext))
            DoButton(m_byPressed, 0);
        static constexpr struct {
            uint8_t flag;
            uint8_t row;
        } kFlagRows[] = {{kVideoFlagPlayState, kPlayPause}, {kVideoFlagRepeat, kRepeat}};
        // Play state and repeat have buttons on the main bar only, so their flags are not taken
        // while the options bar is up.
        for (const auto& f : kFlagRows) {
            if (!xTakeFlag(disc, f.flag)) continue;
            DrawButton(f.row, kButtonNormal);
            owner->Present(0);
        }
    }
    // Audio and subtitle changes are announced in the strip on either page. The row is redrawn
    // only on the options bar, since the same index on the main bar is play/pause or repeat.
    for (const StreamFlag& f : kStreamFlags) {
        if (!xTakeFlag(disc, f.flag)) continue;
        if (m_bySub == 1) {
            DrawButton(f.optionRow, kButtonNormal);
            owner->Present(0);
        }
        owner->ShowInfoStrip(f.strip, 0, 0);
    }
}
