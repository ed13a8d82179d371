/*
 * Starts an outside navigation program and swaps the screen between its window and the main
 * window. StartNavi launches the program when it is not running; otherwise it brings it in front
 * at once, or only asks for a hide that PollData carries out later. Each launch gets a number,
 * which the watcher posts back to the main window, so OnNaviExit runs only for the program started
 * last. The steps share the flag word, the cached window handle and the running and in-front bits
 * of the system status, and several of them return early unless an earlier step has set its bit.
 */
#include "views/navi/navi_view.h"

#include <fcntl.h>
#include <unistd.h>

#include "app/base/view_message_id.h"
#include "app/main_window.h"
#include "app/menu_event.h"
#include "app/ui/ui.h"
#include "app/ui/ui_status.h"
#include "osd/miniwin/mini_win.h"
#include "platform/os/clock.h"
#include "platform/os/device_path.h"
#include "platform/win/child_window.h"
#include "platform/win/window.h"
#include "protocol/mcu/protocol.h"
#include "protocol/system_data.h"
#include "views/video/video_window.h"

namespace win = platform::win;
using platform::os::LockGuard;

namespace {

// The navigation programs in the order they are looked for; the second is tried when none is there.
constexpr std::u16string_view kNaviPaths[] = {
    u"\\Storage card\\RTNAVI\\MobileNavigator.exe",
    u"\\Storage card\\MobileNavigator\\MobileNavigator.exe",
    u"\\Storage card\\NaviOne\\NaviOne.exe",
};
// An index counted from 0, unlike m_chosen, which counts from 1 and keeps 0 for "nothing found".
constexpr unsigned kFallbackPath = 1;
constexpr uint32_t kResyncWaitMs = 500;  // the navigation window settles before the strip is redrawn
constexpr char16_t kMarkerFile[] = u"\\GpsMap\\NAV_SHOW.TXT";
constexpr char16_t kNaviTitle[] = u"NAVI";
constexpr char16_t kEndedMessageName[] = u"NaviView.NavigationEnded";

constexpr int kPriorityFront = 1;
constexpr int kPriorityBehind = 7;
constexpr uint32_t kPowerDelayMs = 5000;
constexpr uint32_t kResyncDelayMs = 3000;
constexpr uint32_t kWindowCheckPolls = 20;  // 1 s of 50 ms polls
constexpr uint32_t kKeepAlivePolls = 1200;  // 60 s
// Counted in window checks, not polls: three checks of 20 polls make about 3 s. The count also
// runs while no hide is pending, so a later request may be forced at the very next check.
constexpr uint32_t kRehideAfter = 3;
constexpr uint32_t kTimeFlagNaviClock = 1u << 3;
constexpr uint32_t kMpuNaviRunning = kMpuStatusFlag0;  // dwMpuStatus bit 6
constexpr uint32_t kKeyPower = 1;

// NaviViewFlag numbers.
enum : uint32_t {
    // Bit positions in m_flags, not masks; each must stay below kNaviFlagCount. The notice
    // handling in navi_view_notify.cpp uses the same numbers as plain literals, so a renumbering
    // has to be made there too.
    kFlagBehind = 2,
    kFlagFront = 3,
    kFlagNotice5 = 4,
    kFlagReady = 5,
    kFlagResync = 6,
    kFlagMayHide = 7,
    kFlagMark = 8,
    kFlagHidePending = 9,
    kFlagKeyNotices = 10,
    kFlagMiniPlayer = 11,
    kFlagMarkerAbsent = 12,
    kFlagStarting = 13,
    kFlagDisplayOff = 15,
    kFlagFinished = 19,
    kFlagPowerDelay = 20,
};

// Indexed directly by the volume, 0 to 40. The steps are coarse at the bottom (0 to 13215) and
// shrink to 654 from volume 26 upwards.
constexpr uint16_t kVolumeTable[41] = {
    0,     13215, 19755, 24987, 27603, 28911, 30219, 31527, 32835, 34143, 35451, 36759, 38067, 39375,
    40683, 41991, 43299, 44607, 45915, 47223, 48531, 49839, 51147, 52455, 53763, 55071, 56379, 57033,
    57687, 58341, 58995, 59649, 60303, 60957, 61611, 62265, 62919, 63573, 64227, 64881, 65535,
};
// Equal to one volume step in the upper part of the table: volume 40 with one step of attenuation
// gives 65535 - 654 = 64881, the entry of volume 39.
constexpr uint32_t kAttenuationStep = 654;

void ReportDeviceState() {
    if (CProtocol* protocol = RootProtocol()) protocol->TxMpuDeviceStatusRep();
}

}  // namespace

NaviView::NaviView() : NaviView(MakeChildNaviProgram()) {}

NaviView::NaviView(std::unique_ptr<NaviProgram> program) : m_program(std::move(program)) {
    ui_status::ChangeSysStatus(kSysNaviRunning, false);
    m_endedMessage = win::RegisterWindowMessage(kEndedMessageName);
    // The handler captures this, so it must be taken out again before the view goes; the
    // destructor does that first.
    win::SetMessageHandler(m_endedMessage,
                           [this](win::WindowHandle, win::WParam w, win::LParam) -> win::LResult {
                               // Only the end of the program started last: a late notice of an earlier one
                               // changes nothing.
                               if (w == m_generation) OnNaviExit();
                               return 0;
                           });
}

NaviView::~NaviView() {
    win::SetMessageHandler(m_endedMessage, nullptr);
    if (m_program) m_program->Release();
}

uint32_t NaviView::Now() {
    return platform::os::TickCount();
}

BOOL NaviView::GetNaviFlag(uint32_t n) {
    // Also keeps the shift below the width of the flag word.
    if (n >= kNaviFlagCount) return 0;
    LockGuard guard(m_lock);
    return (m_flags >> n) & 1u;
}

void NaviView::SetNaviFlag(uint32_t n, BOOL on) {
    if (n >= kNaviFlagCount) return;
    LockGuard guard(m_lock);
    m_flags = on ? (m_flags | (1u << n)) : (m_flags & ~(1u << n));
}

bool NaviView::NaviRunning() {
    return (ui_status::SysStatus() & kSysNaviRunning) != 0;
}

bool NaviView::NaviInFront() {
    return ui_status::NaviOnTop();
}

// Searches only while m_chosen is 0 and then keeps the first allowed path until a failed start or
// the program's end clears it. With no allowed file it returns the fallback but leaves m_chosen at
// 0, so the next call searches again.
std::u16string_view NaviView::ChosenPath() {
    if (m_chosen == 0 && m_program) {
        for (unsigned i = 0; i < std::size(kNaviPaths); ++i) {
            if (m_program->IsAllowed(kNaviPaths[i])) {
                m_chosen = static_cast<uint8_t>(i + 1);
                break;
            }
        }
    }
    return kNaviPaths[m_chosen ? m_chosen - 1 : kFallbackPath];
}

BOOL NaviView::IsNaviAvailable() {
    if (NaviRunning()) return 1;
    // Called for what it leaves in m_chosen; the returned path alone cannot tell a found program
    // from the fallback.
    ChosenPath();
    return m_chosen != 0 ? 1 : 0;
}

win::WindowHandle NaviView::FindNaviWindow() {
    // The cached handle is used only while it still names a child window; otherwise the window is
    // looked up again by title, and a miss leaves m_window null.
    if (m_window && win::IsChildWindow(m_window)) return m_window;
    m_window = m_program ? m_program->FindWindow(kNaviTitle) : nullptr;
    m_windowKnown = m_window != nullptr;
    return m_window;
}

void NaviView::Post(uint32_t message, uint32_t wParam, int32_t lParam) {
    if (win::WindowHandle w = FindNaviWindow()) win::PostMessage(w, message, wParam, lParam);
}

// Unlike Post, this waits for the window to handle the message, up to the time-out, so it can hold
// up the main thread. The window's answer itself is dropped.
bool NaviView::Send(uint32_t message, uint32_t wParam, int32_t lParam) {
    win::WindowHandle w = FindNaviWindow();
    win::LResult result = 0;
    return w && win::SendMessageTimeout(w, message, wParam, lParam, win::kChildSendTimeoutMs, &result);
}

bool NaviView::MarkerExists() {
    return platform::os::DevicePathExists(kMarkerFile);
}

void NaviView::SetShowMarker(BOOL on) {
    const std::optional<std::string> host = platform::os::ResolveDevicePath(kMarkerFile);
    if (!host) return;
    if (!on) {
        unlink(host->c_str());
        return;
    }
    if (!platform::os::CreateParentFolders(kMarkerFile)) return;
    // Never through a link: the marker is created only as a plain file of its own.
    const int fd = open(host->c_str(), O_WRONLY | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0644);
    // Only the file's presence counts, so nothing is written; a marker that already exists opens
    // just as well and keeps its content.
    if (fd >= 0) close(fd);
}

// Returns 0 when refused or failed, 1 when the wanted state is there or a hide has been requested.
// Reverse gear blocks only the showing of a program that already runs, not a first start.
BOOL NaviView::StartNavi(BOOL show) {
    if (!g_pUI) return 0;
    if (show && NaviRunning() && ui_status::ReverseGear()) return 0;
    CSystemData::WriteLog("StartNavi( %d )\n", show);
    if (NaviRunning()) {
        SetNaviFlag(kFlagStarting, 0);
        // Does nothing when the program is already where it is wanted.
        if ((show != 0) != NaviInFront()) {
            if (!FindNaviWindow()) return 0;
            if (!show) PingNavi();
            TopNavi(show);
        }
        return 1;
    }
    if (show) {
        // Read before the launch: a marker left from the last time navigation was in front makes
        // LaunchProgram put the program in front again, otherwise it starts behind.
        const bool markerExisted = MarkerExists();
        SetNaviFlag(kFlagMarkerAbsent, !markerExisted);
        SetNaviFlag(kFlagStarting, 1);
        LaunchProgram(markerExisted);
        return NaviRunning() ? 1 : 0;
    }
    SetNaviFlag(kFlagStarting, 0);
    if (win::WindowHandle main = win::GetMainWindow(); main && NaviInFront()) {
        win::ShowWindow(main, win::SW_SHOW);
        win::SetForegroundWindow(main);
    }
    return 1;
}

void NaviView::LaunchProgram(bool markerExisted) {
    SetNaviFlag(kFlagMayHide, 0);
    const std::u16string path(ChosenPath());
    const win::WindowHandle main = win::GetMainWindow();
    const uint32_t ended = m_endedMessage;
    // Raised before the start, so an end notice still queued from the earlier program no longer
    // matches: after start 2, a notice carrying 1 is ignored.
    const uint32_t generation = ++m_generation;
    // Runs on the watcher's thread, so it captures plain values instead of this and only posts a
    // message; the exit steps then run on the main thread.
    const bool started = m_program && m_program->Start(path, [main, ended, generation] {
        win::PostMessage(main, ended, generation, 0);
    });
    if (started) {
        // A restarted program is not ready until it says so again.
        SetNaviFlag(kFlagReady, 0);
        SetNaviFlag(kFlagResync, 0);
        // The handle belonged to the previous process; dropping it forces a new search.
        m_window = nullptr;
        m_windowKnown = false;
        ui_status::ChangeSysStatus(kSysNaviRunning, true);
        if (markerExisted) {
            NaviOnFront();
        } else {
            m_program->SetPriority(kPriorityBehind);
        }
    } else {
        ui_status::ChangeSysStatus(kSysNaviRunning, false);
        // Forget the path, so the next attempt checks the files again.
        m_chosen = 0;
    }
    ReportDeviceState();
    CSystemData::WriteLog("NaviStartup(), NaviTop = %d\n", NaviInFront() ? 1 : 0);
}

// Needs a started program, since m_program is used unchecked. It sends nothing to the navigation
// window, because the program has not yet reported ready; StartupSettings sends the settings once
// it has.
void NaviView::NaviOnFront() {
    HandOverMediaVideo(true);
    UI::ViewSendMessage(kMsgSourceAvailable, 0, 0, 0);
    if (win::WindowHandle main = win::GetMainWindow()) win::ShowWindow(main, win::SW_HIDE);
    UI::ViewSendMessage(kNaviMessage, 1, 0, 0);
    ui_status::ChangeSysStatus(kSysNaviOnTop, true);
    SetNaviFlag(kFlagMark, 0);
    SetNaviFlag(kFlagBehind, 1);
    SetNaviFlag(kFlagFront, 0);
    m_program->SetPriority(kPriorityFront);
}

void NaviView::TopNavi(BOOL show) {
    CSystemData::WriteLog("NaviView::TopNavi( %d )\n", show);
    if (!show) {
        // A hide is only noted here. PollData carries it out when the program is not ready, when
        // it has allowed the hide with code 52, or when the forced check comes round.
        SetNaviFlag(kFlagHidePending, 1);
        return;
    }
    if (m_program) m_program->SetPriority(kPriorityFront);
    // These three have no effect until the program has reported ready.
    SendNaviSetting(0);
    SendNaviSetting(1);
    SendNaviSetting(7);
    SetShowMarker(1);
    HandOverMediaVideo(true);
    if (win::WindowHandle main = win::GetMainWindow()) win::ShowWindow(main, win::SW_HIDE);
    if (win::WindowHandle navi = FindNaviWindow()) {
        win::ShowWindow(navi, win::SW_SHOW);
        win::UpdateWindow(navi);
        win::SetForegroundWindow(navi);
    }
    ui_status::ChangeSysStatus(kSysNaviOnTop, true);
    ReportDeviceState();
    UI::ViewSendMessage(kMsgSourceAvailable, 0, 0, 0);
    UI::ViewSendMessage(kNaviMessage, 1, 0, 0);
    Post(kNaviMsgCommand, kNaviCmdShown, 1);
    // Has to come after the in-front bit is set, because ResyncMiniWin returns at once without it.
    ResyncMiniWin();
    SetNaviFlag(kFlagMark, 0);
}

// Carries out the hide that TopNavi only noted, and is also used directly when the program ends.
// It works without a navigation window: the main window is brought back all the same.
void NaviView::HideNavi() {
    if (m_program) m_program->SetPriority(kPriorityBehind);
    if (m_window && win::IsChildWindow(m_window)) win::ShowWindow(m_window, win::SW_HIDE);
    SetShowMarker(0);
    HandOverMediaVideo(false);
    if (win::WindowHandle main = win::GetMainWindow()) {
        win::ShowWindow(main, win::SW_SHOW);
        if (g_pUI) g_pUI->CloseVolumeOverlay();
        win::UpdateWindow(main);
        win::SetForegroundWindow(main);
    }
    SetNaviFlag(kFlagHidePending, 0);
    // The program's permission counts for one hide only; the next one needs a new code 52.
    SetNaviFlag(kFlagMayHide, 0);
    ui_status::ChangeSysStatus(kSysNaviOnTop, false);
    ReportDeviceState();
    UI::ViewSendMessage(kNaviMessage, 0, 0, 0);
    Post(kNaviMsgCommand, kNaviCmdShown, 0);
    ResyncMiniWin();
}

// Towards navigation, a video is stopped only if one is shown. On the way back, any single check
// that fails leaves the video off, and the parking rule is asked last, just before the picture
// would appear.
void NaviView::HandOverMediaVideo(bool toNavi) {
    if (!g_pUI) return;
    if (toNavi) {
        if (IsMediaVideoShown()) {
            g_pUI->ShowMediaVideo(0, 0);
            if (g_pUI->m_pVideoWindow) g_pUI->m_pVideoWindow->StopVideo();
        }
        return;
    }
    if (ui_status::CameraShown() || !g_pUI->IsMediaView() || !IsMediaVideoShown()) return;
    if (g_pUI->m_dwFlags & ((1u << 8) | (1u << 9))) return;
    // The video window's parking rule: no picture while driving.
    if (g_pUI->m_pVideoWindow && g_pUI->m_pVideoWindow->IsVideoBlockedByParking()) return;
    g_pUI->ShowMediaVideo(1, 0);
}

void NaviView::ResyncMiniWin() {
    if (!NaviInFront() || !GetNaviFlag(kFlagReady)) return;
    CMiniWin* mini = g_pUI->m_pVideoWindow ? CMiniWin::GetInstance() : nullptr;
    if (!mini) return;
    // Blocks the main thread, so polls and notices wait for this half second too.
    platform::os::Sleep(kResyncWaitMs);
    mini->CloseLayer(4, 0);
    if (GetNaviFlag(11)) {
        const uint8_t kind = g_pUI->GetDefaultMiniWinKind();
        // The telephone strip returns only while its call has not been dismissed, and it needs the
        // call's own parameter; other kinds are shown with 0.
        if (kind != kMiniWinTelephone)
            mini->Show(kind, mini->Compact(), 0, 0);
        else if (!mini->CallDismissed())
            mini->Show(kind, mini->Compact(), mini->CallParam(), 0);
    } else {
        mini->CloseLayer(1, 1);
    }
}

// Keeps the two flags opposite. OnNaviNotify reads them for code 4: with kFlagFront set, a request
// to show is held back until a prompt; with kFlagBehind set, the end of the request does not take
// navigation off the screen.
void NaviView::SetShowRequest(BOOL show) {
    SetNaviFlag(show ? kFlagFront : kFlagBehind, 1);
    SetNaviFlag(show ? kFlagBehind : kFlagFront, 0);
}

// PollData sets kFlagFinished 5 s after the last call; calling again restarts the wait.
void NaviView::StartReadyDelay() {
    SetNaviFlag(kFlagPowerDelay, 1);
    m_powerDelayTick = Now();
}

// One shot: PollData clears MPU status flag 1 if it is still set when the time is up. A second
// call replaces both the start and the length.
void NaviView::StartMpuStatusTimeout(uint32_t ms) {
    m_mpuTimeoutTick = Now();
    m_mpuTimeoutMs = ms;
    m_mpuTimeoutArmed = true;
}

void NaviView::CancelMpuStatusTimeout() {
    m_mpuTimeoutArmed = false;
}

void NaviView::PingNavi() {
    Send(kNaviMsgCommand, kNaviCmdKeepAlive, 0);
}

void NaviView::ShowNaviByProcess() {
    if (!NaviInFront()) StartNavi(1);
    // Falls back to any window the program announced. The result stays in m_window, so
    // FindNaviWindow goes on returning it while that window exists.
    if (!m_window && m_program) m_window = m_program->FindWindow({});
    if (m_window) win::PostMessage(m_window, kNaviMsgShowRequest, 0, 0);
}

// The key state is not looked at, and 1 is returned for other keys too. For the power key, a
// running program is told and kFlagFinished waits for its end or for the delay; with no program
// there is nothing to wait for, so the flag is set at once.
BOOL NaviView::KeyHandle(KeyCode key, KeyState) {
    if (key == kKeyPower) {
        if (NaviRunning()) {
            SetNaviFlag(kFlagFinished, 0);
            Send(kNaviMsgPowerKey, 0, 0);
        } else {
            SetNaviFlag(kFlagFinished, 1);
        }
    }
    return 1;
}

void NaviView::OnNaviExit() {
    // A second notice for an end already dealt with stops here.
    if (!NaviRunning() && !(m_program && m_program->Running())) return;
    CSystemData::WriteLog("NaviExit()\n");
    if (m_program) m_program->Release();
    m_window = nullptr;
    m_windowKnown = false;
    m_chosen = 0;
    // A program started again counts as ready only once it says so.
    SetNaviFlag(kFlagReady, 0);
    SetNaviFlag(kFlagResync, 0);
    if (g_pUI && g_pUI->DefaultView == 0) {
        QueueMenuEvent(kViewHome);
    }
    const bool waitingPowerOff = (ui_status::SysStatus() & kSysWaitPowerOff) != 0;
    // While the unit waits for power off, the main window is not brought back. m_window is already
    // null here, so HideNavi touches no window of the ended process.
    if (NaviInFront() && !waitingPowerOff) HideNavi();
    CProtocol* protocol = RootProtocol();
    if (protocol) {
        // Both status words change under one lock, so no reader that takes it sees the program
        // running in one and ended in the other.
        LockGuard guard(protocol->m_csLock);
        protocol->m_SysSettings.dwSysStatus &= ~kSysNaviRunning;
        protocol->m_SysSettings.dwMpuStatus &= ~kMpuNaviRunning;
    }
    ReportDeviceState();
    SetNaviFlag(kFlagFinished, 1);
}

void NaviView::PollData() {
    const uint32_t now = Now();
    // The unsigned difference stays right when the tick count wraps: from 0xFFFFF000 to 0x00000400
    // is 0x1400, or 5120 ms, and the delay has passed.
    if (GetNaviFlag(kFlagPowerDelay) && now - m_powerDelayTick >= kPowerDelayMs) {
        SetNaviFlag(kFlagPowerDelay, 0);
        SetNaviFlag(kFlagFinished, 1);
    }
    if (GetNaviFlag(kFlagResync) && now - m_readyTick >= kResyncDelayMs) {
        SetNaviFlag(kFlagResync, 0);
        ResyncMiniWin();
    }
    if (GetNaviFlag(kFlagHidePending) && (!GetNaviFlag(kFlagReady) || GetNaviFlag(kFlagMayHide))) HideNavi();
    if (++m_checkCount % kWindowCheckPolls == 0) {
        // Looks again about once a second until the window turns up.
        if (!m_window && FindNaviWindow()) m_windowKnown = true;
        if (++m_rehideCount >= kRehideAfter && GetNaviFlag(kFlagHidePending)) {
            HideNavi();
            m_rehideCount = 0;
        }
    }
    if (++m_keepAliveCount % kKeepAlivePolls == 0) {
        const bool clock = ui_status::Read(
            [](const SYSTEM_SETTINGS& s) { return (s.dwTimeFlags & kTimeFlagNaviClock) != 0; });
        if (clock && NaviRunning()) PingNavi();
    }
    if (m_mpuTimeoutArmed && now - m_mpuTimeoutTick >= m_mpuTimeoutMs) {
        m_mpuTimeoutArmed = false;
        if (CProtocol* protocol = RootProtocol(); protocol && protocol->GetMpuStatusFlag(1))
            protocol->SetMpuStatusFlag(1, false);
    }
}

uint32_t NaviView::NaviVolumeValue(uint32_t volume, uint32_t attenuation) {
    if (volume >= std::size(kVolumeTable)) return 0;
    // Signed 64-bit arithmetic lets the result go below zero before it is cut to 0. Volume 30 with
    // 3 steps gives 58995 - 1962 = 57033; volume 1 with 21 steps gives 13215 - 13734 = -519, so 0.
    const int64_t value =
        static_cast<int64_t>(kVolumeTable[volume]) - static_cast<int64_t>(attenuation) * kAttenuationStep;
    return value < 0 ? 0 : static_cast<uint32_t>(value);
}
