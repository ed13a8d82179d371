#pragma once
// Windows of programs we started. A child window stands in this window layer for a window of a child
// process; it exists here only once that child announced it through its own channel. Messages posted
// to it, and messages sent to it, go to the child through the window's sink; a sent message waits at
// most kChildSendTimeoutMs and then counts as not delivered.
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string_view>

#include "platform/win/win_types.h"

namespace platform::win {

inline constexpr uint32_t kChildSendTimeoutMs = 500;

class ChildWindowSink {
public:
    virtual ~ChildWindowSink() = default;
    // false when the child cannot take the message (gone, channel full).
    virtual bool PostToChild(uint32_t message, WParam wParam, LParam lParam) = 0;
    // The child's answer, or nothing when it did not answer within timeoutMs.
    virtual std::optional<LResult> SendToChild(uint32_t message, WParam wParam, LParam lParam,
                                               uint32_t timeoutMs) = 0;
    // The window was shown or hidden, or became (or stopped being) the foreground window.
    virtual void StateChanged(bool /*visible*/, bool /*foreground*/) {}
};

// A child window with the title the child announced; hidden until shown. Any thread. Null for an empty
// sink.
WindowHandle CreateChildWindow(std::u16string_view title, std::shared_ptr<ChildWindowSink> sink);
// Forgets a child window (its child ended); the focus and the foreground leave it. Any thread.
BOOL DestroyChildWindow(WindowHandle window);
BOOL IsChildWindow(WindowHandle window);
// Only among the windows of one sink: the one with this exact title, or (title empty) the first one.
WindowHandle FindChildWindow(const ChildWindowSink* sink, std::u16string_view title);
// SendMessage that gives up after timeoutMs on a child window: FALSE when the message was not
// delivered. A window of this process is sent to as SendMessage does.
BOOL SendMessageTimeout(WindowHandle window, uint32_t message, WParam wParam, LParam lParam,
                        uint32_t timeoutMs, LResult* result);
// Posts WM_COPYDATA with a copy of bytes: wParam = kind, lParam = a COPYDATASTRUCT valid while the
// message is dispatched. FALSE for an unknown window.
BOOL PostCopyData(WindowHandle window, uint32_t kind, std::span<const uint8_t> bytes);
// SetForegroundWindow on the main thread, asked from any thread (a child that comes to the front).
BOOL RequestForeground(WindowHandle window);

}  // namespace platform::win
