#pragma once
// The program's one top-level window: its class, its window procedure and the program-wide values
// that the procedure keeps. Everything here runs on the main thread.
#include <cstdint>

#include "platform/board/board.h"
#include "platform/os/types.h"
#include "platform/win/win_types.h"

// A screen rectangle: left and top inside, right and bottom outside.
struct RECT {
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0;
    int32_t bottom = 0;
};

// A position reported by the touch-key driver.
struct TouchPoint {
    uint32_t x = 0;
    uint32_t y = 0;
};

// The class name and title of the main window.
inline constexpr char16_t kMainWindowClass[] = u"Launcher application";

// Private window messages of the main window.
inline constexpr uint32_t kMsgBTTxData = platform::win::WM_USER + 104;     // 1128
inline constexpr uint32_t kMsgBTReserved = platform::win::WM_USER + 105;   // 1129
inline constexpr uint32_t kMsgMcuKey = platform::win::WM_USER + 110;       // 1134
inline constexpr uint32_t kMsgBTUpgrade = platform::win::WM_USER + 111;    // 1135
inline constexpr uint32_t kMsgBaudRate = platform::win::WM_USER + 112;     // 1136
inline constexpr uint32_t kMsgNaviReady = platform::win::WM_USER + 888;    // 1912
inline constexpr uint32_t kMsgNaviNotify = platform::win::WM_USER + 2009;  // 3033
inline constexpr uint32_t kMsgMediaGraphEvent = 0x8085;
inline constexpr uint32_t kMsgMediaNotify = 0x8086;
inline constexpr uint32_t kMsgMediaCommand = 0x8087;
inline constexpr uint32_t kMsgPanelKey = 0x80E9;
inline constexpr uint32_t kMsgDriverPenDown = platform::board::kMsgDriverPenDown;  // 0x8201
inline constexpr uint32_t kMsgDriverPenUp = platform::board::kMsgDriverPenUp;      // 0x8203
inline constexpr uint32_t kMsgiPodFirst = 0x8210;     // docking library, iPod notices 0x8210 to 0x821A
inline constexpr uint32_t kMsgPndrFirst = 0x821B;     // docking library, Pandora notices 0x821B to 0x8225
inline constexpr uint32_t kDockingMessageCount = 10;  // what the docking library is told; it uses 11 ids

// WM_DEVICECHANGE.
inline constexpr platform::win::WParam kDeviceArrival = 0x8000;
inline constexpr platform::win::WParam kDeviceRemoveComplete = 0x8004;
inline constexpr platform::win::LParam kIgnoredArrival = 0x480000;

extern platform::win::WindowHandle g_hMainWnd;
// Id of the registered message "iPodInsertMessage"; 0 while unregistered (or when registration failed).
extern uint32_t g_uiPodInsertMessage;
// The board device "CBN1:": 0 before it is opened, kInvalidDevice when opening failed.
extern platform::board::DeviceHandle g_hBoardDevice;
// Set while the overlay manager has handed g_rcTouchRegion to the touch-key driver.
extern uint32_t g_bTouchRegionActive;
extern RECT g_rcTouchRegion;
// Last pen-down position of a driver touch, reused for its pen-up.
extern TouchPoint g_ptLastTouch;
extern uint8_t g_bMousePenDown;
extern uint8_t g_bDriverPenDown;
// Origin byte of the last MCU key; every touch resets it to 0.
extern uint8_t g_byKeySource;

uint16_t RegisterMainWindowClass(void* instance, const char16_t* className);
platform::win::LResult MainWndProc(platform::win::WindowHandle window, uint32_t message,
                                   platform::win::WParam wParam, platform::win::LParam lParam);
// Whether the media view plays a video file.
BOOL IsMediaVideoShown();
