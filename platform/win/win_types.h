#pragma once
// Types and numbers of the window layer: window handles, messages and the message ids the program
// handles. There are no Windows headers here; the numbers are the ones the program relies on.
#include <cstdint>

#include "platform/os/types.h"

namespace platform::win {

// An opaque window handle. Handles are numbers, never addresses: a handle of a destroyed window is
// simply unknown to every call, never a dangling pointer.
struct WindowObject;
using WindowHandle = WindowObject*;

using WParam = uintptr_t;  // pointer-sized unsigned, as a pointer may travel in it
using LParam = intptr_t;   // pointer-sized signed
using LResult = intptr_t;

struct Message {
    WindowHandle window = nullptr;
    uint32_t message = 0;
    WParam wParam = 0;
    LParam lParam = 0;
};

// WM_COPYDATA's record: the data kind, its length and where it is.
struct COPYDATASTRUCT {
    uint32_t dwData = 0;
    uint32_t cbData = 0;
    const void* lpData = nullptr;
};

struct Point {
    int32_t x = 0;
    int32_t y = 0;
};

// The window procedure of a window class.
using WindowProc = LResult (*)(WindowHandle window, uint32_t message, WParam wParam, LParam lParam);
// A timer callback: (window or null, WM_TIMER, timer id, tick count at delivery).
using TimerProc = void (*)(WindowHandle window, uint32_t message, uintptr_t id, uint32_t time);

// Message ids.
constexpr uint32_t WM_CREATE = 1;
constexpr uint32_t WM_DESTROY = 2;
constexpr uint32_t WM_SETFOCUS = 7;
constexpr uint32_t WM_KILLFOCUS = 8;
constexpr uint32_t WM_PAINT = 15;
constexpr uint32_t WM_QUIT = 0x12;
constexpr uint32_t WM_COPYDATA = 74;
constexpr uint32_t WM_TIMER = 0x113;
constexpr uint32_t WM_MOUSEMOVE = 512;
constexpr uint32_t WM_LBUTTONDOWN = 513;
constexpr uint32_t WM_LBUTTONUP = 514;
constexpr uint32_t WM_DEVICECHANGE = 537;
constexpr uint32_t WM_USER = 0x400;
// RegisterWindowMessage hands out ids from here up to 0xFFFF.
constexpr uint32_t kFirstRegisteredMessage = 0xC000;
constexpr uint32_t kLastRegisteredMessage = 0xFFFF;

// Mouse-message key state in wParam: the left button is held.
constexpr WParam MK_LBUTTON = 1;

// Window style: shown on creation.
constexpr uint32_t WS_VISIBLE = 0x10000000;

// ShowWindow commands.
constexpr int SW_HIDE = 0;
constexpr int SW_SHOW = 5;

// GetSystemMetrics indexes.
constexpr int SM_CXSCREEN = 0;
constexpr int SM_CYSCREEN = 1;
constexpr int kScreenWidth = 800;
constexpr int kScreenHeight = 480;

// MessageBox: the OK button and its answer.
constexpr uint32_t MB_OK = 0;
constexpr int IDOK = 1;

}  // namespace platform::win
