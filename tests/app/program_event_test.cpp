/*
 * Checks how queued UI events leave the queue and what each kind changes. Events go in through
 * QueueEvent and come out either by calling EventProc directly or through TimerProc, which needs
 * the start-up bit set first. Their effects are read back from shared state: the log, the idle
 * counter, the view numbers in g_pUI and the board's GPIO levels. Since that state is global, the
 * fixture sets it up for each test, and cases within a test reset what they compare.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/board/board.h"
#include "platform/board/board_test_controls.h"
#include "tests/app/program_fixture.h"

namespace board = platform::board;
using ::testing::HasSubstr;
using ::testing::Not;

namespace {

// These ids are written straight into the shell's timer globals, so no real timer has to run; they
// only need to differ from each other and from 0.
constexpr uintptr_t kFast = 41;
constexpr uintptr_t kSlow = 42;

// Adds a UI object and known timer ids to the program fixture, whose TearDown deletes g_pUI and
// clears the ids again.
class ProgramEventTest : public ProgramTest {
protected:
    void SetUp() override {
        ProgramTest::SetUp();
        g_pUI = new UI;
        g_uFastTimer = kFast;
        g_uSlowTimer = kSlow;
    }
    // Calls the timer procedure as the window system would, which makes each tick happen exactly
    // when the test wants it.
    static void Tick(uintptr_t id) { TimerProc(nullptr, platform::win::WM_TIMER, id, 0); }
};

TEST_F(ProgramEventTest, TimersDoNothingBeforeTheStartupExchange) {
    ASSERT_TRUE(QueueEvent(kKeyInputEvent, 0x21, 1));
    // A non-zero start value makes any change visible, whether a tick would count it up or clear
    // it.
    g_byIdleTicks = 9;
    for (int i = 0; i < 5; ++i) {
        Tick(kFast);
        Tick(kSlow);
    }
    EXPECT_EQ(QueuedEvents(), 1u);
    EXPECT_EQ(g_byIdleTicks, 9);
    EXPECT_THAT(Log(), Not(HasSubstr("EventProc")));
}

TEST_F(ProgramEventTest, OnlyTheFastTimerTakesOneEventPerTick) {
    SetStartupDone();
    for (uint8_t key = 1; key <= 10; ++key) ASSERT_TRUE(QueueEvent(kKeyInputEvent, key, 1));
    EXPECT_FALSE(QueueEvent(kKeyInputEvent, 11, 1)) << "the queue holds ten events";
    Tick(kSlow);
    // Id 0 belongs to neither timer, so like the slow one it must leave all ten events queued.
    Tick(0);
    EXPECT_EQ(QueuedEvents(), 10u);
    for (int left = 9; left >= 0; --left) {
        Tick(kFast);
        EXPECT_EQ(QueuedEvents(), static_cast<uint32_t>(left));
    }
    const std::string log = Log();
    EXPECT_THAT(log, HasSubstr("EventProc -> KeyInputEvent = x1\n"));
    EXPECT_THAT(log, HasSubstr("EventProc -> KeyInputEvent = xa\n"));
    // Codes are logged in hexadecimal, so key 10 appears as xa. The newline in the search text
    // keeps a longer code from matching.
    EXPECT_LT(log.find("= x9\n"), log.find("= xa\n")) << "events are taken oldest first";
}

TEST_F(ProgramEventTest, EachKindIsLoggedAndUnknownKindsAreDropped) {
    struct Case {
        uint8_t kind;
        uint8_t code;
        const char* line;  // null: nothing logged
    } const cases[] = {
        {kDefaultMenuEvent, 70, "EventProc -> DefaultMenuEvent = 70\n"},
        {kKeyInputEvent, 0x8D, "EventProc -> KeyInputEvent = x8d\n"},
        {kDefaultResetEvent, 1, "EventProc -> DefaultResetEvent. \n"},
        {3, 5, nullptr},
        {255, 5, nullptr},
    };
    for (const Case& c : cases) {
        // The log grows over all cases, so only the text added after this offset is examined;
        // otherwise a line from an earlier case could satisfy or spoil the check.
        const size_t before = Log().size();
        ASSERT_TRUE(QueueEvent(c.kind, c.code));
        EventProc();
        // Unknown kinds must leave the queue as well, or one of them would block every event
        // behind it.
        EXPECT_EQ(QueuedEvents(), 0u) << "kind " << int(c.kind);
        const std::string added = Log().substr(before);
        if (c.line)
            EXPECT_THAT(added, HasSubstr(c.line)) << "kind " << int(c.kind);
        else
            EXPECT_THAT(added, Not(HasSubstr("EventProc"))) << "kind " << int(c.kind);
    }
    EventProc();  // an empty queue is fine
}

TEST_F(ProgramEventTest, MenuAndKeyEventsClearTheIdleCounterButResetsDoNot) {
    struct Case {
        uint8_t kind;
        uint8_t code;
        uint8_t state;
        uint8_t idleAfter;
    } const cases[] = {
        {kDefaultMenuEvent, 5, 0, 0},
        {kKeyInputEvent, 57, 1, 0},
        {kKeyInputEvent, 20, 2, 0},
        {kDefaultResetEvent, 0, 0, 33},
    };
    for (const Case& c : cases) {
        // Set again for each case, because the previous event may have cleared it and a reset
        // event could then not be told apart.
        g_byIdleTicks = 33;
        ASSERT_TRUE(QueueEvent(c.kind, c.code, c.state));
        EventProc();
        EXPECT_EQ(g_byIdleTicks, c.idleAfter) << "kind " << int(c.kind);
    }
}

TEST_F(ProgramEventTest, MenuEventsRouteTheSharedSerialLine) {
    // Screen 6 (HD Radio) switches the line to the HD Radio module: both outputs low.
    ASSERT_TRUE(QueueEvent(kDefaultMenuEvent, 6));
    EventProc();
    EXPECT_EQ(board::GpioLevel(0x20003), 0u);
    EXPECT_EQ(board::GpioLevel(0x10019), 0u);

    // With the TV as rear source every menu event also routes the line to the DVB-T module.
    board::ResetBoard();
    // The board was reset just before, so the levels read below come from this event and not from
    // the HD Radio one.
    Protocol().m_SysSettings.byRearSource = 8;
    ASSERT_TRUE(QueueEvent(kDefaultMenuEvent, 5));
    EventProc();
    EXPECT_EQ(board::GpioLevel(0x20003), 0u);
    // This output is what differs between the two routes: high for DVB-T, low for HD Radio, with
    // the other output low in both.
    EXPECT_EQ(board::GpioLevel(0x10019), 1u);

    // A source that does not use the line leaves it alone.
    board::ResetBoard();
    Protocol().m_SysSettings.byRearSource = 0;
    ASSERT_TRUE(QueueEvent(kDefaultMenuEvent, 5));
    EventProc();
    // An empty level means the pin was not driven since the reset, which is a stronger check than
    // finding it low.
    EXPECT_FALSE(board::GpioLevel(0x20003).has_value());
    EXPECT_FALSE(board::GpioLevel(0x10019).has_value());
}

TEST_F(ProgramEventTest, MenuEventsOpenWhatIsNotTheCurrentSource) {
    // A failed ASSERT_TRUE returns from this lambda only, so the test itself carries on with its
    // next line.
    auto menu = [this](uint8_t code) {
        ASSERT_TRUE(QueueEvent(kDefaultMenuEvent, code));
        EventProc();
    };
    menu(5);
    EXPECT_EQ(g_pUI->ViewID, 5);
    EXPECT_EQ(g_pUI->DefaultView, 5);
    menu(70);
    EXPECT_EQ(g_pUI->ViewID, 70);
    // The current source again: nothing opens, but the idle counter is still cleared.
    g_byIdleTicks = 12;
    // Showing view 70 did not replace 5 as the current source, so this request leaves ViewID at
    // 70.
    menu(5);
    EXPECT_EQ(g_pUI->ViewID, 70);
    EXPECT_EQ(g_byIdleTicks, 0);

    // The telephone as current source is reopened when another screen is shown.
    Protocol().m_SysSettings.wBTSettings |= 1;  // Bluetooth on: the home view lets the telephone come
    menu(15);
    EXPECT_EQ(g_pUI->DefaultView, 15);
    menu(70);
    EXPECT_EQ(g_pUI->ViewID, 70);
    menu(15);
    EXPECT_EQ(g_pUI->ViewID, 15);
}

TEST_F(ProgramEventTest, EventsAreHandledWithoutAUIManagerToo) {
    delete g_pUI;
    // The fixture's TearDown deletes g_pUI again; with null that does nothing, whereas the old
    // pointer would be deleted twice.
    g_pUI = nullptr;
    // Needed here because the events go through TimerProc; the tests that call EventProc directly
    // work without it.
    SetStartupDone();
    ASSERT_TRUE(QueueEvent(kDefaultMenuEvent, 70));
    ASSERT_TRUE(QueueEvent(kKeyInputEvent, 3, 1));
    // One tick takes one event, so two queued events need two ticks.
    Tick(kFast);
    Tick(kFast);
    EXPECT_EQ(QueuedEvents(), 0u);
    EXPECT_THAT(Log(), HasSubstr("EventProc -> KeyInputEvent = x3\n"));
}

}  // namespace
