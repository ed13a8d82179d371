/*
 * Carries the DAB view's requests to the UI manager, the overlay's mini window and the radio
 * settings. Without a UI manager the beep and the refresh are dropped, DefaultView reads 0 and
 * MiniWin answers null; ViewSendMessage is a static call and makes no such check here.
 */
#include "views/dab/dab_view_host.h"

#include "app/ui/ui.h"
#include "osd/miniwin/mini_win.h"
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

namespace {

// The overlay's mini window, for the DAB announcements.
class OverlayDabMiniWin final : public DabMiniWin {
public:
    void Show(uint32_t kind, uint32_t compact, uint32_t param, uint32_t force) override {
        if (CMiniWin* mini = CMiniWin::GetInstance())
            mini->Show(static_cast<uint8_t>(kind), compact, static_cast<uint8_t>(param), force);
    }
    void CloseLayer(uint32_t layer, BOOL reshow) override {
        if (CMiniWin* mini = CMiniWin::GetInstance()) mini->CloseLayer(static_cast<uint8_t>(layer), reshow);
    }
    BOOL ShowsDabAnnouncement() override {
        CMiniWin* mini = CMiniWin::PeekInstance();
        return mini && (mini->IsShowingParam(kMiniWinAnnouncement, mini->Compact(), 2) ||
                        mini->IsShowingParam(kMiniWinAnnouncement, mini->Compact(), 3));
    }
};

}  // namespace

// The mini window once the video window has its overlay.
DabMiniWin* DabViewHost::MiniWin() {
    // The object holds no state, so one instance can serve every call. Whether it is handed out is
    // decided afresh each time, so a caller should ask again instead of keeping the pointer.
    static OverlayDabMiniWin s_mini;
    return g_pUI && g_pUI->m_pVideoWindow && g_pUI->OsdControl() ? &s_mini : nullptr;
}

bool DabViewHost::TunerTaSetting() {
    return (ReadRadioSettings().rdsOptions & kRdsOptionTa) != 0;
}
