/*
 * Passes the tuner view's requests on to the UI manager, the video window and the overlay's mini
 * window. Each pointer is looked up and checked at the call, so a request made before its target
 * exists is dropped or answers 0 or null. Messages need no such check because UI::ViewSendMessage
 * is called without an instance.
 */
#include "views/radio/radio_view_host.h"

#include "app/ui/ui.h"
#include "osd/miniwin/mini_win.h"
#include "views/video/video_window.h"

namespace {

constexpr uint32_t kMiniWinKindTuner = 1;

}  // namespace

void RadioViewHost::ViewSendMessage(uint32_t id, uint32_t a, uint32_t b) {
    UI::ViewSendMessage(id, a, b, 0);
}

void RadioViewHost::TxBeep(uint8_t kind) {
    if (g_pUI) g_pUI->TxBeep(kind);
}

void RadioViewHost::RefreshMiniWin() {
    if (g_pUI) g_pUI->SetMiniWinRefresh(kMiniWinKindTuner, 1);
}

uint8_t RadioViewHost::DefaultView() {
    return g_pUI ? g_pUI->DefaultView : 0;
}

namespace {

// The overlay's mini window, for the tuner's announcements.
class OverlayRadioMiniWin final : public RadioMiniWin {
public:
    void Show(uint32_t kind, uint32_t compact, uint32_t param, uint32_t force) override {
        // Kind and parameter are narrowed to a byte here, so callers must keep both within 0 to
        // 255.
        if (CMiniWin* mini = CMiniWin::GetInstance())
            mini->Show(static_cast<uint8_t>(kind), compact, static_cast<uint8_t>(param), force);
    }
    void CloseLayer(uint32_t layer, BOOL reshow) override {
        if (CMiniWin* mini = CMiniWin::GetInstance()) mini->CloseLayer(static_cast<uint8_t>(layer), reshow);
    }
    BOOL ShowsTunerAnnouncement() override {
        CMiniWin* mini = CMiniWin::PeekInstance();
        return mini && (mini->IsShowingParam(kMiniWinAnnouncement, mini->Compact(), 0) ||
                        mini->IsShowingParam(kMiniWinAnnouncement, mini->Compact(), 1));
    }
};

}  // namespace

// The mini window once the video window has its overlay.
RadioMiniWin* RadioViewHost::MiniWin() {
    // The adapter holds no state, so one static object serves every host and its address stays
    // valid. The null answer can change as the overlay comes and goes, so ask again before each
    // use.
    static OverlayRadioMiniWin s_mini;
    return g_pUI && g_pUI->m_pVideoWindow && g_pUI->OsdControl() ? &s_mini : nullptr;
}

// The video window's RDS-icons-changed flag, read by the overlay's tick.
BOOL* RadioViewHost::RdsIconsChangedFlag() {
    return g_pUI && g_pUI->m_pVideoWindow ? g_pUI->m_pVideoWindow->RdsIconsChangedFlag() : nullptr;
}
