/*
 * Drives the window, message and timer calls with the test's own thread acting as the loop. The
 * fixture registers a window class whose procedure records its calls in a shared list; a test then
 * posts, sends or sets timers, retrieves and dispatches messages itself, and compares the list
 * with what it expects. The list is guarded by a mutex because some tests use further threads.
 * Timer tests install a fake clock before setting a timer, so due times depend on explicit
 * advances and not on real time.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/os/fake_clock.h"
#include "platform/win/window.h"

namespace {

using namespace platform::win;

// One call of the window procedure. The thread id lets a test prove on which thread the procedure
// ran.
struct Seen {
    WindowHandle window;
    uint32_t message;
    WParam wParam;
    LParam lParam;
    std::thread::id thread;
};

std::mutex g_mutex;
std::vector<Seen> g_seen;
// What the procedure answers to WM_CREATE: 0 accepts the window, -1 refuses it. SetUp puts it back
// to 0.
std::atomic<int> g_createAnswer{0};

constexpr uint32_t kAdd = WM_USER + 1;   // answers wParam + lParam
constexpr uint32_t kNote = WM_USER + 2;  // only recorded

// Records the call first, in a scope of its own, so that the mutex is free again before any other
// window call is made. If such a call led back into this procedure with the lock held, it would
// deadlock, as std::mutex is not recursive. Destruction posts a quit message with code 3.
LResult TestProc(WindowHandle window, uint32_t message, WParam wParam, LParam lParam) {
    {
        std::lock_guard lock(g_mutex);
        g_seen.push_back({window, message, wParam, lParam, std::this_thread::get_id()});
    }
    switch (message) {
        case WM_CREATE:
            return g_createAnswer.load();
        case WM_DESTROY:
            PostQuitMessage(3);
            return 0;
        case kAdd:
            // The cast comes before the addition so that the sum is made in the result type: 5 and
            // -7 give -2.
            return static_cast<LResult>(wParam) + lParam;
        default:
            return DefWindowProc(window, message, wParam, lParam);
    }
}

// Copies the message ids, in call order, under the lock. A caller must not already hold g_mutex,
// or it would wait for itself.
std::vector<uint32_t> SeenMessages() {
    std::lock_guard lock(g_mutex);
    std::vector<uint32_t> ids;
    for (const Seen& s : g_seen) ids.push_back(s.message);
    return ids;
}

std::atomic<int> g_timerCalls{0};
std::atomic<uintptr_t> g_timerId{0};
// Runs when the timer message is dispatched, not when it is retrieved; the tests rely on that
// difference.
void CountingTimer(WindowHandle, uint32_t message, uintptr_t id, uint32_t) {
    EXPECT_EQ(message, WM_TIMER);
    g_timerId = id;
    ++g_timerCalls;
}

class WinMessageLoopTest : public ::testing::Test {
protected:
    void SetUp() override {
        g_seen.clear();
        g_createAnswer = 0;
        g_timerCalls = 0;
        ASSERT_NE(RegisterClass(u"Loop test", TestProc), 0);
    }
    // The window is destroyed first because its WM_DESTROY posts a quit message. The queue is
    // drained after that, so that leftovers do not reach the next test's loop, and the class goes
    // last, when its window is gone.
    void TearDown() override {
        if (m_window) DestroyWindow(m_window);
        Message msg;
        while (PeekMessage(&msg)) {
        }
        UnregisterClass(u"Loop test");
    }
    WindowHandle Create(uint32_t style = 0) {
        m_window = CreateWindow(u"Loop test", u"Loop test", style);
        return m_window;
    }
    // Pumps until the message arrives (dispatching everything) or a generous time passed.
    bool PumpUntil(uint32_t wanted) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        Message msg;
        while (std::chrono::steady_clock::now() < deadline) {
            // Zero means the quit message arrived, so the wanted one was not seen before the loop
            // ended.
            if (GetMessage(&msg) == 0) return false;
            DispatchMessage(&msg);
            // Compared after dispatching, so on true the message has also been handled.
            if (msg.message == wanted) return true;
        }
        return false;
    }

    // Null when TearDown has nothing to destroy. A test that destroys this window itself must
    // clear it.
    WindowHandle m_window = nullptr;
};

TEST_F(WinMessageLoopTest, WindowLifeSendsCreateAndDestroyAndEndsTheLoop) {
    const WindowHandle w = Create();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(GetMainWindow(), w);
    EXPECT_TRUE(IsWindow(w));
    EXPECT_EQ(SeenMessages(), std::vector<uint32_t>{WM_CREATE});

    PostMessage(w, kNote, 1, 2);
    ASSERT_TRUE(DestroyWindow(w));
    m_window = nullptr;
    EXPECT_FALSE(IsWindow(w));
    EXPECT_EQ(GetMainWindow(), nullptr);
    // The note queued before the destruction is dropped; the quit message ends the loop with its code.
    Message msg;
    EXPECT_EQ(GetMessage(&msg), 0);
    EXPECT_EQ(msg.message, WM_QUIT);
    EXPECT_EQ(msg.wParam, 3u);
    EXPECT_EQ(SeenMessages(), (std::vector<uint32_t>{WM_CREATE, WM_DESTROY}));
    // A stale handle is unknown everywhere.
    EXPECT_FALSE(PostMessage(w, kNote, 0, 0));
    // A procedure that ran would have answered 1 + 1 = 2, so zero shows that it was not called.
    EXPECT_EQ(SendMessage(w, kAdd, 1, 1), 0);
    EXPECT_FALSE(DestroyWindow(w));
    EXPECT_EQ(SetTimer(w, 1, 50, nullptr), 0u);
}

// An answer of -1 makes creation fail, but the procedure has already seen WM_CREATE and so still
// gets WM_DESTROY to clean up. An unknown class fails before any procedure is involved.
TEST_F(WinMessageLoopTest, ProcedureCanRefuseCreation) {
    g_createAnswer = -1;
    EXPECT_EQ(Create(), nullptr);
    EXPECT_EQ(SeenMessages(), (std::vector<uint32_t>{WM_CREATE, WM_DESTROY}));
    EXPECT_EQ(GetMainWindow(), nullptr);
    EXPECT_EQ(CreateWindow(u"No such class", u"", 0), nullptr);
}

TEST_F(WinMessageLoopTest, ClassNamesIgnoreCaseAndRegisterOnce) {
    // SetUp registered the same name in other letter case, so this is a duplicate. An empty name
    // and a null procedure are refused as well.
    EXPECT_EQ(RegisterClass(u"LOOP TEST", TestProc), 0);
    EXPECT_EQ(RegisterClass(u"", TestProc), 0);
    EXPECT_EQ(RegisterClass(u"Other", nullptr), 0);
    EXPECT_NE(CreateWindow(u"loop TEST", u"", 0), nullptr);
    // This window was made without Create(), so m_window does not hold it and TearDown would not
    // destroy it.
    DestroyWindow(GetMainWindow());
}

// Quit is posted between two notes yet delivered after both: it waits until the posted messages
// are used up. It is also delivered once, as the empty queue afterwards shows.
TEST_F(WinMessageLoopTest, PostedMessagesComeInOrderBeforeQuit) {
    const WindowHandle w = Create();
    PostMessage(w, kNote, 1, -1);
    PostQuitMessage(9);
    PostMessage(nullptr, kNote, 2, 0);  // a message for the loop itself
    Message msg;
    ASSERT_EQ(GetMessage(&msg), 1);
    EXPECT_EQ(msg.window, w);
    EXPECT_EQ(msg.wParam, 1u);
    EXPECT_EQ(msg.lParam, -1);
    EXPECT_FALSE(TranslateMessage(&msg));
    DispatchMessage(&msg);
    ASSERT_EQ(GetMessage(&msg), 1);
    EXPECT_EQ(msg.window, nullptr);
    EXPECT_EQ(msg.wParam, 2u);
    EXPECT_EQ(DispatchMessage(&msg), 0);  // no window: nobody to call
    EXPECT_EQ(GetMessage(&msg), 0);
    EXPECT_EQ(msg.wParam, 9u);
    EXPECT_FALSE(PeekMessage(&msg));
    // With no place to store a message the answer is -1, distinct from 0 for quit and 1 for a
    // message.
    EXPECT_EQ(GetMessage(nullptr), -1);
    EXPECT_EQ(SeenMessages(), (std::vector<uint32_t>{WM_CREATE, kNote}));
}

// Each post carries its thread's number in wParam and a running count in lParam. Threads may
// interleave freely, but the counts 0 to 499 of one thread must arrive without a gap or a swap.
TEST_F(WinMessageLoopTest, PostsFromManyThreadsAllArriveInEachThreadsOrder) {
    const WindowHandle w = Create();
    constexpr int kThreads = 4;
    constexpr int kEach = 500;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([=] {
            for (int i = 0; i < kEach; ++i) PostMessage(w, kNote, static_cast<WParam>(t), i);
        });
    // Joined before draining, so an empty queue means that all 2000 posts were taken and not that
    // some are still to come.
    for (auto& t : threads) t.join();
    // Starts at -1 so that the first count expected from a thread is 0.
    std::vector<LParam> last(kThreads, -1);
    Message msg;
    int got = 0;
    while (PeekMessage(&msg)) {
        ASSERT_EQ(msg.message, kNote);
        ASSERT_EQ(msg.lParam, last[msg.wParam] + 1);
        last[msg.wParam] = msg.lParam;
        ++got;
    }
    EXPECT_EQ(got, kThreads * kEach);
}

TEST_F(WinMessageLoopTest, SendMessageFromAnotherThreadRunsOnTheLoopThread) {
    const WindowHandle w = Create();
    std::atomic<LResult> answer{0};
    std::thread sender([&] {
        answer = SendMessage(w, kAdd, 40, 2);
        // Posted after SendMessage has returned, so once the loop sees this note the answer 40 + 2
        // is already stored.
        PostMessage(w, kNote, 0, 0);
    });
    ASSERT_TRUE(PumpUntil(kNote));
    sender.join();
    EXPECT_EQ(answer, 42);
    std::lock_guard lock(g_mutex);
    for (const Seen& s : g_seen) EXPECT_EQ(s.thread, std::this_thread::get_id()) << s.message;
}

// A send from the window's own thread calls the procedure at once and queues nothing; waiting for
// the loop would block the thread that has to run it.
TEST_F(WinMessageLoopTest, SendMessageOnTheOwnThreadIsDirect) {
    const WindowHandle w = Create();
    EXPECT_EQ(SendMessage(w, kAdd, 5, -7), -2);
    EXPECT_EQ(SeenMessages().back(), kAdd);
    Message msg;
    EXPECT_FALSE(PeekMessage(&msg));
}

TEST_F(WinMessageLoopTest, SenderWaitingOnADestroyedWindowGetsZero) {
    const WindowHandle w = Create();
    std::atomic<bool> returned{false};
    // Starts at -1 so that the expected zero must come from SendMessage itself.
    std::atomic<LResult> answer{-1};
    std::thread sender([&] {
        answer = SendMessage(w, kAdd, 1, 1);
        returned = true;
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(30));  // let it queue (it waits either way)
    EXPECT_FALSE(returned);
    // This thread has not retrieved any message, so the send is still unanswered. Destroying the
    // window has to release the sender with 0, without the procedure ever seeing kAdd, which would
    // have given 2.
    DestroyWindow(w);
    m_window = nullptr;
    sender.join();
    EXPECT_EQ(answer, 0);
    for (uint32_t m : SeenMessages()) EXPECT_NE(m, kAdd);
}

TEST_F(WinMessageLoopTest, DestroyWindowOnlyOnItsOwnThread) {
    const WindowHandle w = Create();
    std::thread other([&] { EXPECT_FALSE(DestroyWindow(w)); });
    other.join();
    EXPECT_TRUE(IsWindow(w));
}

TEST_F(WinMessageLoopTest, TimersFollowTheInjectedClockAndCoalesce) {
    platform::os::ScopedFakeClock clock(5000);
    // With no window and id 0, SetTimer picks the id and returns it. The clock stands at 5000, so
    // the timer is first due at 5050.
    const uintptr_t id = SetTimer(nullptr, 0, 50, CountingTimer);
    ASSERT_NE(id, 0u);
    Message msg;
    EXPECT_FALSE(PeekMessage(&msg));
    clock->Advance(50);
    ASSERT_TRUE(PeekMessage(&msg));
    EXPECT_EQ(msg.message, WM_TIMER);
    EXPECT_EQ(msg.wParam, id);
    DispatchMessage(&msg);
    EXPECT_EQ(g_timerCalls, 1);
    EXPECT_EQ(g_timerId, id);

    // Missed intervals do not pile up: 1000 / 50 = 20 periods pass, but one message comes out,
    // which brings the call count from 1 to 2.
    clock->Advance(1000);  // a stall of twenty intervals
    int fired = 0;
    while (PeekMessage(&msg)) {
        DispatchMessage(&msg);
        ++fired;
    }
    EXPECT_EQ(fired, 1);
    EXPECT_EQ(g_timerCalls, 2);

    EXPECT_TRUE(KillTimer(nullptr, id));
    EXPECT_FALSE(KillTimer(nullptr, id));
    clock->Advance(500);
    EXPECT_FALSE(PeekMessage(&msg));
}

TEST_F(WinMessageLoopTest, GetMessageWakesForADueTimer) {
    platform::os::ScopedFakeClock clock(0);
    const uintptr_t id = SetTimer(nullptr, 0, 100, CountingTimer);
    std::thread advancer([&] {
        // A short real wait, so that the main thread is probably blocked in GetMessage when the
        // fake clock moves. The result is the same if it is not.
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        clock->Advance(100);
    });
    Message msg;
    ASSERT_EQ(GetMessage(&msg), 1);
    advancer.join();
    EXPECT_EQ(msg.message, WM_TIMER);
    EXPECT_EQ(msg.wParam, id);
    KillTimer(nullptr, id);
}

TEST_F(WinMessageLoopTest, WindowTimersReachTheProcedureAndDieWithTheWindow) {
    platform::os::ScopedFakeClock clock(0);
    const WindowHandle w = Create();
    // For a window the caller must name the timer, so id 0 is refused here, while a nonzero id
    // comes back unchanged.
    EXPECT_EQ(SetTimer(w, 0, 50, nullptr), 0u);
    EXPECT_EQ(SetTimer(w, 4, 50, nullptr), 4u);
    clock->Advance(50);
    Message msg;
    ASSERT_TRUE(PeekMessage(&msg));
    DispatchMessage(&msg);
    {
        std::lock_guard lock(g_mutex);
        EXPECT_EQ(g_seen.back().message, WM_TIMER);
        EXPECT_EQ(g_seen.back().wParam, 4u);
    }
    DestroyWindow(w);
    m_window = nullptr;
    clock->Advance(500);
    while (PeekMessage(&msg)) EXPECT_NE(msg.message, WM_TIMER);
    EXPECT_FALSE(KillTimer(w, 4));
}

// The message has already left the queue when the timer is killed, so dispatching has to check
// that the timer still exists before calling its function.
TEST_F(WinMessageLoopTest, TimerKilledAfterRetrievalIsNotCalled) {
    platform::os::ScopedFakeClock clock(0);
    const uintptr_t id = SetTimer(nullptr, 0, 10, CountingTimer);
    clock->Advance(10);
    Message msg;
    ASSERT_TRUE(PeekMessage(&msg));
    KillTimer(nullptr, id);
    DispatchMessage(&msg);
    EXPECT_EQ(g_timerCalls, 0);
}

TEST_F(WinMessageLoopTest, RegisteredMessagesAndTheirHandlers) {
    const uint32_t a = RegisterWindowMessage(u"iPodInsertMessage");
    EXPECT_GE(a, kFirstRegisteredMessage);
    EXPECT_EQ(RegisterWindowMessage(u"IPODINSERTMESSAGE"), a);
    const uint32_t b = RegisterWindowMessage(u"Another message");
    EXPECT_NE(b, a);
    EXPECT_GE(b, kFirstRegisteredMessage);
    EXPECT_EQ(RegisterWindowMessage(u""), 0u);

    // Without a handler the window procedure gets it; with one, the handler does, posted or sent.
    const WindowHandle w = Create();
    // WM_USER did not come from RegisterWindowMessage, so it cannot be given a handler.
    EXPECT_FALSE(SetMessageHandler(WM_USER, [](WindowHandle, WParam, LParam) { return LResult{0}; }));
    PostMessage(w, a, 1, 0);
    ASSERT_TRUE(PumpUntil(a));
    EXPECT_EQ(SeenMessages().back(), a);
    std::vector<WParam> handled;
    ASSERT_TRUE(SetMessageHandler(a, [&](WindowHandle window, WParam wParam, LParam) {
        EXPECT_EQ(window, w);
        handled.push_back(wParam);
        return LResult{77};
    }));
    PostMessage(w, a, 2, 0);
    ASSERT_TRUE(PumpUntil(a));
    EXPECT_EQ(SendMessage(w, a, 3, 0), 77);
    EXPECT_EQ(handled, (std::vector<WParam>{2, 3}));
    EXPECT_EQ(SeenMessages().back(), a);  // still only the first one reached the procedure
    EXPECT_EQ(SeenMessages().size(), 2u);
    // A null function removes the handler, and the next send reaches the procedure as its third
    // recorded call. Removal also matters because the lambda refers to locals of this test.
    SetMessageHandler(a, nullptr);
    EXPECT_EQ(SendMessage(w, a, 4, 0), 0);
    EXPECT_EQ(SeenMessages().size(), 3u);
}

TEST_F(WinMessageLoopTest, FocusMovesWithKillAndSetFocusMessages) {
    const WindowHandle w = Create(WS_VISIBLE);
    // Shown on creation: it takes the focus.
    EXPECT_EQ(SeenMessages(), (std::vector<uint32_t>{WM_CREATE, WM_SETFOCUS}));
    EXPECT_EQ(GetFocus(), w);
    // SetFocus answers the window that had the focus before, not whether the call succeeded.
    EXPECT_EQ(SetFocus(nullptr), w);
    EXPECT_EQ(GetFocus(), nullptr);
    EXPECT_EQ(SetFocus(nullptr), nullptr);  // nothing to take: no message
    EXPECT_EQ(SetFocus(w), nullptr);
    EXPECT_EQ(SetFocus(w), w);  // already there: no message
    EXPECT_EQ(SeenMessages(), (std::vector<uint32_t>{WM_CREATE, WM_SETFOCUS, WM_KILLFOCUS, WM_SETFOCUS}));
    // A call from another thread finds no focus of its own to give up, and the window keeps the
    // focus.
    std::thread other([&] { EXPECT_EQ(SetFocus(nullptr), nullptr); });
    other.join();
    EXPECT_EQ(GetFocus(), w);
}

TEST_F(WinMessageLoopTest, RecordedWindowStateMetricsAndCursor) {
    const WindowHandle w = Create();
    EXPECT_FALSE(IsWindowVisible(w));
    // ShowWindow answers whether the window was visible before: false for the first show, true for
    // the hide that follows.
    EXPECT_FALSE(ShowWindow(w, SW_SHOW));
    EXPECT_TRUE(IsWindowVisible(w));
    EXPECT_TRUE(ShowWindow(w, SW_HIDE));
    EXPECT_FALSE(IsWindowVisible(w));
    EXPECT_TRUE(SetForegroundWindow(w));
    EXPECT_EQ(GetForegroundWindow(), w);
    EXPECT_TRUE(UpdateWindow(w));
    EXPECT_TRUE(UpdateWindow(w));
    EXPECT_EQ(WindowUpdateCount(w), 2u);
    EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 800);
    EXPECT_EQ(GetSystemMetrics(SM_CYSCREEN), 480);
    EXPECT_EQ(GetSystemMetrics(42), 0);
    SetCursorPos(123, 45);
    Point p;
    ASSERT_TRUE(GetCursorPos(&p));
    EXPECT_EQ(p.x, 123);
    EXPECT_EQ(p.y, 45);
    EXPECT_FALSE(GetCursorPos(nullptr));
    DestroyWindow(w);
    m_window = nullptr;
    EXPECT_EQ(GetForegroundWindow(), nullptr);
}

// An empty caption leaves the text alone on its line, while a caption is put in front with a
// colon. Capturing must begin before the first box and takes in the output of both.
TEST_F(WinMessageLoopTest, MessageBoxWritesToStandardError) {
    testing::internal::CaptureStderr();
    EXPECT_EQ(MessageBox(nullptr, u"System is already running !", u"", MB_OK), IDOK);
    MessageBox(nullptr, u"text", u"Caption", MB_OK);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "System is already running !\nCaption: text\n");
}

}  // namespace
