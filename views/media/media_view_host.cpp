/*
 * Connects the media view to the rest of the program: the UI object, the overlay control, the
 * protocol's settings and the system data. These are reached through global pointers that may be
 * null, so the methods test them first and then do nothing or answer a neutral value. Status
 * gathers what the view needs to decide on into one copy, while the setters write single states
 * back.
 */
#include "views/media/media_view_host.h"

#include "app/main_window.h"
#include "app/ui/ui.h"
#include "app/ui/ui_status.h"
#include "osd/manager/draw_control.h"
#include "platform/os/clock.h"
#include "protocol/bt/bt_data.h"
#include "protocol/system_data.h"
#include "views/navi/navi_view.h"
#include "views/video/video_window.h"

namespace {

constexpr uint32_t kMiniWinKindMedia = 4;

// Null without a UI; callers test the result before they use it.
CDDrawControl* Osd() {
    return g_pUI ? g_pUI->OsdControl() : nullptr;
}

}  // namespace

void MediaViewHost::ViewSendMessage(uint32_t id, uint32_t a, uint32_t b) {
    UI::ViewSendMessage(id, a, b, 0);
}

void MediaViewHost::TxBeep(uint8_t kind) {
    if (g_pUI) g_pUI->TxBeep(kind);
}

uint8_t MediaViewHost::ViewID() {
    // The 0 answered without a UI differs from kMediaViewId (2), so the media view then behaves as
    // if it were not displayed.
    return g_pUI ? g_pUI->ViewID : 0;
}

uint8_t MediaViewHost::DefaultView() {
    return g_pUI ? g_pUI->DefaultView : 0;
}

uint8_t MediaViewHost::PrevDefaultView() {
    return g_pUI ? g_pUI->PrevDefaultView : 0;
}

BOOL MediaViewHost::NaviInFront() {
    return UI::IsNaviForground();
}

BOOL MediaViewHost::NaviFinished() {
    // Without a navigation program there is nothing to wait for; with one, its window is ready.
    if (!g_pUI || !g_pUI->IsProgramAvailable(kViewNavi)) return 1;
    // A navigation program that is available but has no view object yet counts as not finished.
    NaviView* navi = g_pUI->NaviObject();
    return navi && navi->GetNaviFlag(5) ? 1 : 0;
}

MediaStatus MediaViewHost::Status() {
    MediaStatus status;
    CProtocol* protocol = RootProtocol();
    if (!protocol) return status;
    {
        // The lock covers only the five settings, so they belong to the same moment; it is
        // released before the volume and telephone audio are asked for. The result is a snapshot
        // and does not follow later changes.
        platform::os::LockGuard guard(protocol->m_csLock);
        const SYSTEM_SETTINGS& s = protocol->m_SysSettings;
        status.sysStatus = s.dwSysStatus;
        status.deviceStatus = s.dwDeviceStatus;
        status.mpuStatus = s.dwMpuStatus;
        status.frontSource = s.byFrontSource;
        status.rearSource = s.byRearSource;
    }
    status.volume = protocol->GetMultiVolume(0);
    status.telAudio = protocol->IsCurrentTelAudioChannel();
    if (const CSystemData* root = GetSystemDataPointer()) {
        status.module = root->m_byModule;
        status.area = root->m_byArea;
    }
    return status;
}

void MediaViewHost::SetMediaState(uint8_t state) {
    CProtocol* protocol = RootProtocol();
    if (!protocol) return;
    // The same lock that Status takes to read these settings.
    platform::os::LockGuard guard(protocol->m_csLock);
    protocol->m_SysSettings.byMediaState = state;
}

void MediaViewHost::SetMediaViewOpen(bool on) {
    ui_status::ChangeSysStatus(kSysMediaViewOpen, on);
}

void MediaViewHost::SetCardPresent(bool present) {
    // This is the bit ViewEnter and OpenView test for a card. It changes before the report is
    // sent, so that the report can carry the new state.
    ui_status::ChangeMpuStatus(kMpuStorageCard, present);
    if (CProtocol* protocol = RootProtocol()) protocol->TxMpuDeviceStatusRep();
}

void MediaViewHost::DetectInsertedDevice() {
    if (CProtocol* protocol = RootProtocol()) protocol->DetectInsertedDevice();
}

uint8_t MediaViewHost::BTCallState() {
    const CSystemData* root = GetSystemDataPointer();
    int state = 0;
    // Missing data and a failed query both answer 0, the same as a real state 0; AudioOffProc
    // sends no key for it.
    if (!root || !root->m_pBTData || !root->m_pBTData->GetCallState(&state)) return 0;
    return static_cast<uint8_t>(state);
}

void MediaViewHost::RequestInfoStrip(uint32_t code) {
    if (CDDrawControl* osd = Osd()) osd->RequestInfoStrip(code, 0, 1);
}

void MediaViewHost::CloseOsdIfShown() {
    CDDrawControl* osd = Osd();
    if (osd && osd->IsOverlayShown()) osd->CloseOsd();
}

void MediaViewHost::ResetOsd() {
    if (CDDrawControl* osd = Osd()) osd->ResetOsd();
}

void MediaViewHost::ReleaseVideoOverlay(BOOL release) {
    if (CDDrawControl* osd = Osd()) osd->ReleaseVideoOverlay(release);
}

void MediaViewHost::RefreshMiniWin() {
    if (g_pUI) g_pUI->SetMiniWinRefresh(kMiniWinKindMedia, 1);
}

BOOL MediaViewHost::VideoWindowOff() {
    // A missing window counts as off, but StartVideoWindow then has nothing to start and does
    // nothing.
    return !g_pUI || !g_pUI->m_pVideoWindow || g_pUI->m_pVideoWindow->IsVideoOff();
}

void MediaViewHost::StartVideoWindow() {
    if (g_pUI && g_pUI->m_pVideoWindow) g_pUI->m_pVideoWindow->Play();
}

void MediaViewHost::Log(const char* text) {
    // The text goes in as an argument, so a percent sign in it is printed and not read as a
    // format.
    CSystemData::WriteLog("%s", text);
}

void MediaViewHost::Sleep(uint32_t ms) {
    // Blocks the calling thread for the whole time; StopMedia uses it on the main thread.
    platform::os::Sleep(ms);
}

platform::win::WindowHandle MediaViewHost::MainWindow() {
    return g_hMainWnd;
}
