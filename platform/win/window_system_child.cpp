// WindowSystem: the windows of child processes (child_window.h).
#include <algorithm>

#include "platform/win/window_system.h"

namespace platform::win {

namespace {

uintptr_t Key(WindowHandle window) {
    return reinterpret_cast<uintptr_t>(window);
}
WindowHandle Handle(uintptr_t key) {
    return reinterpret_cast<WindowHandle>(key);
}

}  // namespace

// A window counts as a child window here because its record has a sink, so a null sink is refused
// before a handle is used up.
WindowHandle WindowSystem::CreateChildWindow(std::u16string_view title,
                                             std::shared_ptr<ChildWindowSink> sink) {
    if (!sink) return nullptr;
    std::lock_guard lock(m_mutex);
    const WindowHandle window = Handle(m_nextWindow++);
    WindowRecord& record = m_windows[Key(window)];
    // Focus moves to it on the thread of our own windows.
    const WindowRecord* main = m_main ? FindLocked(m_main) : nullptr;
    record.owner = main ? main->owner : std::this_thread::get_id();
    record.title = std::u16string(title);
    record.sink = std::move(sink);
    return window;
}

BOOL WindowSystem::DestroyChildWindow(WindowHandle window) {
    // Declared before the inner block so that it outlives the lock: if this is the last reference,
    // the sink's destructor runs with m_mutex free.
    std::shared_ptr<ChildWindowSink> sink;
    {
        std::lock_guard lock(m_mutex);
        WindowRecord* record = FindLocked(window);
        if (!record || !record->sink) return 0;
        sink = std::move(record->sink);  // released outside the lock
        m_windows.erase(Key(window));
        // Focus and foreground must not go on naming a window whose record is gone; no other
        // window takes their place here.
        if (m_focus == window) m_focus = nullptr;
        if (m_foreground == window) m_foreground = nullptr;
    }
    return 1;
}

BOOL WindowSystem::IsChildWindow(WindowHandle window) {
    std::lock_guard lock(m_mutex);
    const WindowRecord* record = FindLocked(window);
    return record && record->sink ? 1 : 0;
}

WindowHandle WindowSystem::FindChildWindow(const ChildWindowSink* sink, std::u16string_view title) {
    if (!sink) return nullptr;
    std::lock_guard lock(m_mutex);
    for (const auto& [key, record] : m_windows) {
        // An empty title matches every window of the sink, and the first match in the map's order
        // wins. With windows titled A and B, title B gives B, an empty title whichever is met
        // first.
        if (record.sink.get() == sink && (title.empty() || record.title == title)) return Handle(key);
    }
    return nullptr;
}

// Null means either an unknown window or one without a sink. The shared pointer keeps the sink
// alive for the caller after the lock is released, even if the window is destroyed meanwhile.
std::shared_ptr<ChildWindowSink> WindowSystem::SinkOf(WindowHandle window) {
    std::lock_guard lock(m_mutex);
    const WindowRecord* record = FindLocked(window);
    return record ? record->sink : nullptr;
}

// Takes a snapshot of the state under the lock and calls the sink after releasing it, so that the
// sink can call back into this class. By then the window may have changed again or been destroyed.
void WindowSystem::NotifyChildState(WindowHandle window) {
    std::shared_ptr<ChildWindowSink> sink;
    bool visible = false;
    bool foreground = false;
    {
        std::lock_guard lock(m_mutex);
        const WindowRecord* record = window ? FindLocked(window) : nullptr;
        if (!record || !record->sink) return;
        sink = record->sink;
        visible = record->visible;
        foreground = m_foreground == window;
    }
    sink->StateChanged(visible, foreground);
}

BOOL WindowSystem::SendTimeout(WindowHandle window, uint32_t message, WParam wParam, LParam lParam,
                               uint32_t timeoutMs, LResult* result) {
    LResult answer = 0;
    BOOL delivered = 0;
    // A child window is reached through its sink, and timeoutMs applies on this path only; m_mutex
    // is not held during the wait.
    if (std::shared_ptr<ChildWindowSink> sink = SinkOf(window)) {
        const std::optional<LResult> r = sink->SendToChild(message, wParam, lParam, timeoutMs);
        // A reply of 0 and no reply both leave 0 in answer, so the return value has to tell them
        // apart: 1 for the former, 0 for the latter.
        delivered = r ? 1 : 0;
        answer = r.value_or(0);
    } else if (IsWindow(window)) {
        answer = Send(window, message, wParam, lParam);
        delivered = 1;
    }
    if (result) *result = answer;
    return delivered;
}

BOOL WindowSystem::PostCopyData(WindowHandle window, uint32_t kind, std::span<const uint8_t> bytes) {
    auto block = std::make_unique<CopyBlock>();
    block->bytes.assign(bytes.begin(), bytes.end());
    block->header.dwData = kind;
    block->header.cbData = static_cast<uint32_t>(block->bytes.size());
    block->header.lpData = block->bytes.empty() ? nullptr : block->bytes.data();
    {
        std::lock_guard lock(m_mutex);
        const WindowRecord* record = FindLocked(window);
        if (!record || record->destroying || record->sink) return 0;
        // The message carries the address of the header. The block is on the heap, so moving its
        // owner into m_copies leaves that address valid. Both entries go in under one lock, so
        // nobody holding it sees the message without its block.
        m_posted.push_back({window, WM_COPYDATA, kind, reinterpret_cast<LParam>(&block->header)});
        m_copies.push_back(std::move(block));
    }
    Wake();
    return 1;
}

// The caller must hold m_mutex, as nothing is locked here. The block is found by its header's
// address, so two posts with equal bytes stay apart.
void WindowSystem::ReleaseCopyLocked(const Message& msg) {
    if (msg.message != WM_COPYDATA) return;
    std::erase_if(m_copies, [&](const std::unique_ptr<CopyBlock>& b) {
        return reinterpret_cast<LParam>(&b->header) == msg.lParam;
    });
}

BOOL WindowSystem::RequestForeground(WindowHandle window) {
    uint32_t id = 0;
    {
        std::lock_guard lock(m_mutex);
        if (!FindLocked(window)) return 0;
        id = m_foregroundRequest;
    }
    if (id == 0) {
        id = RegisterMessage(u"WindowSystem.ForegroundRequest");
        SetHandler(id, [this](WindowHandle, WParam w, LParam) -> LResult {
            SetForegroundWindow(reinterpret_cast<WindowHandle>(w));
            return 0;
        });
        std::lock_guard lock(m_mutex);
        m_foregroundRequest = id;
    }
    // The window travels in wParam, since the message itself is addressed to no window; the
    // handler reads it back from there.
    return Post(nullptr, id, reinterpret_cast<WParam>(window), 0);
}

// --- child_window.h ---

WindowHandle CreateChildWindow(std::u16string_view title, std::shared_ptr<ChildWindowSink> sink) {
    return WindowSystem::Instance().CreateChildWindow(title, std::move(sink));
}
BOOL DestroyChildWindow(WindowHandle window) {
    return WindowSystem::Instance().DestroyChildWindow(window);
}
BOOL IsChildWindow(WindowHandle window) {
    return WindowSystem::Instance().IsChildWindow(window);
}
WindowHandle FindChildWindow(const ChildWindowSink* sink, std::u16string_view title) {
    return WindowSystem::Instance().FindChildWindow(sink, title);
}
BOOL SendMessageTimeout(WindowHandle window, uint32_t message, WParam wParam, LParam lParam,
                        uint32_t timeoutMs, LResult* result) {
    return WindowSystem::Instance().SendTimeout(window, message, wParam, lParam, timeoutMs, result);
}
BOOL PostCopyData(WindowHandle window, uint32_t kind, std::span<const uint8_t> bytes) {
    return WindowSystem::Instance().PostCopyData(window, kind, bytes);
}
BOOL RequestForeground(WindowHandle window) {
    return WindowSystem::Instance().RequestForeground(window);
}

}  // namespace platform::win
