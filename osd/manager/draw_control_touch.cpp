// CDDrawControl: touches on the OSD. Pen down and move go to the mini window and the screen or page of
// the mode; pen up also arrives while the OSD is hidden, so that a tap on the video opens its bar.
#include "app/main_window.h"
#include "app/ui/ui.h"
#include "app/ui/ui_status.h"
#include "osd/manager/draw_control.h"
#include "osd/manager/osd_page_hooks.h"
#include "osd/page/draw_page.h"
#include "platform/win/window.h"
#include "protocol/ipod/ipod_data.h"
#include "protocol/mpeg/mpeg.h"
#include "protocol/system_data.h"

using namespace ui_status;

namespace {

constexpr uint32_t kMsgPenMove = 512;
constexpr uint32_t kMsgPenDown = 513;
constexpr uint32_t kMsgPenUp = 514;
constexpr uint8_t kAutoHideTicks = 100;
constexpr uint8_t kFrontSourceiPod = 16;

// The video bars of mode 10 by VideoBarKind.
constexpr uint8_t kBarDvd = 0;
constexpr uint8_t kBarUsbVideo = 1;
constexpr uint8_t kBarDisc = 2;
constexpr uint8_t kBarDiscVideo = 6;

uint8_t ViewId() {
    return g_pUI ? g_pUI->ViewID : 0;
}

struct MediaState {
    uint8_t mediaType = 0;
    uint8_t fileKind = 0;
};
// Without system data or m_pMPEG both values stay 0, which matches none of the media tests, so the
// media type opens nothing and the view decides.
MediaState Media() {
    const CSystemData* root = GetSystemDataPointer();
    if (!root || !root->m_pMPEG) return {};
    return {root->m_pMPEG->m_byMediaType, root->m_pMPEG->m_byFileKind};
}

bool IsFileVideoKind(uint8_t kind) {
    return (kind >= 6 && kind <= 10) || (kind >= 17 && kind <= 22);
}

}  // namespace

// Null for modes without a page and, in mode 10, for a bar kind other than 0, 1, 2 and 6, so
// callers must test the result. Modes 3, 9, 11 and 16 are served without a page.
CDDrawPage* CDDrawControl::xPageOfMode(uint8_t mode) {
    switch (mode) {
        case 5:
        case 6:
        case 15:
            return FindOsdPage(*this, mode, m_byVideoBarKind);
        case 10: {
            const uint8_t kind = m_byVideoBarKind;
            if (kind != kBarDvd && kind != kBarUsbVideo && kind != kBarDisc && kind != kBarDiscVideo)
                return nullptr;
            return FindOsdPage(*this, mode, kind);
        }
        default:
            return nullptr;
    }
}

CDDrawPage* CDDrawControl::xMiniWin() {
    if (!m_dwMiniWinShown) return nullptr;
    const auto hook = OsdPageHooks().miniWin;
    return hook ? hook(*this) : nullptr;
}

int32_t CDDrawControl::WndEventProc(uint32_t message, uint32_t /*wParam*/, uint32_t lParam) {
    switch (message) {
        // A move is handled like a pen down but leaves m_dwTouchState alone, so dragging does not
        // restart the long-press timing.
        case kMsgPenMove:
            xPenDown(lParam);
            return 0;
        case kMsgPenDown:
            if (m_byOsdMode == 2) return -1;
            m_dwTouchState = 1;
            // The page of mode 15 hears of a press twice: here through OnPenDown, then through
            // OnTouch from xPenDown.
            if (m_byOsdMode == 15) {
                if (CDDrawPage* sd = xPageOfMode(15)) sd->OnPenDown(lParam);
            }
            CSystemData::WriteLog("<WndEventProc()> SetCapture+++++++++++++++ lParam = 0x%x\r\n", lParam);
            // The capture keeps the pen's messages coming to the main window when the pen slides
            // off it, so that the pen up is not lost; xPenUp releases it.
            platform::win::SetCapture(g_hMainWnd);
            xPenDown(lParam);
            return 0;
        case kMsgPenUp:
            m_dwTouchState = 2;
            // The handlers run before the press data is cleared, so they can still read
            // m_dwLongPress and m_dwRepeat. Clearing m_dwTimingStarted afterwards makes xHoldTimer
            // take a new start for the next press.
            xPenUp(lParam);
            m_dwPenDownTick = 0;
            m_dwLongPress = 0;
            m_dwRepeat = 0;
            m_dwTimingStarted = 0;
            return 0;
        default:
            return 0;
    }
}

void CDDrawControl::xPenDown(uint32_t point) {
    // Set before the test for a hidden OSD, so xHoldTick counts this pen too.
    m_byPenHeld = 1;
    // With the keypad up neither this nor the pen up refills the countdown; xHoldTick still does
    // once the pen has been held long enough.
    if (!m_byKeypadShown) m_byAutoHideCountdown = kAutoHideTicks;
    if (!m_pOsdOverlay || !m_byOsdShown) return;
    m_byTouchActive = 1;
    // The mini window does not swallow the touch: the screen or page of the mode gets the same
    // point afterwards.
    if (CDDrawPage* mini = xMiniWin()) mini->OnTouch(point);
    switch (m_byOsdMode) {
        case 3:
            if (const auto hook = OsdPageHooks().pictureTouch) hook(*this, point);
            return;
        case 9:
            xPhotoBarTrack(point);
            return;
        case 11:
            xKeypadTrack(point);
            return;
        case 16:
            xShortcutTrack(point);
            return;
        default:
            break;
    }
    if (CDDrawPage* page = xPageOfMode(m_byOsdMode)) {
        page->OnTouch(point);
        m_pCurrentPage = page;
    }
}

void CDDrawControl::xPenUp(uint32_t point) {
    CSystemData::WriteLog(
        "<CDDrawControl::xButtonUpProc()> ReleaseCapture-------------22222------------- lParam = 0x%x\r\n",
        point);
    platform::win::ReleaseCapture();
    if (!m_byKeypadShown) m_byAutoHideCountdown = kAutoHideTicks;
    if (m_pOsdOverlay && m_byOsdShown) {
        m_byTouchActive = 0;
        CDDrawPage* mini = xMiniWin();
        if (mini) {
            mini->OnPenUp(point);
            if (m_dwPageShown) xPenUpOfMode(point);
        } else {
            xPenUpOfMode(point);
            // Modes 9 and 11 have no page, so xPenUpOfMode did nothing for them and their pen up
            // is handled here.
            if (!m_dwPageShown) {
                if (m_byOsdMode == 9) xPhotoBarPenUp(point);
                if (m_byOsdMode == 11) xKeypadPenUp(point);
                // Mode 14 is the mini window alone, and it is not shown here.
            }
        }
    } else {
        xTapOpensBar();
    }
    m_byPenHeld = 0;
    m_byHoldPhase = 0;
}

void CDDrawControl::xPenUpOfMode(uint32_t point) {
    switch (m_byOsdMode) {
        case 3:
            if (const auto hook = OsdPageHooks().picturePenUp) hook(*this, point);
            return;
        case 16:
            xShortcutPenUp(point);
            return;
        case 13: {
            // Only the information strip is up: a tap opens the control bar of what plays.
            const bool iPod =
                Read([](const SYSTEM_SETTINGS& s) { return s.byFrontSource; }) == kFrontSourceiPod;
            if (iPod && m_byVideoOverlayShown) {
                xShowiPodBars();
                return;
            }
            // Reached when the iPod test fails. View 3 opens a media bar, view 2 the page of mode
            // 15 and view 9 that of mode 5; view 0 opens nothing.
            const uint8_t view = ViewId();
            if (view == 1 || view == 3 || view == 4) {
                ShowMediaVideoBar();
            } else if (view == 2) {
                if (CDDrawPage* sd = FindOsdPage(*this, 15, m_byVideoBarKind)) sd->Show(0, 0, 0);
            } else if (view == 8 || view == 9 || view == 10) {
                if (CDDrawPage* dvbt = FindOsdPage(*this, 5, m_byVideoBarKind)) dvbt->Show(0, 0, 0);
            }
            return;
        }
        default:
            // Mode 10 goes to the bar of VideoBarKind: the one drawn and ticked, even when the disc
            // changed under it.
            if (CDDrawPage* page = xPageOfMode(m_byOsdMode)) page->OnPenUp(point);
            return;
    }
}

void CDDrawControl::xShowiPodBars() {
    // Taken anew at each opening; without iPod data the value from the last time decides between
    // the two bars.
    if (CSystemData* root = GetSystemDataPointer(); root && root->m_piPodData)
        m_byiPodSimpleControl = root->m_piPodData->GetiPodFlag(kiPodSimpleControlFlag) ? 1 : 0;
    const OsdPageHookTable& hooks = OsdPageHooks();
    if (m_byiPodSimpleControl) {
        if (hooks.iPodSimpleBar) hooks.iPodSimpleBar(*this, 1);
    } else if (hooks.iPodBarShow) {
        hooks.iPodBarShow(*this);
    }
}

void CDDrawControl::xTapOpensBar() {
    // Two stages run in a row: the media first, then the view, whatever the first one opened. For
    // media type 7, file kind 5 goes to the photo bar and 8 or 20 to the media bar, while 11 falls
    // through to the iPod test.
    const MediaState media = Media();
    const bool iPod = Read([](const SYSTEM_SETTINGS& s) { return s.byFrontSource; }) == kFrontSourceiPod;
    if (media.mediaType == 1 || media.mediaType == 4 || media.mediaType == 5) {
        ShowMediaVideoBar();
    } else if (media.mediaType == 7 && media.fileKind == 5) {
        ShowPhotoBar();
    } else if (media.mediaType == 7 && IsFileVideoKind(media.fileKind)) {
        ShowMediaVideoBar();
    } else if (iPod && m_byVideoOverlayShown) {
        xShowiPodBars();
    }
    const uint8_t view = ViewId();
    if (view == 2) {
        if (CDDrawPage* sd = FindOsdPage(*this, 15, m_byVideoBarKind)) sd->Show(0, 0, 0);
    } else if (view == 8 || view == 10) {
        if (CDDrawPage* dvbt = FindOsdPage(*this, 5, m_byVideoBarKind)) dvbt->Show(0, 0, 0);
    }
}

BOOL CDDrawControl::ShowMediaVideoBar() {
    const uint8_t mediaType = Media().mediaType;
    const uint8_t view = ViewId();
    int kind = -1;
    // The order decides where conditions overlap: type 4 in view 3 gives bar kind 2, not 1. Type 1
    // in view 1 gives 0, type 7 in view 1 falls to the last test and gives 6, and type 1 in view 0
    // leaves -1, so nothing opens and the result is 0.
    if ((mediaType == 1 || mediaType == 3) && view == 1) {
        kind = kBarDvd;
    } else if (mediaType == 4 || mediaType == 5) {
        kind = kBarDisc;
    } else if (view == 3 || view == 4) {
        kind = kBarUsbVideo;
    } else if (view == 1) {
        kind = kBarDiscVideo;
    }
    if (kind < 0) return 0;
    CDDrawPage* bar = FindOsdPage(*this, 10, static_cast<uint8_t>(kind));
    return bar ? bar->Show(0, 0, 0) : 0;
}
