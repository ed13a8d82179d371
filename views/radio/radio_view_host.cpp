#include "views/radio/radio_view_host.h"

#include "app/ui/ui.h"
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

// [pending CMiniWin] the overlay's mini window, once the video window has an overlay; none yet.
RadioMiniWin* RadioViewHost::MiniWin() {
    return nullptr;
}

// The video window's RDS-icons-changed flag, read by the overlay's tick.
BOOL* RadioViewHost::RdsIconsChangedFlag() {
    return g_pUI && g_pUI->m_pVideoWindow ? g_pUI->m_pVideoWindow->RdsIconsChangedFlag() : nullptr;
}
