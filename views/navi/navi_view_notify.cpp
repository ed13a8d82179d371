// NaviView: the navigation program's notices, the settings and the volume sent to it, the data it
// hands over.
#include <cstdlib>

#include "app/base/view_message_id.h"
#include "app/ui/ui.h"
#include "app/ui/ui_status.h"
#include "osd/miniwin/mini_win.h"
#include "platform/os/clock.h"
#include "platform/win/window.h"
#include "protocol/dvbt/dvbt_data.h"
#include "protocol/mcu/protocol.h"
#include "protocol/system_data.h"
#include "views/navi/navi_view.h"

using platform::os::LockGuard;

namespace {

constexpr uint32_t kPromptItemsShift = 2;
constexpr uint32_t kPromptItemsMask = 3u << kPromptItemsShift;
constexpr uint32_t kMpuDisplayOffByNavi = 1u << 23;
// A time zone is taken only inside what exists on earth.
constexpr int64_t kZoneLowestMinutes = -720;
constexpr int64_t kZoneHighestMinutes = 840;
constexpr uint32_t kMiniWinGuidance = 15;

// Takes bits 2 and 3 of dwVolumeOptions as a number from 0 to 3: options 6 (binary 0110) give 1.
uint32_t PromptItems() {
    return (ui_status::Read([](const SYSTEM_SETTINGS& s) { return s.dwVolumeOptions; }) & kPromptItemsMask) >>
           kPromptItemsShift;
}

}  // namespace

void NaviView::SendNaviSetting(uint32_t n) {
    if (!GetNaviFlag(5)) return;  // only once the window is ready
    uint32_t value = 0;
    switch (n) {
        case 0:
            value = g_pUI && g_pUI->IsBTConnected() ? 2 : 1;
            break;
        case 1:
            // Sent the other way round from the stored setting: 1 means not muted.
            value = ui_status::Read([](const SYSTEM_SETTINGS& s) { return s.Audio.byMute; }) == 0 ? 1 : 0;
            break;
        case 7:
            value =
                (ui_status::Read([](const SYSTEM_SETTINGS& s) { return s.dwTimeFlags; }) & 1u) == 0 ? 1 : 0;
            break;
        default:
            return;
    }
    // The setting number goes in the upper 16 bits and its value in the lower: setting 7 with
    // value 1 is sent as 0x00070001.
    Post(kNaviMsgCommand, kNaviCmdSetting, static_cast<int32_t>(n << 16 | value));
}

void NaviView::SetNaviVolume(uint32_t volume) {
    CProtocol* protocol = RootProtocol();
    // Without MPU status flag 0 the volume is silently dropped, which is why StartupSettings
    // raises that flag around its call.
    if (!protocol || !protocol->GetMpuStatusFlag(0) || volume > 40) return;
    const uint32_t attenuation = g_pUI ? g_pUI->GetNaviAttenuation() : 0;
    Post(kNaviMsgCommand, kNaviCmdVolume, static_cast<int32_t>(NaviVolumeValue(volume, attenuation)));
}

// Takes the in-front state from the window that really has the foreground, then brings the status
// bit and the marker file into line with it. The caller must set the ready flag first, or the
// three settings at the end are dropped.
void NaviView::StartupSettings() {
    CProtocol* protocol = RootProtocol();
    if (!protocol) return;
    const platform::win::WindowHandle w = FindNaviWindow();
    const bool front = w && platform::win::GetForegroundWindow() == w;
    ui_status::ChangeSysStatus(kSysNaviOnTop, front);
    protocol->TxMpuDeviceStatusRep();
    SetShowMarker(front ? 1 : 0);
    // Raised only so that SetNaviVolume lets this one value through, and lowered again right
    // after.
    protocol->SetMpuStatusFlag(0, true);
    const uint32_t options = ui_status::Read([](const SYSTEM_SETTINGS& s) { return s.dwVolumeOptions; });
    // When the two lowest option bits hold 2, the program starts with volume 0.
    SetNaviVolume((options & 3u) == 2 ? 0 : protocol->GetMultiVolume(3));
    protocol->SetMpuStatusFlag(0, false);
    SendNaviSetting(0);
    SendNaviSetting(1);
    SendNaviSetting(7);
}

void NaviView::OnNaviNotify(uint32_t code, int32_t value) {
    if (!g_pUI) return;
    switch (code) {
        case 3: {
            const uint32_t items = PromptItems();
            if (items == 0) {
                // Second half of a held-back request: code 4 left m_showRequest at 2, and the
                // first code 3 with a value other than 0 now brings navigation in front and uses
                // the request up.
                if (m_showRequest == 2 && value != 0) {
                    StartNavi(1);
                    m_showRequest = 0;
                    SetNaviFlag(3, 0);
                }
            } else if (items == 1 && value != 0 && !NaviInFront() && !ui_status::CameraShown()) {
                if (CMiniWin* mini = CMiniWin::PeekInstance())
                    mini->Show(kMiniWinGuidance, mini->Compact(), 0, 0);
            }
            g_pUI->NaviVoiceProc(value != 0 ? 1 : 0);
            break;
        }
        case 4:
            // Requests to show or hide count only while the prompt items are 0; with other choices
            // the screen stays as it is.
            if (PromptItems() != 0) break;
            if (value != 0 && !NaviInFront()) {
                if (!GetNaviFlag(3)) {
                    m_showRequest = 0;
                    StartNavi(1);
                } else if (m_showRequest != 2) {
                    // Navigation stays behind for now: the program is told it is not shown, and
                    // the request is kept for code 3. Checking for 2 first keeps repeated requests
                    // from posting again.
                    Post(kNaviMsgCommand, kNaviCmdShown, 0);
                    m_showRequest = 2;
                }
            } else if (value == 0 && NaviInFront() && !GetNaviFlag(2)) {
                m_showRequest = 0;
                StartNavi(0);
            }
            break;
        case 5:
            SetNaviFlag(4, value != 0);
            break;
        case 6:
            // Reversed: 0 turns the flag on.
            SetNaviFlag(10, value == 0);
            break;
        case 8: {
            CProtocol* protocol = RootProtocol();
            if (!protocol) break;
            {
                LockGuard guard(protocol->m_csLock);
                SetNaviFlag(15, value != 0);
                g_pUI->AudioOffProc(value != 0 ? 1 : 0);
                uint32_t& mpu = protocol->m_SysSettings.dwMpuStatus;
                mpu = value != 0 ? (mpu | kMpuDisplayOffByNavi) : (mpu & ~kMpuDisplayOffByNavi);
            }
            protocol->TxMpuDeviceStatusRep();
            break;
        }
        case 40:
            // Reversed as well: 0 turns the mini player on and redraws it now, another value turns
            // it off and closes its layer.
            SetNaviFlag(11, value == 0);
            if (value == 0) {
                ResyncMiniWin();
            } else {
                if (CMiniWin* mini = CMiniWin::PeekInstance()) mini->CloseLayer(6, 0);
            }
            break;
        case 51:
            g_pUI->TxBeep(0);
            break;
        case 52:
            // Permits a hide that TopNavi has noted; the next poll carries it out.
            SetNaviFlag(7, 1);
            break;
        case 53: {
            // In 64 bits: abs() of the lowest int would overflow; offsets no zone has are ignored.
            const int64_t minutes = value;
            if (minutes < kZoneLowestMinutes || minutes > kZoneHighestMinutes) break;
            m_zoneMinutes = value;
            CSystemData* root = GetSystemDataPointer();
            if (root && root->m_pDVBTData) {
                // The zone is passed as half hours with a separate sign: -210 minutes gives 7 and
                // 0, 330 gives 11 and 1. A rest below 30 is dropped here, so 345 also gives 11,
                // while m_zoneMinutes keeps the full value.
                root->m_pDVBTData->SetZoneTime(static_cast<uint8_t>(std::llabs(minutes) / 30),
                                               minutes >= 0 ? 1 : 0, 1);
            }
            break;
        }
        case 80:
            // The old handle is dropped so that the window is searched afresh. The ready flag must
            // be set before StartupSettings, because SendNaviSetting does nothing without it; the
            // tick then starts the 3 s after which PollData redraws the mini window.
            m_window = nullptr;
            FindNaviWindow();
            SetNaviFlag(5, 1);
            StartupSettings();
            m_readyTick = Now();
            SetNaviFlag(6, 1);
            break;
        default:
            break;
    }
}

void NaviView::SetNaviTime(const std::array<uint8_t, kNaviTimeSize>& time) {
    LockGuard guard(m_lock);
    m_time = time;
}

std::array<uint8_t, kNaviTimeSize> NaviView::NaviTime() {
    LockGuard guard(m_lock);
    return m_time;
}

void NaviView::SetGuidance(const std::array<uint8_t, kNaviGuidanceSize>& record) {
    LockGuard guard(m_lock);
    m_guidance = record;
    // Set under the same lock as the copy, so TakeGuidance cannot see the mark without its record.
    // A record not yet taken is overwritten by the next.
    m_guidanceNew = true;
}

std::array<uint8_t, kNaviGuidanceSize> NaviView::GetGuidance() {
    LockGuard guard(m_lock);
    // Leaves the new mark alone, so TakeGuidance can still hand out the same record.
    return m_guidance;
}

bool NaviView::TakeGuidance(std::array<uint8_t, kNaviGuidanceSize>* record) {
    LockGuard guard(m_lock);
    if (!m_guidanceNew) return false;
    // A null pointer still uses the record up: the mark is cleared and true returned.
    if (record) *record = m_guidance;
    m_guidanceNew = false;
    return true;
}
