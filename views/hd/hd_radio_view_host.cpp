/*
 * Forwards the HD Radio view's requests to the UI and the docked player's data; beeps, refreshes
 * and tag copies are dropped while their receiver does not exist.
 */
#include "views/hd/hd_radio_view_host.h"

#include "app/ui/ui.h"
#include "protocol/ipod/ipod_data.h"
#include "protocol/system_data.h"

namespace {

constexpr uint32_t kMiniWinKindHd = 6;

}  // namespace

void HdRadioViewHost::ViewSendMessage(uint32_t id, uint32_t a, uint32_t b) {
    UI::ViewSendMessage(id, a, b, 0);
}

void HdRadioViewHost::TxBeep(uint8_t kind) {
    if (g_pUI) g_pUI->TxBeep(kind);
}

void HdRadioViewHost::RefreshMiniWin() {
    if (g_pUI) g_pUI->SetMiniWinRefresh(kMiniWinKindHd, 1);
}

void HdRadioViewHost::StoreTagOnPlayer() {
    CSystemData* root = pSystemData;
    if (root && root->m_piPodData) root->m_piPodData->StorageHDiTunesTag(0);
}
