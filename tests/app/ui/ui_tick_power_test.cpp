// The UI manager's tick: the power-off watch (settings file closed, then MCU key 161) and the idle
// screen-off with the touches that keep the screen on.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/ui/key_globals.h"
#include "app/ui/ui.h"
#include "platform/os/module_library.h"
#include "platform/os/program_folder.h"
#include "protocol/store/data_manager.h"
#include "tests/app/ui/ui_input_fixture.h"

namespace {

// The recording store fake next to the test programs; its MemoryExit answers what the test sets.
class UiPowerOffTest : public UiInputTest {
protected:
    // The order matters. The fake library is loaded and its two functions are looked up first, its
    // folder then becomes the program folder, and only after that is the CDataManager built. The
    // global store pointer is saved before it is replaced, so that TearDown can put it back.
    void SetUp() override {
        UiInputTest::SetUp();
        platform::os::SetProgramFolder("");
        const std::string folder = platform::os::ProgramFolder() + "fake_memory/all/";
        ASSERT_TRUE(m_fake.Load(folder + "Memory.so")) << folder;
        // Symbol lookup yields an untyped address, so the compiler cannot check these casts; the
        // signatures written here have to agree with the functions the fake exports.
        m_reset = reinterpret_cast<void (*)(BOOL)>(m_fake.Symbol("FakeMemoryReset"));
        m_journal = reinterpret_cast<const char* (*)()>(m_fake.Symbol("FakeMemoryJournal"));
        ASSERT_TRUE(m_reset && m_journal);
        platform::os::SetProgramFolder(folder);
        m_store = std::make_unique<CDataManager>();
        m_savedStore = pDataManager;
        pDataManager = m_store.get();
    }
    // Undoes SetUp: the global goes back to the saved store before the test's own store is
    // destroyed, so pDataManager does not point at a deleted object in between.
    void TearDown() override {
        pDataManager = m_savedStore;
        m_store.reset();
        platform::os::SetProgramFolder("");
        UiInputTest::TearDown();
    }
    // Counts calls by searching the journal text for the function's name. After a hit the search
    // resumes one character further on, so the same hit is not found twice, and a journal without
    // the name gives 0.
    int StoreExits() const {
        const std::string j = m_journal();
        int n = 0;
        for (size_t at = j.find("MemoryExit"); at != std::string::npos; at = j.find("MemoryExit", at + 1))
            ++n;
        return n;
    }

    // Declared before m_store and therefore destroyed after it, which keeps the fake library
    // object alive for as long as the store.
    platform::os::ModuleLibrary m_fake;
    void (*m_reset)(BOOL) = nullptr;
    const char* (*m_journal)() = nullptr;
    std::unique_ptr<CDataManager> m_store;
    CDataManager* m_savedStore = nullptr;
};

// Without kUIFlagPowerOffWait the watch neither closes the settings file nor sends a request,
// although the fake store would let the close succeed.
TEST_F(UiPowerOffTest, NothingUntilAPowerOffIsRequested) {
    m_reset(1);
    Ui().PowerOffWatch();
    EXPECT_EQ(StoreExits(), 0);
    EXPECT_TRUE(Requests().empty());
}

TEST_F(UiPowerOffTest, ClosesTheSettingsFileThenTellsTheMcu) {
    m_reset(1);
    Open(5);
    // Releasing key 1 is what requests the power-off here; the watch on the next line then closes
    // the file, sends key 161 and clears the flag in one tick.
    Ui().KeyProc(1, kKeyRelease);
    Ui().PowerOffWatch();
    EXPECT_EQ(StoreExits(), 1);
    EXPECT_EQ(Requests(true), std::vector<McuRequest>{KeyRequest(161)});
    EXPECT_EQ(Ui().m_dwFlags & kUIFlagPowerOffWait, 0u);
    Ui().PowerOffWatch();
    EXPECT_EQ(StoreExits(), 1) << "done once";
}

// The store refuses each close. Ticks 1 to 4 try once each and send nothing; the fifth try fails
// too, but the watch then gives up waiting, sends key 161 and clears the flag. That makes five
// MemoryExit calls in total.
TEST_F(UiPowerOffTest, ASettingsFileThatWillNotCloseDoesNotStopThePowerOff) {
    m_reset(0);
    Ui().m_dwFlags |= kUIFlagPowerOffWait;
    for (int tick = 1; tick < 5; ++tick) {
        Ui().PowerOffWatch();
        EXPECT_TRUE(Requests(true).empty()) << "tick " << tick;
    }
    Ui().PowerOffWatch();
    EXPECT_EQ(StoreExits(), 5);
    // Passing true also empties the list of requests: the same key is expected alone again after
    // the second power-off below.
    EXPECT_EQ(Requests(true), std::vector<McuRequest>{KeyRequest(161)});
    EXPECT_EQ(Ui().m_dwFlags & kUIFlagPowerOffWait, 0u);
    // A later power-off starts its tries afresh and may succeed at once.
    m_reset(1);
    Ui().m_dwFlags |= kUIFlagPowerOffWait;
    Ui().PowerOffWatch();
    EXPECT_EQ(Requests(true), std::vector<McuRequest>{KeyRequest(161)});
}

// --- the idle screen-off ---

class UiScreenOffTest : public UiInputTest {
protected:
    void SetUp() override {
        UiInputTest::SetUp();
        Open(5);
        // The watch does not count while the monitor bit is off, so the idle tests have to start
        // with it on.
        SetSys(kSysMonitorOn, true);
    }
    // Ticks until the screen-off step reports the switch, at most limit ticks; the ticks it took.
    int TicksToScreenOff(int limit) {
        for (int tick = 1; tick <= limit; ++tick)
            if (Ui().ScreenOffWatch()) return tick;
        // Ticks are counted from 1, so -1 cannot be mistaken for a tick on which the screen went
        // off.
        return -1;
    }
};

// Only settings 1 and 2 have a threshold. The 0 given for the other values means that the screen
// stays on, not that it goes off at once, as the cases of the next test show.
TEST_F(UiScreenOffTest, ThresholdsOfTheDelaySetting) {
    EXPECT_EQ(UI::ScreenOffThreshold(0), 0u);
    EXPECT_EQ(UI::ScreenOffThreshold(1), 100u);
    EXPECT_EQ(UI::ScreenOffThreshold(2), 200u);
    EXPECT_EQ(UI::ScreenOffThreshold(3), 0u);
    EXPECT_EQ(UI::ScreenOffThreshold(255), 0u);
}

// The switch is reported one tick past the threshold: with delay 1 the threshold is 100, ticks 1
// to 100 answer false and tick 101 answers true. The limit of 600 is three times the largest
// threshold, so -1 is a real refusal and not a wait cut short.
TEST_F(UiScreenOffTest, ScreenGoesOffAfterTheIdleTicksOfTheDelay) {
    struct Case {
        uint8_t delay;
        int ticks;  // -1: never within 600 ticks
    } cases[] = {{1, 101}, {2, 201}, {3, -1}, {0, -1}, {200, -1}};
    for (const Case& c : cases) {
        // The idle counter is global and the previous case may have switched the monitor off, so
        // both are put back before each run.
        g_byIdleTicks = 0;
        S().byScreenOffDelay = c.delay;
        S().dwSysStatus |= kSysMonitorOn;
        EXPECT_EQ(TicksToScreenOff(600), c.ticks) << "delay " << int(c.delay);
        // The video window switches the monitor off on the tick that reports it.
        EXPECT_EQ((S().dwSysStatus & kSysMonitorOn) == 0, c.ticks > 0) << "delay " << int(c.delay);
    }
}

TEST_F(UiScreenOffTest, NoCountingWhileTheScreenMustStayOn) {
    S().byScreenOffDelay = 1;
    struct Case {
        const char* name;
        uint32_t sys;
        uint8_t screen;
    } cases[] = {
        {"navigation in front", kSysNaviOnTop, 5},
        {"camera picture", kSysCameraPicture, 5},
        {"upgrade screen", 0, kViewUpgrade},
    };
    for (const Case& c : cases) {
        g_byIdleTicks = 0;
        SetSys(c.sys, true);
        Ui().ViewID = c.screen;
        // With delay 1 the screen would go off on tick 101, so 150 ticks are enough to notice a
        // count that should not run. The zero counter below shows that the ticks were not counted
        // at all, rather than counted and ignored.
        EXPECT_EQ(TicksToScreenOff(150), -1) << c.name;
        EXPECT_EQ(g_byIdleTicks, 0) << c.name;
        // The bit is taken back so that the next case is held by its own condition alone.
        SetSys(c.sys, false);
    }
    SetSys(kSysMonitorOn, false);
    Ui().ViewID = 5;
    EXPECT_EQ(TicksToScreenOff(150), -1) << "monitor already off";
}

TEST_F(UiScreenOffTest, PenUpRestartsTheIdleTime) {
    S().byScreenOffDelay = 1;
    EXPECT_EQ(TicksToScreenOff(60), -1);
    // 60 of the 101 ticks have passed. If the pen-up did not clear the counter, the screen would
    // go off after 41 more; the full 101 expected below proves the restart.
    Ui().TouchButtonUpProc(514, 0, 10 | 20 << 16);
    EXPECT_EQ(g_byIdleTicks, 0);
    EXPECT_EQ(TicksToScreenOff(200), 101);
    // Without a delay set the pen-up leaves the counter alone.
    S().byScreenOffDelay = 0;
    g_byIdleTicks = 7;
    Ui().TouchButtonUpProc(514, 0, 0);
    EXPECT_EQ(g_byIdleTicks, 7);
}

TEST_F(UiScreenOffTest, PenMoveWakesTheScreenExceptOnHome) {
    // A non-zero marker, so that a reset to 0 can be told from a counter left alone. Each
    // condition is tried in turn, and only the last call, with the monitor off, a screen other
    // than home and no power-off pending, clears it.
    g_byIdleTicks = 42;
    Ui().TouchMoveProc(512, 1, 0);
    EXPECT_EQ(g_byIdleTicks, 42) << "monitor on: nothing to wake";
    SetSys(kSysMonitorOn, false);
    Ui().ViewID = kViewHome;
    Ui().TouchMoveProc(512, 1, 0);
    EXPECT_EQ(g_byIdleTicks, 42) << "home screen";
    Ui().ViewID = 5;
    SetSys(kSysWaitPowerOff, true);
    Ui().TouchMoveProc(512, 1, 0);
    EXPECT_EQ(g_byIdleTicks, 42) << "waiting for power off";
    SetSys(kSysWaitPowerOff, false);
    EXPECT_EQ(Ui().TouchMoveProc(512, 1, 0), 1);
    EXPECT_EQ(g_byIdleTicks, 0);
}

TEST_F(UiScreenOffTest, TouchesAnswerOneAndLeaveNoVideoTouchBehind) {
    EXPECT_EQ(Ui().TouchButtonDownProc(513, 1, 5 | 6 << 16), 1);
    EXPECT_EQ(Ui().TouchInVideo, 0u) << "no video shown";
    EXPECT_EQ(Ui().TouchButtonUpProc(514, 0, 5 | 6 << 16), 1);
}

}  // namespace
