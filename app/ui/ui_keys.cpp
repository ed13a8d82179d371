// UI manager: key input. MCU keys arrive as KeyInputEvents; KeyInputProc turns them into press,
// hold steps and release, and KeyProc handles the global keys itself (the table below) and hands
// every other key to the overlay, the current view and the disc view.
#include <functional>
#include <utility>

#include "app/base/media_face.h"
#include "app/antitheft/pwd_lock_view.h"
#include "app/base/view_base.h"
#include "app/home/home_view.h"
#include "app/ui/key_globals.h"
#include "app/ui/ui.h"
#include "app/ui/ui_status.h"
#include "osd/manager/draw_control.h"
#include "platform/os/clock.h"
#include "protocol/ipod/ipod_data.h"
#include "protocol/mcu/protocol.h"
#include "protocol/hd/hd_data.h"
#include "protocol/mpeg/mpeg.h"
#include "protocol/sxm/sxm_data.h"
#include "protocol/system_data.h"
#include "views/tv/tv_view.h"
#include "views/video/video_window.h"

using namespace ui_status;

namespace {

// MCU key codes that the global handling sends.
constexpr uint8_t kMcuKeyBeep = 165;     // value 0 normal, 1 error
constexpr uint8_t kMcuKeyAreaMode = 17;  // key 67 with sale area 1
constexpr uint8_t kBeepError = 1;
constexpr KeyCode kKeyPower = 1;
// Key 129 on the tuner screen is the tuner view's own band key.
constexpr KeyCode kTunerViewBandKey = 62;
// The rear source "off" and the id the layout is told for it.
constexpr uint8_t kRearOff = 0;
constexpr uint8_t kRearOffMessage = 68;

bool IsRelease(KeyState state) {
    return state == kKeyRelease;
}
// A release before the key was held 1 s.
bool IsShortRelease(KeyState state) {
    // KeyInputProc clears the count only after it has dispatched the release, so the length of the
    // hold is still known here: 0 or 1 is a short press, 2 or 3 is not.
    return state == kKeyRelease && g_KeyRepeatCount < 2;
}
bool IsDiscScreen(uint8_t id) {
    return id >= 1 && id <= 4;
}

// Runs a view's own handling of a key the dispatcher answers itself: the view must not beep for it.
BOOL WithBeepGateClosed(ViewBase* view, KeyCode key, KeyState state) {
    // A missing view counts as a key that was not used. The gate is set to 1 at the end rather
    // than to its earlier value, so call this only while the gate is open; inside DefaultKeyProc
    // it would let beeps through too early.
    if (!view) return 0;
    g_bBeepGate = 0;
    const BOOL used = view->KeyHandle(key, state);
    g_bBeepGate = 1;
    return used;
}

// Passing a null view is allowed and returns 0, "not used", so callers hand over view members
// without checking them first.
BOOL ViewKey(ViewBase* view, KeyCode key, KeyState state) {
    return view ? view->KeyHandle(key, state) : 0;
}

// --- the global keys ---

void PowerKey(UI& ui, KeyCode, KeyState state) {
    // The key state is not filtered: press, hold and release all set the status bit, and it is set
    // before PowerOffProc tells the views.
    ChangeSysStatus(kSysWaitPowerOff, true);
    ui.PowerOffProc(state);
}

void HomeKey(UI& ui, KeyCode, KeyState state) {
    ui.HomeKeyProc(state);
}

void VolumeChangeKey(UI& ui, KeyCode, KeyState state) {
    // Acts on release only, and applies the change before the volume display is opened.
    if (!IsRelease(state)) return;
    ui.ApplyVolumeChange();
    ui.ShowVolume();
}

void EqKey(UI& ui, KeyCode key, KeyState state) {
    // Without a default view, or with the camera shown for the gear, the key does nothing and
    // gives no beep. On the equalizer screen itself the key belongs to that view; from anywhere
    // else it opens the screen.
    if (!IsRelease(state) || ui.DefaultView == 0 || CameraWithGear()) return;
    if (ui.ViewID == kViewEQ) {
        WithBeepGateClosed(ui.CurrentViewObj, key, state);
    } else {
        ui.OpenUIView(kViewEQ);
    }
}

void VolumeKey(UI& ui, KeyCode, KeyState state) {
    if (!IsRelease(state)) return;
    ui.ShowVolume();
}

void PictureKey(UI& ui, KeyCode, KeyState state) {
    // No release filter here, because PictureKeyProc also acts while the key is still held.
    ui.PictureKeyProc(state);
}

void BTViewKey(UI& ui, KeyCode key, KeyState state) {
    // The Bluetooth view gets these keys whatever screen is shown, and in every key state.
    ViewKey(ui.m_pBTView, key, state);
}

void DiscMenuKey(UI& ui, KeyCode key, KeyState state) {
    // The test is on DefaultView, not ViewID, so the disc view still gets the key while another
    // screen lies over the disc source.
    if (IsRelease(state) && ui.DefaultView == kViewDisc) ViewKey(ui.m_pMpegView, key, kKeyRelease);
}

void TelAudioGuardedKey(UI& ui, KeyCode key, KeyState state) {
    CProtocol* protocol = RootProtocol();
    // While the telephone has the audio channel the key is swallowed. Otherwise it takes the same
    // path as a key that is not in the table.
    if (protocol && protocol->IsCurrentTelAudioChannel()) return;
    ui.DefaultKeyProc(key, state);
}

void ViewOnlyKey(UI& ui, KeyCode key, KeyState state) {
    // Unlike DefaultKeyProc, this offers the key to the current view alone, with no overlay before
    // it and no disc view after it. Only a short release runs with the beep gate closed; presses,
    // hold steps and the release after a long hold leave the view free to beep.
    if (NaviOnTop() || CameraShown()) return;
    if (IsShortRelease(state)) {
        WithBeepGateClosed(ui.CurrentViewObj, key, state);
    } else {
        ViewKey(ui.CurrentViewObj, key, state);
    }
}

void DiscKeypadKey(UI& ui, KeyCode, KeyState state) {
    if (!IsRelease(state)) return;
    // On the home screen the key leads back to the default view, except in camera mode, where it
    // only beeps. The disc's media type does not matter in this branch.
    if (ui.ViewID == kViewHome) {
        CProtocol* protocol = RootProtocol();
        if (protocol && protocol->IsCurrCameraMode()) {
            ui.TxBeep(kBeepError);
        } else {
            ui.OpenUIView(ui.DefaultView);
        }
        return;
    }
    // The disc's media type: DVD video (1 or 3) only.
    const uint8_t mediaType = ui.DiscMediaType();
    if (mediaType != 3 && mediaType != 1) {
        ui.TxBeep(kBeepError);
        return;
    }
    // With a fitting disc but no keypad on screen, the key ends here without a beep.
    if (CDDrawControl* osd = ui.OsdControl(); osd && osd->IsKeypadShown())
        ViewKey(ui.m_pMpegView, 50, kKeyRelease);
}

void MonitorHoldKey(UI& ui, KeyCode key, KeyState state) {
    // The half-second hold step toggles the monitor from its current status bit. The release is a
    // separate action: on view ids 1 to 4 it goes to the disc view, provided video is not off.
    if (state == kKeyHeldHalfSecond) {
        if (ui.m_pVideoWindow) ui.m_pVideoWindow->SwitchMonitor((SysStatus() & kSysMonitorOn) ? 0 : 1);
        return;
    }
    if (IsRelease(state) && IsDiscScreen(ui.ViewID)) {
        if (ui.m_pVideoWindow && !ui.m_pVideoWindow->IsVideoOff()) ViewKey(ui.m_pMpegView, key, kKeyRelease);
    }
}

void SetupKey(UI& ui, KeyCode, KeyState state) {
    if (!IsRelease(state)) return;
    // The key toggles: pressed on the setup screen it returns to the default view.
    ui.OpenUIView(ui.ViewID == kViewSetup ? ui.DefaultView : kViewSetup);
}

void AreaKey(UI& ui, KeyCode key, KeyState state) {
    if (!IsRelease(state)) return;
    const CSystemData* root = GetSystemDataPointer();
    CProtocol* protocol = RootProtocol();
    // Only sale area 1 turns the key into an MCU request. Without system data the area is unknown
    // and the key goes to the current view.
    if (root && root->m_byArea == 1) {
        if (protocol) protocol->TxMcuKeyReq(kMcuKeyAreaMode, 0);
    } else {
        ViewKey(ui.CurrentViewObj, key, kKeyRelease);
    }
}

void RearSourceKey(UI& ui, KeyCode, KeyState state) {
    ui.RearSourceKeyProc(state);
}

void RearZoneKey(UI& ui, KeyCode key, KeyState state) {
    // The rear source decides who handles the key, whatever the front shows. For the disc sources
    // 1, 3 and 4 a refused key beeps, but a missing disc object stays silent; a rear source
    // without a case here, such as 0 for off, beeps.
    switch (Read([](const SYSTEM_SETTINGS& s) { return s.byRearSource; })) {
        case 1:
        case 3:
        case 4:
            if (ui.MpegObject() && !ui.DiscRearKeyHandle(key, state)) ui.TxBeep(kBeepError);
            break;
        case 2:
            if (MediaFace* media = ui.MediaObject()) media->RearKeyHandle(key, state);
            break;
        case 8:
            if (TvView* tv = ui.TvObject()) tv->RearKeyHandle(key, state);
            break;
        case 16:
            ui.iPodRearKeyHandle(key, state);
            break;
        default:
            ui.TxBeep(kBeepError);
            break;
    }
    (void)key, (void)state;
}

// The table entry itself is the effect: key 123 is consumed in KeyProc and so does not reach
// DefaultKeyProc and the views.
void NothingKey(UI&, KeyCode, KeyState) {}

void NaviKey(UI& ui, KeyCode, KeyState state) {
    ui.NaviKeyProc(state);
}

void TunerKey(UI& ui, KeyCode, KeyState state) {
    if (!IsRelease(state) || CameraWithGear()) return;
    if (ui.ViewID == kViewTuner) {
        // On its own screen the tuner gets the key translated from 129 to 62, with the gate closed
        // so that the view does not beep for it.
        WithBeepGateClosed(ui.CurrentViewObj, kTunerViewBandKey, kKeyRelease);
    } else {
        if (ui.m_pVideoWindow) ui.m_pVideoWindow->SwitchSource(5);
    }
}

void DiscSourceKey(UI& ui, KeyCode, KeyState state) {
    if (!IsRelease(state) || CameraWithGear()) return;
    if (ui.m_pVideoWindow) ui.m_pVideoWindow->SwitchSource(1);
}

void ModeKey(UI& ui, KeyCode, KeyState state) {
    ui.ModeKeyProc(state);
}

// The wanted state comes with the key in g_dwKeyData: 0 switches the monitor on, any other value
// off. As this sets a state and does not toggle, a press and a release carrying the same data ask
// for the same thing twice.
void MonitorKey(UI& ui, KeyCode, KeyState) {
    if (ui.m_pVideoWindow) ui.m_pVideoWindow->SwitchMonitor(g_dwKeyData == 0 ? 1 : 0);
}

void TelephoneKey(UI& ui, KeyCode, KeyState state) {
    if (!IsRelease(state) || CameraWithGear()) return;
    if (ui.m_pVideoWindow) ui.m_pVideoWindow->SwitchSource(15);
}

void NaviProcessKey(UI& ui, KeyCode, KeyState state) {
    ui.NaviProcessKeyProc(state);
}

constexpr KeyCode kPowerKey = 1;

using KeyHandler = void (*)(UI& ui, KeyCode key, KeyState state);
// KeyProc searches the table from the top and stops at the first match, so a second entry for the
// same key would have no effect. Handlers receive every key state and must filter for release
// themselves.
struct GlobalKey {
    KeyCode key;
    KeyHandler handler;
};
// The keys the UI manager handles itself; every other key gets the default handling.
constexpr GlobalKey kGlobalKeys[] = {
    {kPowerKey, PowerKey},      {2, HomeKey},          {3, VolumeChangeKey}, {4, EqKey},
    {7, VolumeKey},      {8, VolumeKey},        {12, PictureKey},     {14, BTViewKey},
    {15, BTViewKey},     {16, HomeKey},         {31, DiscMenuKey},    {44, TelAudioGuardedKey},
    {49, ViewOnlyKey},   {50, DiscKeypadKey},   {57, MonitorHoldKey}, {58, SetupKey},
    {67, AreaKey},       {68, BTViewKey},       {69, RearSourceKey},  {70, RearZoneKey},
    {71, RearZoneKey},   {72, RearZoneKey},     {123, NothingKey},    {128, NaviKey},
    {129, TunerKey},     {130, DiscSourceKey},  {132, ModeKey},       {133, MonitorKey},
    {134, TelephoneKey}, {135, NaviProcessKey},
};

}  // namespace

// Steps from the current source through next() until a source is available or the cycle reaches
// off. With from 2, next giving 3 and then 4, and only 4 available, the result is 4. The starting
// source itself can come back if the cycle returns to it.
uint8_t UI::NextRearSource(uint8_t from, const std::function<uint8_t(uint8_t)>& next,
                           const std::function<bool(uint8_t)>& available) {
    // Every id is visited at most once: a cycle of unavailable sources ends at rear off.
    uint8_t id = from;
    // 256 is the number of values a uint8_t can hold, so the loop ends even if next() never yields
    // 0.
    for (unsigned step = 0; step < 256; ++step) {
        id = next(id);
        // Off needs no availability check; it ends the search at once.
        if (id == kRearOff || available(id)) return id;
    }
    return kRearOff;
}

void UI::RequestNextRearSource(const std::function<uint8_t(uint8_t)>& next,
                               const std::function<bool(uint8_t)>& available) {
    CProtocol* protocol = RootProtocol();
    if (!protocol) return;
    // Both sources are taken in one read so that they belong together; the MCU request carries the
    // pair, with the front source unchanged.
    const auto [front, rear] =
        Read([](const SYSTEM_SETTINGS& s) { return std::pair(s.byFrontSource, s.byRearSource); });
    const uint8_t id = NextRearSource(rear, next, available);
    // Only the layout is given 68 for off. The MCU request below keeps the plain id 0.
    ViewSendMessage(kMsgRearSource, id == kRearOff ? kRearOffMessage : id, 0, 0);
    protocol->TxMcuSourceReq(front, id);
}

void UI::RearSourceKeyProc(KeyState state) {
    if (!IsShortRelease(state) || !HomeObject()) return;
    RequestNextRearSource(&HomeView::GetNextRearSource,
                          [](uint8_t id) { return HomeView::IsProgramAvailable(id, 1) != 0; });
}

// The gate is closed while views handle keys that are answered elsewhere, and a beep requested in
// that time is dropped, not delayed.
void UI::TxBeep(uint8_t kind) {
    if (g_bBeepGate != 1) return;
    if (CProtocol* protocol = RootProtocol()) protocol->TxMcuKeyReq(kMcuKeyBeep, kind);
}

void UI::KeyInputProc(uint8_t key, uint8_t state, uint32_t data, uint8_t origin) {
    // Stored before the dispatch, because handlers take no data argument: MonitorKey reads the
    // value and HomeKeyProc the origin from these globals.
    g_dwKeyData = data;
    g_byKeySource = origin;
    switch (state) {
        case 0:  // a single press
            // A single press has no separate down event, so the handlers see just a release.
            HeldKey = 0;
            KeyProc(key, kKeyRelease);
            break;
        case 1:  // pressed
            KeyHeldState = 1;
            HeldKey = key;
            KeyDownTick = platform::os::TickCount();
            KeyProc(key, kKeyPress);
            break;
        case 2:  // released: the release belongs to the key that was held
            KeyHeldState = 2;
            // HeldKey is used instead of the reported key. If 7 was pressed and the release
            // arrives with code 0, the handlers still get the release of 7.
            KeyProc(HeldKey, kKeyRelease);
            HeldKey = key;
            // This has to follow KeyProc. Cleared earlier, the count would make IsShortRelease
            // treat the end of a long hold as a short press.
            g_KeyRepeatCount = 0;
            break;
        default:
            break;
    }
}

// The order matters: the lock screen comes first, then the table of global keys, then the default
// path. The result is 1 in all cases, so it does not tell whether a view used the key.
BOOL UI::KeyProc(KeyCode key, KeyState state) {
    // The lock screen is left only with the password: it swallows every key but power.
    if (key != kPowerKey) {
        if (PwdLockView* lock = PwdLockObject(); lock && lock->HoldsKeys()) {
            lock->KeyHandle(key, state);
            return 1;
        }
    }
    for (const GlobalKey& k : kGlobalKeys) {
        if (k.key == key) {
            k.handler(*this, key, state);
            return 1;
        }
    }
    DefaultKeyProc(key, state);
    return 1;
}

void UI::DefaultKeyProc(KeyCode key, KeyState state) {
    // Without a current view and with view id 0 there is nobody to take the key.
    if (!CurrentViewObj && ViewID == 0) return;
    // The gate stays closed until the last line of this method. A return added in between would
    // leave TxBeep mute for later keys.
    g_bBeepGate = 0;
    const uint32_t sys = SysStatus();
    // With the OSD bit set and no camera picture, the key is offered in turn to a visible overlay,
    // the current view and, if the disc is the rear source, the disc view; each gets it only if
    // the one before did not use it. In the other cases only OverlayKeyProc sees it.
    if ((sys & kSysOsdState) && !(sys & kSysCameraPicture)) {
        BOOL used = 0;
        if (CDDrawControl* osd = OsdControl(); osd && osd->IsOverlayShown())
            used = OverlayKeyProc(key, state);
        if (!used) used = ViewKey(CurrentViewObj, key, state);
        if (!used && Read([](const SYSTEM_SETTINGS& s) { return s.byRearSource; }) == kViewDisc)
            ViewKey(m_pMpegView, key, state);
    } else {
        OverlayKeyProc(key, state);
    }
    g_bBeepGate = 1;
}

BOOL UI::OverlayKeyProc(KeyCode key, KeyState state) {
    if (CDDrawControl* osd = OsdControl(); osd && osd->IsPictureAdjustShown()) {
        // Keys 47, 48 step the selected row, 45, 46 move the selection; the page swallows every key.
        constexpr struct {
            KeyCode key;
            uint32_t index;
        } kPictureKeys[] = {{47, 0}, {48, 1}, {45, 2}, {46, 3}};
        for (const auto& row : kPictureKeys)
            if (row.key == key) osd->PictureAdjustKey(row.index, state);
        return 1;
    }
    // Returning 0 lets DefaultKeyProc go on to the current view. Without the OSD bit the key is
    // instead sent to the layout as a message and counts as used, even if no element takes it.
    if (SysStatus() & kSysOsdState) return 0;
    ViewSendMessage(kMsgUnhandledKey, key, state, 0);
    return 1;
}

// Tells the views and the linked data objects one after the other; those that do not exist are
// skipped. The views receive the key state, while the iPod, HD and SXM calls carry none and run
// for each state that PowerKey passes on.
void UI::PowerOffProc(KeyState state) {
    ViewKey(m_pBTView, kKeyPower, state);
    m_dwFlags |= kUIFlagPowerOffWait;
    ViewKey(m_pNaviView, kKeyPower, state);
    if (CSystemData* root = GetSystemDataPointer(); root && root->m_piPodData)
        root->m_piPodData->ProcessPowerOff();
    if (CSystemData* root = GetSystemDataPointer(); root && root->m_pHDData) root->m_pHDData->HdLinkExit();
    ViewKey(m_pMediaView, kKeyPower, state);
    ViewKey(m_pDabView, kKeyPower, state);
    if (CSystemData* root = GetSystemDataPointer(); root && root->m_pSXmData) root->m_pSXmData->SxmLinkExit(1);
}

// The key's origin swaps the meaning. From origin 0 a short press works the short cuts and a
// half-second hold goes home; from other origins a short press goes home at once. In reverse gear
// the key is ignored.
void UI::HomeKeyProc(KeyState state) {
    if (ReverseGear()) return;
    if (IsShortRelease(state)) {
        if (g_byKeySource == 0) {
            ShortCutKeyProc();
        } else {
            GoHome();
        }
    } else if (state == kKeyHeldHalfSecond) {
        ++g_KeyRepeatCount;  // so that the release after the hold does nothing
        if (g_byKeySource == 0) GoHome();
    }
}

// The tests run from special to general: short cuts in mode 3 on the home screen, then the OSD
// menu in overlay mode, then the layout's bar, which closes if a mode is set and opens if it is 0.
void UI::ShortCutKeyProc() {
    if (ShortCutMode == 3 && ViewID == kViewHome) {
        ViewSendMessage(kMsgHomeShortCut, 16, 2, 0);
    } else if (IsOverlayMode()) {
        if (CDDrawControl* osd = OsdControl()) {
            // OSD mode 16 with the overlay visible means that the menu is already open, so the
            // same key closes it.
            if (osd->IsOverlayShown() && osd->GetOsdMode() == 16) {
                osd->CloseShortcutMenu();
            } else {
                osd->ShowShortcutMenu();
            }
        }
    } else if (ShortCutMode != 0) {
        // On the home screen the availability message follows the bar when closing and goes ahead
        // of it when opening.
        ViewSendMessage(kMsgShortCutBar, 0, 0, 0);
        if (ViewID == kViewHome) ViewSendMessage(kMsgSourceAvailable, 255, 255, 0);
    } else {
        if (ViewID == kViewHome) ViewSendMessage(kMsgSourceAvailable, 0, 0, 0);
        ViewSendMessage(kMsgShortCutBar, 1, 0, 0);
    }
}

// Only closes, so it can be called before any change of screen: with mode 0 it does nothing. It
// does not touch the OSD menu of the overlay mode.
void UI::CloseShortCutBar() {
    if (ShortCutMode == 0) return;
    if (ShortCutMode == 3 && ViewID == kViewHome) {
        ViewSendMessage(kMsgHomeShortCut, 16, 2, 0);
    } else {
        ViewSendMessage(kMsgShortCutBar, 0, 0, 0);
    }
}

void UI::GoHome() {
    // The flag makes UIResume skip reopening the old view when hiding navigation brings the layout
    // back, since the target is chosen below. Both ways out of this method must clear it again.
    m_dwFlags |= kUIFlagHomeKey;
    if (IsNaviForground()) ShowNaviView(0, 0);
    // Navigation is already hidden at this point; with the camera shown for the gear, nothing
    // further is changed.
    if (CameraWithGear()) {
        m_dwFlags &= ~kUIFlagHomeKey;
        return;
    }
    ShowMediaVideo(0, 0);
    CloseShortCutBar();
    // Already at home, there is no view to change: a manual camera is left by opening the home
    // view again, and keys from origin 1 or 3 only send the short cut message.
    if (ViewID == kViewHome) {
        if (!NaviOnTop()) {
            if (SysStatus() & kSysCameraManual) {
                OpenUIView(kViewHome);
            } else if (g_byKeySource == 1 || g_byKeySource == 3) {
                ViewSendMessage(kMsgHomeShortCut, 16, 2, 0);
            }
        }
    } else if (IsSourceSwitchBlocked(0, kViewHome)) {
        TxBeep(kBeepError);
    } else {
        OpenUIView(kViewHome);
    }
    m_dwFlags &= ~kUIFlagHomeKey;
}

void UI::PictureKeyProc(KeyState state) {
    if (IsShortRelease(state)) {
        // A short press toggles the picture page in overlay mode. Outside it, the OSD bit decides
        // whether the volume overlay view is opened or destroyed.
        if (IsOverlayMode()) {
            if (CDDrawControl* osd = OsdControl(); osd && osd->IsPictureAdjustShown()) {
                osd->ResetOsd();
                // Setting the bit again after the reset sends later keys back to the current view;
                // without it DefaultKeyProc would stop at OverlayKeyProc.
                ChangeSysStatus(kSysOsdState, true);
            } else if (osd) {
                const MediaFace* media = MediaObject();
                // The page is opened with 1 when navigation is in front or view 2 is showing video
                // from a file, otherwise with 0.
                const bool ownVideo = ViewID == 2 && media && media->IsVideoShown() && media->IsVideoFile();
                osd->OpenPictureAdjust(NaviOnTop() || ownVideo ? 1 : 0);
            }
        } else if (SysStatus() & kSysOsdState) {
            uint32_t videoShown = 0;
            if (m_pVideoWindow && !m_pVideoWindow->IsVideoOff()) videoShown = 1;
            OpenDUIView(kViewVolumeOverlay, videoShown);
        } else {
            DestroyUIView(kViewVolumeOverlay);
        }
    }
    if (g_KeyRepeatCount == 2) {  // held 1 s
        // Moving the count from 2 to 3 makes this run once per hold, and 3 still keeps the
        // following release from counting as short.
        g_KeyRepeatCount = 3;
        TakeScreenshot();
    }
}

void UI::ModeKeyProc(KeyState state) {
    if (IsShortRelease(state)) {
        // With a default view below the first front program the key toggles the source menu, and
        // leaving the menu falls back to home if no default view is set. With a higher one it
        // toggles between that program and home.
        if (DefaultView < kFirstFrontProgram) {
            if (ViewID == kViewSourceMenu) {
                OpenUIView(DefaultView != 0 ? DefaultView : kViewHome);
            } else {
                OpenUIView(kViewSourceMenu);
            }
        } else {
            OpenUIView(ViewID == DefaultView ? kViewHome : DefaultView);
        }
    }
    if (g_KeyRepeatCount == 2) {  // held 1 s: the monitor goes off
        g_KeyRepeatCount = 3;
        if (m_pVideoWindow) m_pVideoWindow->SwitchMonitor(0);
    }
}
