/*
 * Gives the program a Windows-style set of free functions over the single WindowSystem, reached
 * through W(). Nearly all calls pass straight through, so locking, thread checks and refusals
 * happen there. Kept or answered here are the mouse capture, the fixed screen metrics, the
 * do-nothing defaults and the message box, which becomes a line on standard error. DestroyWindow
 * touches both sides: it drops the capture first, then asks WindowSystem to destroy the window.
 */
#include "platform/win/window.h"

#include <atomic>
#include <cstdio>

#include "platform/os/utf16.h"
#include "platform/win/window_system.h"

namespace platform::win {
namespace {

// Atomic because it lives outside the WindowSystem mutex; each change is a single exchange, so no
// lock is needed.
std::atomic<WindowHandle> g_capture{nullptr};
WindowSystem& W() {
    return WindowSystem::Instance();
}
}  // namespace

uint16_t RegisterClass(std::u16string_view className, WindowProc proc) {
    return W().RegisterClass(className, proc);
}
BOOL UnregisterClass(std::u16string_view className) {
    return W().UnregisterClass(className);
}
WindowHandle CreateWindow(std::u16string_view className, std::u16string_view title, uint32_t style) {
    return W().CreateWindow(className, title, style);
}
BOOL DestroyWindow(WindowHandle window) {
    WindowHandle captured = window;
    // Clears the capture only if this window holds it. On a mismatch the call writes the actual
    // holder into captured, so a copy is passed and window still names the one to destroy.
    g_capture.compare_exchange_strong(captured, nullptr);
    return W().DestroyWindow(window);
}
BOOL IsWindow(WindowHandle window) {
    return W().IsWindow(window);
}
WindowHandle GetMainWindow() {
    return W().MainWindow();
}

// Answering 0 to WM_CREATE accepts the window, since only -1 refuses it.
LResult DefWindowProc(WindowHandle, uint32_t, WParam, LParam) {
    return 0;
}

BOOL ShowWindow(WindowHandle window, int command) {
    return W().ShowWindow(window, command);
}
BOOL IsWindowVisible(WindowHandle window) {
    return W().IsWindowVisible(window);
}
BOOL SetForegroundWindow(WindowHandle window) {
    return W().SetForegroundWindow(window);
}
WindowHandle GetForegroundWindow() {
    return W().ForegroundWindow();
}
BOOL UpdateWindow(WindowHandle window) {
    return W().UpdateWindow(window);
}
uint32_t WindowUpdateCount(WindowHandle window) {
    return W().UpdateCount(window);
}
WindowHandle SetFocus(WindowHandle window) {
    return W().SetFocus(window);
}
WindowHandle GetFocus() {
    return W().Focus();
}

BOOL PostMessage(WindowHandle window, uint32_t message, WParam wParam, LParam lParam) {
    return W().Post(window, message, wParam, lParam);
}
LResult SendMessage(WindowHandle window, uint32_t message, WParam wParam, LParam lParam) {
    return W().Send(window, message, wParam, lParam);
}
void PostQuitMessage(int exitCode) {
    W().PostQuit(exitCode);
}
int GetMessage(Message* msg) {
    return W().Get(msg);
}
BOOL PeekMessage(Message* msg) {
    return W().Peek(msg);
}
BOOL TranslateMessage(const Message*) {
    return 0;
}
LResult DispatchMessage(const Message* msg) {
    return W().Dispatch(msg);
}
uint32_t RegisterWindowMessage(std::u16string_view name) {
    return W().RegisterMessage(name);
}
BOOL SetMessageHandler(uint32_t registeredMessage, MessageHandler handler) {
    return W().SetHandler(registeredMessage, std::move(handler));
}

uintptr_t SetTimer(WindowHandle window, uintptr_t id, uint32_t ms, TimerProc callback) {
    return W().SetTimer(window, id, ms, callback);
}
BOOL KillTimer(WindowHandle window, uintptr_t id) {
    return W().KillTimer(window, id);
}

int GetSystemMetrics(int index) {
    switch (index) {
        case SM_CXSCREEN:
            return kScreenWidth;
        case SM_CYSCREEN:
            return kScreenHeight;
        default:
            return 0;
    }
}

BOOL GetCursorPos(Point* point) {
    if (!point) return 0;
    *point = W().CursorPos();
    return 1;
}

void SetCursorPos(int32_t x, int32_t y) {
    W().SetCursorPos(x, y);
}

WindowHandle SetCapture(WindowHandle window) {
    return g_capture.exchange(window);
}

BOOL ReleaseCapture() {
    // Reading and clearing in one step means that two threads releasing at once cannot both be
    // told they ended the same capture.
    return g_capture.exchange(nullptr) != nullptr;
}

WindowHandle GetCapture() {
    return g_capture.load();
}

int MessageBox(WindowHandle, std::u16string_view text, std::u16string_view caption, uint32_t) {
    // Caption "Error" with text "Disk full" gives "Error: Disk full"; an empty caption leaves out
    // the colon too. The call never waits for an answer.
    std::string line = caption.empty() ? os::ToUtf8(text) : os::ToUtf8(caption) + ": " + os::ToUtf8(text);
    line += '\n';
    std::fwrite(line.data(), 1, line.size(), stderr);
    std::fflush(stderr);
    return IDOK;
}

}  // namespace platform::win
