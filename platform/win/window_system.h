#pragma once
// The state behind window.h: window classes, windows, the one message queue of the process (posted
// messages, messages sent from other threads, the quit request), the timers and the message handlers
// of lower layers. window.h's functions forward here.
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <thread>
#include <vector>

#include "platform/win/child_window.h"
#include "platform/win/message_names.h"
#include "platform/win/timer_list.h"
#include "platform/win/window.h"

namespace platform::win {

class WindowSystem {
public:
    // Never destroyed: threads and exit routines may still post while the process ends.
    static WindowSystem& Instance();

    uint16_t RegisterClass(std::u16string_view className, WindowProc proc);
    BOOL UnregisterClass(std::u16string_view className);
    WindowHandle CreateWindow(std::u16string_view className, std::u16string_view title, uint32_t style);
    BOOL DestroyWindow(WindowHandle window);
    BOOL IsWindow(WindowHandle window);
    WindowHandle MainWindow();

    BOOL ShowWindow(WindowHandle window, int command);
    BOOL IsWindowVisible(WindowHandle window);
    BOOL SetForegroundWindow(WindowHandle window);
    WindowHandle ForegroundWindow();
    BOOL UpdateWindow(WindowHandle window);
    uint32_t UpdateCount(WindowHandle window);
    WindowHandle SetFocus(WindowHandle window);
    WindowHandle Focus();

    BOOL Post(WindowHandle window, uint32_t message, WParam wParam, LParam lParam);
    LResult Send(WindowHandle window, uint32_t message, WParam wParam, LParam lParam);
    void PostQuit(int exitCode);
    int Get(Message* msg);
    BOOL Peek(Message* msg);
    LResult Dispatch(const Message* msg);
    uint32_t RegisterMessage(std::u16string_view name) { return m_names.Register(name); }
    BOOL SetHandler(uint32_t registeredMessage, MessageHandler handler);

    uintptr_t SetTimer(WindowHandle window, uintptr_t id, uint32_t ms, TimerProc callback);
    BOOL KillTimer(WindowHandle window, uintptr_t id);

    // Child windows (child_window.h).
    WindowHandle CreateChildWindow(std::u16string_view title, std::shared_ptr<ChildWindowSink> sink);
    BOOL DestroyChildWindow(WindowHandle window);
    BOOL IsChildWindow(WindowHandle window);
    WindowHandle FindChildWindow(const ChildWindowSink* sink, std::u16string_view title);
    BOOL SendTimeout(WindowHandle window, uint32_t message, WParam wParam, LParam lParam, uint32_t timeoutMs,
                     LResult* result);
    BOOL PostCopyData(WindowHandle window, uint32_t kind, std::span<const uint8_t> bytes);
    BOOL RequestForeground(WindowHandle window);

    Point CursorPos();
    void SetCursorPos(int32_t x, int32_t y);

private:
    WindowSystem();
    ~WindowSystem() = delete;

    struct WindowClass {
        std::u16string name;
        uint16_t atom;
        WindowProc proc;
    };
    struct WindowRecord {
        WindowProc proc = nullptr;
        std::thread::id owner;
        std::u16string title;
        bool visible = false;
        bool destroying = false;
        uint32_t updates = 0;
        std::shared_ptr<ChildWindowSink> sink;  // set for a child process's window
    };
    struct CopyBlock {
        COPYDATASTRUCT header;
        std::vector<uint8_t> bytes;
    };
    struct SentItem {
        WindowHandle window;
        uint32_t message;
        WParam wParam;
        LParam lParam;
        LResult result = 0;
        bool done = false;
    };

    WindowRecord* FindLocked(WindowHandle window);
    bool OwnedByThisThread(WindowHandle window);
    // Calls the handler or the procedure on this thread, without the lock.
    LResult Deliver(WindowHandle window, uint32_t message, WParam wParam, LParam lParam);
    // The next message for GetMessage (wait) or PeekMessage (no wait).
    bool Next(Message* msg, bool wait);
    void ServeSentLocked(std::unique_lock<std::mutex>& lock);
    void CloseOnSignal();
    void Wake();
    void WaitForWork(uint32_t timeoutMs);
    std::shared_ptr<ChildWindowSink> SinkOf(WindowHandle window);
    void NotifyChildState(WindowHandle window);
    // Frees the copy of a WM_COPYDATA message once it was delivered or dropped.
    void ReleaseCopyLocked(const Message& msg);

    std::mutex m_mutex;
    std::condition_variable m_sentDone;
    std::vector<WindowClass> m_classes;
    uint16_t m_nextAtom = kFirstRegisteredMessage;
    std::map<uintptr_t, WindowRecord> m_windows;
    uintptr_t m_nextWindow = 1;
    WindowHandle m_main = nullptr;
    WindowHandle m_focus = nullptr;
    WindowHandle m_foreground = nullptr;
    std::deque<Message> m_posted;
    std::deque<std::shared_ptr<SentItem>> m_sent;
    bool m_quit = false;
    int m_quitCode = 0;
    TimerList m_timers;
    std::map<uint32_t, MessageHandler> m_handlers;
    MessageNameTable m_names;
    Point m_cursor;
    int m_wakeFd = -1;
    std::vector<std::unique_ptr<CopyBlock>> m_copies;
    uint32_t m_foregroundRequest = 0;
};

}  // namespace platform::win
