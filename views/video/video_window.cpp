/*
 * Puts the video picture on the screen and looks after the backlight, monitor state, picture
 * levels, source changes and on-screen display around it. Play and StopVideo move the window
 * between shown and stopped; media video goes to the UI manager, the rest to SelectVideoChannel,
 * which picks a channel from a snapshot of the settings. SwitchVideoChannel then drives the
 * processor and the overlay, and remembers channel and mode so that a repeated request changes
 * nothing. Change runs setting writes and MCU requests under the protocol's lock. Disc flags and
 * iPod state come through a replaceable function table.
 */
#include "views/video/video_window.h"

#include <iterator>

#include "app/main_window.h"
#include "app/ui/key_globals.h"
#include "app/ui/ui.h"
#include "app/ui/ui_status.h"
#include "osd/manager/draw_control.h"
#include "osd/manager/osd_page_hooks.h"
#include "platform/board/board.h"
#include "protocol/ipod/ipod_data.h"
#include "protocol/mcu/protocol.h"
#include "protocol/system_data.h"
#include "protocol/video/tw_ctrl.h"
#include "views/disc/mpeg_view.h"

using platform::os::LockGuard;

namespace {

// The disc view's one-shot video flags, read and cleared through the UI manager's disc view; the
// docked player's entries go to the iPod client.
uint8_t DiscVideoFlag(uint8_t index) {
    MpegView* disc = g_pUI ? g_pUI->MpegObject() : nullptr;
    return disc ? disc->GetVideoFlag(index) : 0;
}
void ClearDiscVideoFlag(uint8_t index) {
    if (MpegView* disc = g_pUI ? g_pUI->MpegObject() : nullptr) disc->SetVideoFlag(index, 0);
}
uint32_t ProgramiPodPlayingMedia() {
    CSystemData* root = pSystemData;
    return root && root->m_piPodData ? root->m_piPodData->GetCurrPlayingMedia() : 0;
}
void ProgramSetiPodFlag(uint8_t flag, uint8_t on) {
    CSystemData* root = pSystemData;
    if (root && root->m_piPodData) root->m_piPodData->SetiPodFlag(flag, on != 0);
}

const VideoWindowPeers kProgramPeers{&DiscVideoFlag, &ClearDiscVideoFlag, &ProgramiPodPlayingMedia,
                                     &ProgramSetiPodFlag};
// Never null: InstallVideoWindowPeers puts the program's table back when given null. Single
// entries may be null, so the users here test each before calling it.
const VideoWindowPeers* g_peers = &kProgramPeers;

constexpr uint8_t kViewTv = 8;
constexpr uint8_t kViewiPod = 16;
constexpr uint8_t kViewiPodVideo = 21;
constexpr uint8_t kSourceMedia = 2;
constexpr uint8_t kiPodVideoFlag = 11;
constexpr uint8_t kKeyMonitor = 170;
constexpr uint8_t kSettingsGroupVideo = 8;
constexpr uint8_t kBeepError = 1;
constexpr uint8_t kKeyOriginRemote = 1;
constexpr uint32_t kDevAngleIcon = 1u << 21;
constexpr uint32_t kMpuDiscChanger = 1u << 8;
constexpr uint32_t kVideoParkingRule = 1u << 1;
constexpr uint32_t kCameraMirrored = 1u << 2;
// The dimmer mode takes bits 11 and 12 of dwGeneralFlags: a value of 0x1000 shifted by 11 gives
// mode 2.
constexpr unsigned kDimmerModeShift = 11;
constexpr uint32_t kVideoWidth = 800, kVideoHeight = 480;
constexpr uint32_t kMouseMove = 0x200, kMouseDown = 0x201, kMouseUp = 0x202;

// Input whose format byte the MCU reports for the view shown (the camera is input 1).
struct FormatRow {
    uint8_t view;
    uint8_t input;
};
constexpr FormatRow kFormatInputs[] = {{12, 0}, {13, 2}, {14, 4}, {kViewTv, 3}, {kViewiPod, 5}};
constexpr uint8_t kCameraInput = 1;
constexpr uint8_t kDefaultFormat = 1;

// Disc video flags raised over video and the information strip each one brings.
struct FlagStrip {
    uint8_t flag;
    uint32_t strip;
};
constexpr FlagStrip kFlagStrips[] = {{1, 40}, {3, 43}, {4, 42}};

// Neighbours: previous and next, each with its form while the disc changer bit is set.
struct NearRow {
    uint8_t source;
    uint8_t previous, previousWithChanger;
    uint8_t next, nextWithChanger;
};
// Only the rows for 5 and 18 change with the disc changer bit: 8 then replaces 18 before 5, and
// replaces 5 after 18.
constexpr NearRow kNeighbours[] = {
    {1, 5, 5, 2, 2},      {2, 1, 1, 3, 3},      {3, 2, 2, 15, 15},  {5, 18, 8, 1, 1},   {8, 18, 18, 1, 1},
    {12, 15, 15, 13, 13}, {13, 12, 12, 18, 18}, {15, 3, 3, 12, 12}, {18, 13, 13, 5, 8},
};
static_assert(std::size(kNeighbours) == 9);

CProtocol* Protocol() {
    return RootProtocol();
}

// f(SYSTEM_SETTINGS&) under the protocol's lock; nothing without a protocol.
template <class F>
void Change(F&& f) {
    // f runs with the lock held, so a stored value and its MCU request go through as one step.
    // Keep f short, with calls to the board left outside it.
    if (CProtocol* protocol = Protocol()) {
        LockGuard guard(protocol->m_csLock);
        f(protocol->m_SysSettings, *protocol);
    }
}

bool DimmerNight(const SYSTEM_SETTINGS& s) {
    // Mode 2 is always night and mode 1 always day; 0 and 3 follow the illumination signal.
    // ApplyBacklight differs for mode 3, where it leaves the light alone.
    const uint32_t mode = (s.dwGeneralFlags >> kDimmerModeShift) & 3u;
    const bool night = (s.dwDeviceStatus & kDevIllumination) != 0;
    return mode == 2 || ((mode == 0 || mode == 3) && night);
}

}  // namespace

const VideoWindowPeers& CurrentVideoWindowPeers() {
    return *g_peers;
}

void InstallVideoWindowPeers(const VideoWindowPeers* peers) {
    g_peers = peers ? peers : &kProgramPeers;
}

VideoWindow::VideoWindow() {
    // A manager that exists already (another window's, in tests) stays its owner's.
    const bool existed = CDDrawControl::PeekInstance() != nullptr;
    m_pRenderer = CDDrawControl::GetInstance();
    m_bOwnsRenderer = m_pRenderer && !existed;
}

VideoWindow::~VideoWindow() {
    // The one manager of the process, as it is now (a test may have made it again meanwhile).
    if (m_bOwnsRenderer) delete CDDrawControl::PeekInstance();
    m_pRenderer = nullptr;
}

CDDrawControl* VideoWindow::Renderer() const {
    // m_pRenderer only tells whether the window got a manager. The current one is looked up on
    // each call, so a manager that was deleted or made again leaves no dangling pointer in use.
    return m_pRenderer ? CDDrawControl::PeekInstance() : nullptr;
}

CTWCtrl* VideoWindow::xTWCtrl() {
    return pSystemData ? pSystemData->m_pTWCtrl : nullptr;
}

// --- the picture ---

void VideoWindow::Play() {
    UI* ui = g_pUI;
    if (m_byState == kVideoStateShown) {
        if (ui_status::CameraShown()) SelectVideoChannel();
        if (ui && ui->IsMediaVideoOnFront(1)) {
            ui->ShowMediaVideo(1, 0);
            ui_status::ChangeSysStatus(kSysVideoPlaying, true);
        }
    } else {
        // With navigation on top the picture does not start, except for the camera. The return
        // comes before m_byState is set, so a later call still takes this path.
        if (!ui_status::CameraShown() && ui_status::NaviOnTop()) return;
        m_byState = kVideoStateShown;
        // Media video is shown through the UI manager, so no input channel is chosen for it. This
        // branch must set the playing bit itself; in the other one SelectVideoChannel does so.
        if (ui && ui->IsMediaVideoOnFront(0)) {
            ui->ShowMediaVideo(1, 0);
            ui_status::ChangeSysStatus(kSysVideoPlaying, true);
        } else {
            SelectVideoChannel();
        }
        UI::DestroyUIView(kViewVolumeOverlay);
    }
    if (!Renderer()) return;
    if (Renderer()->IsOverlayShown()) Renderer()->ResetOsd();
    const uint8_t view = ui ? ui->ViewID : 0;
    // Views 8 to 10 get the scan progress shown while a DVB-T scan runs. This comes after ResetOsd
    // above, so the reset cannot act on the newly shown page.
    if (view >= 8 && view <= 10 && Renderer()->IsDvbtScanning() && !ui_status::NaviOnTop() &&
        !ui_status::CameraShown()) {
        if (const auto hook = OsdPageHooks().dvbtShowScanProgress) hook(*Renderer());
    }
}

void VideoWindow::StopVideo() {
    if (m_byState == kVideoStateStopped || !(ui_status::SysStatus() & kSysVideoPlaying)) return;
    m_byState = kVideoStateStopped;
    ui_status::ChangeSysStatus(kSysVideoPlaying, false);
    if (Renderer() && Renderer()->IsOverlayShown()) Renderer()->ResetOsd();
    if (IsMediaVideoShown()) {
        if (g_pUI) g_pUI->ShowMediaVideo(0, 0);
    } else {
        SwitchVideoChannel(kVideoChannelNone);
    }
}

void VideoWindow::SelectVideoChannel() {
    struct Snapshot {
        uint8_t front = 0;
        bool wide = false;
        bool camera = false;
        uint8_t item1 = 0;
    };
    // One short look at the settings; the docked player is asked outside the lock.
    const Snapshot s = ui_status::Read([](const SYSTEM_SETTINGS& st) {
        return Snapshot{st.byFrontSource, (st.dwVideoOptions & 1u) != 0,
                        (st.dwSysStatus & kSysCameraPicture) != 0, st.byVideoItem1};
    });
    const uint8_t view = g_pUI ? g_pUI->ViewID : 0;
    const bool iPodView = view == kViewiPod || view == kViewiPodVideo;
    const VideoWindowPeers& peers = CurrentVideoWindowPeers();
    bool iPodVideo = false;
    if (iPodView && peers.iPodPlayingMedia) iPodVideo = peers.iPodPlayingMedia() == 1;

    uint8_t channel = kVideoChannelNone;
    // Sources 1 to 4 and the iPod views take the inner choice unless the camera is up. Front
    // source 3 outside the iPod views, with wide set, gives kVideoChannelDiscWide; an iPod view
    // playing video gives an AV channel instead.
    if (!s.camera && ((s.front >= 1 && s.front <= 4) || iPodView)) {
        if (iPodVideo) {
            if (peers.setiPodFlag) peers.setiPodFlag(kiPodVideoFlag, 1);
            channel = s.wide ? kVideoChannelAvWide : kVideoChannelAv;
        } else if (s.front == kSourceMedia) {
            channel = kVideoChannelNone;  // the program plays the card's video itself
        } else {
            channel = s.wide ? kVideoChannelDiscWide : kVideoChannelDisc;
        }
    } else {
        // A non-zero item1 setting overrides the reported format: item1 at 2 with a reported 1
        // gives one of the AvOther channels. The TV view and the camera take the wide form
        // whatever the wide setting is.
        const uint8_t format = s.item1 != 0 ? s.item1 : GetInputFormat();
        const bool tvOrCamera = view == kViewTv || s.camera;
        if (format == 1)
            channel = (tvOrCamera || s.wide) ? kVideoChannelAvWide : kVideoChannelAv;
        else
            channel = (tvOrCamera || s.wide) ? kVideoChannelAvOtherWide : kVideoChannelAvOther;
    }
    // Set even when the channel is kVideoChannelNone, since StopVideo returns early without this
    // bit.
    ui_status::ChangeSysStatus(kSysVideoPlaying, true);
    SwitchVideoChannel(channel);
}

void VideoWindow::SwitchVideoChannel(uint8_t channel) {
    const auto [camera, mirrored] = ui_status::Read([](const SYSTEM_SETTINGS& s) {
        return std::pair<bool, bool>((s.dwSysStatus & kSysCameraPicture) != 0,
                                     (s.dwCameraOptions & kCameraMirrored) != 0);
    });
    // Mirroring applies only to the camera's picture. The mode is worked out apart from the
    // channel because it can change while the channel stays the same, and then only the processor
    // is told.
    const uint8_t mode =
        (channel != kVideoChannelNone && camera && mirrored) ? kVideoModeMirrored : kVideoModeNormal;
    CTWCtrl* tw = xTWCtrl();
    // The order matters: the old overlay goes off and the backlight to 0, then the processor
    // switches, the new overlay comes on and the light returns last, so the change happens in the
    // dark. If no overlay was showing, the backlight is not touched.
    if (channel != m_byCurrChannel) {
        bool backlightOff = false;
        if (Renderer() && Renderer()->IsVideoOverlayShown()) {
            Renderer()->VideoOverlayOff();
            platform::board::SetBackLight(0);
            backlightOff = true;
        }
        // The camera's picture must be there the moment the processor routes it.
        if (camera && channel != kVideoChannelNone && Renderer())
            Renderer()->VideoOverlayOn(kVideoWidth, kVideoHeight, channel);
        if (tw) tw->SwitchTW8816Channel(channel, mode);
        if (!camera && channel != kVideoChannelNone && Renderer())
            Renderer()->VideoOverlayOn(kVideoWidth, kVideoHeight, channel);
        if (backlightOff) ApplyBacklight(1);
        m_byCurrChannel = channel;
        m_bySwitchMode = mode;
        if (channel == kVideoChannelNone) {
            if (const auto set = CurrentVideoWindowPeers().setiPodFlag) set(kiPodVideoFlag, 0);
        }
    } else if (mode != m_bySwitchMode) {
        if (tw) tw->SwitchTW8816Channel(m_byCurrChannel, mode);
        m_bySwitchMode = mode;
    }
}

// --- sources ---

void VideoWindow::SwitchSource(uint8_t source) {
    UI* ui = g_pUI;
    if (source == kViewTv) {
        // The TV source is not requested from here: with the disc changer bit nothing happens.
        if (ui_status::MpuStatus() & kMpuDiscChanger) return;
        if (ui) ui->TxBeep(kBeepError);
        return;
    }
    if (source == kViewNavi) {
        if (ui && ui->IsNaviAvailable()) {
            Change([](SYSTEM_SETTINGS& s, CProtocol& p) { p.TxMcuSourceReq(kViewNavi, s.byRearSource); });
        } else if (ui) {
            ui->TxBeep(kBeepError);
        }
        return;
    }
    if (ui) {
        if (source == ui->ViewID) return;
        if (source == ui->DefaultView) ui->OpenUIView(source);
    }
    Change([source](SYSTEM_SETTINGS& s, CProtocol& p) { p.TxMcuSourceReq(source, s.byRearSource); });
}

void VideoWindow::SwitchPendingSource() {
    // Nothing pending asks for no source (0 is no source).
    if (m_byPendingSource == 0) return;
    const uint8_t source = m_byPendingSource;
    // Cleared before the switch, so a pending source set while SwitchSource runs is not lost.
    m_byPendingSource = 0;
    SwitchSource(source);
}

// --- monitor and backlight ---

void VideoWindow::ApplyBacklight(BOOL on) {
    if (!on) {
        platform::board::SetBackLight(0);
        return;
    }
    struct Light {
        bool allowed = false;
        uint32_t mode = 3;
        uint8_t level = 0;
    };
    const Light light = ui_status::Read([](const SYSTEM_SETTINGS& s) {
        Light l;
        l.allowed = (s.dwDeviceStatus & kDevAccOn) != 0 && (s.dwSysStatus & kSysWaitPowerOff) == 0;
        l.mode = (s.dwGeneralFlags >> kDimmerModeShift) & 3u;
        const bool night = (s.dwDeviceStatus & kDevIllumination) != 0;
        // Mode 2, or mode 0 with the illumination on, takes the night level; mode 0 with it off
        // and mode 1 take the day level. For mode 3 the level is worked out but not used, because
        // of the return below.
        l.level = (l.mode == 2 || (l.mode == 0 && night)) ? s.byDimmerNight : s.byDimmerDay;
        return l;
    });
    if (!light.allowed || light.mode == 3) return;
    platform::board::SetBackLight(light.level);
}

BOOL VideoWindow::SwitchMonitor(BOOL on) {
    const uint32_t device = ui_status::DeviceStatus();
    if (on && !(device & kDevAccOn)) return 0;
    // A repeated call answers 1 without a second MCU key request. Switching on without ACC was
    // refused above with 0, while switching off is allowed.
    if (((ui_status::SysStatus() & kSysMonitorOn) != 0) == (on != 0)) return 1;
    bool camera = false;
    Change([&](SYSTEM_SETTINGS& s, CProtocol& p) {
        // The bit and the key request change even when the camera is shown; after that, switching
        // off returns 0 with the backlight left as it is.
        s.dwSysStatus = on ? (s.dwSysStatus | kSysMonitorOn) : (s.dwSysStatus & ~kSysMonitorOn);
        p.TxMcuKeyReq(kKeyMonitor, on ? 0 : 1);
        camera = (s.dwSysStatus & kSysCameraPicture) != 0;
    });
    // The camera's picture keeps the screen lit.
    if (camera && !on) return 0;
    ApplyBacklight(on);
    if (on && !camera && g_pUI && g_pUI->ViewID == kViewMpu) g_pUI->ExitMpuView();
    return 1;
}

// --- picture settings ---

void VideoWindow::xSetPicture(void (CTWCtrl::*write)(uint8_t), uint8_t SYSTEM_SETTINGS::*field,
                              uint8_t value) {
    // A level beyond the tables is refused whole: nothing written, stored or sent.
    if (value >= CTWCtrl::kLevelCount) return;
    if (CTWCtrl* tw = xTWCtrl()) (tw->*write)(value);
    Change([&](SYSTEM_SETTINGS& s, CProtocol& p) {
        if (s.*field == value) return;
        s.*field = value;
        p.TxMcuSetSettingReq(kSettingsGroupVideo, 0);
    });
}

void VideoWindow::SetBrightness(uint8_t value) {
    xSetPicture(&CTWCtrl::SetVideoBrightness, &SYSTEM_SETTINGS::byVideoBrightness, value);
}
void VideoWindow::SetContrast(uint8_t value) {
    xSetPicture(&CTWCtrl::SetVideoContrast, &SYSTEM_SETTINGS::byVideoContrast, value);
}
void VideoWindow::SetSaturation(uint8_t value) {
    xSetPicture(&CTWCtrl::SetVideoSaturation, &SYSTEM_SETTINGS::byVideoSaturation, value);
}

uint8_t VideoWindow::GetBrightness() const {
    return CTWCtrl::ClampLevel(ui_status::Read([](const SYSTEM_SETTINGS& s) { return s.byVideoBrightness; }));
}
uint8_t VideoWindow::GetContrast() const {
    return CTWCtrl::ClampLevel(ui_status::Read([](const SYSTEM_SETTINGS& s) { return s.byVideoContrast; }));
}
uint8_t VideoWindow::GetSaturation() const {
    return CTWCtrl::ClampLevel(ui_status::Read([](const SYSTEM_SETTINGS& s) { return s.byVideoSaturation; }));
}

void VideoWindow::SetBackLightLevel(uint8_t level) {
    // The level goes into the field for the dimmer state of this moment, the same choice
    // GetBackLightLevel makes. The board is set between the two locked steps, so the protocol's
    // lock is not held during that call.
    Change([level](SYSTEM_SETTINGS& s, CProtocol&) {
        (DimmerNight(s) ? s.byDimmerNight : s.byDimmerDay) = level;
    });
    platform::board::SetBackLight(level);
    Change([](SYSTEM_SETTINGS&, CProtocol& p) { p.TxMcuSetSettingReq(kSettingsGroupVideo, 0); });
}

uint8_t VideoWindow::GetBackLightLevel() const {
    return ui_status::Read(
        [](const SYSTEM_SETTINGS& s) { return DimmerNight(s) ? s.byDimmerNight : s.byDimmerDay; });
}

// --- queries ---

BOOL VideoWindow::IsVideoOff() const {
    // The camera's picture counts as off here: with it up the answer is 1 even in the shown state,
    // which keeps Update from putting disc strips over it.
    if (m_byState != kVideoStateShown) return 1;
    return ui_status::CameraShown() ? 1 : 0;
}

BOOL VideoWindow::IsVideoBlockedByParking() const {
    // Blocking needs the rule bit on, the parking brake off and reverse gear out. With the rule on
    // and the brake off, selecting reverse gives 0.
    return ui_status::Read([](const SYSTEM_SETTINGS& s) {
        return (s.dwVideoOptions & kVideoParkingRule) != 0 && (s.dwDeviceStatus & kDevParkingBrake) == 0 &&
               (s.dwDeviceStatus & kDevReverseGear) == 0;
    })
               ? 1
               : 0;
}

uint8_t VideoWindow::GetInputFormat() const {
    const uint8_t view = g_pUI ? g_pUI->ViewID : 0;
    return ui_status::Read([view](const SYSTEM_SETTINGS& s) -> uint8_t {
        if (s.dwSysStatus & kSysCameraPicture) return s.abyVideoFormat[kCameraInput];
        for (const FormatRow& row : kFormatInputs)
            if (row.view == view) return s.abyVideoFormat[row.input];
        return kDefaultFormat;
    });
}

BOOL VideoWindow::IsOsdShown() const {
    return Renderer() ? Renderer()->IsOverlayShown() : 0;
}
BOOL VideoWindow::IsVideoOverlayShown() const {
    return Renderer() ? Renderer()->IsVideoOverlayShown() : 0;
}
BOOL VideoWindow::IsKeypadShown() const {
    return Renderer() ? Renderer()->IsKeypadShown() : 0;
}

uint32_t VideoWindow::GetNearViewInfo(uint8_t source, bool discChangerBit) {
    for (const NearRow& row : kNeighbours) {
        if (row.source != source) continue;
        // Previous goes in the high 16 bits and next in the low ones: source 5 gives 0x00120001
        // without the changer bit and 0x00080001 with it. An unlisted source, such as 7, comes
        // back as its own neighbour, 0x00070007.
        const uint32_t previous = discChangerBit ? row.previousWithChanger : row.previous;
        const uint32_t next = discChangerBit ? row.nextWithChanger : row.next;
        return previous << 16 | next;
    }
    return static_cast<uint32_t>(source) << 16 | source;
}

uint8_t VideoWindow::GetSourceNextViewInfo(uint8_t source) {
    const auto* at = std::find(kSourceRotation.begin(), kSourceRotation.end(), source);
    if (at == kSourceRotation.end() || !g_pUI) return kRotationFallback;
    // The search starts after source and does not wrap round: when no later entry is available the
    // fallback is the answer, as it is for a source outside the rotation.
    for (++at; at != kSourceRotation.end(); ++at)
        if (g_pUI->IsProgramAvailable(*at)) return *at;
    return kRotationFallback;
}

// --- overlay ---

void VideoWindow::HideOsd(uint32_t mode) {
    if (!Renderer()) return;
    Renderer()->m_byAutoHideCountdown = 0;
    Renderer()->m_bySubTick = 0;
    Renderer()->CloseOsd();
    if (mode == 1) Renderer()->ClearMiniWinShown();
}

void VideoWindow::ForwardTouch(uint32_t message, platform::win::WParam wParam, platform::win::LParam lParam) {
    if (!Renderer() || (message != kMouseMove && message != kMouseDown && message != kMouseUp)) return;
    if (Renderer()->WndEventProc(message, static_cast<uint32_t>(wParam), static_cast<uint32_t>(lParam)) == -1)
        HideOsd(0);
}

void VideoWindow::Update() {
    if (!Renderer()) return;
    // While the overlay is up an update only runs its timer; the angle icon and the strips wait
    // until it is gone, and disc flags are not cleared here meanwhile.
    if (Renderer()->IsOverlayShown()) {
        Renderer()->OnTimer();
        return;
    }
    if (ui_status::DeviceStatus() & kDevAngleIcon) {
        LockGuard guard(m_csLock);
        Renderer()->ShowAngleIcon();
    }
    if (g_byKeySource != kKeyOriginRemote || IsVideoOff()) return;
    const VideoWindowPeers& peers = CurrentVideoWindowPeers();
    if (!peers.discVideoFlag) return;
    for (const FlagStrip& f : kFlagStrips) {
        if (!peers.discVideoFlag(f.flag)) continue;
        Renderer()->ShowInfoStrip(f.strip, 0, 1);
        // Cleared once the strip has been asked for, so a raised flag brings it once; without this
        // hook it would come again on later updates while the flag stays set.
        if (peers.clearDiscVideoFlag) peers.clearDiscVideoFlag(f.flag);
    }
}
