// UI manager: the 100 ms tick and its watchers (clock, power-off, backlight, screen-off, camera
// picture, source availability, amplifier warning, ignition).
#include <iterator>
#include <tuple>
#include <utility>

#include "app/base/media_face.h"
#include "app/base/view_base.h"
#include "views/navi/navi_view.h"
#include "app/ui/key_globals.h"
#include "app/ui/ui.h"
#include "app/ui/ui_status.h"
#include "osd/manager/draw_control.h"
#include "platform/board/board.h"
#include "platform/os/clock.h"
#include "protocol/bt/bt_data.h"
#include "protocol/dab/dab_data.h"
#include "protocol/mcu/protocol.h"
#include "protocol/store/data_manager.h"
#include "protocol/sxm/sxm_data.h"
#include "protocol/system_data.h"
#include "views/sxm/sxm_view.h"
#include "views/video/video_window.h"
#include "osd/miniwin/mini_win.h"

using namespace ui_status;

namespace {

// MCU key 161: the unit has closed everything and may be powered off.
constexpr uint8_t kOsdModeMiniWin = 14;  // the overlay shows only the mini window
constexpr uint8_t kMcuKeyReadyForPowerOff = 161;
// Ticks the power-off path tries to close the settings file before it powers off regardless.
constexpr uint8_t kStoreCloseTries = 5;

// Dimmer mode: bits 11 and 12 of dwGeneralFlags. 1 day level, 2 night level, 0 and 3 by the
// illumination bit.
uint8_t DimmerModeOf(const SYSTEM_SETTINGS& s) {
    return static_cast<uint8_t>((s.dwGeneralFlags >> 11) & 3u);
}

}  // namespace

uint32_t UI::ScreenOffThreshold(uint8_t delay) {
    // byScreenOffDelay is a two-bit setting. 1 and 2 switch off after 10 s and 20 s; 3 is past what
    // the one-byte idle counter reaches, so it keeps the screen on, as 0 does.
    switch (delay) {
        case 1:
            return 100;
        case 2:
            return 200;
        default:
            return 0;
    }
}

void UI::TimerTick() {
    KeyRepeatProc();
    SendClockMessage(0);
    PowerOffWatch();
    if (CurrentViewObj) {
        CurrentViewObj->UpdateView();
        ViewBase* source = GetSourceView(DefaultView);
        if (source && source != CurrentViewObj) source->UpdateView();
        // A started update reaches its end (and tells the MCU) whatever screen is shown.
        if (m_pUpgradeView && m_pUpgradeView != CurrentViewObj && m_pUpgradeView != source)
            m_pUpgradeView->UpdateView();
    }
    if (m_pVideoWindow) m_pVideoWindow->Update();
    ParkingWatch();
    ApplyDimmerMode();
    AutoDimmerProc();
    ScreenOffWatch();
    CameraSignalWatch();
    if (m_pVideoWindow && (SysStatus() & kSysVideoPlaying)) m_pVideoWindow->SelectVideoChannel();
    StatusIconProc(DetectSourceChange());
    AmpWarningWatch();
    IgnitionWatch();
    ChangeMpuStatus(kMpuUiTick, true);
    // The mini window alone on the overlay has no other tick.
    if (CDDrawControl* osd = OsdControl(); osd && osd->GetOsdMode() == kOsdModeMiniWin && osd->IsOverlayShown()) {
        if (CMiniWin* mini = CMiniWin::GetInstance()) mini->OnTimer();
    }
}

void UI::ParkingWatch() {
    if ((SysStatus() & kSysParkingChanged) == 0 || (MpuStatus() & kMpuViewSwitch) != 0) return;
    ChangeSysStatus(kSysParkingChanged, false);
    ViewSendMessage(kMsgParkingOrCamera, 0, 0, 0);
}

BOOL UI::ScreenOffWatch() {
    const auto [delay, sys] = Read([](const SYSTEM_SETTINGS& s) {
        return std::pair<uint8_t, uint32_t>(s.byScreenOffDelay, s.dwSysStatus);
    });
    if (delay == 0 || (sys & kSysNaviOnTop) || (sys & kSysCameraPicture) || !(sys & kSysMonitorOn) ||
        ViewID == kViewUpgrade)
        return 0;
    BOOL due = 0;
    if (const uint32_t threshold = ScreenOffThreshold(delay); threshold != 0 && g_byIdleTicks == threshold) {
        if (m_pVideoWindow) m_pVideoWindow->SwitchMonitor(0);
        due = 1;
    }
    ++g_byIdleTicks;
    return due;
}

void UI::CameraSignalWatch() {
    const uint8_t signal = (DeviceStatus() & kDevCameraPicture) ? 1 : 0;
    if (signal == g_bLastCameraSignal) return;
    g_bLastCameraSignal = signal;
    if (CameraShown()) ViewSendMessage(kMsgParkingOrCamera, 0, 0, 0);
    if (CProtocol* protocol = RootProtocol(); protocol && protocol->IsCurrCameraMode())
        OpenUIView(kViewCamera);
}

void UI::AmpWarningWatch() {
    CProtocol* protocol = RootProtocol();
    if (!protocol || !protocol->IsAmpWarning()) return;
    if (IsOverlayMode()) {
        struct Audio {
            uint32_t maxVolume;
            uint32_t notMuted;
        };
        const Audio audio = Read([](const SYSTEM_SETTINGS& s) {
            return Audio{s.Audio.byMaxVolume, s.Audio.byMute == 0 ? 1u : 0u};
        });
        const int type = protocol->GetMultiVolumeType() & 0x7F;
        if (CDDrawControl* osd = OsdControl())
            osd->ShowVolumeBar(static_cast<uint32_t>(type), protocol->GetMultiVolume(type), audio.maxVolume,
                               audio.notMuted, 1, 0);
    } else {
        ViewSendMessage(kMsgVolume, 2, 0, 0);
    }
}

void UI::IgnitionWatch() {
    CProtocol* protocol = RootProtocol();
    if (!protocol) return;
    const bool acc = protocol->IsUnitAccOn();
    const bool handedOver = (m_dwFlags & kUIFlagTouchHandOver) != 0;
    if (acc && handedOver) {
        if (CDDrawControl* osd = OsdControl()) osd->ClearTouchRegion();
        m_dwFlags &= ~kUIFlagTouchHandOver;
    } else if (!acc && !handedOver) {
        if (CDDrawControl* osd = OsdControl()) osd->SetTouchRegion({0, 0, 800, 480});
        m_dwFlags |= kUIFlagTouchHandOver;
    }
}

bool UI::ModulesDown() const {
    const CSystemData* root = GetSystemDataPointer();
    if (!root) return true;
    // A module whose object does not exist has nothing to wait for.
    if (root->m_byArea == 0) {
        // Without the library (or its flag) there is no link to wait for.
        const CSXmData* sxm = root->m_pSXmData;
        if (sxm && sxm->Has(CSXmData::kGetSiriusXmFlag) && !root->m_pSXmData->GetSxiFlag(1)) return false;
    } else if (!(root->m_byModule == 2 && root->m_byArea == 4)) {
        if (root->m_pDABData && root->m_pDABData->GetDABPowerStatus()) return false;
    }
    if (root->m_pBTData && root->m_pBTData->GetPowerFlag()) return false;
    if (const MediaFace* media = MediaObject(); media && !media->IsMediaExitDone()) return false;
    if (NaviView* navi = NaviObject(); navi && !navi->GetNaviFlag(19)) return false;
    return true;
}

void UI::PowerOffWatch() {
    if ((m_dwFlags & kUIFlagPowerOffWait) == 0 || !ModulesDown()) return;
    CDataManager* store = GetDataManagerPointer();
    const bool closed = store && store->MemFileExit();
    // The MCU only cuts the power after key 161: a settings file that will not close must not keep
    // the unit waiting for ever. It is tried again for a few ticks, then the power-off goes on.
    if (!closed && ++m_byStoreCloseTries < kStoreCloseTries) return;
    m_dwFlags &= ~kUIFlagPowerOffWait;
    m_byStoreCloseTries = 0;
    if (!closed) CSystemData::WriteLog("PowerOffWatch: settings file not closed.\n");
    if (CProtocol* protocol = RootProtocol()) protocol->TxMcuKeyReq(kMcuKeyReadyForPowerOff, 0);
}

void UI::ApplyDimmerMode() {
    struct Now {
        uint8_t mode, day, night;
        bool illumination;
    };
    const Now now = Read([](const SYSTEM_SETTINGS& s) {
        return Now{DimmerModeOf(s), s.byDimmerDay, s.byDimmerNight,
                   (s.dwDeviceStatus & kDevIllumination) != 0};
    });
    if (!RootProtocol() || now.mode == DimmerMode) return;
    DimmerMode = now.mode;
    const bool night = now.mode == 2 || ((now.mode == 0 || now.mode == 3) && now.illumination);
    platform::board::SetBackLight(night ? now.night : now.day);
}

void UI::AutoDimmerProc() {
    CProtocol* protocol = RootProtocol();
    if (!protocol) return;
    struct Now {
        uint8_t mode, day, night;
        bool illumination;
    };
    const Now now = Read([](const SYSTEM_SETTINGS& s) {
        return Now{DimmerModeOf(s), s.byDimmerDay, s.byDimmerNight,
                   (s.dwDeviceStatus & kDevIllumination) != 0};
    });
    const bool applied = (m_dwFlags & kUIFlagAutoDimState) != 0;
    if (applied == now.illumination || !protocol->IsUnitAccOn()) return;
    m_dwFlags = now.illumination ? (m_dwFlags | kUIFlagAutoDimState) : (m_dwFlags & ~kUIFlagAutoDimState);
    if (now.mode != 0) return;
    const uint8_t level = now.illumination ? now.night : now.day;
    platform::board::SetBackLight(level);
    ViewSendMessage(kMsgBacklight, level, 0, 0);
    if (CDDrawControl* osd = OsdControl(); osd && osd->IsPictureAdjustShown() && IsOverlayMode())
        PictureKeyProc(kKeyRelease);
}

void UI::SendClockMessage(BOOL force) {
    struct Clock {
        uint8_t hour, minute, day, month, weekDay;
        uint16_t year;
        uint32_t timeFlags;
    };
    CProtocol* protocol = RootProtocol();
    if (!protocol) return;
    Clock c{};
    {
        platform::os::LockGuard guard(protocol->m_csLock);
        const SYSTEM_SETTINGS& s = protocol->m_SysSettings;
        if (!force && s.byHour == g_byLastClockHour && s.byMinute == g_byLastClockMinute) return;
        g_byLastClockHour = s.byHour;
        g_byLastClockMinute = s.byMinute;
        c = Clock{s.byHour, s.byMinute, s.byDay, s.byMonth, s.byWeekDay, s.wYear, s.dwTimeFlags};
    }
    const uint32_t date = c.day | static_cast<uint32_t>(c.month) << 8 |
                          static_cast<uint32_t>(c.weekDay) << 12 | static_cast<uint32_t>(c.year) << 16;
    const uint32_t time =
        c.minute | static_cast<uint32_t>(c.hour) << 8 | static_cast<uint32_t>(c.timeFlags & 1u) << 16;
    ViewSendMessage(kMsgClock, date, time, 0);
}

uint32_t UI::GetCurTime() {
    const auto [hour, minute, flags] = Read([](const SYSTEM_SETTINGS& s) {
        return std::tuple<uint8_t, uint8_t, uint32_t>(s.byHour, s.byMinute, s.dwTimeFlags);
    });
    g_byLastClockMinute = minute;
    return minute | static_cast<uint32_t>(hour) << 8 | (flags & 1u) << 16;
}

namespace {

// The states that DetectSourceChange compares, in its order, with the source code each reports.
struct SourceWatch {
    uint8_t code;
    uint8_t (*read)(uint32_t deviceStatus);
};
constexpr SourceWatch kSourceWatches[] = {
    {1, [](uint32_t d) -> uint8_t { return (d & kDevDiscInserted) ? 1 : 0; }},
    {2, [](uint32_t d) -> uint8_t { return (d & ui_status::kDevSdCard) ? 1 : 0; }},
    {4,
     [](uint32_t d) -> uint8_t { return static_cast<uint8_t>((d >> kDevRearKindShift) & kDevRearKindMask); }},
    {7, [](uint32_t d) -> uint8_t { return (d & kDevSxmPresent) ? 1 : 0; }},
    {20, [](uint32_t d) -> uint8_t { return (d & kDevDabPresent) ? 1 : 0; }},
    {6, [](uint32_t d) -> uint8_t { return (d & kDevHdPresent) ? 1 : 0; }},
};
constexpr size_t kRearKindWatch = 2;
constexpr size_t kSxmWatch = 3;
// The Bluetooth view's service support is the seventh state.
constexpr size_t kBTServiceWatch = std::size(kSourceWatches);
static_assert(kBTServiceWatch + 1 == kSourceStatusCount);
constexpr uint8_t kBTServiceCode = 24;
constexpr uint8_t kReariPodCode = 16;

}  // namespace

int UI::DetectSourceChange() {
    if ((m_dwFlags & kUIFlagScreenOpened) == 0) return -1;
    const uint32_t device = DeviceStatus();
    for (size_t i = 0; i < std::size(kSourceWatches); ++i) {
        const uint8_t now = kSourceWatches[i].read(device);
        const uint8_t old = g_abySourceStatus[i];
        if (now == old) continue;
        g_abySourceStatus[i] = now;
        if (i == kRearKindWatch && (old == kDeviceKindiPod || now == kDeviceKindiPod)) return kReariPodCode;
        if (i == kSxmWatch) {
            if (SxmView* sxm = SxmObject()) sxm->UpdateSxmLink(old);
        }
        return kSourceWatches[i].code;
    }
    const uint8_t btService = GetBTServiceSupport();
    if (btService != g_abySourceStatus[kBTServiceWatch]) {
        g_abySourceStatus[kBTServiceWatch] = btService;
        return kBTServiceCode;
    }
    return 0;
}

void UI::StatusIconProc(int code) {
    if (code == 0 || code == -1) return;
    uint32_t source = static_cast<uint32_t>(code);
    uint32_t value = 0;
    const uint32_t device = DeviceStatus();
    if (code == 4) {
        value = ((device >> kDevRearKindShift) & kDevRearKindMask) == kDeviceKindiPod ? 1 : 0;
    } else if (code == 6) {
        source = 5;  // the HD module is shown on the tuner's icon
        value = (device & kDevHdPresent) ? 1 : 0;
    }
    ViewSendMessage(kMsgSourceAvailable, source, value, 0);
}

void UI::KeyRepeatProc() {
    if (KeyHeldState != 1) return;
    const uint32_t now = platform::os::TickCount();
    KeyHeldTime = now - KeyDownTick;
    if (KeyHeldTime < kKeyRepeatStepMs) return;
    ++g_KeyRepeatCount;
    // The first, second and fourth repeat on give the hold states; the third gives none, so they fall
    // at 0.5 s, 1 s, 2 s, 2.5 s, ...
    if (g_KeyRepeatCount == 1) {
        KeyProc(HeldKey, kKeyHeldHalfSecond);
    } else if (g_KeyRepeatCount == 2) {
        KeyProc(HeldKey, kKeyHeldOneSecond);
    } else if (g_KeyRepeatCount >= 4) {
        KeyProc(HeldKey, kKeyHeldTwoSeconds);
    }
    KeyDownTick = now;
}
