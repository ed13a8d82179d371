// UI: the volume display, the volume of the players whose volume the program sets itself (the docked
// iPod and Pandora player, the media library of the SD card) and the navigation voice that lowers
// them while it speaks.
#include <mutex>

#include "app/base/media_face.h"
#include "app/ui/ui.h"
#include "views/navi/navi_view.h"
#include "app/ui/ui_status.h"
#include "osd/manager/draw_control.h"
#include "platform/win/window.h"
#include "protocol/ipod/ipod_data.h"
#include "protocol/pandora/pndr_data.h"
#include "protocol/mcu/protocol.h"
#include "protocol/system_data.h"
#include "osd/miniwin/mini_win.h"

namespace {

// Volume types of CProtocol::GetMultiVolumeType.
constexpr int kVolumeMain = 0;
constexpr int kVolumeNavi = 3;

// Sources whose players follow the main volume.
constexpr uint8_t kSourceMedia = 2;
constexpr uint8_t kSourceTelephone = 15;
constexpr uint8_t kSourceiPod = 16;
constexpr uint8_t kSourcePandora = 22;

// SYSTEM_SETTINGS::dwVolumeOptions bits 0 and 1: navigation voice mixing; 1 lowers the players while
// the navigation voice plays.
constexpr uint32_t kNaviMixMask = 3;
constexpr uint32_t kNaviMixLowerPlayers = 1;
// The players go down by this many fade steps under the navigation voice.
constexpr uint32_t kNaviFadeSteps = 8;

// The parameter of the layout's volume screen: volume | type << 8 | not muted << 15 | 1 << 16.
constexpr uint32_t VolumeScreenParam(uint32_t volume, uint32_t type, uint32_t notMuted) {
    return volume | type << 8 | notMuted << 15 | 1u << 16;
}

// The docked player (iPod or Pandora through the docking library) is in use.
bool DockedPlayerInUse() {
    CSystemData* root = GetSystemDataPointer();
    if (!root) return false;
    bool inUse = false;
    if (root->m_piPodData) {
        inUse = root->m_piPodData->GetiPodFlag(kiPodFlagSourceEntered);
    }
    if (!inUse && root->m_pPndrData) {
        inUse = root->m_pPndrData->GetPndrStatusFlag(kPndrFlagEntered);
    }
    return inUse;
}

uint32_t NaviMixMode() {
    return ui_status::Read([](const SYSTEM_SETTINGS& s) { return s.dwVolumeOptions & kNaviMixMask; });
}

// The navigation module setting (CSystemData::m_byModule); 0 leaves the players alone.
uint8_t Module() {
    CSystemData* root = GetSystemDataPointer();
    return root ? root->m_byModule : 0;
}

// The volume change posted to the main window and not yet applied: the window it went to, null for
// none. A window handle is never reused, so a post that died with its window does not block the next.
std::mutex g_volumePostLock;
platform::win::WindowHandle g_volumePostedTo = nullptr;

uint32_t VolumeChangeMessage() {
    static const uint32_t message = platform::win::RegisterWindowMessage(u"UIVolumeChange");
    return message;
}

}  // namespace

// --- the volume display ---

void UI::ShowVolume() {
    CProtocol* protocol = RootProtocol();
    if (!protocol) return;
    const uint32_t notMuted =
        ui_status::Read([](const SYSTEM_SETTINGS& s) { return s.Audio.byMute == 0 ? 1u : 0u; });
    const uint32_t type = static_cast<uint32_t>(protocol->GetMultiVolumeType()) & 0x7F;
    const uint32_t volume = protocol->GetMultiVolume(static_cast<int>(type));
    if (IsOverlayMode()) {
        const uint32_t maxVolume =
            ui_status::Read([](const SYSTEM_SETTINGS& s) { return s.Audio.byMaxVolume; });
        if (CDDrawControl* osd = OsdControl(); m_pVideoWindow && osd)
            osd->ShowVolumeBar(type, volume, maxVolume, notMuted, 0, 0);
    } else {
        OpenDUIView(kViewVolumeOverlay, VolumeScreenParam(volume, type, notMuted));
    }
    ViewSendMessage(kMsgVolume, notMuted, volume, 0);
    if (NaviView* navi = NaviObject()) navi->SendNaviSetting(1);
}

// --- the players' volume ---

void UI::ApplyVolumeChange() {
    CProtocol* protocol = RootProtocol();
    if (!protocol) return;
    const int type = protocol->GetMultiVolumeType();
    if (type == kVolumeMain) {
        const uint8_t front = protocol->GetFrontSource();
        if (front == kSourceiPod || front == kSourcePandora || front == kSourceTelephone ||
            DockedPlayerInUse()) {
            if (CSystemData* root = GetSystemDataPointer(); root && root->m_piPodData)
                root->m_piPodData->RefreshiPodVolumeControl();
        }
        if (front == kSourceMedia || front == kSourceTelephone) {
            if (MediaFace* media = MediaObject()) media->ApplyVolume();
        }
    } else if (type == kVolumeNavi) {
        if (NaviView* navi = NaviObject()) navi->SetNaviVolume(protocol->GetMultiVolume(kVolumeNavi));
    }
}

BOOL UI::PostVolumeChange() {
    const uint32_t message = VolumeChangeMessage();
    const platform::win::WindowHandle window = platform::win::GetMainWindow();
    if (!message || !window) return 0;
    std::lock_guard<std::mutex> guard(g_volumePostLock);
    // One change on its way is enough: it applies whatever volume is current when it arrives.
    if (g_volumePostedTo == window) return 1;
    if (!platform::win::PostMessage(window, message, 0, 0)) return 0;
    g_volumePostedTo = window;
    return 1;
}

BOOL UI::IsVolumeChangeMessage(uint32_t message) {
    const uint32_t volumeMessage = VolumeChangeMessage();
    return volumeMessage != 0 && message == volumeMessage ? 1 : 0;
}

BOOL UI::OnVolumeChangeMessage() {
    {
        // Cleared first: a volume answer that arrives while this one is applied is posted again.
        std::lock_guard<std::mutex> guard(g_volumePostLock);
        g_volumePostedTo = nullptr;
    }
    if (g_pUI) g_pUI->ApplyVolumeChange();
    return 0;
}

// --- the navigation voice ---

void UI::NaviVoiceProc(BOOL on) {
    CProtocol* protocol = RootProtocol();
    if (!protocol) return;
    if (on == 1) {
        protocol->SetMpuStatusFlag(0, true);
        SetPlayerNaviAttenuation(1);
        if (NaviView* navi = NaviObject()) {
            navi->CancelMpuStatusTimeout();
            navi->SetNaviVolume(protocol->GetMultiVolume(kVolumeNavi));
        }
        return;
    }
    bool prompting = false;  // navigation flags 0 and 4
    if (NaviView* navi = NaviObject()) prompting = navi->GetNaviFlag(0) || navi->GetNaviFlag(4);
    if (prompting) return;
    protocol->SetMpuStatusFlag(0, false);
    if (NaviView* navi = NaviObject(); protocol->GetMpuStatusFlag(1) && navi) navi->StartMpuStatusTimeout(500);
    SetPlayerNaviAttenuation(0);
}

void UI::SetPlayerNaviAttenuation(BOOL on) {
    CProtocol* protocol = RootProtocol();
    if (!protocol || Module() == 0) return;
    if (on && NaviMixMode() != kNaviMixLowerPlayers) return;
    [[maybe_unused]] const uint32_t fade = on ? kNaviFadeSteps : 0;
    const uint8_t volume = protocol->GetMultiVolume(kVolumeMain);
    if (ui_status::SysStatus() & kSysMediaViewOpen) {
        if (MediaFace* media = MediaObject()) media->ApplyVolumeFaded(volume, fade);
    } else if (DockedPlayerInUse()) {
        if (CSystemData* root = GetSystemDataPointer(); root && root->m_piPodData)
            root->m_piPodData->SetiPodVolume(volume, static_cast<uint8_t>(fade));
    }
}

uint32_t UI::GetNaviAttenuation() {
    CProtocol* protocol = RootProtocol();
    if (!protocol || Module() == 0 || !protocol->GetMpuStatusFlag(0)) return 0;
    if ((ui_status::SysStatus() & kSysMediaViewOpen) || DockedPlayerInUse()) return kNaviFadeSteps;
    return 0;
}

void UI::OnNaviMixSetting(BOOL mute) {
    CProtocol* protocol = RootProtocol();
    if (!protocol) return;
    const uint8_t naviVolume = mute ? 0 : protocol->GetMultiVolume(kVolumeNavi);
    if (protocol->GetMpuStatusFlag(0)) {
        SetPlayerNaviAttenuation(NaviMixMode() == kNaviMixLowerPlayers ? 1 : 0);
        if (NaviView* navi = NaviObject()) navi->SetNaviVolume(naviVolume);
        return;
    }
    // The navigation window takes a volume only while the voice flag is set: set it for the change.
    protocol->SetMpuStatusFlag(0, true);
    if (NaviView* navi = NaviObject()) navi->SetNaviVolume(naviVolume);
    protocol->SetMpuStatusFlag(0, false);
}

void UI::OnNaviPromptSetting(uint32_t state) {
    if (state != 2) return;
    if (m_pVideoWindow) {
        CMiniWin* mini = CMiniWin::PeekInstance();
        if (mini && mini->IsShowing(kMiniWinNavigation, mini->Compact())) mini->CloseLayer(4, 1);
    }
}
