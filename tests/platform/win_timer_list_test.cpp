#include <gtest/gtest.h>

#include "platform/win/timer_list.h"

namespace {

using platform::win::TimerList;
using platform::win::WindowHandle;

void CallbackA(WindowHandle, uint32_t, uintptr_t, uint32_t) {}
void CallbackB(WindowHandle, uint32_t, uintptr_t, uint32_t) {}

const WindowHandle kWindow = reinterpret_cast<WindowHandle>(7);

// Drains the due timers at now and answers how many fired.
int FireAll(TimerList& timers, uint32_t now) {
    int n = 0;
    while (timers.TakeDue(now)) ++n;
    return n;
}

TEST(WinTimerListTest, FiresOnceAfterAStallAndKeepsItsPhase) {
    TimerList timers;
    const uintptr_t id = timers.Set(nullptr, 0, 50, CallbackA, 1000);
    ASSERT_NE(id, 0u);
    EXPECT_FALSE(timers.TakeDue(1049));
    EXPECT_EQ(FireAll(timers, 1050), 1);
    // A stall of ten intervals: one delivery, not ten.
    EXPECT_EQ(FireAll(timers, 1620), 1);
    // Still on the 50 ms grid: next due at 1650.
    EXPECT_EQ(timers.TimeToNext(1620), 30u);
    EXPECT_EQ(FireAll(timers, 1649), 0);
    EXPECT_EQ(FireAll(timers, 1650), 1);
}

TEST(WinTimerListTest, TickCountWrapAroundIsNotAStall) {
    TimerList timers;
    timers.Set(nullptr, 0, 100, CallbackA, 0xFFFFFFC0u);  // due 36 ms after the wrap
    EXPECT_FALSE(timers.TakeDue(0xFFFFFFF0u));
    EXPECT_FALSE(timers.TakeDue(10));
    EXPECT_TRUE(timers.TakeDue(36));
    EXPECT_EQ(timers.TimeToNext(36), 100u);
}

TEST(WinTimerListTest, MostOverdueTimerComesFirst) {
    TimerList timers;
    const uintptr_t slow = timers.Set(nullptr, 0, 100, CallbackA, 0);
    const uintptr_t fast = timers.Set(nullptr, 0, 50, CallbackB, 0);
    EXPECT_NE(slow, fast);
    const auto first = timers.TakeDue(120);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->id, fast);  // due at 50, the other at 100
    EXPECT_EQ(first->callback, &CallbackB);
    const auto second = timers.TakeDue(120);
    ASSERT_TRUE(second);
    EXPECT_EQ(second->id, slow);
    EXPECT_FALSE(timers.TakeDue(120));
}

TEST(WinTimerListTest, IdsAndReplacement) {
    TimerList timers;
    // Window timers keep their id; setting it again replaces interval and callback.
    EXPECT_EQ(timers.Set(kWindow, 3, 50, CallbackA, 0), 3u);
    EXPECT_EQ(timers.Set(kWindow, 3, 200, CallbackB, 0), 3u);
    platform::win::TimerProc callback = nullptr;
    ASSERT_TRUE(timers.Find(kWindow, 3, &callback));
    EXPECT_EQ(callback, &CallbackB);
    EXPECT_FALSE(timers.TakeDue(150));
    EXPECT_TRUE(timers.TakeDue(200));
    // A window timer needs an id.
    EXPECT_EQ(timers.Set(kWindow, 0, 50, CallbackA, 0), 0u);
    // Window-less timers get fresh ids unless the id names one of them.
    const uintptr_t a = timers.Set(nullptr, 0, 50, CallbackA, 0);
    const uintptr_t b = timers.Set(nullptr, 0, 50, CallbackA, 0);
    EXPECT_NE(a, 0u);
    EXPECT_NE(a, b);
    EXPECT_EQ(timers.Set(nullptr, a, 80, CallbackB, 0), a);
    ASSERT_TRUE(timers.Find(nullptr, a, &callback));
    EXPECT_EQ(callback, &CallbackB);
}

TEST(WinTimerListTest, KillAndShortIntervals) {
    TimerList timers;
    const uintptr_t id = timers.Set(nullptr, 0, 0, CallbackA, 0);  // counts as the 10 ms minimum
    EXPECT_EQ(timers.TimeToNext(0), TimerList::kMinimumInterval);
    timers.Set(kWindow, 1, 50, CallbackA, 0);
    timers.Set(kWindow, 2, 50, CallbackA, 0);
    EXPECT_TRUE(timers.Kill(nullptr, id));
    EXPECT_FALSE(timers.Kill(nullptr, id));
    timers.KillAll(kWindow);
    EXPECT_TRUE(timers.Empty());
    EXPECT_FALSE(timers.TimeToNext(0));
    EXPECT_FALSE(timers.TakeDue(1000));
}

}  // namespace
