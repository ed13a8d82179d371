// UI: the navigation program's side of the hand-over: showing and hiding it, the main window's focus
// moving to it and back, its messages and data, and the navigation keys.
#include <cstring>
#include <string>

#include "app/base/media_face.h"
#include "app/main_window.h"
#include "app/ui/ui.h"
#include "app/ui/ui_status.h"
#include "osd/manager/draw_control.h"
#include "osd/miniwin/mini_win.h"
#include "platform/os/memory_load.h"
#include "platform/uiengine/ui_engine_api.h"
#include "platform/win/child_window.h"
#include "platform/win/window.h"
#include "protocol/mcu/protocol.h"
#include "protocol/system_data.h"
#include "views/bt/bt_view.h"
#include "views/navi/navi_view.h"
#include "views/video/video_window.h"

namespace {

constexpr uint8_t kViewOsdLanguage = 65;
constexpr uint8_t kFirstFullScreenView = 25;
constexpr uint32_t kVolNaviBeforeCamera = 1u << 4;
constexpr uint32_t kTimeFlagNaviClock = 1u << 3;
constexpr uint32_t kMemoryLoadLimit = 97;
constexpr uint8_t kInterruptKey = 179;
constexpr uint8_t kInterruptPhone = 2;
constexpr uint32_t kCopyTime = 7;
constexpr uint32_t kCopyGuidance = 44;
constexpr uint32_t kCopyNumber = 47;
// 64 bytes are 32 two-byte characters, which leaves room for 31 characters and a terminating zero.
constexpr size_t kNumberBytesMax = 64;
constexpr size_t kNumberCharsMax = 31;
constexpr uint32_t kNaviFlagMark = 8;
constexpr uint32_t kNaviFlagHidePending = 9;
constexpr uint32_t kNaviFlagKeyNotices = 10;

// Puts the value together from single bytes, low byte first, so the data needs no alignment: 0x34
// 0x12 gives 0x1234.
uint16_t U16(const uint8_t* p) {
    return static_cast<uint16_t>(p[0] | p[1] << 8);
}

}  // namespace

// Must pass before OnNaviCopyData touches the bytes, since the reads there rely on the sizes
// checked here. A kind that differs from the record's own dwData, or is not listed below, is
// refused.
BOOL UI::ValidNaviCopyData(uint32_t kind, const platform::win::COPYDATASTRUCT* data) {
    if (!data || (data->cbData != 0 && !data->lpData) || data->dwData != kind) return 0;
    const auto* bytes = static_cast<const uint8_t*>(data->lpData);
    switch (kind) {
        case kCopyTime: {
            // SYSTEMTIME: year, month, day of week, day, hour, minute, second, milliseconds.
            if (data->cbData != kNaviTimeSize) return 0;
            const uint16_t month = U16(bytes + 2);
            const uint16_t weekDay = U16(bytes + 4);
            const uint16_t day = U16(bytes + 6);
            const uint16_t hour = U16(bytes + 8);
            const uint16_t minute = U16(bytes + 10);
            const uint16_t second = U16(bytes + 12);
            // Each field is checked against its own range only; year and milliseconds are passed
            // on as they come.
            return month >= 1 && month <= 12 && weekDay <= 6 && day >= 1 && day <= 31 && hour < 24 &&
                           minute < 60 && second < 60
                       ? 1
                       : 0;
        }
        case kCopyGuidance:
            return data->cbData == kNaviGuidanceSize ? 1 : 0;
        case kCopyNumber:
            // The text consists of two-byte characters, so only even sizes from 2 to 64 are
            // accepted.
            return data->cbData > 0 && data->cbData <= kNumberBytesMax && data->cbData % 2 == 0 ? 1 : 0;
        default:
            return 0;
    }
}

// Notes where to go back to later, for example for CameraExit. A view id of 25 or more is its own
// return view; below that it is navigation if it is in front, else the default view. So 25 is
// kept, while 24 is replaced.
void UI::UpdateReturnView() {
    if (ViewID >= kFirstFullScreenView)
        ReturnViewID = ViewID;
    else
        ReturnViewID = IsNaviForground() ? kViewNavi : DefaultView;
}

BOOL UI::ShowNaviView(BOOL show, BOOL mark) {
    NaviView* navi = NaviObject();
    if (!navi) return 0;
    // A running program is first told whether it is in front now, before StartNavi changes that.
    if (ui_status::SysStatus() & kSysNaviRunning) navi->SetShowRequest(IsNaviForground());
    if (show && mark) navi->SetNaviFlag(kNaviFlagMark, 1);
    const BOOL result = navi->StartNavi(show);
    // A failed start must take the mark back, also one set by OpenNaviView, because NaviKeyProc
    // answers further presses with a beep while the mark is set.
    if (!result && show) navi->SetNaviFlag(kNaviFlagMark, 0);
    return result;
}

void UI::OpenNaviView() {
    CProtocol* protocol = RootProtocol();
    if (IsNaviAvailable()) {
        if (NaviView* navi = NaviObject(); navi && protocol) {
            // The running bit is tested and the flags are set under one lock. The block ends
            // before ShowNaviView, so the lock is not held while the program is started.
            platform::os::LockGuard guard(protocol->m_csLock);
            if (protocol->m_SysSettings.dwSysStatus & kSysNaviRunning) {
                navi->SetNaviFlag(2, 1);
                navi->SetNaviFlag(kNaviFlagMark, 1);
            }
        }
        ShowNaviView(1, 0);
        return;
    }
    const auto [front, rear] = ui_status::Read([](const SYSTEM_SETTINGS& s) {
        return std::pair<uint8_t, uint8_t>(s.byFrontSource, s.byRearSource);
    });
    // Without navigation, the MCU is asked for the current sources again. With no front source, or
    // no protocol to ask, home is opened.
    if (front != 0 && protocol) {
        protocol->TxMcuSourceReq(front, rear);
    } else {
        OpenUIView(kViewHome);
    }
}

// Offers the navigation key to the program itself, if it is in front and has key notices switched
// on. NaviKeyProc stops on 1 and on 0 shows or hides the program itself.
BOOL UI::NotifyNaviKey() {
    NaviView* navi = NaviObject();
    if (!navi || !IsNaviForground() || !navi->GetNaviFlag(kNaviFlagKeyNotices)) return 0;
    platform::win::WindowHandle window = navi->FindNaviWindow();
    platform::win::LResult result = 0;
    // A program that does not answer in time did not get the key.
    return window && platform::win::SendMessageTimeout(window, kNaviMsgCommand, kNaviCmdKey, 0,
                                                       platform::win::kChildSendTimeoutMs, &result)
               ? 1
               : 0;
}

void UI::PingNavi() {
    if (NaviView* navi = NaviObject()) navi->PingNavi();
}

void UI::OnNaviNotify(platform::win::WParam wParam, platform::win::LParam lParam) {
    if (NaviView* navi = NaviObject())
        navi->OnNaviNotify(static_cast<uint32_t>(wParam), static_cast<int32_t>(lParam));
}

void UI::OnNaviCopyData(uint32_t kind, const platform::win::COPYDATASTRUCT* data) {
    NaviView* navi = NaviObject();
    CProtocol* protocol = RootProtocol();
    // Data is dropped unless the status says that the program is running, so a late message after
    // its end has no effect.
    if (!navi || !protocol || !(ui_status::SysStatus() & kSysNaviRunning)) return;
    if (!ValidNaviCopyData(kind, data)) return;
    const auto* bytes = static_cast<const uint8_t*>(data->lpData);
    if (kind == kCopyTime) {
        std::array<uint8_t, kNaviTimeSize> record{};
        std::memcpy(record.data(), bytes, record.size());
        navi->SetNaviTime(record);
        platform::os::SystemTime t;
        t.year = U16(bytes);
        // The casts to one byte lose nothing, because the validation has already limited these
        // fields; the largest possible value is 59.
        t.month = static_cast<uint8_t>(U16(bytes + 2));
        t.dayOfWeek = static_cast<uint8_t>(U16(bytes + 4));
        t.day = static_cast<uint8_t>(U16(bytes + 6));
        t.hour = static_cast<uint8_t>(U16(bytes + 8));
        t.minute = static_cast<uint8_t>(U16(bytes + 10));
        t.second = static_cast<uint8_t>(U16(bytes + 12));
        t.millisecond = U16(bytes + 14);
        protocol->SetSysTime(&t);
        // Carries the decision out of the locked block, so that the MCU request is sent after the
        // lock is released. The system time is set in any case; the stored clock and the MCU
        // follow only if the time flag is set.
        bool clock = false;
        {
            platform::os::LockGuard guard(protocol->m_csLock);
            SYSTEM_SETTINGS& s = protocol->m_SysSettings;
            clock = (s.dwTimeFlags & kTimeFlagNaviClock) != 0;
            if (clock) {
                s.wYear = t.year;
                s.byMonth = t.month;
                s.byDay = t.day;
                s.byWeekDay = t.dayOfWeek;
                s.byHour = t.hour;
                s.byMinute = t.minute;
            }
        }
        if (clock) protocol->TxMcuSetSettingReq(2, 0);
        SendClockMessage(1);
    } else if (kind == kCopyGuidance) {
        if (IsNaviForground()) return;  // guidance is for the mini window while navigation is behind
        std::array<uint8_t, kNaviGuidanceSize> record{};
        std::memcpy(record.data(), bytes, record.size());
        navi->SetGuidance(record);
        const uint32_t options = ui_status::Read([](const SYSTEM_SETTINGS& s) { return s.dwVolumeOptions; });
        // Bits 2 and 3 of the options form one value, and only 1 opens the mini window: 0x04 gives
        // 1, while 0x08 gives 2 and 0x0C gives 3. The guidance is stored before this test,
        // whatever it yields.
        if (((options >> 2) & 3u) == 1 && !navi->GetNaviFlag(kNaviFlagMark) && !ui_status::CameraShown()) {
            if (CMiniWin* mini = m_pVideoWindow ? CMiniWin::GetInstance() : nullptr)
                mini->Show(kMiniWinNavigation, mini->Compact(), 0, 0);
        }
    } else if (kind == kCopyNumber) {
        std::string number;
        // Takes one two-byte character per step and stops at a zero or after 31 characters: 31 00
        // 32 00 00 00 becomes "12". Characters outside ASCII become a question mark.
        for (uint32_t i = 0; i + 1 < data->cbData && number.size() < kNumberCharsMax; i += 2) {
            const uint16_t c = U16(bytes + i);
            if (c == 0) break;
            number.push_back(c < 0x80 ? static_cast<char>(c) : '?');
        }
        if (BTView* bt = BTObject()) bt->DialNumber(number);
    }
}

// The argument reads opposite to the name: 1 makes the layout active and lets it render, 0
// suspends it. UIResume passes 1 and UISuspend 0.
void UI::LayoutSuspend(BOOL on) {
    const platform::uiengine::ElementHandle root = UIEGetRootElement();
    const platform::uiengine::ElementHandle child = root ? UIEGetChildElement(root, 0) : nullptr;
    if (!root || !child) return;
    UIESetElementStateA(child, on);
    UIESetElementStateB(child, on);
    UIESuspendRender(on ? 0 : 1);
}

void UI::UISuspend() {
    CSystemData::WriteLog("UISuspend(), NaviTop: %d\n", IsNaviForground());
    const uint32_t sys = ui_status::SysStatus();
    NaviView* navi = NaviObject();
    const platform::win::WindowHandle naviWindow = navi ? navi->FindNaviWindow() : nullptr;
    // A program started in front sets "on top" before its window takes the focus here (the focus
    // follows its own request later): that first focus loss still suspends the layout.
    const bool naviTakesFocus = naviWindow && platform::win::GetForegroundWindow() == naviWindow &&
                                platform::win::IsWindowVisible(platform::win::GetMainWindow()) == 0;
    // No suspend during the OSD language view or touch calibration, nor when navigation already
    // counts as in front, apart from the first focus loss described above.
    if (ViewID == kViewOsdLanguage || (sys & kSysTouchCalibration) || ((sys & kSysNaviOnTop) && !naviTakesFocus))
        return;
    const MediaFace* media = MediaObject();
    const bool ownVideo = media && media->IsVideoShown();
    const bool videoFile = IsMediaVideoShown() != 0;
    CProtocol* protocol = RootProtocol();
    ui_status::ChangeMpuStatus(kMpuViewSwitch, false);
    ui_status::ChangeBits(&SYSTEM_SETTINGS::dwVolumeOptions, kVolNaviBeforeCamera, false);
    if (naviWindow && platform::win::GetForegroundWindow() == naviWindow) {
        // UIResume returns early without this bit, so it marks that there is a suspend to undo.
        ui_status::ChangeSysStatus(kSysNaviOnTop, true);
    } else if (videoFile && !ownVideo) {
        return;
    }
    DestroyUIView(kViewVolumeOverlay);
    // Read afresh, since the status taken at the start may lack the bit set just above.
    const auto [device, now] = ui_status::Read([](const SYSTEM_SETTINGS& s) {
        return std::pair<uint32_t, uint32_t>(s.dwDeviceStatus, s.dwSysStatus);
    });
    if (now & kSysCameraManual)
        ViewSendMessage(kMsgCameraState, 1, ((device & kDevReverseGear) ? 1u : 0u) | (1u << 16), 0);
    if (now & kSysNaviOnTop) LayoutSuspend(0);
    if (!(now & kSysCameraPicture)) {
        // Video goes on if navigation flags 12 and 13 are both set, or if the media view is
        // showing its own video file; a camera picture skips this step altogether.
        const bool keep = (navi && navi->GetNaviFlag(12) && navi->GetNaviFlag(13)) || (videoFile && ownVideo);
        if (!keep && m_pVideoWindow) m_pVideoWindow->StopVideo();
    }
    if (protocol) {
        // The reports come last, after the status bits and the video have changed.
        protocol->TxMpuDeviceStatusRep();
        protocol->TxMpegDeviceRep();
    }
}

void UI::UIResume() {
    const uint32_t sys = ui_status::SysStatus();
    if ((sys & kSysTouchCalibration) || !(sys & kSysNaviOnTop)) return;
    // Rendering is switched on again before any view is reopened below.
    LayoutSuspend(1);
    ui_status::ChangeSysStatus(kSysNaviOnTop, false);
    // During a view switch no view is opened from here, and no reports are sent.
    if (m_dwFlags & kUIFlagSwitching) return;
    const uint32_t now = ui_status::SysStatus();
    // While a camera is shown or has its picture, the layout wakes up but the view under it stays
    // as it is. A view id of 0 is replaced by home first, so that there is something to open.
    if (!(now & (kSysCameraPicture | kSysCameraShown))) {
        if (ViewID == 0) ViewID = kViewHome;
        if (!(m_dwFlags & kUIFlagHomeKey)) OpenUIView(ViewID);
    }
    if (!(now & kSysVideoPlaying)) {
        if (CDDrawControl* osd = OsdControl(); osd && osd->IsOverlayShown()) osd->ResetOsd();
    }
    if (CProtocol* protocol = RootProtocol()) {
        protocol->TxMpuDeviceStatusRep();
        protocol->TxMpegDeviceRep();
    }
}

// Hides navigation first unless the caller wants to keep it. A telephone interrupt opens its view
// directly if the telephone is already the default view; otherwise the MCU is asked with key 179
// and the code.
void UI::RequestInterruptView(uint32_t code, BOOL keepNavi) {
    if (IsNaviForground() && !keepNavi) ShowNaviView(0, 0);
    if (code == kInterruptPhone && DefaultView == kViewTelephone) {
        OpenUIView(kViewTelephone);
        return;
    }
    if (CProtocol* protocol = RootProtocol()) protocol->TxMcuKeyReq(kInterruptKey, code);
}

void UI::NaviKeyProc(KeyState state) {
    if (state != kKeyRelease) return;
    if (IsSourceSwitchBlocked(1, 0)) {
        TxBeep(1);
        return;
    }
    CloseShortCutBar();
    if (ui_status::CameraWithGear()) return;
    // At a memory load of 97 or more the home view is opened, and the program is neither started
    // nor shown.
    if (platform::os::MemoryLoad() >= kMemoryLoadLimit) {
        OpenUIView(kViewHome);
        return;
    }
    NaviView* navi = NaviObject();
    if (!navi) return;
    if (!(ui_status::SysStatus() & kSysNaviRunning)) navi->SetShowMarker(1);
    // The program gets the key first; the toggling below is for when it did not take it.
    if (NotifyNaviKey()) return;
    // In front, the key hides the program, or beeps if a hide is pending. Behind, it shows the
    // program and sets the mark, so pressing again while the mark stands beeps and does not start
    // a second show.
    if (IsNaviForground()) {
        if (navi->GetNaviFlag(kNaviFlagHidePending))
            TxBeep(1);
        else
            ShowNaviView(0, 0);
    } else if (navi->GetNaviFlag(kNaviFlagMark)) {
        TxBeep(1);
    } else {
        ShowNaviView(1, 1);
    }
}

void UI::NaviProcessKeyProc(KeyState state) {
    if (state != kKeyRelease) return;
    // Shares the blocking and camera checks with NaviKeyProc, but leaves the short cut bar open,
    // does not check the memory load and leaves the rest to the navigation view.
    if (IsSourceSwitchBlocked(1, 0)) {
        TxBeep(1);
        return;
    }
    if (ui_status::CameraWithGear()) return;
    if (NaviView* navi = NaviObject()) navi->ShowNaviByProcess();
}
