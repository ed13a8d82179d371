// UI: services that views, pages and the overlay call on the UI manager: the media library's own
// video, the wide-screen setting, Bluetooth queries, keys for a source's view, the wallpapers' reset,
// the AV inputs' picture and the program's mute.
#include <iterator>

#include "app/base/view_base.h"
#include "app/home/home_view.h"
#include "app/main_window.h"
#include "app/ui/ui.h"
#include "app/ui/ui_status.h"
#include "app/upgrade/upgrade_view.h"
#include "app/wallpaper/wallpaper_view.h"
#include "protocol/bt/bt_data.h"
#include "protocol/mcu/protocol.h"
#include "protocol/system_data.h"

namespace {

constexpr uint8_t kViewMedia = 2;
constexpr uint8_t kSourceMedia = 2;
constexpr uint8_t kBeepNormal = 0;

// The picture bit of dwDeviceStatus that each AV input's screen watches.
struct AvInputSignal {
    uint8_t view;
    uint32_t signal;
};
constexpr AvInputSignal kAvInputSignals[] = {
    {12, 1u << 12},
    {13, 1u << 14},
    {14, 1u << 16},
};

}  // namespace

// --- the media library's own video ---

void UI::ShowMediaVideo(BOOL show, BOOL stop) {
    CProtocol* protocol = RootProtocol();
    const bool cameraWanted = protocol && protocol->IsCurrCameraMode();
    const bool showOnMediaScreen = show == 1 && !cameraWanted && ViewID == kViewMedia;
    bool hideOwnVideo = false;  // show 0 while a video file plays in the media library's own video
    if (show == 0 && IsMediaVideoShown()) {
        // [pending MediaView] hideOwnVideo = the media view's video-shown byte
    }
    if (showOnMediaScreen || hideOwnVideo) {
        if (stop) {
            if (m_pMediaView) {
                // [pending MediaView] m_pMediaView->StopMedia(0)
            }
        } else if (m_pMediaView) {
            // [pending MediaView] m_pMediaView->ShowMediaVideo(show)
        }
    } else if (stop && m_pMediaView) {
        // [pending MediaView] m_pMediaView->StopMedia(0)
    }
}

BOOL UI::IsMediaVideoOnFront(uint32_t mode) {
    if (mode > 1) return 0;
    CProtocol* protocol = RootProtocol();
    if (!protocol) return 0;
    if (mode == 0 && protocol->IsCurrCameraMode()) {
        // The camera needs the video overlay: the media view lets it go.
        if (m_pMediaView) {
            // [pending MediaView] m_pMediaView->ReleaseVideoOverlay(0)
        }
        return 0;
    }
    if (protocol->GetFrontSource() != kSourceMedia) return 0;
    return IsMediaVideoShown() ? 1 : 0;
}

// --- wide screen ---

BOOL UI::GetWideScreen() {
    CProtocol* protocol = RootProtocol();
    if (!protocol) return 1;
    return protocol->GetVideoWideScreen() ? 1 : 0;
}

BOOL UI::SetWideScreen(BOOL on) {
    if (CProtocol* protocol = RootProtocol()) protocol->SetVideoWideScreen(on != 0);
    return 0;
}

// --- Bluetooth ---

// UI::IsBTConnected and UI::GetBTServiceSupport ask the Bluetooth view: they live with the table of
// screens (view_table.cpp), the one unit that knows the views' classes.

// --- the rest ---

BOOL UI::SourceKeyHandle(uint8_t source, KeyCode key, KeyState state) {
    ViewBase* view = GetSourceView(source);
    return view ? view->KeyHandle(key, state) : 0;
}

void UI::ResetHomeLayout() {
    if (HomeObject()) HomeView::ResetLayout();
}

void UI::ResetWallpapers() {
    if (WallpaperView* wallpaper = WallpaperObject()) wallpaper->ResetWallpapers();
}

BOOL UI::IsNoVideoSignal() {
    CProtocol* protocol = RootProtocol();
    if (!protocol) return 0;
    platform::os::LockGuard guard(protocol->m_csLock);
    const uint32_t device = protocol->m_SysSettings.dwDeviceStatus;
    if (protocol->IsCurrCameraMode()) return (device & ui_status::kDevCameraPicture) ? 0 : 1;
    for (const AvInputSignal& input : kAvInputSignals) {
        if (input.view == DefaultView) return (device & input.signal) ? 0 : 1;
    }
    return 0;
}

void UI::TxMute() {
    TxBeep(kBeepNormal);
    CProtocol* protocol = RootProtocol();
    if (!protocol) return;
    {
        platform::os::LockGuard guard(protocol->m_csLock);
        protocol->m_SysSettings.dwMpuStatus ^= kMpuMute;
    }
    xReportDeviceState();
}

void UI::OnBTUpgradeProgress(uint32_t kind, uint32_t value) {
    UpgradeView* view = UpgradeObject();
    CBTData* bt = pSystemData ? pSystemData->m_pBTData : nullptr;
    // Only while the module's update runs (its flag 5).
    if (view && bt && bt->GetBluetoothFlag(5)) view->OnBTProgress(kind, value);
}
