/*
 * Runs a main and an options bar over SD card video and turns touches into keys for the media
 * view. The installed table, m_pButtons, is also the record of which bar is up: drawing and pen-up
 * handling compare it with kMainBar. Previous and next act by the owner's touch state, with
 * OnTimer calling xStepAction during a hold and OnPenUp calling it on release. OnTimer also
 * redraws the play and repeat buttons when the media view has raised a flag for them.
 */
#include "osd/bars/sd_video_bar.h"

#include <iterator>

#include "app/ui/ui.h"
#include "osd/manager/draw_control.h"
#include "views/media/media_view.h"

namespace {

constexpr uint8_t kNone = 255;
constexpr uint32_t kFont = 1;
constexpr uint32_t kColour = 0;
constexpr uint32_t kTouchReleased = 2;
constexpr uint32_t kTouchHeld = 3;  // held 2000 ms
constexpr uint32_t kSeekingSpeed = 20;

// The media view's keys.
constexpr uint8_t kKeyPlayPause = 17;
constexpr uint8_t kKeyStop = 19;
constexpr uint8_t kKeyNext = 20;
constexpr uint8_t kKeyPrevious = 21;
constexpr uint8_t kKeyForward = 22;
constexpr uint8_t kKeyBackward = 23;
constexpr uint8_t kKeyRepeat = 27;

// The two enums overlap: row 3 is repeat on the main bar and back on the options bar, so a row
// number means nothing until the table is known.
enum MainRow : uint8_t { kBackground, kHide, kPlayPause, kRepeat, kPrevious, kNext, kStop, kOption };
enum OptionRow : uint8_t { kOptBackground, kOptHide, kOptInformation, kOptBack };

constexpr OsdLabelButton kMainBar[] = {
    {0, 0, 329, 800, 480, 0, 0, 0, 0, 0, 1},   {1, 307, 336, 490, 364, 0, 0, 0, 0, 0, 1},
    {2, 8, 371, 93, 437, 0, 0, 0, 0, 0, 1},    {3, 100, 371, 185, 437, 0, 0, 0, 0, 0, 1},
    {4, 194, 371, 279, 437, 0, 0, 0, 0, 0, 1}, {5, 520, 371, 605, 437, 0, 0, 0, 0, 0, 1},
    {6, 612, 371, 697, 437, 0, 0, 0, 0, 0, 1}, {7, 706, 371, 791, 437, 3002, 706, 416, 791, 437, 1},
};
constexpr OsdLabelButton kOptionsBar[] = {
    {0, 0, 329, 800, 480, 0, 0, 0, 0, 0, 1},
    {1, 307, 336, 490, 364, 0, 0, 0, 0, 0, 1},
    {2, 115, 371, 200, 437, 3020, 113, 416, 202, 437, 1},
    {3, 706, 371, 791, 437, 3015, 706, 416, 791, 437, 1},
};
constexpr uint8_t kMainCount = std::size(kMainBar);
constexpr uint8_t kOptionsCount = std::size(kOptionsBar);
static_assert(kMainCount == 8 && kOptionsCount == 4);

// Normal bitmaps by row; rows 2 and 3 depend on the player.
constexpr uint32_t kMainBitmaps[] = {1310, 1012, 1254, 1261, 1270, 1273, 1332, 1279};
constexpr uint32_t kOptionBitmaps[] = {1310, 1012, 1307, 1301};
constexpr uint32_t kPauseBitmap = 1257;
constexpr uint32_t kRepeatBitmaps[] = {1261, 1264, 1267};  // off, one track, folder

// Hold counts at which another winding key is sent. The two directions differ in the third: 45
// backward, 35 forward.
constexpr uint32_t kHoldBackward[] = {5, 25, 45, 65};
constexpr uint32_t kHoldForward[] = {5, 25, 35, 65};

// Tests for an exact match, so a count that rises by one sends one key at each listed value and
// none between.
bool In(const uint32_t (&counts)[4], uint32_t count) {
    for (uint32_t c : counts)
        if (c == count) return true;
    return false;
}

}  // namespace

CSdVideoBar* CSdVideoBar::GetInstance() {
    return PageInstance<CSdVideoBar>();
}

void CSdVideoBar::xKey(uint8_t code) {
    if (MediaView* media = TheMediaView()) media->KeyHandle(code, kKeyRelease);
}

void CSdVideoBar::xBeep() {
    if (g_pUI) g_pUI->TxBeep(0);
}

BOOL CSdVideoBar::DrawButton(uint32_t index, uint32_t state) {
    CDDrawControl* owner = Owner();
    if (!owner || !m_pButtons || index >= m_byButtonCount) return 0;
    // Selects the bitmap list by the table's address; Show and ShowOptions must therefore install
    // these arrays themselves.
    const bool main = m_pButtons == kMainBar;
    uint32_t bitmap = main ? kMainBitmaps[index] : kOptionBitmaps[index];
    MediaView* media = TheMediaView();
    if (main && index == kPlayPause && media && media->GetPlayState() == 2) bitmap = kPauseBitmap;
    if (main && index == kRepeat) {
        const uint32_t repeat = media ? media->GetPlayMode(0) : 0;
        // A mode above 2 falls back to the repeat-off picture. Mode 1 drawn pressed gives 1264 + 1
        // = 1265.
        bitmap = kRepeatBitmaps[repeat <= 2 ? repeat : 0];
    }
    const OsdLabelButton& row = m_pButtons[index];
    if (!row.enabled) state = 2;
    // The background ignores the state because it has only one picture.
    owner->DrawBitmapById(bitmap + (index == 0 ? 0 : state), row.left, row.top, -1, -1, 0);
    if (row.labelTextId) owner->DrawTextItem(m_pButtons, index, kFont, kColour);
    return 1;
}

void CSdVideoBar::xDrawAll() {
    for (uint8_t i = 0; i < m_byButtonCount; ++i) DrawButton(i, m_pButtons[i].enabled ? 0 : 2);
}

BOOL CSdVideoBar::Show(int32_t, int32_t, int32_t) {
    if (!EnterPage(kSdBarKind, kSdBarMode, 0)) return 0;
    CDDrawControl* owner = Owner();
    m_pButtons = kMainBar;
    m_byButtonCount = kMainCount;
    xDrawAll();
    owner->ShowInfoStrip(0, 0, 0);
    owner->DrawPlayTime(kSdBarKind);
    owner->DrawFileCounter(kSdBarKind);
    owner->Present(0);
    owner->ShowOverlay(1);
    return 1;
}

BOOL CSdVideoBar::ShowOptions() {
    if (!EnterPage(kSdBarKind, kSdBarMode, 1)) return 0;
    CDDrawControl* owner = Owner();
    m_pButtons = kOptionsBar;
    m_byButtonCount = kOptionsCount;
    // Row numbers change meaning with the table: a pressed 3 kept from repeat would now stand for
    // back.
    m_byPressed = kNone;
    xDrawAll();
    owner->ShowInfoStrip(0, 0, 0);
    owner->Present(0);
    owner->ShowOverlay(1);
    return 1;
}

bool CSdVideoBar::xTouchable() const {
    return Owner() && m_pButtons && m_byButtonCount > 0 && !UI::IsNaviForground();
}

// A point packs x in the low 16 bits and y in the high 16. 0x01900032 is x 50, y 400, which lies
// in row 2 of the main bar (8 to 93, 371 to 437). Right and bottom edges are outside, so x 93
// misses. The search starts at 1 because the background covers every button.
uint8_t CSdVideoBar::xFirstRow(uint32_t point, bool enabledOnly) const {
    const int32_t x = static_cast<int32_t>(point & 0xFFFF);
    const int32_t y = static_cast<int32_t>(point >> 16);
    for (uint8_t i = 1; i < m_byButtonCount; ++i) {
        const OsdLabelButton& b = m_pButtons[i];
        if (enabledOnly && !b.enabled) continue;
        if (x >= b.left && x < b.right && y >= b.top && y < b.bottom) return i;
    }
    return kNone;
}

void CSdVideoBar::OnPenDown(uint32_t point) {
    if (!xTouchable()) return;
    m_byPressed = kNone;
    const int32_t x = static_cast<int32_t>(point & 0xFFFF);
    const int32_t y = static_cast<int32_t>(point >> 16);
    // The loop runs on after a hit, so the last match wins. The buttons in both tables don't
    // overlap, so at present this finds the same row as xFirstRow.
    for (uint8_t i = 1; i < m_byButtonCount; ++i) {
        const OsdLabelButton& b = m_pButtons[i];
        if (b.enabled && x >= b.left && x < b.right && y >= b.top && y < b.bottom) m_byPressed = i;
    }
    if (m_byPressed == kNone) return;
    DrawButton(m_byPressed, 1);
    Owner()->Present(0);
}

void CSdVideoBar::OnTouch(uint32_t point) {
    if (!xTouchable()) return;
    const uint8_t row = xFirstRow(point, true);
    // Sliding onto another button makes it the pressed one, so a hold in OnTimer then applies to
    // the new row. Off all buttons the old row stays pressed.
    if (row != kNone && row != m_byPressed) {
        m_byPressed = row;
        DrawButton(row, 1);
    }
    Owner()->Present(0);
}

void CSdVideoBar::OnPenUp(uint32_t point) {
    if (!xTouchable()) return;
    m_dwPenUpX = point & 0xFFFF;
    m_dwPenUpY = point >> 16;
    // The row under the pen at release decides the action, not the one first pressed. Lifting on a
    // disabled row or outside the buttons only draws the pressed row back.
    const uint8_t row = xFirstRow(point, false);
    CDDrawControl* owner = Owner();
    if (row != kNone && m_pButtons[row].enabled) {
        // Drawn before the action runs, since the action may swap the table and make this index
        // refer to another button.
        DrawButton(row, 0);
        owner->Present(0);
        if (m_pButtons == kMainBar) {
            xMainAction(row);
        } else {
            xOptionAction(row);
        }
    } else if (m_byPressed != kNone) {
        DrawButton(m_byPressed, 0);
        owner->Present(0);
    }
}

// The beep sounds even when no overlay is up to be closed.
void CSdVideoBar::xHide() {
    CDDrawControl* owner = Owner();
    if (owner && owner->IsOverlayShown()) {
        if (owner->IsMiniWinShown()) {
            owner->ClearBelowMiniWin(1);
        } else {
            owner->CloseOsd();
        }
    }
    xBeep();
}

// Called both for ticks of a hold and for the release; the owner's touch state tells them apart,
// and any other state does nothing.
void CSdVideoBar::xStepAction(uint8_t row) {
    CDDrawControl* owner = Owner();
    if (!owner) return;
    const bool next = row == kNext;
    if (owner->m_dwTouchState == kTouchReleased) {
        // A nonzero m_dwRepeat marks a release after a hold: the play key ends the winding and no
        // track step follows. Otherwise the release is a short press and changes track.
        if (owner->m_dwRepeat) {
            xKey(kKeyPlayPause);
            owner->SetHoldSeek(0);
        } else {
            xKey(next ? kKeyNext : kKeyPrevious);
        }
        m_dwHoldCount = 0;
    } else if (owner->m_dwTouchState == kTouchHeld) {
        MediaView* media = TheMediaView();
        // Once the hold mark is set no more winding keys go out. It is set when the upper half of
        // the view's winding info reaches 20.
        if (owner->IsHoldSeek()) {
            m_dwHoldCount = 0;
        } else if (media && (media->GetFFFBInfo() >> 16) == kSeekingSpeed) {
            owner->SetHoldSeek(1);
        } else {
            // Counted before the test, so the first key goes out on the fifth counted tick.
            // Holding next sends the forward key at 5, 25, 35 and 65 unless the target speed is
            // reported sooner.
            ++m_dwHoldCount;
            if (next && In(kHoldForward, m_dwHoldCount)) xKey(kKeyForward);
            if (!next && In(kHoldBackward, m_dwHoldCount)) xKey(kKeyBackward);
        }
        owner->RefreshPlayTimePanel(kSdBarKind);
    }
}

void CSdVideoBar::xMainAction(uint8_t row) {
    // Without a media view no row works, not even hide and options, which send it no key.
    if (!TheMediaView()) return;
    switch (row) {
        case kHide:
            xHide();
            break;
        case kPlayPause:
            xKey(kKeyPlayPause);
            break;
        case kRepeat:
            xKey(kKeyRepeat);
            break;
        case kStop:
            xKey(kKeyStop);
            break;
        case kPrevious:
        case kNext:
            xStepAction(row);
            break;
        case kOption:
            ShowOptions();
            xBeep();
            break;
        default:
            break;
    }
}

void CSdVideoBar::xOptionAction(uint8_t row) {
    CDDrawControl* owner = Owner();
    switch (row) {
        case kOptHide:
            xHide();
            break;
        case kOptInformation:
            // The row works as a switch: a second press redraws the options bar through
            // ShowOptions and then drops the panel flag.
            if (owner->m_byInfoPanelShown) {
                ShowOptions();
                owner->m_byInfoPanelShown = 0;
            } else {
                owner->ShowVideoInfoPanel(kSdBarKind);
                owner->m_byInfoPanelShown = 1;
            }
            break;
        case kOptBack:
            Show(0, 0, 0);
            xBeep();
            break;
        default:
            break;
    }
}

void CSdVideoBar::OnTimer() {
    CDDrawControl* owner = Owner();
    if (!owner || !owner->IsOverlayShown() || !g_pUI || g_pUI->ViewID != kMediaViewId) return;
    // On the options bar the tick ends here, so flags raised meanwhile stay set until the main bar
    // is back.
    if (UI::IsNaviForground() || m_pButtons != kMainBar) return;
    if (owner->m_dwTouchState == kTouchHeld && (m_byPressed == kPrevious || m_byPressed == kNext))
        xStepAction(m_byPressed);
    MediaView* media = TheMediaView();
    if (!media) return;
    // The flag is cleared after the redraw, so one raised flag gives one redraw rather than one
    // per tick.
    if (media->GetViewFlag(6)) {
        DrawButton(kPlayPause, 0);
        owner->Present(0);
        media->SetViewFlag(6, 0);
    }
    if (media->GetViewFlag(0)) {
        DrawButton(kRepeat, 0);
        owner->Present(0);
        media->SetViewFlag(0, 0);
    }
}
