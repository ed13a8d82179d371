#include "views/bt/bt_view_host.h"
#include "views/navi/navi_view.h"

#include "app/ui/ui.h"
#include "osd/manager/draw_control.h"

void BTViewHost::ViewSendMessage(uint32_t id, uint32_t a, uint32_t b) {
    UI::ViewSendMessage(id, a, b, 0);
}

void BTViewHost::TxBeep(uint8_t kind) {
    if (g_pUI) g_pUI->TxBeep(kind);
}

void BTViewHost::SetMiniWinRefresh(uint32_t kind) {
    if (g_pUI) g_pUI->SetMiniWinRefresh(kind, 1);
}

uint8_t BTViewHost::DefaultView() {
    return g_pUI ? g_pUI->DefaultView : 0;
}

uint8_t BTViewHost::ViewID() {
    return g_pUI ? g_pUI->ViewID : 0;
}

uint8_t BTViewHost::ReturnViewID() {
    return g_pUI ? g_pUI->ReturnViewID : 0;
}

void BTViewHost::AudioOffProc(uint32_t ctrl) {
    if (g_pUI) g_pUI->AudioOffProc(ctrl);
}

uint32_t BTViewHost::GetSourcePlayState(uint8_t source) {
    return g_pUI ? g_pUI->GetSourcePlayState(source) : 0;
}

BOOL BTViewHost::IsNaviForground() {
    return g_pUI ? UI::IsNaviForground() : 0;
}

// [pending CMiniWin] the overlay's mini window (telephone layer 5, kinds 9 and 17); none yet.
BTMiniWin* BTViewHost::MiniWin() {
    return nullptr;
}

void BTViewHost::DrawBtIcon(BOOL present) {
    if (!g_pUI) return;
    if (CDDrawControl* osd = g_pUI->OsdControl()) osd->DrawBtIcon(present);
}

// The navigation program hears the connection state.
void BTViewHost::SendNaviSetting(uint32_t item) {
    if (NaviView* navi = g_pUI ? g_pUI->NaviObject() : nullptr) navi->SendNaviSetting(item);
}

// The upgrade view shows the module's progress.
void BTViewHost::OnBTUpgradeProgress(uint32_t a, uint32_t b) {
    if (g_pUI) g_pUI->OnBTUpgradeProgress(a, b);
}
