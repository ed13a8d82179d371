// CMiniWin: showing, refreshing and closing the window and its layers.
#include "osd/miniwin/mini_win.h"

#include "osd/manager/draw_control.h"

namespace gdi = platform::gdi;

namespace {

constexpr uint8_t kModeMiniWinOnly = 14;
constexpr uint8_t kModeShortcut = 16;
constexpr gdi::GdiRect kRectFull{232, 11, 797, 70};
constexpr gdi::GdiRect kRectCompact{719, 1, 797, 78};

}  // namespace

CMiniWin* CMiniWin::GetInstance() {
    return PageInstance<CMiniWin>();
}

namespace {
CMiniWin* g_peek = nullptr;
}

CMiniWin::CMiniWin() {
    // The single object is the one PeekInstance answers; a test's own object does not replace it.
    if (!g_peek) g_peek = this;
}

CMiniWin* CMiniWin::PeekInstance() {
    return g_peek;
}

CMiniWin::~CMiniWin() {
    // Only the registered object clears the pointer, so destroying a second object leaves
    // PeekInstance working.
    if (g_peek == this) g_peek = nullptr;
}

// An equal layer passes, a lower one does not: with layer 5 on top, a kind of layer 1 is refused,
// while a kind of layer 5 may replace what is shown.
bool CMiniWin::xMayShow(uint8_t kind) const {
    return m_layers.Empty() || MiniWinLayerOf(kind) >= m_layers.Top();
}

void CMiniWin::PushLayer(uint8_t layer) {
    platform::os::LockGuard guard(m_csLayers);
    m_layers.Add(layer);
}

BOOL CMiniWin::IsShowing(uint8_t kind, BOOL compact) {
    const CDDrawControl* owner = Owner();
    // Both compact values are reduced to true or false first, so any nonzero BOOL counts as
    // compact.
    return owner && owner->IsOverlayShown() && owner->IsMiniWinShown() && m_byKind == kind &&
           (m_bCompact != 0) == (compact != 0);
}

BOOL CMiniWin::IsShowingParam(uint8_t kind, BOOL compact, uint8_t param) {
    return IsShowing(kind, compact) && m_byParam == param;
}

void CMiniWin::xPrepare(bool keypadOnly) {
    CDDrawControl* owner = Owner();
    // ShowLayer passes true and sets the language itself, later, once it is certain to redraw the
    // window.
    if (!keypadOnly) {
        HasOverlay();
        if (owner) owner->SetOsdLanguage(kOsdLanguageCurrent, 0);
    }
    Source().RestoreVideoRegisters();
}

// Makes room for the window without harming the page below it. With no page shown, the overlay
// belongs to the window alone, so the mode is set and the whole surface cleared. Callers have
// already checked that the owner exists.
void CMiniWin::xEraseForShow(bool allowShortcutMode) {
    CDDrawControl* owner = Owner();
    if (owner->m_dwPageShown) {
        if (Source().NaviOnTop()) {
            owner->ClearBelowMiniWin(0);
        } else if (!allowShortcutMode || owner->GetOsdMode() != kModeShortcut) {
            owner->EraseTopArea();
        } else {
            owner->ClearSurface(0);
        }
    } else {
        owner->m_byOsdMode = kModeMiniWinOnly;
        owner->ClearSurface(0);
    }
}

// Records what is now on screen. m_rcWindow and the manager's touch region are set from the same
// rectangle, because OnTouch and OnPenUp judge a point by m_rcWindow.
void CMiniWin::xEnter(uint8_t kind, BOOL compact, uint8_t param) {
    CDDrawControl* owner = Owner();
    m_byKind = kind;
    m_bCompact = compact ? 1 : 0;
    m_byParam = param;
    owner->m_dwMiniWinShown = 1;
    m_rcWindow = m_bCompact ? kRectCompact : kRectFull;
    owner->SetTouchRegion(m_rcWindow);
}

void CMiniWin::xDrawRows(bool pressedHeld) {
    for (uint8_t i = 0; i < m_byButtonCount; ++i) {
        // State 0 is normal, 1 pressed and 2 disabled; a held press overrides the other two.
        uint32_t state = m_pButtons[i].enabled ? 0 : 2;
        if (pressedHeld && i == m_byPressed) state = 1;
        DrawButton(i, state);
    }
}

void CMiniWin::xPresentAndShow() {
    CDDrawControl* owner = Owner();
    owner->Present(0);
    owner->ShowOverlay(1);
}

// Shows a source player, and hands the kinds from kMiniWinNavigation up to ShowLayer. Without
// force, a window already showing the same kind and size only has its text redrawn, and one
// covered by a higher layer is just remembered. With force both tests are skipped and everything
// is redrawn.
BOOL CMiniWin::Show(uint8_t kind, BOOL compact, uint8_t param, BOOL force) {
    if (kind == 0) {
        m_bySourceKind = 0;
        return 0;
    }
    // A kind without a layout changes nothing.
    if (kind > kMiniWinKindMax) return 0;
    if (kind >= kMiniWinNavigation) return ShowLayer(kind, compact, param, force);
    CDDrawControl* owner = Owner();
    if (!owner) return 0;
    xPrepare(false);
    if (!force) {
        if (IsShowing(kind, compact)) {
            if (!m_bCompact) DrawTextPanel();
            return 1;
        }
        // The layer is recorded before the test, so a source that may not appear now is still
        // found by Refresh later.
        PushLayer(1);
        // For example, with a call on layer 5, a source of kind 3 fails since 1 is less than 5: it
        // is stored in m_bySourceKind and the call's window stays.
        if (!xMayShow(kind) && owner->IsMiniWinShown()) {
            // Remembered: the source comes back when the layers above it close.
            m_bySourceKind = kind;
            m_bSourceCompact = compact ? 1 : 0;
            Refresh(1);
            return 1;
        }
    }
    xEraseForShow(true);
    m_bySourceKind = kind;
    m_bSourceCompact = compact ? 1 : 0;
    PushLayer(1);
    xEnter(kind, compact, param);
    const MiniWinLayout layout = MiniWinLayoutOf(kind, m_bCompact != 0, param);
    m_pButtons = layout.buttons;
    m_byButtonCount = layout.count;
    // 255 means no row is pressed. A row number held over from the previous layout could point at
    // a different button.
    m_byPressed = 255;
    xDrawRows(false);
    if (!m_bCompact) DrawTextPanel();
    xPresentAndShow();
    return 1;
}

// The counterpart of Show for the interrupt layers. It also compares param, because the same kind
// with another param can have other buttons: a telephone window going from param 0 to 1 must be
// redrawn.
BOOL CMiniWin::ShowLayer(uint8_t kind, BOOL compact, uint8_t param, BOOL force) {
    if (kind < kMiniWinNavigation || kind > kMiniWinKindMax) return 0;
    CDDrawControl* owner = Owner();
    if (!owner) return 0;
    xPrepare(true);
    if (!force) {
        if (IsShowingParam(kind, compact, param)) {
            if (!m_bCompact) DrawTextPanel();
            return 1;
        }
        PushLayer(MiniWinLayerOf(kind));
        if (!xMayShow(kind) && owner->IsMiniWinShown()) {
            Refresh(1);
            return 1;
        }
    }
    xEraseForShow(false);
    m_byLayerKind = kind;
    m_bLayerCompact = compact ? 1 : 0;
    xEnter(kind, compact, param);
    owner->SetOsdLanguage(kOsdLanguageCurrent, 0);
    if (!m_bCompact) {
        // m_byParam is overwritten by whichever window comes next, so these two keep their own
        // copy for Refresh to restore. A compact window leaves the copies alone.
        if (kind == kMiniWinAnnouncement) m_byTrafficParam = param;
        if (kind == kMiniWinTelephone) m_byCallParam = param;
    }
    const MiniWinLayout layout = MiniWinLayoutOf(kind, m_bCompact != 0, param);
    m_pButtons = layout.buttons;
    m_byButtonCount = layout.count;
    PushLayer(MiniWinLayerOf(kind));
    m_byPressed = 255;
    xDrawRows(false);
    if (!m_bCompact) DrawTextPanel();
    xPresentAndShow();
    return 1;
}

// With reshowTop 0 the current window is redrawn by force, as it stands. Otherwise the highest
// open layer decides what appears, and an empty set closes the window.
void CMiniWin::Refresh(BOOL reshowTop) {
    CDDrawControl* owner = Owner();
    if (!owner) return;
    if (!reshowTop) {
        if (m_byKind >= kMiniWinNavigation)
            ShowLayer(m_byKind, m_bCompact, m_byParam, 1);
        else if (m_byKind != 0)
            Show(m_byKind, m_bCompact, m_byParam, 1);
        return;
    }
    uint8_t top = m_layers.Top();
    if (top == 1 && m_bySourceKind == 0) {
        // Layer 1 without a source left: nothing to bring back, so the window closes.
        m_layers.Remove(1);
        top = m_layers.Top();
    }
    switch (top) {
        case 0:
            // With a page still shown only the strip's area is erased; without one the whole OSD
            // has no reason to stay. The button table is dropped as well, so later touches find
            // nothing to hit.
            if (!owner->m_dwPageShown)
                owner->CloseOsd();
            else
                owner->EraseTopArea();
            owner->m_dwMiniWinShown = 0;
            m_byKind = 0;
            m_bCompact = 0;
            m_byParam = 0;
            m_pButtons = nullptr;
            m_byButtonCount = 0;
            return;
        case 1:
            // Force is set only when a different kind is on screen. When the kind is already the
            // right one, Show may settle for redrawing the text.
            Show(m_bySourceKind, m_bSourceCompact, m_byParam, m_bySourceKind != m_byKind);
            return;
        case 3:
            ShowLayer(kMiniWinAnnouncement, m_bLayerCompact, m_byTrafficParam,
                      m_byKind != kMiniWinAnnouncement);
            return;
        case 4:
            ShowLayer(kMiniWinNavigation, m_bLayerCompact, m_byParam, m_byKind != kMiniWinNavigation);
            return;
        case 5:
            ShowLayer(kMiniWinTelephone, m_bLayerCompact, m_byCallParam, m_byKind != kMiniWinTelephone);
            return;
        default:
            return;
    }
}

// Closes one layer, all of them, or just hides the window. The shown flag is cleared first, so
// that Refresh draws in full: closing layer 3 beneath a call passes force 0 for the telephone, and
// only the cleared flag keeps ShowLayer from treating it as already visible.
void CMiniWin::CloseLayer(uint8_t layer, BOOL reshow) {
    CDDrawControl* owner = Owner();
    if (!owner || layer > 6) return;
    owner->m_dwMiniWinShown = 0;
    owner->ClearTouchRegion();
    if (layer == 0) {
        if (owner->m_dwPageShown)
            owner->EraseTopArea();
        else
            owner->CloseOsd();
        platform::os::LockGuard guard(m_csLayers);
        m_layers.Clear();
    } else if (layer <= 5) {
        {
            platform::os::LockGuard guard(m_csLayers);
            m_layers.Remove(layer);
        }
        // The kept params return to their initial values, 0 for traffic and 255 for a call, so the
        // next one does not start with old state.
        if (layer == 3) m_byTrafficParam = 0;
        if (layer == 5) m_byCallParam = 255;
    } else {
        owner->EraseTopArea();
    }
    if (reshow) Refresh(1);
}
