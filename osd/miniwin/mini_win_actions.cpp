// CMiniWin: touches, the tick, the call poll and the buttons' actions.
#include "osd/manager/draw_control.h"
#include "osd/manager/osd_page_hooks.h"
#include "osd/miniwin/mini_win.h"
#include "platform/os/clock.h"
#include "platform/win/window.h"

namespace {

constexpr uint32_t kTouchPenUp = 2;
constexpr uint32_t kTouchHeld = 4;
constexpr uint8_t kBeepKey = 0;
constexpr uint8_t kBeepError = 1;
constexpr uint32_t kRefreshWaitMs = 2;
constexpr uint8_t kFrontSourceiPod = 16;
constexpr uint8_t kNone = 255;

// What a source button does beyond its plain command.
enum class Extra : uint8_t { kNone, kResetPlayStatus, kIPodPlay, kDvbtStep };

// One source button: its command on a short press, on the hold (1000 ms) and on the release after a
// hold; a = 0 means none. Kinds 1, 3, 6 and 9 hold; the others act on pen up only.
struct SourceButton {
    uint8_t kind;
    uint8_t row;
    bool beep;
    uint16_t shortA, shortB;
    uint16_t holdA, holdB;
    uint16_t releaseA, releaseB;
    bool releaseBeep;
    Extra extra;
};

// Only the first row with a matching kind and row number is used. For kind 1, row 2, a short press
// sends 2, a hold sends 4 and the release sends nothing. Rows marked kDvbtStep send no command:
// their shortA, 0 or 1, is the argument of DvbtChannelStep.
constexpr SourceButton kButtons[] = {
    {1, 2, true, 2, 0, 4, 0, 0, 0, false, Extra::kNone},
    {1, 4, true, 1, 0, 3, 0, 0, 0, true, Extra::kNone},
    {2, 2, false, 17, 2, 0, 0, 0, 0, false, Extra::kResetPlayStatus},
    {2, 3, false, 21, 2, 0, 0, 0, 0, false, Extra::kNone},
    {2, 5, false, 20, 2, 0, 0, 0, 0, false, Extra::kNone},
    {3, 2, true, 1, 0, 0, 0, 0, 0, false, Extra::kIPodPlay},
    {3, 3, true, 4, 0, 6, 0, 7, 0, true, Extra::kNone},
    {3, 5, true, 3, 0, 5, 0, 7, 0, true, Extra::kNone},
    {4, 2, false, 17, 2, 0, 0, 0, 0, false, Extra::kNone},
    {4, 3, false, 21, 2, 0, 0, 0, 0, false, Extra::kNone},
    {4, 5, false, 20, 2, 0, 0, 0, 0, false, Extra::kNone},
    {5, 2, false, 17, 2, 0, 0, 0, 0, false, Extra::kResetPlayStatus},
    {5, 3, false, 21, 2, 0, 0, 0, 0, false, Extra::kNone},
    {5, 5, false, 20, 2, 0, 0, 0, 0, false, Extra::kNone},
    {6, 2, true, 2, 0, 4, 0, 0, 0, false, Extra::kNone},
    {6, 5, true, 1, 0, 3, 0, 0, 0, false, Extra::kNone},
    {7, 2, false, 2, 0, 0, 0, 0, 0, false, Extra::kNone},
    {7, 4, false, 3, 0, 0, 0, 0, 0, false, Extra::kNone},
    {8, 2, false, 1, 0, 0, 0, 0, 0, false, Extra::kNone},
    {8, 3, false, 5, 0, 0, 0, 0, 0, false, Extra::kNone},
    {8, 5, false, 4, 0, 0, 0, 0, 0, false, Extra::kNone},
    {9, 2, false, 17, 2, 0, 0, 0, 0, false, Extra::kNone},
    {9, 3, true, 21, 2, 23, 1, 23, 2, true, Extra::kNone},
    {9, 4, false, 17, 4, 0, 0, 0, 0, false, Extra::kNone},
    {9, 5, true, 20, 2, 22, 1, 22, 2, true, Extra::kNone},
    {10, 2, true, 0, 0, 0, 0, 0, 0, false, Extra::kDvbtStep},
    {10, 4, true, 1, 0, 0, 0, 0, 0, false, Extra::kDvbtStep},
    {11, 2, false, 21, 2, 0, 0, 0, 0, false, Extra::kNone},
    {11, 4, false, 20, 2, 0, 0, 0, 0, false, Extra::kNone},
};

bool HoldKind(uint8_t kind) {
    return kind == 1 || kind == 3 || kind == 6 || kind == 9;
}

// A point packs x in the low 16 bits and y in the high 16. 0x000B00E8 is x 232, y 11, the first
// point inside the full window; x 797 is already outside, since right and bottom are exclusive.
bool Inside(const platform::gdi::GdiRect& r, uint32_t point) {
    const int32_t x = static_cast<int32_t>(point & 0xFFFF);
    const int32_t y = static_cast<int32_t>(point >> 16);
    return x >= r.left && x < r.right && y >= r.top && y < r.bottom;
}

// The first row from 1 (enabled or not) whose rectangle holds point.
uint8_t RowAt(const OsdButton* table, uint8_t count, uint32_t point) {
    // Row 0 is drawn but never answers a touch. Disabled rows are returned too, so that OnPenUp
    // can give the error beep for them.
    for (uint8_t i = 1; table && i < count; ++i) {
        const OsdButton& b = table[i];
        if (Inside({b.left, b.top, b.right, b.bottom}, point)) return i;
    }
    return kNone;
}

bool IsFileVideoKind(uint8_t kind) {
    return (kind >= 6 && kind <= 10) || (kind >= 17 && kind <= 22);
}

}  // namespace

// Marks the pressed row and draws it pressed; the action waits for OnPenUp or for the hold seen by
// OnTimer. Touch activity is noted even for a point outside the window.
void CMiniWin::OnTouch(uint32_t point) {
    CDDrawControl* owner = Owner();
    if (!owner || !owner->IsOverlayShown()) return;
    owner->m_byTouchActive = 1;
    if (!m_pButtons || !Inside(m_rcWindow, point)) return;
    const uint8_t row = FindOsdButton(m_pButtons, m_byButtonCount, 1, point);
    // Moves within the same row end here, so dragging the pen does not redraw the button each
    // time.
    if (row == kNone || row == m_byPressed) return;
    m_byPressed = row;
    DrawButton(row, 1);
    owner->Present(0);
}

void CMiniWin::OnPenUp(uint32_t point) {
    // Capture is released before any early return, so no path leaves it held.
    platform::win::ReleaseCapture();
    CDDrawControl* owner = Owner();
    if (!owner || !owner->IsOverlayShown() || !m_pButtons) return;
    if (!Inside(m_rcWindow, point)) {
        const MiniWinVideoTap tap = Source().VideoTap();
        // A tap beside the window opens the video bar only when a video window is present and on,
        // and neither a page nor navigation lies over it.
        if (tap.windowPresent && !owner->m_dwPageShown && !Source().NaviOnTop() && !tap.videoOff)
            xOpenVideoBar();
        return;
    }
    const uint8_t row = RowAt(m_pButtons, m_byButtonCount, point);
    if (row == kNone) return;
    if (!m_pButtons[row].enabled) {
        Source().TxBeep(kBeepError);
        return;
    }
    // The row under the pen only decides whether the release counts; the action belongs to the row
    // stored by OnTouch. Without a stored press nothing happens.
    if (m_byPressed == kNone) return;
    const uint8_t pressed = m_byPressed;
    // The button is drawn released before its action, because DoButton may switch the layout or
    // close the window, and the row number would then belong to another table.
    DrawButton(pressed, 0);
    owner->Present(0);
    DoButton(pressed, 0);
    m_byPressed = kNone;
}

// Picks the bar by the first test that holds: media type, then iPod as front source, then the
// view. A bar whose hook or page is not installed is skipped without effect.
void CMiniWin::xOpenVideoBar() {
    CDDrawControl* owner = Owner();
    const MiniWinVideoTap tap = Source().VideoTap();
    const uint8_t view = Source().ViewID();
    // Media type 7 also needs a video file kind, 6 to 10 or 17 to 22; with kind 11, for example,
    // the later tests decide.
    if (tap.mediaType == 1 || tap.mediaType == 4 || tap.mediaType == 5 ||
        (tap.mediaType == 7 && IsFileVideoKind(tap.fileKind))) {
        owner->ShowMediaVideoBar();
    } else if (tap.frontSource == kFrontSourceiPod && owner->IsVideoOverlayShown()) {
        owner->m_byiPodSimpleControl = tap.iPodSimpleControl ? 1 : 0;
        const OsdPageHookTable& hooks = OsdPageHooks();
        if (owner->m_byiPodSimpleControl) {
            if (hooks.iPodSimpleBar) hooks.iPodSimpleBar(*owner, 1);
        } else if (hooks.iPodBarShow) {
            hooks.iPodBarShow(*owner);
        }
    } else if (view == 2) {
        if (CDDrawPage* sd = FindOsdPage(*owner, 15, owner->m_byVideoBarKind)) sd->Show(0, 0, 0);
    } else if (view >= 8 && view <= 10) {
        if (CDDrawPage* dvbt = FindOsdPage(*owner, 5, owner->m_byVideoBarKind)) dvbt->Show(0, 0, 0);
    }
}

void CMiniWin::OnTimer() {
    CDDrawControl* owner = Owner();
    if (!owner || m_bCompact || m_byKind == 0) return;
    // This runs on every tick while the pen stays down. Repeats are stopped further on:
    // xSourceAction sends a hold command only while IsHoldSeek is false.
    if (owner->m_dwTouchState == kTouchHeld && m_byPressed != kNone) DoButton(m_byPressed, 0);
    const uint8_t kind = m_byKind;
    // The request is cleared only after the panel was drawn, so one that arrives while the overlay
    // is hidden stays pending for a later tick.
    if (Source().GetMiniWinRefresh(kind) && owner->IsOverlayShown()) {
        platform::os::Sleep(kRefreshWaitMs);
        DrawTextPanel();
        Source().ClearMiniWinRefresh(kind);
    }
}

void CMiniWin::Poll() {
    if (m_byKind != kMiniWinTelephone || m_bCompact) return;
    const int32_t state = Source().Call().state;
    // In either state the window closes by itself, and reshow 1 lets Refresh bring back the
    // highest remaining layer.
    if (state == 6 || state == -1) {
        CloseLayer(5, 1);
        m_byCallParam = kNone;
        m_dwCallDismissed = 0;
    }
}

// Routes a row to its action by window form, row and kind. Row 0 and rows beyond the layout return
// 0; a valid row returns 1 even if its action chose to do nothing.
BOOL CMiniWin::DoButton(uint32_t index, uint32_t /*phase*/) {
    CDDrawControl* owner = Owner();
    if (!owner || !m_pButtons || index >= m_byButtonCount || index == 0) return 0;
    // The phase argument is unused, so the manager's touch state must already be up to date when
    // OnPenUp or OnTimer calls this.
    const uint32_t touch = owner->m_dwTouchState;
    const uint8_t row = static_cast<uint8_t>(index);
    if (m_bCompact) {
        if (row == 1 && touch == kTouchPenUp) {
            Source().TxBeep(kBeepKey);
            // Opens the same kind again in full size. Show passes interrupt kinds on to ShowLayer,
            // so one call serves both.
            Show(m_byKind, 0, m_byParam, 0);
        }
        return 1;
    }
    // The last row of a full layout always collapses the window: with 7 buttons that is row 6,
    // while rows 2 to 5 go on to the layer or source actions.
    const bool collapse = row + 1u == m_byButtonCount;
    if (row == 1 || collapse) {
        // A held pen does nothing on these two rows, but still counts as handled.
        if (touch != kTouchPenUp) return 1;
        if (collapse)
            xCollapse();
        else
            xIconAction();
        return 1;
    }
    if (m_byKind >= kMiniWinNavigation) {
        if (touch == kTouchPenUp) xLayerAction(row);
        return 1;
    }
    xSourceAction(row, touch);
    return 1;
}

// The icon leads to the screen behind the window. Navigation and telephone close their layer after
// asking for their view, since the strip would only repeat it. An announcement just beeps.
void CMiniWin::xIconAction() {
    MiniWinSource& source = Source();
    source.TxBeep(kBeepKey);
    switch (m_byKind) {
        case kMiniWinNavigation:
            source.ShowNaviView(1, 1);
            CloseLayer(4, 1);
            return;
        case kMiniWinAnnouncement:
            return;
        case kMiniWinTelephone:
            source.RequestInterruptView(2, 0);
            CloseLayer(5, 1);
            return;
        default: {
            const bool navi = source.NaviOnTop();
            const uint8_t home = source.DefaultView();
            // Already on the default view with nothing over it, so no view change is needed.
            if (source.ViewID() == home && !navi) return;
            // Navigation is taken off the top first; otherwise it would still cover the view
            // opened next.
            if (navi) source.ShowNaviView(0, 0);
            source.OpenUIView(home);
            return;
        }
    }
}

// Shows the same kind as a compact icon. Announcement and telephone pass on their kept params, so
// the icon carries the state of the window it replaces.
void CMiniWin::xCollapse() {
    Source().TxBeep(kBeepKey);
    switch (m_byKind) {
        case kMiniWinNavigation:
            ShowLayer(kMiniWinNavigation, 1, 0, 0);
            return;
        case kMiniWinAnnouncement:
            ShowLayer(kMiniWinAnnouncement, 1, m_byTrafficParam, 0);
            return;
        case kMiniWinTelephone:
            ShowLayer(kMiniWinTelephone, 1, m_byCallParam, 0);
            return;
        default:
            Show(m_byKind, 1, 0, 0);
            return;
    }
}

void CMiniWin::xLayerAction(uint8_t row) {
    MiniWinSource& source = Source();
    if (m_byKind == kMiniWinAnnouncement && row == 2) {
        source.TxBeep(kBeepKey);
        source.RequestInterruptView(3, 1);
        CloseLayer(3, 1);
        return;
    }
    if (m_byKind != kMiniWinTelephone) return;
    source.TxBeep(kBeepKey);
    // While the param is 0, row 2 sends 14 and reopens the window with param 1. From then on the
    // same row falls through to the code below and sends 15.
    if (m_byParam == 0 && row == 2) {
        source.SourceKey(kMiniWinTelephone, 14, 2);
        ShowLayer(kMiniWinTelephone, 0, 1, 0);
        return;
    }
    // Reject, or end the call.
    source.SourceKey(kMiniWinTelephone, 15, 2);
    CloseLayer(5, 1);
    m_byCallParam = kNone;
    // Set after the layer is closed, and it stays set until ClearCallDismissed or Poll resets it,
    // so others can tell that the user ended the call here.
    m_dwCallDismissed = 1;
}

// Turns a press into the command of its kButtons row. True means a command or channel step was
// sent or a hold was finished; false means that nothing was sent.
bool CMiniWin::xSourceAction(uint8_t row, uint32_t touch) {
    const SourceButton* button = nullptr;
    for (const SourceButton& b : kButtons) {
        if (b.kind == m_byKind && b.row == row) {
            button = &b;
            break;
        }
    }
    if (!button) return false;
    MiniWinSource& source = Source();
    CDDrawControl* owner = Owner();
    const uint8_t kind = m_byKind;
    if (HoldKind(kind)) {
        if (touch == kTouchHeld) {
            // IsHoldSeek limits a hold to one command however many ticks it lasts. Kind 9, row 3
            // sends 23, 1 on the first tick and nothing on the next ones.
            if (button->holdA == 0 || owner->IsHoldSeek()) return false;
            owner->SetHoldSeek(1);
            if (button->beep) source.TxBeep(kBeepKey);
            source.SourceKey(kind, button->holdA, button->holdB);
            return true;
        }
        if (touch != kTouchPenUp) return false;
        // The release that ends a hold must not count as a short press as well. For kind 9, row 3
        // it beeps and sends 23, 2, and the short command 21, 2 is left out.
        if (owner->IsHoldSeek()) {
            owner->SetHoldSeek(0);
            if (button->releaseBeep) source.TxBeep(kBeepKey);
            if (button->releaseA != 0) source.SourceKey(kind, button->releaseA, button->releaseB);
            return true;
        }
        // Covers a long press on a button without a hold command, such as kind 3, row 2: no hold
        // was started, yet the press was too long to count as short.
        if (owner->m_dwLongPress) return false;
    } else if (touch != kTouchPenUp) {
        return false;
    }
    switch (button->extra) {
        case Extra::kIPodPlay:
            // With playState 0 the play command is replaced by the error beep.
            if (source.State(kind).playState == 0) {
                source.TxBeep(kBeepError);
                return false;
            }
            break;
        case Extra::kDvbtStep:
            // The key beep comes before the test, so the press is acknowledged even when a scan or
            // a switched-off display blocks the step.
            source.TxBeep(kBeepKey);
            if (owner->IsDvbtScanning() || !source.DvbtDisplayOn()) return false;
            source.DvbtChannelStep(static_cast<uint8_t>(button->shortA));
            return true;
        default:
            break;
    }
    if (button->beep) source.TxBeep(kBeepKey);
    source.SourceKey(kind, button->shortA, button->shortB);
    // The manager's play status is reset only after the command has gone out, and only for row 2
    // of kinds 2 and 5.
    if (button->extra == Extra::kResetPlayStatus) owner->ResetPlayStatus();
    return true;
}
