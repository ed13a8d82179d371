/*
 * Carries the Bluetooth view's requests to the running UI. The host's methods reach it through
 * g_pUI, and while that is null the getters answer 0 and the commands are dropped; only
 * ViewSendMessage goes straight to a static UI function without that test. MiniWin() hands out an
 * adapter that turns the telephone layer's calls into calls on CMiniWin, narrowing kind, layer and
 * param to eight bits on the way.
 */
#include "views/bt/bt_view_host.h"
#include "views/navi/navi_view.h"

#include "app/ui/ui.h"
#include "osd/manager/draw_control.h"
#include "osd/miniwin/mini_win.h"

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

namespace {

// The overlay's mini window, for the telephone layer.
class OverlayBTMiniWin final : public BTMiniWin {
public:
    void Show(uint32_t kind, uint32_t compact, uint32_t param, uint32_t force) override {
        if (CMiniWin* mini = CMiniWin::GetInstance())
            mini->Show(static_cast<uint8_t>(kind), compact, static_cast<uint8_t>(param), force);
    }
    void CloseLayer(uint32_t layer, BOOL reshow) override {
        if (CMiniWin* mini = CMiniWin::GetInstance()) mini->CloseLayer(static_cast<uint8_t>(layer), reshow);
    }
    void PushLayer(uint32_t layer) override {
        if (CMiniWin* mini = CMiniWin::GetInstance()) mini->PushLayer(static_cast<uint8_t>(layer));
    }
    int32_t TelephoneParam() override {
        const CMiniWin* mini = CMiniWin::PeekInstance();
        // CMiniWin marks "no call shown" with 255, the interface with -1: a parameter of 3 comes
        // back as 3, while 255 or a missing window gives -1.
        return mini && mini->CallParam() != 255 ? mini->CallParam() : -1;
    }
    BOOL Dismissed() override {
        const CMiniWin* mini = CMiniWin::PeekInstance();
        return mini && mini->CallDismissed() ? 1 : 0;
    }
    void ClearDismissed() override {
        if (CMiniWin* mini = CMiniWin::PeekInstance()) mini->ClearCallDismissed();
    }
};

}  // namespace

// The mini window once the video window has its overlay.
BTMiniWin* BTViewHost::MiniWin() {
    // One adapter without state of its own serves every caller, so nobody owns or deletes it. The
    // conditions are tested on each call and the answer can turn null again, so ask anew rather
    // than keep the pointer.
    static OverlayBTMiniWin s_mini;
    return g_pUI && g_pUI->m_pVideoWindow && g_pUI->OsdControl() ? &s_mini : nullptr;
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
