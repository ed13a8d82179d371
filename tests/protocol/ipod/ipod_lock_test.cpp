// CiPodData under load from several threads: the video window asking its questions in a loop, the
// satellite-radio view raising its tag flag, and the player posting messages as fast as it can, while
// the main thread handles them. Nothing may deadlock, and every notice leaves on the main thread.
#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <thread>

#include "platform/os/fake_clock.h"
#include "platform/win/window.h"
#include "protocol/ipod/ipod_data.h"
#include "tests/protocol/ipod/fake_ipod_world.h"

namespace win = platform::win;
using fake_ipod::FakeDockingCalls;
using fake_ipod::FakeIpodHost;

namespace {

// The window procedure, the posting thread and the tested class agree on this base: message kBase
// + n reaches AnalyzedWndMessage as n.
constexpr uint32_t kBase = 0x8210;
// The window procedure is a plain function and finds the object here. While this is null, messages
// in the range go to the default handler.
CiPodData* g_data = nullptr;
std::thread::id g_main;
std::atomic<int> g_notices{0};
// Atomic because a notice that left on a wrong thread would be counted on that thread, at the same
// time as others.
std::atomic<int> g_offMain{0};

void Record(uint32_t, uint32_t, intptr_t) {
    ++g_notices;
    if (std::this_thread::get_id() != g_main) ++g_offMain;
}

win::LResult LockTestProc(win::WindowHandle window, uint32_t message, win::WParam wParam,
                          win::LParam lParam) {
    if (message >= kBase && message < kBase + 10 && g_data) {
        g_data->AnalyzedWndMessage(message - kBase, wParam, lParam);
        return 0;
    }
    return win::DefWindowProc(window, message, wParam, lParam);
}

TEST(IpodLockTest, VideoQueriesTagFlagsAndAFloodOfMessagesDoNotDeadlock) {
    platform::os::ScopedFakeClock clock;
    clock->SetSleepAdvances(true);
    FakeDockingCalls calls;
    calls.SetList(FakeDockingCalls::At(7, 0), {{u"a", u"b", u"c"}, {u"d", u"e", u"f"}});
    calls.SetList(FakeDockingCalls::At(8, 1), {{u"v", u"w", u"x"}});
    calls.SetList(FakeDockingCalls::At(9, 0), {{u"p", u"q", u"r"}});
    FakeIpodHost host;
    CiPodData data(&calls, &host);
    data.m_pfnUINotify = Record;
    g_data = &data;
    g_main = std::this_thread::get_id();

    ASSERT_NE(win::RegisterClass(u"iPod lock test", LockTestProc), 0);
    win::WindowHandle window = win::CreateWindow(u"iPod lock test", u"", 0);
    ASSERT_NE(window, nullptr);
    data.SetiPodFlag(kiPodFlagSourceEntered, true);

    std::atomic<bool> stop{false};
    std::atomic<bool> posted{false};
    std::mutex doneMutex;
    std::condition_variable doneCv;
    bool done = false;
    // The watchdog: a deadlock ends the run with a message instead of hanging it.
    std::thread watchdog([&] {
        std::unique_lock lock(doneMutex);
        // The wait tests done itself, so a notification sent before the watchdog starts waiting is
        // not lost.
        if (!doneCv.wait_for(lock, std::chrono::seconds(120), [&] { return done; })) {
            std::fprintf(stderr, "iPod lock test: deadlock\n");
            std::abort();
        }
    });

    std::thread player([&] {
        // The seed is fixed, so the generator yields the same numbers in each run; only the thread
        // timing varies.
        std::mt19937 random(7);
        for (int i = 0; i < 20000; ++i) {
            const uint32_t index = random() % 9;  // 8 is outside the range and must be answered 0
            // Both halves of wParam get a value from 0 to 3 of their own: 2 below and 3 above make
            // 0x30002.
            const uint32_t wParam = random() % 4 | (random() % 4) << 16;
            win::PostMessage(window, kBase + index, wParam, static_cast<win::LParam>(random() % 0x30000));
        }
        posted = true;
    });
    // This loop mixes reads with a write, flipping flag 12 on each pass, so the state is contended
    // for from both sides.
    std::thread video([&] {
        while (!stop) {
            data.IsNeedDetectVideo();
            data.GetiPodUIState();
            data.GetiPodFlag(11);
            data.SetiPodFlag(12, !data.GetiPodFlag(12));
            data.GetSelectedMode();
            data.GetCurrPlayState();
        }
    });
    std::thread tagger([&] {
        while (!stop) {
            data.SetNeedStoreSXMTagging();
            data.SetiPodFlag(kiPodFlagSxmTag, false);
        }
    });

    win::Message msg;
    int handled = 0;
    while (!posted || win::PeekMessage(&msg)) {
        if (!win::PeekMessage(&msg)) {
            std::this_thread::yield();
            continue;
        }
        win::DispatchMessage(&msg);
        ++handled;
        // Now and then the main thread also makes calls of its own between messages, among them
        // the refresh of the tag flag that the tagger keeps raising and dropping.
        if (handled % 64 == 0) {
            data.RefreshStoreSXMTagging();
            data.RefreshWaitEnterVideoState();
            data.GetDbListItemName(0, 0);
        }
    }
    // The video and tagger threads loop until they see this, so it must be set before they are
    // joined.
    stop = true;
    player.join();
    video.join();
    tagger.join();
    {
        // The flag changes under the watchdog's mutex; otherwise the change could fall between its
        // check and its sleep, and the join below would last until the timeout.
        std::lock_guard lock(doneMutex);
        done = true;
    }
    doneCv.notify_all();
    watchdog.join();

    EXPECT_GT(handled, 0);
    EXPECT_GT(g_notices.load(), 0);
    EXPECT_EQ(g_offMain.load(), 0);
    // Cleared before the window is destroyed and before data goes out of scope, so a late message
    // cannot reach a dead object.
    g_data = nullptr;
    win::DestroyWindow(window);
    win::UnregisterClass(u"iPod lock test");
}

}  // namespace
