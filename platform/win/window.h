#pragma once
// The window layer: one main window per process, its message queue, sent and posted messages,
// timers on the message loop and registered message ids.
//
// Where messages come from: only from producers inside this process (the program's own threads, the
// libraries it loads, the UI engine's console, the termination-signal hook). No message channel is
// open to any other local process; a peer that wants to talk to the program goes through the UI
// engine console, which checks who connects.
//
// Threads: a window belongs to the thread that created it (the main thread). GetMessage, PeekMessage
// and DispatchMessage run there; procedures and timer callbacks are called there only. PostMessage,
// SendMessage, PostQuitMessage, SetTimer and KillTimer may be called from any thread.
#include <functional>
#include <string>
#include <string_view>

#include "platform/os/types.h"
#include "platform/win/win_types.h"

namespace platform::win {

// --- window classes and windows ---

// Registers a class by name (names compare ignoring ASCII case). Answers the class atom (non-zero),
// or 0 when the name is empty, already registered, or the procedure is null.
uint16_t RegisterClass(std::u16string_view className, WindowProc proc);
// Removes a class; windows of it that exist keep their procedure. FALSE for an unknown class.
BOOL UnregisterClass(std::u16string_view className);

// Creates a window of a registered class on the calling thread. WM_CREATE reaches the procedure
// before the call returns; a procedure answering -1 to it refuses the window (it then gets
// WM_DESTROY and the answer is null). The first window alive is the process's main window.
// WS_VISIBLE in style makes it visible.
WindowHandle CreateWindow(std::u16string_view className, std::u16string_view title, uint32_t style);
// Sends WM_DESTROY, then forgets the window: its timers are killed, messages still queued for it are
// dropped, and threads waiting in SendMessage on it get 0. Only on the window's own thread; FALSE for
// an unknown window or another thread.
BOOL DestroyWindow(WindowHandle window);
BOOL IsWindow(WindowHandle window);
// The process's main window, or null when none exists.
WindowHandle GetMainWindow();

LResult DefWindowProc(WindowHandle window, uint32_t message, WParam wParam, LParam lParam);

// Recorded state only: there is no screen behind the window.
BOOL ShowWindow(WindowHandle window, int command);  // answers whether it was visible before
BOOL IsWindowVisible(WindowHandle window);
BOOL SetForegroundWindow(WindowHandle window);
WindowHandle GetForegroundWindow();
BOOL UpdateWindow(WindowHandle window);
uint32_t WindowUpdateCount(WindowHandle window);  // UpdateWindow calls so far

// Focus: SetFocus moves the focus, sending WM_KILLFOCUS (wParam = the new window) to the window that
// had it and then WM_SETFOCUS (wParam = the old window) to the new one; null takes the focus away.
// Answers the window that had the focus. Only on the main thread (null from another thread).
WindowHandle SetFocus(WindowHandle window);
WindowHandle GetFocus();

// --- messages ---

// Queues a message (window null: a message for the loop itself). Thread-safe. FALSE for an unknown
// window.
BOOL PostMessage(WindowHandle window, uint32_t message, WParam wParam, LParam lParam);
// Calls the window's procedure and answers its result. On the window's own thread the call is
// direct; from another thread the message waits for the main thread's loop (GetMessage or
// PeekMessage) to deliver it, and the caller blocks until then. 0 for an unknown window or one
// destroyed while the caller waits.
LResult SendMessage(WindowHandle window, uint32_t message, WParam wParam, LParam lParam);
// Ends the loop: GetMessage answers 0 with WM_QUIT and wParam = exitCode once no posted message is
// left before it.
void PostQuitMessage(int exitCode);

// Waits for the next message. Sent messages from other threads are delivered inside the call. Order:
// posted messages, then the quit message, then a due timer (WM_TIMER, wParam = id, lParam = the
// callback). Answers 0 for WM_QUIT, -1 when msg is null, else 1.
int GetMessage(Message* msg);
// As GetMessage but never waits: FALSE when nothing is there. Takes what it answers.
BOOL PeekMessage(Message* msg);
BOOL TranslateMessage(const Message* msg);  // nothing to translate here: always FALSE
// Calls the window's procedure (or the registered handler, see below); a WM_TIMER of a timer that
// has a callback calls the callback instead, and only while that timer still exists.
LResult DispatchMessage(const Message* msg);

// An id from 0xC000 up for a name; the same name (ignoring ASCII case) gets the same id. 0 for an
// empty name or when the range is used up.
uint32_t RegisterWindowMessage(std::u16string_view name);

// Layers under the program (the UI engine console) serve registered messages of their own: a handler
// set for a registered id is called instead of the window procedure whenever a message with that id
// is dispatched or sent to a window. Ids below 0xC000 are refused. An empty handler removes it.
using MessageHandler = std::function<LResult(WindowHandle window, WParam wParam, LParam lParam)>;
BOOL SetMessageHandler(uint32_t registeredMessage, MessageHandler handler);

// --- timers ---

// Sets or replaces a timer on the loop, driven by the injectable clock (platform::os::Clock). With a
// window the timer is (window, id) and the answer is id (0 for id 0 or an unknown window); without a
// window a fresh id is made unless id names an existing window-less timer, which is then replaced.
// Intervals below 10 ms count as 10 ms. After a stall a timer fires once, never a burst.
uintptr_t SetTimer(WindowHandle window, uintptr_t id, uint32_t ms, TimerProc callback);
BOOL KillTimer(WindowHandle window, uintptr_t id);

// --- screen, pointer and message box ---

int GetSystemMetrics(int index);  // SM_CXSCREEN 800, SM_CYSCREEN 480, anything else 0
// The last touch position (set by whoever feeds touches, e.g. the UI engine console).
BOOL GetCursorPos(Point* point);
void SetCursorPos(int32_t x, int32_t y);
// Mouse capture: the captured window takes the pen messages wherever the pen is. This window system
// posts every pen message to the main window, so only the state is kept (tests read it). SetCapture
// answers the window that held the capture before; a destroyed window loses it.
WindowHandle SetCapture(WindowHandle window);
BOOL ReleaseCapture();
WindowHandle GetCapture();
// There is no screen: the text goes to standard error ("caption: text" when a caption is given).
int MessageBox(WindowHandle owner, std::u16string_view text, std::u16string_view caption, uint32_t type);

}  // namespace platform::win
