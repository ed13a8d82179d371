// UI: the parts of the camera and navigation hand-over that the layout calls ("CameraExit",
// "ExitMpuView", "IsNaviForground"). Entering the camera and bringing the navigation program to the
// front belong to the hand-over itself; until the navigation controller is there, the program is
// never in front and nothing is shown again here.
#include "app/home/home_view.h"
#include "app/main_window.h"
#include "app/ui/ui.h"
#include "app/ui/ui_status.h"
#include "protocol/mcu/protocol.h"
#include "protocol/system_data.h"
#include "views/video/video_window.h"
#include "osd/miniwin/mini_win.h"

namespace {

constexpr uint8_t kViewMedia = 2;
constexpr uint8_t kViewScreenOff = 95;
// Return views above this one are system screens: the video they showed is stopped.
constexpr uint8_t kLastSourceView = 24;
// CSystemData::m_byModule: the model whose sources are reopened through the home view's short cuts.
constexpr uint8_t kShortCutModule = 3;
// dwVolumeOptions bit 4: the navigation program was in front when the camera came.
constexpr uint32_t kVolNaviBeforeCamera = 1u << 4;

void StopVideo(UI& ui) {
    if (ui.m_pVideoWindow) {
        ui.m_pVideoWindow->StopVideo();
    }
}

void OpenHomeProgram(uint8_t program) {
    HomeView::OpenProgram(program, kProgramOpen);
}

// Back from the camera to a source: the navigation program when it was in front before the camera
// (and the gear is out), else the source through the home view.
void ReturnToSource(UI& ui, uint8_t view) {
    const bool naviBefore = ui_status::Read([](const SYSTEM_SETTINGS& s) {
        return (s.dwVolumeOptions & kVolNaviBeforeCamera) != 0 && (s.dwDeviceStatus & kDevReverseGear) == 0;
    });
    if (naviBefore) {
        if (ui.m_pNaviView) {
            // [pending UI] ui.ShowNaviView(1, 0)
        }
        ui_status::ChangeBits(&SYSTEM_SETTINGS::dwVolumeOptions, kVolNaviBeforeCamera, false);
        return;
    }
    CSystemData* root = GetSystemDataPointer();
    if (root && root->m_byModule == kShortCutModule) {
        HomeView::ShortCutEntrySource(view);
    } else {
        OpenHomeProgram(view);
    }
}

}  // namespace

BOOL UI::IsNaviForground() {
    return ui_status::NaviOnTop() ? 1 : 0;
}

void UI::CameraCleanup() {
    if (CProtocol* protocol = RootProtocol()) {
        ui_status::ChangeSysStatus(kSysCameraPicture | kSysCameraShown | kSysCameraManual, false);
        protocol->TxMpuDeviceStatusRep();
    }
    if (m_pVideoWindow) {
        if (CMiniWin* mini = CMiniWin::PeekInstance(); mini && mini->TopLayer() > 1) mini->Refresh(1);
    }
}

BOOL UI::CameraExit() {
    CSystemData::WriteLog("CameraExit() - NaviTop: %d\n", IsNaviForground());
    const uint32_t sys = ui_status::SysStatus();
    if ((sys & kSysCameraManual) && (sys & kSysCameraShown)) {
        // A manual camera still waiting for its picture: only its state goes.
        CameraCleanup();
        return 0;
    }
    CameraCleanup();
    if (IsNaviForground()) {
        StopVideo(*this);
        return 1;
    }
    if (ReturnViewID == 0) {
        StopVideo(*this);
        OpenHomeProgram(kViewHome);
        return 1;
    }
    if (ReturnViewID > kLastSourceView || (ReturnViewID == kViewMedia && IsMediaVideoShown()))
        StopVideo(*this);
    if (ViewID == kViewDisplayOff || ViewID == kViewScreenOff) {
        OpenUIView(ViewID);
        return 1;
    }
    if (ViewID == DefaultView) {
        ReturnToSource(*this, ViewID);
        return 1;
    }
    if (ReturnViewID == kViewMpu) {
        OpenHomeProgram(kViewHome);
    } else {
        ReturnToSource(*this, ReturnViewID);
    }
    return 1;
}

BOOL UI::ExitMpuView() {
    if (ReturnViewID == kViewNavi) {
        if (m_pNaviView) {
            // [pending UI] ShowNaviView(1, 0)
        }
    } else if ((ReturnViewID == kViewHome || ReturnViewID == kViewSetup) && ReturnViewID != ViewID) {
        OpenUIView(ReturnViewID);
    } else {
        OpenHomeProgram(kViewHome);
    }
    return 1;
}
