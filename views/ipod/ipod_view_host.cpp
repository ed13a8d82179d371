/*
 * Carries the iPod view's requests to the UI manager, the video window's overlay and the MCU
 * protocol. Each call looks its target up anew and keeps no state, so a host can be built at any
 * time, even as a short-lived temporary. Where a target is tested and found missing, a request is
 * dropped and a query answers 0 or false.
 */
#include "views/ipod/ipod_view_host.h"

#include "app/ui/ui.h"
#include "app/ui/ui_status.h"
#include "osd/manager/draw_control.h"
#include "protocol/mcu/protocol.h"
#include "views/video/video_window.h"

namespace {

constexpr uint32_t kMiniWiniPod = 3;

// Null when the UI manager, its video window or that window's renderer is missing; the overlay
// requests below all test for it.
CDDrawControl* Overlay() {
    VideoWindow* window = g_pUI ? g_pUI->m_pVideoWindow : nullptr;
    return window ? window->Renderer() : nullptr;
}

}  // namespace

void iPodViewHost::ViewSendMessage(uint32_t id, uint32_t a, uint32_t b) {
    UI::ViewSendMessage(id, a, b, 0);
}

void iPodViewHost::TxBeep(uint8_t kind) {
    if (g_pUI) g_pUI->TxBeep(kind);
}

void iPodViewHost::RequestInfoStrip(uint32_t code, uint32_t sub) {
    if (CDDrawControl* osd = Overlay()) osd->RequestInfoStrip(code, sub, 1);
}

void iPodViewHost::RefreshPlayButton() {
    if (CDDrawControl* osd = Overlay()) osd->RefreshiPodPlayButton();
}

void iPodViewHost::RefreshRepeatButton() {
    if (CDDrawControl* osd = Overlay()) osd->RefreshiPodRepeatButton();
}

void iPodViewHost::RefreshPlayTime() {
    if (CDDrawControl* osd = Overlay()) osd->RefreshiPodPlayTime(1);
}

void iPodViewHost::StopVideo() {
    if (g_pUI && g_pUI->m_pVideoWindow) g_pUI->m_pVideoWindow->StopVideo();
}

void iPodViewHost::RefreshMiniWin() {
    if (g_pUI) g_pUI->SetMiniWinRefresh(kMiniWiniPod, 1);
}

uint8_t iPodViewHost::ViewID() {
    return g_pUI ? g_pUI->ViewID : 0;
}

uint8_t iPodViewHost::DefaultView() {
    // 0 also stands for having no UI manager, so callers cannot tell the two apart.
    return g_pUI ? g_pUI->DefaultView : 0;
}

uint8_t iPodViewHost::PrevDefaultView() {
    return g_pUI ? g_pUI->PrevDefaultView : 0;
}

uint32_t iPodViewHost::DeviceStatus() {
    return ui_status::DeviceStatus();
}

uint32_t iPodViewHost::SysStatus() {
    return ui_status::SysStatus();
}

uint8_t iPodViewHost::FrontSource() {
    return ui_status::Read([](const SYSTEM_SETTINGS& s) { return s.byFrontSource; });
}

bool iPodViewHost::Parking() {
    CProtocol* protocol = RootProtocol();
    // Without a protocol object the answer is false, the same as a negative status.
    return protocol && protocol->GetParkingStatus();
}

bool iPodViewHost::TelephoneAudio() {
    CProtocol* protocol = RootProtocol();
    return protocol && protocol->IsCurrentTelAudioChannel();
}
