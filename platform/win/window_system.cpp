/*
 * Keeps the windows, queues, focus and timers of the process under one mutex and runs the message
 * loop over them. Other threads add work under the lock and then call Wake, which ends the poll in
 * WaitForWork; Next picks up the work and Dispatch hands it to Deliver or to a timer callback. A
 * message sent from another thread skips Dispatch: Next delivers it itself and the sender sleeps
 * until its item is done. Procedures, handlers and callbacks run with the mutex released, because
 * they may call back into this class and the mutex is not recursive.
 */
#include "platform/win/window_system.h"

#include <errno.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>

#include "platform/os/clock.h"
#include "platform/os/utf16.h"
#include "platform/win/signal_wake.h"

namespace platform::win {
namespace {

// The loop looks at the clock at least this often, so that time moved by a test clock (which wakes
// nobody) is seen without a long wait.
constexpr uint32_t kLongestWaitMs = 100;

// Handles are counter values dressed as pointers; these two casts convert between them and the map
// keys, and nothing dereferences the result.
uintptr_t Key(WindowHandle window) {
    return reinterpret_cast<uintptr_t>(window);
}
WindowHandle Handle(uintptr_t key) {
    return reinterpret_cast<WindowHandle>(key);
}

}  // namespace

WindowSystem& WindowSystem::Instance() {
    static WindowSystem* const instance = new WindowSystem();
    return *instance;
}

// Non-blocking, so neither Wake nor the read in WaitForWork can hang. If eventfd fails the
// descriptor is -1: Wake does nothing, poll skips the entry, and the loop still looks for work at
// least every kLongestWaitMs.
WindowSystem::WindowSystem() : m_wakeFd(eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)) {}

// The caller must hold m_mutex, and the pointer may be used only until it is released, as another
// call may then erase the record.
WindowSystem::WindowRecord* WindowSystem::FindLocked(WindowHandle window) {
    const auto it = m_windows.find(Key(window));
    return it == m_windows.end() ? nullptr : &it->second;
}

bool WindowSystem::OwnedByThisThread(WindowHandle window) {
    std::lock_guard lock(m_mutex);
    const WindowRecord* record = FindLocked(window);
    return record && record->owner == std::this_thread::get_id();
}

// --- classes and windows ---

uint16_t WindowSystem::RegisterClass(std::u16string_view className, WindowProc proc) {
    if (className.empty() || !proc) return 0;
    std::lock_guard lock(m_mutex);
    for (const WindowClass& c : m_classes)
        if (os::EqualsNoCase(std::u16string_view(c.name), className)) return 0;
    // The counter starts at 0xC000 and is 16 bits wide, so after 0xFFFF it wraps to 0, which ends
    // registration for good. Atoms of removed classes are not handed out again.
    if (m_nextAtom == 0) return 0;  // every atom used
    m_classes.push_back({std::u16string(className), m_nextAtom, proc});
    return m_nextAtom++;
}

BOOL WindowSystem::UnregisterClass(std::u16string_view className) {
    std::lock_guard lock(m_mutex);
    const auto erased = std::erase_if(m_classes, [&](const WindowClass& c) {
        return os::EqualsNoCase(std::u16string_view(c.name), className);
    });
    return erased ? 1 : 0;
}

WindowHandle WindowSystem::CreateWindow(std::u16string_view className, std::u16string_view title,
                                        uint32_t style) {
    WindowHandle window = nullptr;
    bool takesFocus = false;
    {
        std::lock_guard lock(m_mutex);
        const auto cls = std::find_if(m_classes.begin(), m_classes.end(), [&](const WindowClass& c) {
            return os::EqualsNoCase(std::u16string_view(c.name), className);
        });
        if (cls == m_classes.end()) return nullptr;
        // The counter starts at 1, so the first handle differs from null.
        window = Handle(m_nextWindow++);
        WindowRecord& record = m_windows[Key(window)];
        // The procedure is copied into the record, which is why the class can be unregistered
        // while its windows live on.
        record.proc = cls->proc;
        record.owner = std::this_thread::get_id();
        record.title = std::u16string(title);
        record.visible = (style & WS_VISIBLE) != 0;
        // Set before WM_CREATE is delivered, so the procedure already finds its window as the main
        // window while handling it.
        if (!m_main) m_main = window;
        takesFocus = record.visible && !m_focus;
    }
    if (Deliver(window, WM_CREATE, 0, 0) == -1) {
        DestroyWindow(window);
        return nullptr;
    }
    // A window shown on creation becomes active and gets the focus when nobody has it.
    if (takesFocus && IsWindow(window) && !Focus()) SetFocus(window);
    return window;
}

BOOL WindowSystem::DestroyWindow(WindowHandle window) {
    {
        std::lock_guard lock(m_mutex);
        WindowRecord* record = FindLocked(window);
        // The destroying test makes a nested DestroyWindow from inside WM_DESTROY answer 0 instead
        // of running the teardown twice.
        if (!record || record->destroying || record->owner != std::this_thread::get_id()) return 0;
        // From here on posts, new timers, focus changes and sends from other threads are refused
        // for this window, yet the record stays in the map so that Deliver can still find the
        // procedure for WM_DESTROY.
        record->destroying = true;
        m_timers.KillAll(window);
        // The focus is dropped silently: the window gets no WM_KILLFOCUS on its way out.
        if (m_focus == window) m_focus = nullptr;
        if (m_foreground == window) m_foreground = nullptr;
    }
    Deliver(window, WM_DESTROY, 0, 0);
    {
        std::lock_guard lock(m_mutex);
        m_windows.erase(Key(window));
        m_timers.KillAll(window);  // in case WM_DESTROY set one
        // The predicate also frees the data copy of each dropped message, which would otherwise
        // stay in memory because Dispatch never sees that message.
        std::erase_if(m_posted, [&](const Message& m) {
            if (m.window != window) return false;
            ReleaseCopyLocked(m);
            return true;
        });
        for (auto it = m_sent.begin(); it != m_sent.end();) {
            if ((*it)->window == window) {
                (*it)->done = true;
                // The waiting sender holds its own reference to the item, so it can still read
                // done and the result of 0 after this erase.
                it = m_sent.erase(it);
            } else {
                ++it;
            }
        }
        // The map is ordered by handle, so the lowest remaining one takes over: with windows 1, 2
        // and 3, destroying 1 makes 2 the main window.
        if (m_main == window) m_main = m_windows.empty() ? nullptr : Handle(m_windows.begin()->first);
    }
    m_sentDone.notify_all();
    return 1;
}

BOOL WindowSystem::IsWindow(WindowHandle window) {
    std::lock_guard lock(m_mutex);
    return FindLocked(window) ? 1 : 0;
}

WindowHandle WindowSystem::MainWindow() {
    std::lock_guard lock(m_mutex);
    return m_main;
}

BOOL WindowSystem::ShowWindow(WindowHandle window, int command) {
    bool was = false;
    {
        std::lock_guard lock(m_mutex);
        WindowRecord* record = FindLocked(window);
        if (!record) return 0;
        was = record->visible;
        // Every command other than SW_HIDE counts as showing the window.
        record->visible = command != SW_HIDE;
    }
    NotifyChildState(window);
    return was ? 1 : 0;
}

BOOL WindowSystem::IsWindowVisible(WindowHandle window) {
    std::lock_guard lock(m_mutex);
    const WindowRecord* record = FindLocked(window);
    return record && record->visible ? 1 : 0;
}

BOOL WindowSystem::SetForegroundWindow(WindowHandle window) {
    WindowHandle old = nullptr;
    bool moveFocus = false;
    {
        std::lock_guard lock(m_mutex);
        const WindowRecord* record = FindLocked(window);
        if (!record) return 0;
        old = m_foreground;
        m_foreground = window;
        // The focus follows the foreground between our windows and a child's: to a child window, and
        // back from one (or from nowhere, after a child window went away).
        const WindowRecord* focus = m_focus ? FindLocked(m_focus) : nullptr;
        // When the focus is on one of our windows and another of ours comes forward, neither has a
        // sink and the focus stays where it was.
        moveFocus = m_focus != window && (record->sink || !focus || focus->sink);
    }
    if (old != window) {
        NotifyChildState(old);
        NotifyChildState(window);
    }
    if (moveFocus) SetFocus(window);
    return 1;
}

WindowHandle WindowSystem::ForegroundWindow() {
    std::lock_guard lock(m_mutex);
    return m_foreground;
}

BOOL WindowSystem::UpdateWindow(WindowHandle window) {
    std::lock_guard lock(m_mutex);
    WindowRecord* record = FindLocked(window);
    if (!record) return 0;
    ++record->updates;
    return 1;
}

uint32_t WindowSystem::UpdateCount(WindowHandle window) {
    std::lock_guard lock(m_mutex);
    const WindowRecord* record = FindLocked(window);
    return record ? record->updates : 0;
}

WindowHandle WindowSystem::SetFocus(WindowHandle window) {
    WindowHandle old = nullptr;
    {
        std::lock_guard lock(m_mutex);
        const WindowRecord* target = window ? FindLocked(window) : nullptr;
        if (window && (!target || target->destroying)) return nullptr;
        const WindowRecord* current = m_focus ? FindLocked(m_focus) : nullptr;
        // The thread check uses the window gaining the focus or, when null takes the focus away,
        // the window losing it.
        const WindowRecord* owner = target ? target : current;
        if (owner && owner->owner != std::this_thread::get_id()) return nullptr;
        old = m_focus;
        if (old == window) return old;
        // The new focus is recorded before either message goes out, so a procedure asking for the
        // focus during WM_KILLFOCUS already sees the new window.
        m_focus = window;
    }
    if (old) Deliver(old, WM_KILLFOCUS, reinterpret_cast<WParam>(window), 0);
    if (window) Deliver(window, WM_SETFOCUS, reinterpret_cast<WParam>(old), 0);
    return old;
}

WindowHandle WindowSystem::Focus() {
    std::lock_guard lock(m_mutex);
    return m_focus;
}

// --- messages ---

LResult WindowSystem::Deliver(WindowHandle window, uint32_t message, WParam wParam, LParam lParam) {
    // Copied out under the lock, so SetHandler may replace or remove the handler while this call
    // is still running it.
    MessageHandler handler;
    WindowProc proc = nullptr;
    {
        std::lock_guard lock(m_mutex);
        // A handler takes precedence and is called without looking the window up, so even a null
        // window reaches it. A registered id without a handler falls through to the window
        // procedure.
        if (message >= kFirstRegisteredMessage) {
            const auto it = m_handlers.find(message);
            if (it != m_handlers.end()) handler = it->second;
        }
        if (!handler) {
            const WindowRecord* record = window ? FindLocked(window) : nullptr;
            if (!record || !record->proc) return 0;  // a child's window takes no calls here
            proc = record->proc;
        }
    }
    return handler ? handler(window, wParam, lParam) : proc(window, message, wParam, lParam);
}

BOOL WindowSystem::Post(WindowHandle window, uint32_t message, WParam wParam, LParam lParam) {
    // The shared pointer keeps the sink alive during the call even if the child's window is
    // removed meanwhile.
    if (std::shared_ptr<ChildWindowSink> sink = window ? SinkOf(window) : nullptr)
        return sink->PostToChild(message, wParam, lParam) ? 1 : 0;
    {
        std::lock_guard lock(m_mutex);
        if (window) {
            const WindowRecord* record = FindLocked(window);
            if (!record || record->destroying) return 0;
        }
        m_posted.push_back({window, message, wParam, lParam});
    }
    Wake();
    return 1;
}

LResult WindowSystem::Send(WindowHandle window, uint32_t message, WParam wParam, LParam lParam) {
    std::unique_lock lock(m_mutex);
    const WindowRecord* record = FindLocked(window);
    if (!record) return 0;
    if (record->sink) {
        std::shared_ptr<ChildWindowSink> sink = record->sink;
        // Released first because the child may take up to kChildSendTimeoutMs to answer, and
        // holding the lock would stall the loop and every other caller. No answer in that time
        // counts as 0.
        lock.unlock();
        return sink->SendToChild(message, wParam, lParam, kChildSendTimeoutMs).value_or(0);
    }
    // The owner must be served directly: if it queued the message and waited, it would block the
    // very loop that has to deliver it.
    if (record->owner == std::this_thread::get_id()) {
        lock.unlock();
        return Deliver(window, message, wParam, lParam);  // also while WM_DESTROY runs
    }
    if (record->destroying) return 0;
    auto item = std::make_shared<SentItem>(SentItem{window, message, wParam, lParam});
    m_sent.push_back(item);
    lock.unlock();
    Wake();
    lock.lock();
    // All senders share one condition variable, so each wakes on any completion and checks its own
    // item. The check also covers an item finished before the wait began.
    m_sentDone.wait(lock, [&] { return item->done; });
    return item->result;
}

void WindowSystem::PostQuit(int exitCode) {
    {
        std::lock_guard lock(m_mutex);
        // A flag rather than a queued message, so that the quit comes after all posted messages. A
        // second request before it is taken just replaces the exit code.
        m_quit = true;
        m_quitCode = exitCode;
    }
    Wake();
}

void WindowSystem::ServeSentLocked(std::unique_lock<std::mutex>& lock) {
    while (!m_sent.empty()) {
        std::shared_ptr<SentItem> item = m_sent.front();
        // Removed before the lock is dropped, so a nested message loop inside the procedure cannot
        // deliver the same item again. The lock is held on entry and on return, but not during
        // Deliver.
        m_sent.pop_front();
        lock.unlock();
        const LResult result = Deliver(item->window, item->message, item->wParam, item->lParam);
        lock.lock();
        item->result = result;
        item->done = true;
        m_sentDone.notify_all();
    }
}

// Destroying the main window posts no quit by itself; without a main window the quit is posted
// directly. A main window owned by another thread is left alone.
void WindowSystem::CloseOnSignal() {
    const WindowHandle main = MainWindow();
    if (main && OwnedByThisThread(main)) {
        DestroyWindow(main);
    } else if (!main) {
        PostQuit(0);
    }
}

bool WindowSystem::Next(Message* msg, bool wait) {
    std::unique_lock lock(m_mutex);
    for (;;) {
        ServeSentLocked(lock);
        if (SignalWake::Take()) {
            lock.unlock();
            CloseOnSignal();
            lock.lock();
            // Starts the round again, since closing the window may have queued messages or a quit
            // request that must be seen before waiting.
            continue;
        }
        if (!m_posted.empty()) {
            *msg = m_posted.front();
            m_posted.pop_front();
            return true;
        }
        if (m_quit) {
            // Cleared as it is taken, so one request ends one loop and a later loop can run
            // normally.
            m_quit = false;
            *msg = {nullptr, WM_QUIT, static_cast<WParam>(m_quitCode), 0};
            return true;
        }
        const uint32_t now = os::TickCount();
        // Timers come last, so a busy queue delays them. The callback travels in lParam so that
        // Dispatch can compare it with the live timer.
        if (const auto fired = m_timers.TakeDue(now)) {
            *msg = {fired->window, WM_TIMER, fired->id, reinterpret_cast<LParam>(fired->callback)};
            return true;
        }
        if (!wait) return false;
        // A timer due in 30 ms gives a wait of 30, one due in 250 ms gives 100, and no timers at
        // all also give 100.
        const uint32_t timeout = std::min(m_timers.TimeToNext(now).value_or(kLongestWaitMs), kLongestWaitMs);
        // Work queued between this unlock and the poll is not missed: its Wake leaves the eventfd
        // readable, so poll returns at once.
        lock.unlock();
        WaitForWork(timeout);
        lock.lock();
    }
}

void WindowSystem::Wake() {
    if (m_wakeFd < 0) return;
    const uint64_t one = 1;
    // Each write adds 1 to the eventfd counter. Should the counter be full the write fails, but
    // the descriptor is then readable anyway, so the result can be ignored.
    [[maybe_unused]] const ssize_t n = write(m_wakeFd, &one, sizeof one);
}

void WindowSystem::WaitForWork(uint32_t timeoutMs) {
    pollfd fds[2] = {{m_wakeFd, POLLIN, 0}, {SignalWake::Fd(), POLLIN, 0}};
    // A signal arriving during the wait makes poll answer -1; that is treated like a timeout, and
    // Next simply goes round again.
    const int n = poll(fds, 2, static_cast<int>(timeoutMs));
    if (n > 0 && (fds[0].revents & POLLIN)) {
        // One read resets the counter however many wakes were added up. Without it every later
        // poll would return immediately and the loop would spin.
        uint64_t count = 0;
        [[maybe_unused]] const ssize_t r = read(m_wakeFd, &count, sizeof count);
    }
    // The signal fd is drained by SignalWake::Take on the next round.
}

int WindowSystem::Get(Message* msg) {
    if (!msg) return -1;
    Next(msg, true);
    // With waiting on, Next returns only once it has a message, so its answer is not checked. The
    // test is on the message id, so a WM_QUIT queued through Post also gives 0.
    return msg->message == WM_QUIT ? 0 : 1;
}

BOOL WindowSystem::Peek(Message* msg) {
    if (!msg) return 0;
    // WM_QUIT counts as a message here and answers 1, so the caller has to check the id itself.
    return Next(msg, false) ? 1 : 0;
}

LResult WindowSystem::Dispatch(const Message* msg) {
    if (!msg) return 0;
    // A timer without a callback has lParam 0 and goes to the window procedure below. One whose
    // callback was replaced or killed after Next took the message is dropped with 0 and does not
    // reach the procedure.
    if (msg->message == WM_TIMER && msg->lParam != 0) {
        TimerProc callback = nullptr;
        {
            std::lock_guard lock(m_mutex);
            // Only a timer that still exists, with the callback the message names, is called.
            if (!m_timers.Find(msg->window, msg->wParam, &callback) ||
                reinterpret_cast<LParam>(callback) != msg->lParam)
                callback = nullptr;
        }
        if (callback) callback(msg->window, WM_TIMER, msg->wParam, os::TickCount());
        return 0;
    }
    const LResult result = Deliver(msg->window, msg->message, msg->wParam, msg->lParam);
    // The copy is freed only after delivery, because the procedure reads the data through lParam
    // while it runs.
    if (msg->message == WM_COPYDATA) {
        std::lock_guard lock(m_mutex);
        ReleaseCopyLocked(*msg);
    }
    return result;
}

BOOL WindowSystem::SetHandler(uint32_t registeredMessage, MessageHandler handler) {
    if (registeredMessage < kFirstRegisteredMessage || registeredMessage > kLastRegisteredMessage) return 0;
    std::lock_guard lock(m_mutex);
    if (handler)
        m_handlers[registeredMessage] = std::move(handler);
    else
        m_handlers.erase(registeredMessage);
    return 1;
}

// --- timers ---

uintptr_t WindowSystem::SetTimer(WindowHandle window, uintptr_t id, uint32_t ms, TimerProc callback) {
    uintptr_t result = 0;
    {
        std::lock_guard lock(m_mutex);
        // A timer without a window belongs to the loop itself and skips this check.
        if (window) {
            const WindowRecord* record = FindLocked(window);
            if (!record || record->destroying) return 0;
        }
        result = m_timers.Set(window, id, ms, callback, os::TickCount());
    }
    // Without the wake, a 10 ms timer set from another thread just as a 100 ms wait begins would
    // fire about 90 ms late.
    Wake();  // the loop may be waiting with a longer timeout
    return result;
}

BOOL WindowSystem::KillTimer(WindowHandle window, uintptr_t id) {
    std::lock_guard lock(m_mutex);
    // No wake is needed: at worst the loop wakes early, finds nothing due and computes a new wait.
    return m_timers.Kill(window, id) ? 1 : 0;
}

// --- pointer ---

Point WindowSystem::CursorPos() {
    std::lock_guard lock(m_mutex);
    return m_cursor;
}

void WindowSystem::SetCursorPos(int32_t x, int32_t y) {
    std::lock_guard lock(m_mutex);
    // Both coordinates change under one lock, so CursorPos never answers x from one touch and y
    // from another.
    m_cursor = {x, y};
}

}  // namespace platform::win
