/*
 * Forwards the view's messages, beeps and mini-window refreshes to the UI; the last two do nothing
 * while g_pUI is null.
 */
#include "views/sxm/sxm_view_host.h"

#include "app/ui/ui.h"

namespace {

constexpr uint32_t kMiniWinKindSxm = 11;

}  // namespace

void SxmViewHost::ViewSendMessage(uint32_t id, uint32_t a, uint32_t b) {
    UI::ViewSendMessage(id, a, b, 0);
}

void SxmViewHost::TxBeep(uint8_t kind) {
    if (g_pUI) g_pUI->TxBeep(kind);
}

void SxmViewHost::RefreshMiniWin() {
    if (g_pUI) g_pUI->SetMiniWinRefresh(kMiniWinKindSxm, 1);
}
