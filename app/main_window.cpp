/*
 * Takes the main window's messages and hands them to the UI, the protocol object or the system
 * data, whose pointers the handlers test before use. MainWndProc tries the registered iPod
 * message, then volume changes, then the route table, and leaves the rest to the default
 * procedure. Touches come in twice, as mouse messages and as driver pen messages; one shared
 * condition, own video shown or touch region claimed, decides which path reaches the UI. The pen
 * flags and the last touch position carry state from a pen-down to its pen-up.
 */
#include "app/main_window.h"

#include <iterator>

#include "app/base/media_face.h"
#include "app/base/media_face.h"
#include "app/ui/ui.h"
#include "app/wallpaper/wallpaper_view.h"
#include "platform/media/media_library.h"
#include "views/navi/navi_view.h"
#include "platform/os/clock.h"
#include "platform/win/window.h"
#include "protocol/ipod/ipod_data.h"
#include "protocol/pandora/pndr_data.h"
#include "protocol/mcu/protocol.h"
#include "protocol/system_data.h"

namespace win = platform::win;
using win::LParam;
using win::LResult;
using win::WindowHandle;
using win::WParam;

win::WindowHandle g_hMainWnd = nullptr;
uint32_t g_uiPodInsertMessage = 0;
platform::board::DeviceHandle g_hBoardDevice = 0;
uint32_t g_bTouchRegionActive = 0;
RECT g_rcTouchRegion;
TouchPoint g_ptLastTouch;
uint8_t g_bMousePenDown = 0;
uint8_t g_bDriverPenDown = 0;
uint8_t g_byKeySource = 0;

namespace {

// dwMpuStatus bit 29: an iPod came or went while Bluetooth audio is the source.
constexpr uint32_t kMpuiPodChangedInBTAudio = 1u << 29;
constexpr uint8_t kPanelKeyCode = 176;
// A driver pen-down waits this long before it asks for the cursor position.
constexpr uint32_t kDriverPenDownSettleMs = 5;

// Right and bottom are outside: with left 0 and right 800, x = 799 is inside and 800 is not. An
// all-zero rectangle, the initial g_rcTouchRegion, contains no point.
bool PtInRect(const RECT& rc, int64_t x, int64_t y) {
    return x >= rc.left && x < rc.right && y >= rc.top && y < rc.bottom;
}

// The media library shows its own video of a video file: then touches come from the driver.
bool MediaOwnVideoShown() {
    if (!IsMediaVideoShown()) return false;
    const MediaFace* media = g_pUI ? g_pUI->MediaObject() : nullptr;
    return media && media->IsVideoShown();
}

// Every mouse message passes here first: it resets the key origin and tells whether the touch
// belongs to the mouse path (the driver path carries it otherwise).
bool TouchGatePasses() {
    // Done before the gate is evaluated, so the origin is reset even for a touch that is then
    // refused.
    g_byKeySource = 0;
    return !MediaOwnVideoShown() && !g_bTouchRegionActive;
}

LResult OnNothing(WindowHandle, uint32_t, WParam, LParam) {
    return 0;
}

LResult OnDestroy(WindowHandle, uint32_t, WParam, LParam) {
    // Makes GetMessage return 0, which ends the message loop in WinMain with exit code 0.
    win::PostQuitMessage(0);
    return 0;
}

LResult OnSetFocus(WindowHandle, uint32_t, WParam, LParam) {
    if (g_pUI) {
        g_pUI->UIResume();
    }
    return 0;
}

LResult OnKillFocus(WindowHandle, uint32_t, WParam, LParam) {
    if (g_pUI) {
        g_pUI->UISuspend();
    }
    return 0;
}

// There is no drawing surface behind the window here; the UI engine draws the screens.
LResult OnPaint(WindowHandle, uint32_t, WParam, LParam) {
    return 0;
}

// Only the navigation program's channel posts copy-data here; wParam carries the data kind.
LResult OnCopyData(WindowHandle, uint32_t, WParam wParam, LParam lParam) {
    if (g_pUI) {
        g_pUI->OnNaviCopyData(static_cast<uint32_t>(wParam), reinterpret_cast<const win::COPYDATASTRUCT*>(lParam));
    }
    return 0;
}

LResult OnMouseMove(WindowHandle, uint32_t, WParam wParam, LParam lParam) {
    // The gate call must stay first in the condition; behind g_bMousePenDown it would be skipped
    // for moves without a press, and the key origin would not be reset.
    if (TouchGatePasses() && g_bMousePenDown && g_pUI)
        g_pUI->TouchMoveProc(win::WM_MOUSEMOVE, wParam, lParam);
    return 0;
}

LResult OnButtonDown(WindowHandle, uint32_t, WParam wParam, LParam lParam) {
    // Set before the gate is asked, so the flag tells that the button is down, not that the UI was
    // told of it.
    g_bMousePenDown = 1;
    if (TouchGatePasses() && g_pUI) g_pUI->TouchButtonDownProc(win::WM_LBUTTONDOWN, wParam, lParam);
    return 0;
}

LResult OnButtonUp(WindowHandle, uint32_t, WParam wParam, LParam lParam) {
    // Cleared even when the gate refuses the release; otherwise later moves would still count as a
    // drag once the gate opens.
    g_bMousePenDown = 0;
    if (TouchGatePasses() && g_pUI) g_pUI->TouchButtonUpProc(win::WM_LBUTTONUP, wParam, lParam);
    return 0;
}

LResult OnDeviceChange(WindowHandle, uint32_t, WParam wParam, LParam lParam) {
    CProtocol* protocol = RootProtocol();
    const auto* header = reinterpret_cast<const DEVICE_BROADCAST_HDR*>(lParam);
    if (wParam == kDeviceArrival) {
        // kIgnoredArrival is a marker value in lParam, not an address, so it is compared before
        // the header goes to the protocol.
        if (lParam != kIgnoredArrival && protocol) protocol->DeviceInsertOrRemove(header, true);
    } else if (wParam == kDeviceRemoveComplete) {
        // The UI hears of removals only, and before the protocol handles them.
        if (g_pUI) g_pUI->OnDeviceChange();
        if (protocol) protocol->DeviceInsertOrRemove(header, false);
    }
    return 0;
}

LResult OnBTTxData(WindowHandle, uint32_t, WParam wParam, LParam lParam) {
    // wParam carries the address of the data and the low byte of lParam its length, so one message
    // sends at most 255 bytes. The sender must keep the buffer alive until this handler has run.
    const auto* bytes = reinterpret_cast<const uint8_t*>(wParam);
    if (CProtocol* protocol = RootProtocol(); protocol && bytes)
        protocol->TxBTData(bytes, static_cast<uint32_t>(lParam & 0xFF));
    return 0;
}

LResult OnMcuKey(WindowHandle, uint32_t, WParam wParam, LParam lParam) {
    if (CProtocol* protocol = RootProtocol())
        protocol->TxMcuKeyReq(static_cast<uint8_t>(wParam & 0xFF), static_cast<uint32_t>(lParam));
    return 0;
}

LResult OnBTUpgrade(WindowHandle, uint32_t, WParam wParam, LParam lParam) {
    if (g_pUI) g_pUI->OnBTUpgradeProgress(static_cast<uint32_t>(wParam), static_cast<uint32_t>(lParam));
    return 0;
}

LResult OnBaudRate(WindowHandle, uint32_t, WParam wParam, LParam lParam) {
    if (pSystemData) pSystemData->ChangeBaudRate(static_cast<int>(wParam), static_cast<long>(lParam));
    return 0;
}

LResult OnNaviReady(WindowHandle, uint32_t, WParam, LParam) {
    if (NaviView* navi = g_pUI ? g_pUI->NaviObject() : nullptr) navi->StartReadyDelay();
    return 0;
}

LResult OnNaviNotify(WindowHandle, uint32_t, WParam wParam, LParam lParam) {
    CProtocol* protocol = RootProtocol();
    if (!protocol) return 0;
    // The lock covers only the reading of the flag. It is released before the UI is called, so UI
    // code does not run while this handler holds it.
    protocol->Lock(true);
    const bool naviRunning = (protocol->m_SysSettings.dwSysStatus & kSysNaviRunning) != 0;
    protocol->Lock(false);
    if (naviRunning && g_pUI) {
        g_pUI->OnNaviNotify(wParam, lParam);
    }
    return 0;
}

LResult OnMediaGraphEvent(WindowHandle, uint32_t, WParam, LParam) {
    MediaHandleGraphEvent();
    return 0;
}

LResult OnMediaNotify(WindowHandle, uint32_t, WParam wParam, LParam lParam) {
    if (g_pUI) {
        g_pUI->OnMediaNotify(wParam, lParam);
    }
    return 0;
}

LResult OnMediaCommand(WindowHandle, uint32_t, WParam, LParam) {
    MediaControlCommand(12, 0, 0);
    return 0;
}

// Panel keys all go out under the one code kPanelKeyCode, with wParam as the second argument.
LResult OnPanelKey(WindowHandle, uint32_t, WParam wParam, LParam) {
    // The upgrade view owns the MCU link while it is shown.
    if (g_pUI && g_pUI->ViewID == kViewUpgrade) return 0;
    if (CProtocol* protocol = RootProtocol())
        protocol->TxMcuKeyReq(kPanelKeyCode, static_cast<uint32_t>(wParam));
    return 0;
}

// Driver pen messages: the position comes from the driver while a region is claimed, from the
// cursor otherwise; a pen-up reuses its pen-down's position.
LResult OnDriverTouch(WindowHandle, uint32_t message, WParam wParam, LParam) {
    // Only two messages are routed here, so whatever is not a pen-down is a pen-up.
    const bool down = message == kMsgDriverPenDown;
    g_byKeySource = 0;
    int64_t x = 0;
    int64_t y = 0;
    auto cursor = [&] {
        win::Point p;
        win::GetCursorPos(&p);
        x = p.x;
        y = p.y;
    };
    if (g_bTouchRegionActive) {
        if (g_hBoardDevice != 0 && g_hBoardDevice != platform::board::kInvalidDevice) {
            if (down) {
                uint8_t out[platform::board::kTouchPositionRecordSize] = {};
                uint32_t returned = 0;
                if (platform::board::DeviceIoControl(g_hBoardDevice, platform::board::kIoctlGetTouchPosition,
                                                     nullptr, 0, out, sizeof out, &returned) &&
                    returned == sizeof out) {
                    // Each coordinate is 16 bits, low byte first: bytes 0x20 0x03 give 800. After
                    // a failed or short read both stay 0.
                    x = out[0] | (out[1] << 8);
                    y = out[2] | (out[3] << 8);
                }
                // Saved before the region test, so it holds the driver's position even when the
                // cursor's replaces it below. The pen-up then goes through the same test with the
                // same point.
                g_ptLastTouch = {static_cast<uint32_t>(x), static_cast<uint32_t>(y)};
            } else {
                x = g_ptLastTouch.x;
                y = g_ptLastTouch.y;
            }
        }
        // Also catches the 0, 0 left when no device is open, provided the region does not contain
        // that point.
        if (!PtInRect(g_rcTouchRegion, x, y)) cursor();
    } else if (down) {
        platform::os::Sleep(kDriverPenDownSettleMs);
        cursor();
        g_ptLastTouch = {static_cast<uint32_t>(x), static_cast<uint32_t>(y)};
    } else {
        x = g_ptLastTouch.x;
        y = g_ptLastTouch.y;
    }
    // Packed like a mouse message's lParam, x in the low word and y in the high word: 800, 480
    // becomes 0x01E00320. The mask keeps the upper bits of a negative x out of y.
    const uint32_t packed = (static_cast<uint32_t>(x) & 0xFFFF) | ((static_cast<uint32_t>(y) & 0xFFFF) << 16);
    // The exact opposite of TouchGatePasses, so at any moment only one of the two paths is open.
    // It comes after the position is saved, so a pen-up finds its pen-down's point even if the
    // gate was closed at the pen-down.
    if (!MediaOwnVideoShown() && !g_bTouchRegionActive) return 0;
    if (down) {
        g_bDriverPenDown = 1;
        if (g_pUI) g_pUI->TouchButtonDownProc(win::WM_LBUTTONDOWN, wParam, packed);
    } else {
        // A pen-up is passed on only after a pen-down that got through the gate; a lone one, such
        // as when the video appears during a touch, is dropped.
        if (g_bDriverPenDown && g_pUI) g_pUI->TouchButtonUpProc(win::WM_LBUTTONUP, wParam, packed);
        g_bDriverPenDown = 0;
    }
    return 0;
}

LResult OniPodInsert(WindowHandle, uint32_t, WParam wParam, LParam) {
    CProtocol* protocol = RootProtocol();
    if (!protocol) return 0;
    protocol->iPodInsertOrRemove(wParam != 0);
    if (g_pUI && g_pUI->DefaultView == kViewBTAudio) {
        protocol->Lock(true);
        // Set for removal as well as insertion. The lock spans the whole read-modify-write, so a
        // change another lock holder makes to the other bits is not lost.
        protocol->m_SysSettings.dwMpuStatus |= kMpuiPodChangedInBTAudio;
        protocol->Lock(false);
    }
    return 0;
}

// The library gets the notice number counted from the first id: 0x8213 becomes 3.
LResult OniPodNotice(WindowHandle, uint32_t message, WParam wParam, LParam lParam) {
    if (pSystemData && pSystemData->m_piPodData)
        pSystemData->m_piPodData->AnalyzedWndMessage(message - kMsgiPodFirst, wParam, lParam);
    return 0;
}

// A draw result of the wallpaper view's draw thread, told to the layout from here.
LResult OnWallpaperDrawn(WindowHandle, uint32_t, WParam wParam, LParam) {
    // Takes the low 32 bits and reads them as signed, so a result posted as 0xFFFFFFFF arrives as
    // -1.
    WallpaperView::OnDrawResult(static_cast<int32_t>(static_cast<uint32_t>(wParam)));
    return 0;
}

LResult OnPndrNotice(WindowHandle, uint32_t message, WParam wParam, LParam lParam) {
    if (pSystemData && pSystemData->m_pPndrData)
        pSystemData->m_pPndrData->AnalyzedWndMessage(message - kMsgPndrFirst, wParam, lParam);
    return 0;
}

using Handler = LResult (*)(WindowHandle, uint32_t, WParam, LParam);
// Both ends belong to the range; a single message has first equal to last.
struct Route {
    uint32_t first;
    uint32_t last;
    Handler handler;
};

// The first matching row wins, so ranges must not overlap. Since last is inclusive, a count of 10
// covers 11 ids: the iPod rows end at 0x821A and the Pandora rows start at 0x821B.
constexpr Route kRoutes[] = {
    {win::WM_CREATE, win::WM_CREATE, OnNothing},
    {win::WM_DESTROY, win::WM_DESTROY, OnDestroy},
    {win::WM_SETFOCUS, win::WM_SETFOCUS, OnSetFocus},
    {win::WM_KILLFOCUS, win::WM_KILLFOCUS, OnKillFocus},
    {win::WM_PAINT, win::WM_PAINT, OnPaint},
    {win::WM_COPYDATA, win::WM_COPYDATA, OnCopyData},
    {win::WM_MOUSEMOVE, win::WM_MOUSEMOVE, OnMouseMove},
    {win::WM_LBUTTONDOWN, win::WM_LBUTTONDOWN, OnButtonDown},
    {win::WM_LBUTTONUP, win::WM_LBUTTONUP, OnButtonUp},
    {win::WM_DEVICECHANGE, win::WM_DEVICECHANGE, OnDeviceChange},
    {kMsgBTTxData, kMsgBTTxData, OnBTTxData},
    {kMsgBTReserved, kMsgBTReserved, OnNothing},
    {kMsgMcuKey, kMsgMcuKey, OnMcuKey},
    {kMsgBTUpgrade, kMsgBTUpgrade, OnBTUpgrade},
    {kMsgBaudRate, kMsgBaudRate, OnBaudRate},
    {kMsgNaviReady, kMsgNaviReady, OnNaviReady},
    {kMsgNaviNotify, kMsgNaviNotify, OnNaviNotify},
    {kMsgMediaGraphEvent, kMsgMediaGraphEvent, OnMediaGraphEvent},
    {kMsgMediaNotify, kMsgMediaNotify, OnMediaNotify},
    {kMsgMediaCommand, kMsgMediaCommand, OnMediaCommand},
    {kMsgPanelKey, kMsgPanelKey, OnPanelKey},
    {kMsgDriverPenDown, kMsgDriverPenDown, OnDriverTouch},
    {kMsgDriverPenUp, kMsgDriverPenUp, OnDriverTouch},
    {kMsgiPodFirst, kMsgiPodFirst + kDockingMessageCount, OniPodNotice},
    {kMsgPndrFirst, kMsgPndrFirst + kDockingMessageCount, OnPndrNotice},
    {kMsgWallpaperDrawn, kMsgWallpaperDrawn, OnWallpaperDrawn},
};

}  // namespace

// Answers 0 without registering anything when the name is null.
uint16_t RegisterMainWindowClass(void* /*instance*/, const char16_t* className) {
    // Redraw styles, icon, cursor and brush have no meaning without a screen; only the procedure does.
    return className ? win::RegisterClass(className, MainWndProc) : 0;
}

// The iPod message id is known only at run time, so it cannot stand in the constexpr route table
// and is compared here, ahead of everything else.
LResult MainWndProc(WindowHandle window, uint32_t message, WParam wParam, LParam lParam) {
    // A failed registration leaves the id 0, which must not turn message 0 into an iPod notice.
    if (g_uiPodInsertMessage != 0 && message == g_uiPodInsertMessage)
        return OniPodInsert(window, message, wParam, lParam);
    // Tested before the table, so a route for one of these messages would not be reached.
    if (UI::IsVolumeChangeMessage(message)) return UI::OnVolumeChangeMessage();
    for (const Route& route : kRoutes) {
        if (message >= route.first && message <= route.last)
            return route.handler(window, message, wParam, lParam);
    }
    return win::DefWindowProc(window, message, wParam, lParam);
}

BOOL IsMediaVideoShown() {
    const MediaFace* media = g_pUI ? g_pUI->MediaObject() : nullptr;
    if (!media) return 0;
    // Read once, so both comparisons see the same state. States 1 and 2 count as shown, but only
    // for a video file; without a media object the answer is 0.
    const uint8_t state = media->GetPlayState();
    return (state == 1 || state == 2) && media->IsVideoFile() ? 1 : 0;
}
