// CDDrawControl: the OSD tick (100 ms, from the UI manager while the OSD is shown). It times long
// presses, keeps the OSD up under a held pen, closes it after its quiet period, ends the strips and
// gives the mini window and the page of the mode their ticks.
#include "app/ui/ui.h"
#include "app/ui/ui_status.h"
#include "osd/manager/draw_control.h"
#include "osd/manager/osd_page_hooks.h"
#include "osd/page/draw_page.h"
#include "platform/os/clock.h"
#include "protocol/mcu/protocol.h"
#include "protocol/radio/radio_data.h"
#include "protocol/system_data.h"
#include "views/radio/radio_view.h"
#include "views/video/video_window.h"

using namespace ui_status;

namespace {

constexpr uint32_t kLongPressMs = 1000;
constexpr uint32_t kRepeatMs = 2000;
constexpr uint16_t kHoldFirstReload = 10;
// Counts of 100 ms ticks: 100 is 10 s, 30 is 3 s, 10 is 1 s and 5 is half a second. kClockPeriod
// counts seconds instead, because m_byTenTick moves once per ten ticks.
constexpr uint8_t kAutoHideTicks = 100;
constexpr uint8_t kStripTicks = 30;
constexpr uint8_t kSubTickPeriod = 10;
constexpr uint8_t kAfBlinkPeriod = 5;
constexpr uint8_t kClockPeriod = 60;
constexpr uint8_t kStripVolume = 1;
constexpr uint8_t kStripInfo = 2;
constexpr uint8_t kNoPlayStatus = 255;
constexpr uint32_t kNoAutoClose = 1u << 6;  // SYSTEM_SETTINGS::dwGeneralFlags
constexpr uint32_t kSysPictureDone = 1u << 9;
constexpr int kMpuFlagVolumeStrip = 1;

// Which VideoBarKind, mode and sub-bar redraw the information panel.
struct InfoPanelRow {
    uint8_t kind;
    uint8_t mode;
    uint8_t subBar;
};
constexpr InfoPanelRow kInfoPanelRows[] = {{0, 10, 2}, {1, 10, 1}, {6, 10, 1}, {4, 15, 1}};

bool IsBarMode(uint8_t mode) {
    return mode == 5 || mode == 6 || mode == 10 || mode == 15;
}

uint8_t SaleArea() {
    const CSystemData* root = GetSystemDataPointer();
    return root ? root->m_byArea : 0;
}

}  // namespace

// The order matters: xHoldTick may refill the auto-hide countdown before xAutoHide takes one from
// it, so a tick that would have been the last makes it 100, then 99.
void CDDrawControl::OnTimer() {
    xHoldTimer();
    xHoldTick();
    xAutoHide();
    xStripPeriods();
    xVolumeStripEnd();
    xInfoStripEnd();
    xInfoPanel();
    // Read after the steps above, so that a mode they have changed decides which page is ticked.
    // Mode 6 is left out: its page gets a tick from xHoldTimer alone.
    const uint8_t mode = m_byOsdMode;
    if (mode == 5 || mode == 10 || mode == 15) {
        if (CDDrawPage* page = xPageOfMode(mode)) page->OnTimer();
    }
    if (CDDrawPage* mini = xMiniWin()) mini->OnTimer();
    xRdsIcons();
}

// Runs for touch states 1 (pen down) and 4 (long press). Timing begins at the first tick that sees
// the press, not at the press itself: with that tick at 5040 ms, the one at 6040 sets state 4 and
// the one at 7040 sets state 3. State 3 then fails the first test, so the repeat comes once per
// press.
void CDDrawControl::xHoldTimer() {
    if (!m_byOsdShown || (m_dwTouchState != 1 && m_dwTouchState != 4)) return;
    const uint32_t now = platform::os::TickCount();
    if (!m_dwTimingStarted) {
        m_dwPenDownTick = now;
        m_dwTimingStarted = 1;
    }
    // Unsigned difference: the tick count's wrap does no harm.
    const uint32_t held = now - m_dwPenDownTick;
    if (held >= kLongPressMs && m_dwTouchState == 1) {
        m_dwTouchState = 4;
        m_dwLongPress = 1;
        m_byHoldPhase = 1;
    }
    // A late tick can pass both limits at once; both flags are then set and state 3 is what
    // remains. In modes 10 and 15 the page tick below comes on top of the regular one from
    // OnTimer.
    if (held >= kRepeatMs) {
        m_dwTouchState = 3;
        m_dwRepeat = 1;
        const uint8_t mode = m_byOsdMode;
        if (mode == 6 || mode == 10 || mode == 15) {
            if (CDDrawPage* page = xPageOfMode(mode)) page->OnTimer();
        }
    }
}

void CDDrawControl::xHoldTick() {
    if (!m_byPenHeld) {
        m_wHoldCounter = 1;
        m_byHoldPhase = 0;
        return;
    }
    // The counter rests at 1 without a pen, so the ninth held tick makes it 10 and refills the
    // countdown; 12, 14 and so on do the same. The stop at UINT16_MAX keeps it from wrapping to 0.
    if (m_wHoldCounter < UINT16_MAX) ++m_wHoldCounter;
    if (m_wHoldCounter >= kHoldFirstReload && (m_wHoldCounter - kHoldFirstReload) % 2 == 0)
        m_byAutoHideCountdown = kAutoHideTicks;
}

void CDDrawControl::xAutoHide() {
    // Zero means that no countdown runs; without this test the 8-bit value would wrap to 255 and
    // start one.
    if (m_byAutoHideCountdown == 0) return;
    if (--m_byAutoHideCountdown == 0) xAutoHideEnd();
}

bool CDDrawControl::xScanShownOnTv() const {
    const uint8_t view = g_pUI ? g_pUI->ViewID : 0;
    return IsDvbtScanning() && view >= 8 && view <= 10 && !NaviOnTop() && !CameraShown();
}

void CDDrawControl::xAutoHideEnd() {
    // Copied before closing, because the last step must act on the mode that was up when the time
    // ran out.
    const uint8_t mode = m_byOsdMode;
    const bool keepBars =
        (Read([](const SYSTEM_SETTINGS& s) { return s.dwGeneralFlags; }) & kNoAutoClose) != 0;
    bool close = false;
    // With the flag set, just mode 3, sub-bar 4 and mode 16 close. Mode 10 with sub-bar 1, for
    // instance, stays up, and as the countdown is now 0 this is not tried again until something
    // refills it.
    if (keepBars) {
        close = mode == 3 || m_bySubBar == 4 || mode == 16;
    } else {
        // A channel scan started from the OSD keeps it up on the TV screens.
        close = !xScanShownOnTv();
    }
    if (close) {
        if (mode == 16) {
            CloseShortcutMenu();
        } else if (m_dwMiniWinShown) {
            ClearBelowMiniWin(1);
        } else {
            CloseOsd();
        }
    }
    if (!keepBars) {
        xRestoreVideoRegisters(m_byVideoBarKind == 0, m_byVideoBarKind == 5);
    }
    if (mode == 1) {
        // The video window switches to the source the carousel chose.
        if (g_pUI && g_pUI->m_pVideoWindow) g_pUI->m_pVideoWindow->SwitchPendingSource();
    } else if (mode == 3) {
        ChangeSysStatus(kSysPictureDone, true);
    }
}

void CDDrawControl::xStripPeriods() {
    if (!m_dwStripShown) {
        m_bySubTick = 0;
        m_byTenTick = 0;
        return;
    }
    // Runs from 1 to 10 and is tested before it is cleared, so the AF icon can toggle at 5 and at
    // 10, twice a second.
    ++m_bySubTick;
    const uint8_t mode = m_byOsdMode;
    if (m_bySubTick % kAfBlinkPeriod == 0 && m_byStripKind != kStripVolume && mode != 14 && mode != 16 &&
        m_bySubBar != 3 && SaleArea() == 1) {
        const CSystemData* root = GetSystemDataPointer();
        if (root && root->m_pRadioData && (root->m_pRadioData->m_byRdsSwitch & 1)) {
            ToggleAfIcon();
            Present(0);
        }
    }
    if (m_bySubTick >= kSubTickPeriod) {
        // With another sub-bar or in mode 13 the seconds do not count, so the clock is redrawn
        // after 60 counted seconds, which may be more than a minute.
        if (m_bySubBar == 0 && mode != 13) {
            ++m_byTenTick;
            if (mode == 10 || mode == 15) RefreshPlayTimePanel(m_byVideoBarKind);
            if (m_byTenTick >= kClockPeriod) {
                DrawClock();
                Present(0);
                m_byTenTick = 0;
            }
        }
        m_bySubTick = 0;
    }
}

void CDDrawControl::xVolumeStripEnd() {
    // Refilled while no volume strip is up, so a new one starts with its full 30 ticks.
    if (!m_byOsdShown || !m_dwStripShown || m_byStripKind != kStripVolume) {
        m_byVolumeStripCountdown = kStripTicks;
        return;
    }
    if (m_byVolumeStripCountdown != 0) --m_byVolumeStripCountdown;
    if (m_byVolumeStripCountdown != 0) return;
    // A strip that stays (sub-bar 3 drawn again) starts a new period instead of ending on every tick.
    m_byVolumeStripCountdown = kStripTicks;
    const uint8_t mode = m_byOsdMode;
    // The order of the tests matters: mode 10 with sub-bar 4 must be caught before IsBarMode would
    // send it to the information strip. Modes 6 and 15 with sub-bar 3 draw nothing here.
    if (mode == 13) {
        CloseOsd();
    } else if (mode == 3 || mode == 14 || (mode == 10 && m_bySubBar == 4)) {
        EraseArea(1);
    } else if (!IsBarMode(mode)) {
        if (mode == 16) {
            ShowShortcutMenu();
        } else {
            EraseArea(0);
        }
    } else if (m_bySubBar != 3) {
        ShowInfoStrip(kNoPlayStatus, 0, 0);
        if (mode == 5) {
            if (const auto hook = OsdPageHooks().dvbtStripRefresh) hook(*this);
        }
        Present(0);
    } else if (mode == 5) {
        if (const auto hook = OsdPageHooks().dvbtSubBar3) hook(*this);
    } else if (mode == 10) {
        if (const auto hook = OsdPageHooks().dvdSubBar3) hook(*this);
    }
    if (CProtocol* protocol = RootProtocol()) protocol->SetMpuStatusFlag(kMpuFlagVolumeStrip, false);
}

void CDDrawControl::xInfoStripEnd() {
    if (!m_byOsdShown || !m_dwStripShown || m_byStripKind != kStripInfo) return;
    if (m_byInfoStripCountdown != 0 && --m_byInfoStripCountdown != 0) return;
    const uint8_t mode = m_byOsdMode;
    // A sticky status wins over the mode: it is drawn again after each 30 ticks, even in mode 13,
    // which would otherwise close.
    if (m_byStickyPlayStatus < kNoPlayStatus) {
        ShowInfoStrip(m_byStickyPlayStatus, 0, 0);
    } else if (mode == 13) {
        CloseOsd();
    } else if (!IsBarMode(mode)) {
        EraseArea(0);
    } else if (m_bySubBar != 3) {
        ShowInfoStrip(kNoPlayStatus, 0, 0);
    }
    m_byInfoStripCountdown = kStripTicks;
}

void CDDrawControl::xInfoPanel() {
    if (!m_byInfoPanelShown) return;
    for (const InfoPanelRow& row : kInfoPanelRows) {
        if (row.kind == m_byVideoBarKind && row.mode == m_byOsdMode && row.subBar == m_bySubBar) {
            ShowVideoInfoPanel(row.kind);
            return;
        }
    }
}

void CDDrawControl::xRdsIcons() {
    if (!m_byOsdShown || !m_dwStripShown || SaleArea() != 1) return;
    BOOL* changed = nullptr;
    if (g_pUI && g_pUI->m_pVideoWindow) changed = g_pUI->m_pVideoWindow->RdsIconsChangedFlag();
    if (!changed || !*changed) return;
    *changed = 0;
    // The flag is already cleared here, so a change that comes while RDS is off is used up without
    // drawing. While the strip is hidden, the early return leaves the flag set for later.
    RadioView* radio = g_pUI ? g_pUI->RadioObject() : nullptr;
    if (radio && radio->IsRDSOn()) DrawRdsIcons();
}
