// UI: the camera screen (17) over whatever is shown: entering it on reverse gear or on request, and
// leaving it for the screen to return to (or the navigation program that was in front).
#include "app/home/home_view.h"
#include "app/main_window.h"
#include "app/ui/ui.h"
#include "app/ui/ui_status.h"
#include "osd/manager/draw_control.h"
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
        ui.ShowNaviView(1, 0);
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

constexpr uint32_t kSysCameraOpen = kSysCameraPicture | kSysCameraShown;

uint32_t CameraParam(uint32_t device, uint32_t sys) {
    return ((device & kDevReverseGear) ? 1u : 0u) | ((device & ui_status::kDevCameraPicture) ? 1u << 8 : 0u) |
           ((sys & kSysCameraManual) ? 1u << 16 : 0u);
}

}  // namespace

void UI::xIntoCamera() {
    CSystemData::WriteLog("xIntoCamera\n");
    if (!IsOverlayMode() && ShortCutMode == 1) ViewSendMessage(kMsgCameraShortCut, 0, 0, 0);
    CProtocol* protocol = RootProtocol();
    if (!protocol) return;
    uint32_t device = 0;
    uint32_t sys = 0;
    bool alreadyOpen = false;
    bool showNavi = false;
    enum class Open { None, Picture, Waiting } open = Open::None;
    {
        platform::os::LockGuard guard(protocol->m_csLock);
        SYSTEM_SETTINGS& s = protocol->m_SysSettings;
        alreadyOpen = (s.dwSysStatus & kSysCameraOpen) != 0;
        if (alreadyOpen) {
            if (s.dwSysStatus & kSysCameraShown) {
                if (s.dwDeviceStatus & ui_status::kDevCameraPicture) s.dwSysStatus |= kSysCameraPicture;
                if (s.dwSysStatus & kSysCameraPicture) s.dwSysStatus &= ~kSysCameraShown;
            }
            if ((s.dwSysStatus & kSysCameraManual) && (s.dwDeviceStatus & kDevReverseGear))
                s.dwSysStatus &= ~kSysCameraManual;  // the gear takes over
        } else if (s.dwDeviceStatus & ui_status::kDevCameraPicture) {
            s.dwSysStatus |= kSysCameraPicture;
            open = Open::Picture;
        } else if ((s.dwSysStatus & kSysCameraManual) || (s.dwDeviceStatus & kDevReverseGear)) {
            s.dwSysStatus |= kSysCameraShown;
            open = Open::Waiting;
        }
        device = s.dwDeviceStatus;
        sys = s.dwSysStatus;
        if (alreadyOpen) {
            const bool gearOrManual = (device & kDevReverseGear) || (sys & kSysCameraManual);
            showNavi = (s.dwVolumeOptions & kVolNaviBeforeCamera) && !gearOrManual;
            if (showNavi) s.dwVolumeOptions &= ~kVolNaviBeforeCamera;
        } else if (open != Open::None && (sys & kSysNaviOnTop)) {
            s.dwVolumeOptions |= kVolNaviBeforeCamera;
        }
    }
    if (alreadyOpen) {
        protocol->TxMpuDeviceStatusRep();
        ViewSendMessage(kMsgCameraState, 0,
                        ((device & kDevReverseGear) ? 1u : 0u) | ((sys & kSysCameraManual) ? 1u << 16 : 0u),
                        0);
        if (showNavi) ShowNaviView(1, 0);
        return;
    }
    if (open == Open::None) return;
    if (open == Open::Picture) {
        protocol->TxMpuDeviceStatusRep();
        if (m_pVideoWindow) m_pVideoWindow->HideOsd(1);
    } else if ((sys & kSysVideoPlaying) && m_pVideoWindow) {
        m_pVideoWindow->StopVideo();
    }
    OpenDUIView(kViewCamera, CameraParam(device, sys));
    if (sys & kSysNaviOnTop) ShowNaviView(0, 0);
}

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
        ShowNaviView(1, 0);
    } else if ((ReturnViewID == kViewHome || ReturnViewID == kViewSetup) && ReturnViewID != ViewID) {
        OpenUIView(ReturnViewID);
    } else {
        OpenHomeProgram(kViewHome);
    }
    return 1;
}
