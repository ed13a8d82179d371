#include "views/dab/dab_view_host.h"

#include "app/ui/ui.h"
#include "views/radio/radio_tuner_state.h"

namespace {

constexpr uint32_t kMiniWinKindDab = 7;

}  // namespace

void DabViewHost::ViewSendMessage(uint32_t id, uint32_t a, uint32_t b) {
    UI::ViewSendMessage(id, a, b, 0);
}

void DabViewHost::TxBeep(uint8_t kind) {
    if (g_pUI) g_pUI->TxBeep(kind);
}

void DabViewHost::RefreshMiniWin() {
    if (g_pUI) g_pUI->SetMiniWinRefresh(kMiniWinKindDab, 1);
}

uint8_t DabViewHost::DefaultView() {
    return g_pUI ? g_pUI->DefaultView : 0;
}

// [pending CMiniWin] the overlay's mini window, once the video window has an overlay; none yet.
DabMiniWin* DabViewHost::MiniWin() {
    return nullptr;
}

bool DabViewHost::TunerTaSetting() {
    return (ReadRadioSettings().rdsOptions & kRdsOptionTa) != 0;
}
