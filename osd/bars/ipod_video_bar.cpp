/*
 * Puts a touch bar over iPod video in three layouts and turns pen events into iPod commands.
 * OnPenUp finds the row under the pen, redraws it and calls DoButton. DoButton and DrawButton both
 * pick their layout through xBar, from two flags kept in the draw control, while hit testing uses
 * the installed button table. Flags and table therefore have to change together, or a row number
 * would be read against the wrong layout. OnTimer supplies the hold phase for previous and next,
 * and the Refresh methods redraw one row while the bar is on screen.
 */
#include "osd/bars/ipod_video_bar.h"

#include <iterator>

#include "app/ui/ui.h"
#include "app/ui/ui_status.h"
#include "osd/manager/draw_control.h"
#include "platform/gdi/device_context.h"
#include "protocol/ipod/ipod_data.h"
#include "protocol/system_data.h"
#include "views/video/video_window.h"

namespace {

constexpr uint8_t kMediaVideo = 1;
constexpr uint32_t kTouchHeld = 3;  // held 2000 ms
constexpr uint8_t kiPodView = 16;
constexpr uint32_t kLabelFont = 1;
constexpr uint32_t kLabelColour = 0;
constexpr uint32_t kValueFont = 3;
constexpr uint32_t kColourOn = 2;
constexpr uint32_t kColourOff = 4;
constexpr uint32_t kTextOn = 3016;
constexpr uint32_t kTextOff = 3009;
constexpr uint32_t kCentred =
    platform::gdi::DT_CENTER | platform::gdi::DT_VCENTER | platform::gdi::DT_SINGLELINE;

// Player commands and strip codes.
constexpr uint8_t kPlayPause = 1;
constexpr uint8_t kNext = 3;
constexpr uint8_t kPrevious = 4;
constexpr uint8_t kForward = 5;
constexpr uint8_t kRewind = 6;
constexpr uint8_t kSeekEnd = 7;
constexpr uint32_t kStripRepeat = 4;
constexpr uint32_t kStripSeekEnd = 6;
constexpr uint32_t kStripPrevious = 8;
constexpr uint32_t kStripNext = 9;
constexpr uint32_t kStripRewind = 10;
constexpr uint32_t kStripForward = 11;

// The enumerators index the matching button table and its bitmap list, so a row that is inserted
// or moved has to change in all three.
enum MainRow : uint8_t { kBackground, kHide, kPlay, kRepeat, kPrev, kNextRow, kList, kOption };
enum OptionRow : uint8_t { kOptSimple = 2, kOptWide = 3, kOptBack = 4 };
// Row numbers differ from the main bar: previous is 3 here but 4 there. Row 5 is an empty slot,
// neither drawn nor acted on.
enum SimpleRow : uint8_t {
    kSimplePlay = 2,
    kSimplePrev = 3,
    kSimpleNext = 4,
    kSimpleBlank = 5,
    kSimpleOption = 6
};

// Rows 0 and 1 are shared by the three tables, so kBackground and kHide mean the same in every
// layout.
constexpr OsdLabelButton kBackgroundRow{0, 0, 329, 800, 480, 0, 0, 0, 0, 0, 1};
constexpr OsdLabelButton kHideRow{1, 307, 336, 490, 364, 0, 0, 0, 0, 0, 1};

// OnTimer compares m_pButtons with this array's address, so the table has to be installed itself
// and not as a copy.
constexpr OsdLabelButton kMainBar[] = {
    kBackgroundRow,
    kHideRow,
    {2, 8, 371, 93, 437, 0, 0, 0, 0, 0, 1},
    {3, 100, 371, 185, 437, 0, 0, 0, 0, 0, 1},
    {4, 194, 371, 279, 437, 0, 0, 0, 0, 0, 1},
    {5, 520, 371, 605, 437, 0, 0, 0, 0, 0, 1},
    {6, 612, 371, 697, 437, 3038, 612, 416, 697, 437, 1},
    {7, 706, 371, 791, 437, 3002, 706, 416, 791, 437, 1},
};
constexpr OsdLabelButton kOptionsBar[] = {
    kBackgroundRow,
    kHideRow,
    {2, 95, 371, 220, 437, 3039, 92, 416, 223, 437, 1},
    {3, 225, 371, 350, 437, 3017, 225, 416, 350, 437, 1},
    {4, 706, 371, 791, 437, 3015, 706, 416, 791, 437, 1},
};
constexpr OsdLabelButton kSimpleBar[] = {
    kBackgroundRow,
    kHideRow,
    {2, 8, 371, 93, 437, 0, 0, 0, 0, 0, 1},
    {3, 194, 371, 279, 437, 0, 0, 0, 0, 0, 1},
    {4, 520, 371, 605, 437, 0, 0, 0, 0, 0, 1},
    {5, 612, 371, 697, 437, 0, 0, 0, 0, 0, 1},
    {6, 706, 371, 791, 437, 3002, 706, 416, 791, 437, 1},
};
constexpr uint8_t kMainCount = std::size(kMainBar);
constexpr uint8_t kOptionsCount = std::size(kOptionsBar);
constexpr uint8_t kSimpleCount = std::size(kSimpleBar);
// The bitmap lists below are indexed by the same rows and need these same lengths.
static_assert(kMainCount == 8 && kOptionsCount == 5 && kSimpleCount == 7);

// Normal bitmaps by row (0: none, or chosen by the player's state); a state adds 1 or 2.
constexpr uint32_t kMainBitmaps[] = {1155, 1012, 0, 0, 1172, 1175, 1178, 1181};
constexpr uint32_t kOptionBitmaps[] = {1155, 1012, 1191, 1194, 1188};
constexpr uint32_t kSimpleBitmaps[] = {1155, 1012, 0, 1172, 1175, 0, 1181};
// Play and pause are neighbouring groups of three: 1166 to 1168 and 1169 to 1171, since a state
// adds at most 2.
constexpr uint32_t kPlayBitmap = 1166;
constexpr uint32_t kPauseBitmap = 1169;
constexpr uint32_t kRepeatBitmaps[] = {1156, 1160, 1163};  // off, one track, all

// Not owned: nothing here deletes it, so whoever sets it keeps it alive or sets it back to null.
CiPodData* g_client = nullptr;

// Shows what a press would do: pause in play state 1, otherwise play, also when there is no
// client.
uint32_t PlayBitmap(CiPodData* d) {
    return d && d->GetCurrPlayState() == 1 ? kPauseBitmap : kPlayBitmap;
}

}  // namespace

CiPodVideoBar* CiPodVideoBar::GetInstance() {
    return PageInstance<CiPodVideoBar>();
}

void CiPodVideoBar::UseClient(CiPodData* client) {
    g_client = client;
}

// Looks the client up on each call, so a change through UseClient takes effect at once. The result
// may be null and has to be checked.
CiPodData* CiPodVideoBar::xClient() {
    if (g_client) return g_client;
    CSystemData* root = pSystemData;
    return root ? root->m_piPodData : nullptr;
}

// The options flag is tested first because the options bar can be opened from the simple bar with
// the simple flag still set; that flag then tells Back where to return.
CiPodVideoBar::Bar CiPodVideoBar::xBar() const {
    CDDrawControl* owner = Owner();
    if (owner && owner->m_byiPodOptionsShown) return Bar::kOptions;
    if (owner && owner->m_byiPodSimpleControl) return Bar::kSimple;
    return Bar::kMain;
}

// Returns 0 only when there is nothing to draw on or the index is outside the installed table. A
// row that its layout leaves blank still returns 1.
BOOL CiPodVideoBar::DrawButton(uint32_t index, uint32_t state) {
    if (!Owner() || !m_pButtons || index >= m_byButtonCount) return 0;
    if (!m_pButtons[index].enabled) state = kButtonDisabled;
    // The background has a single picture. Adding a state of 1 to 1155 would give 1156, the
    // repeat-off button. This comes after the disabled check so that it wins over it.
    if (index == kBackground) state = 0;
    switch (xBar()) {
        case Bar::kMain:
            xDrawMain(index, state);
            break;
        case Bar::kOptions:
            xDrawOptions(index, state);
            break;
        case Bar::kSimple:
            xDrawSimple(index, state);
            break;
    }
    // Drawn after the bitmap so that the text lies on top; a text id of 0 means the row has no
    // label.
    if (m_pButtons[index].labelTextId) Owner()->DrawTextItem(m_pButtons, index, kLabelFont, kLabelColour);
    return 1;
}

void CiPodVideoBar::xDrawMain(uint32_t index, uint32_t state) {
    if (index >= kMainCount) return;
    CiPodData* d = xClient();
    uint32_t bitmap = kMainBitmaps[index];
    if (index == kPlay) bitmap = PlayBitmap(d);
    if (index == kRepeat) {
        const uint8_t mode = d ? d->GetCurrentRepeatMode() : 0;
        // A mode above 2 has no picture, so the row is left undrawn rather than read past the
        // list.
        if (mode >= std::size(kRepeatBitmaps)) return;
        bitmap = kRepeatBitmaps[mode];
    }
    const OsdLabelButton& row = kMainBar[index];
    Owner()->DrawBitmapById(bitmap + state, row.left, row.top, -1, -1, 0);
}

void CiPodVideoBar::xDrawOptions(uint32_t index, uint32_t state) {
    if (index >= kOptionsCount) return;
    CDDrawControl* owner = Owner();
    const OsdLabelButton& row = kOptionsBar[index];
    owner->DrawBitmapById(kOptionBitmaps[index] + state, row.left, row.top, -1, -1, 0);
    // These two rows also show their current setting as on or off text. The text box, 380 to 410
    // down, ends above the label, which starts at 416.
    if (index == kOptSimple || index == kOptWide) {
        const bool on = index == kOptSimple ? owner->m_byiPodSimpleControl : owner->m_byWideScreen;
        const int32_t left = index == kOptSimple ? 105 : 233;
        const int32_t right = index == kOptSimple ? 210 : 340;
        owner->DrawTextById(on ? kTextOn : kTextOff, left, 380, right, 410, kValueFont,
                            on ? kColourOn : kColourOff, 0, nullptr, kCentred);
    }
}

// The 0 in the play slot of the bitmap list is never used, because PlayBitmap supplies that id.
void CiPodVideoBar::xDrawSimple(uint32_t index, uint32_t state) {
    if (index >= kSimpleCount || index == kSimpleBlank) return;
    const uint32_t bitmap = index == kSimplePlay ? PlayBitmap(xClient()) : kSimpleBitmaps[index];
    const OsdLabelButton& row = kSimpleBar[index];
    Owner()->DrawBitmapById(bitmap + state, row.left, row.top, -1, -1, 0);
}

// Goes up from row 0 so that the background is painted first and the buttons over it. With a count
// of 0 the null table is not touched.
void CiPodVideoBar::xDrawAll() {
    for (uint8_t i = 0; i < m_byButtonCount; ++i)
        DrawButton(i, m_pButtons[i].enabled ? kButtonNormal : kButtonDisabled);
}

// Draws only the strip; the callers do Present and ShowOverlay themselves afterwards. The owner is
// used unchecked, so callers must have tested it.
void CiPodVideoBar::xFinish() {
    CDDrawControl* owner = Owner();
    owner->ShowInfoStrip(0, 0, 0);
}

BOOL CiPodVideoBar::Show(int32_t, int32_t, int32_t) {
    CDDrawControl* owner = Owner();
    if (!owner) return 0;
    // Both flags are cleared before the page is entered, so xBar answers main even when the method
    // then returns 0.
    owner->m_byiPodOptionsShown = 0;
    owner->m_byiPodSimpleControl = 0;
    if (!EnterPage(kiPodBarKind, kiPodBarMode, 0) || !HasOverlay()) return 0;
    owner->SetOsdLanguage(kOsdLanguageCurrent, 0);
    CiPodData* d = xClient();
    // Without a video-capable player the bar has no buttons to touch.
    const bool capable = d && d->GetiPodFlag(kiPodFlagVideoCapable);
    // With a null table and a count of 0, OnPenUp and OnTimer return early, while the play time,
    // track counter and progress bar are still drawn.
    InstallButtons(capable ? kMainBar : nullptr, capable ? kMainCount : 0);
    xDrawAll();
    xFinish();
    owner->DrawiPodPlayTime();
    owner->DrawiPodTrackCounter();
    owner->Present(0);
    owner->ShowOverlay(1);
    // Comes after the bar has been presented, so it needs the second Present and ShowOverlay
    // below. Without a client both times are 0.
    owner->DrawProgressBar(d ? d->GetNowPlayingCurrTime() : 0, d ? d->GetNowPlayingTotalTime() : 0,
                           kiPodBarKind);
    owner->Present(0);
    owner->ShowOverlay(1);
    return 1;
}

// Leaves the simple flag alone, so that Back can tell which bar to return to.
BOOL CiPodVideoBar::ShowOptions() {
    CDDrawControl* owner = Owner();
    if (!owner || !EnterPage(kiPodBarKind, kiPodBarMode, 1)) return 0;
    // Takes bit 0 of the stored video options: 3 gives 1, 2 gives 0. It has to be set before
    // xDrawAll, because xDrawOptions shows it as on or off.
    owner->m_byWideScreen =
        ui_status::Read([](const SYSTEM_SETTINGS& s) { return s.dwVideoOptions; }) & 1u ? 1 : 0;
    CiPodData* d = xClient();
    if (!HasOverlay() || !d || d->GetCurrPlayingMedia() != kMediaVideo) return 0;
    // Only once the options bar is drawn do the touches follow it.
    owner->m_byiPodOptionsShown = 1;
    owner->SetOsdLanguage(kOsdLanguageCurrent, 0);
    InstallButtons(kOptionsBar, kOptionsCount);
    xDrawAll();
    xFinish();
    owner->Present(0);
    owner->ShowOverlay(1);
    return 1;
}

BOOL CiPodVideoBar::ShowSimple() {
    CDDrawControl* owner = Owner();
    if (!owner || !EnterPage(kiPodBarKind, kiPodBarMode, 1)) return 0;
    owner->m_byiPodSimpleControl = 1;
    // Options outranks simple in xBar, so with this flag still set xDrawAll would paint the simple
    // table with the options drawing.
    owner->m_byiPodOptionsShown = 0;
    CiPodData* d = xClient();
    if (!HasOverlay() || !d || d->GetCurrPlayingMedia() != kMediaVideo) return 0;
    InstallButtons(kSimpleBar, kSimpleCount);
    xDrawAll();
    xFinish();
    owner->Present(0);
    owner->ShowOverlay(1);
    return 1;
}

void CiPodVideoBar::xHide() {
    CDDrawControl* owner = Owner();
    if (!owner || !owner->IsOverlayShown()) return;
    if (owner->IsMiniWinShown()) {
        owner->ClearBelowMiniWin(1);
    } else {
        owner->CloseOsd();
    }
}

// States 1 and 2 toggle between play and pause. In states 3 and 4 the press ends a seek instead,
// and in other states it does nothing.
void CiPodVideoBar::xPlayPause() {
    CiPodData* d = xClient();
    if (!d || !d->GetiPodFlag(kiPodFlagReady)) return;
    const uint8_t state = d->GetCurrPlayState();
    if (state == 1 || state == 2) {
        d->OnDoPlayControl(kPlayPause);
    } else if (state == 3 || state == 4) {
        d->OnDoPlayControl(kSeekEnd);
    }
}

// Phase 0 is a single track step. Phase 1 starts winding and marks the hold in the owner, and
// phase 2 has to follow it to end the winding and clear that mark.
void CiPodVideoBar::xStep(bool next, uint32_t phase) {
    CiPodData* d = xClient();
    CDDrawControl* owner = Owner();
    if (!d || !owner || !d->GetiPodFlag(kiPodFlagReady)) return;
    switch (phase) {
        case 0:
            d->OnDoPlayControl(next ? kNext : kPrevious);
            owner->RequestInfoStrip(next ? kStripNext : kStripPrevious, 0, 0);
            break;
        case 1:
            d->OnDoPlayControl(next ? kForward : kRewind);
            owner->RequestInfoStrip(next ? kStripForward : kStripRewind, 0, 0);
            owner->SetHoldSeek(1);
            break;
        // One command ends the seek in either direction, so next plays no part here.
        case 2:
            d->OnDoPlayControl(kSeekEnd);
            owner->RequestInfoStrip(kStripSeekEnd, 0, 0);
            owner->SetHoldSeek(0);
            break;
        default:
            break;
    }
}

// Only previous and next on the main bar use the phase; the other two layouts drop it. The result
// is 1 even for a row without an action.
BOOL CiPodVideoBar::DoButton(uint32_t index, uint32_t phase) {
    switch (xBar()) {
        case Bar::kOptions:
            xDoOptions(index);
            return 1;
        case Bar::kSimple:
            xDoSimple(index);
            return 1;
        case Bar::kMain:
            break;
    }
    CiPodData* d = xClient();
    switch (index) {
        case kHide:
            xHide();
            break;
        case kPlay:
            xPlayPause();
            break;
        case kRepeat: {
            if (!d || !d->GetiPodFlag(kiPodFlagReady)) break;
            const uint8_t mode = d->GetCurrentRepeatMode();
            if (mode > 2) break;
            // Steps 0, 1, 2 and back to 0: from mode 2, (2 + 1) % 3 is 0. The button is not
            // redrawn here; RefreshRepeatButton does that from the mode the player reports.
            const auto next = static_cast<uint8_t>((mode + 1) % 3);
            d->OnSetRepeatMode(next);
            if (CDDrawControl* owner = Owner()) owner->RequestInfoStrip(kStripRepeat, next, 0);
            break;
        }
        case kPrev:
        case kNextRow:
            xStep(index == kNextRow, phase);
            break;
        case kList:
            // The video is stopped before the client is asked to leave for its own view handling.
            if (g_pUI && g_pUI->m_pVideoWindow) g_pUI->m_pVideoWindow->StopVideo();
            if (d) d->iPodTouchProc();
            break;
        case kOption:
            ShowOptions();
            break;
        default:
            break;
    }
    return 1;
}

void CiPodVideoBar::xDoOptions(uint32_t index) {
    CDDrawControl* owner = Owner();
    if (!owner) return;
    switch (index) {
        case kHide:
            xHide();
            break;
        case kOptSimple: {
            const uint8_t on = owner->m_byiPodSimpleControl ? 0 : 1;
            CiPodData* d = xClient();
            // The flag follows the player: a refused change keeps it.
            if (d && d->OnSelectControlMode(on, kMediaVideo)) owner->m_byiPodSimpleControl = on;
            owner->CloseOsd();
            break;
        }
        case kOptWide: {
            const bool on = owner->m_byWideScreen == 0;
            // The owner's copy changes at once and the protocol is told after the OSD is closed.
            // The next ShowOptions reads the flag afresh from the stored settings.
            owner->m_byWideScreen = on ? 1 : 0;
            owner->CloseOsd();
            if (CProtocol* protocol = RootProtocol()) protocol->SetVideoWideScreen(on);
            break;
        }
        case kOptBack:
            if (owner->m_byiPodSimpleControl) {
                ShowSimple();
            } else {
                Show(0, 0, 0);
            }
            break;
        default:
            break;
    }
}

void CiPodVideoBar::xDoSimple(uint32_t index) {
    switch (index) {
        case kHide:
            xHide();
            break;
        case kSimplePlay:
            xPlayPause();
            break;
        case kSimplePrev:
        case kSimpleNext:
            // Phase is fixed at 0, so previous and next on this bar only step tracks and never
            // wind.
            xStep(index == kSimpleNext, 0);
            break;
        case kSimpleOption:
            ShowOptions();
            break;
        default:
            break;
    }
}

void CiPodVideoBar::OnPenUp(uint32_t point) {
    CDDrawControl* owner = Owner();
    if (!owner || !m_pButtons || m_byButtonCount < 2) return;
    // Disabled rows are included in the search so that touching one gives the other beep; they
    // stop just after it.
    const uint8_t hit = xHitRow(point, false);
    if (hit == kNoButton) return;
    if (g_pUI) g_pUI->TxBeep(m_pButtons[hit].enabled ? 0 : 1);
    if (!m_pButtons[hit].enabled) return;
    // The row is drawn back before the action, because the action may install another table or
    // close the bar.
    xDrawRow(hit, kButtonNormal);
    owner->Present(0);
    // A pen held past the long press on previous or next ends the seek instead.
    const bool step = xBar() == Bar::kMain && (hit == kPrev || hit == kNextRow);
    // The check for the main bar matters because row 4 is previous there but next on the simple
    // bar. After a hold, row 4 gets phase 2 on the main bar and phase 0 on the simple one.
    DoButton(hit, step && owner->m_byHoldPhase ? 2 : 0);
    m_byPressed = kNoButton;
}

void CiPodVideoBar::OnTimer() {
    CDDrawControl* owner = Owner();
    if (!owner || !owner->IsOverlayShown() || !g_pUI || g_pUI->ViewID != kiPodView) return;
    if (UI::IsNaviForground() || owner->m_dwTouchState != kTouchHeld || xBar() != Bar::kMain) return;
    // The flags alone don't prove that the main table is installed: without a video-capable player
    // xBar still answers main while m_pButtons is null.
    if (m_pButtons != kMainBar) return;
    if (m_byPressed == kPrev || m_byPressed == kNextRow) DoButton(m_byPressed, 1);
}

void CiPodVideoBar::RefreshPlayButton() {
    CDDrawControl* owner = Owner();
    if (!owner || !m_pButtons || !owner->IsOverlayShown() || owner->GetOsdMode() != kiPodBarMode) return;
    // The main and simple bars both have play at row 2, so kPlay serves either. On the options bar
    // row 2 is the simple-control switch.
    if (xBar() == Bar::kOptions) return;
    DrawButton(kPlay, m_byPressed == kPlay ? kButtonPressed : kButtonNormal);
    owner->ShowiPodPlayStatus();
    owner->Present(0);
}

void CiPodVideoBar::RefreshRepeatButton() {
    CDDrawControl* owner = Owner();
    if (!owner || !m_pButtons || !owner->IsOverlayShown() || owner->GetOsdMode() != kiPodBarMode) return;
    // Row 3 is repeat on the main bar only; it is previous on the simple bar and wide screen on
    // the options bar.
    if (xBar() != Bar::kMain) return;
    DrawButton(kRepeat, m_byPressed == kRepeat ? kButtonPressed : kButtonNormal);
    owner->Present(0);
}
