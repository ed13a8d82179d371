/*
 * Runs the program's start and end as a whole on a real window, with worker threads and timers
 * going. SetUp supplies what ProgramInit needs: a layout file, the program folder and the window.
 * The tests then either let it succeed or take one of these away, and check through the shell's
 * globals, the engine and the log that everything started or that nothing was left running. Pump
 * stands in for the program's message loop, without which the timers could not be observed.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>

#include "platform/board/board.h"
#include "platform/os/clock.h"
#include "platform/os/program_folder.h"
#include "platform/os/utf16.h"
#include "platform/uiengine/ui_engine.h"
#include "platform/win/window.h"
#include "protocol/mcu/protocol_drv.h"
#include "tests/app/program_fixture.h"

namespace board = platform::board;
namespace win = platform::win;
using ::testing::HasSubstr;
using ::testing::Not;

namespace {

// Each test starts with a visible main window and the layout in place, but calls ProgramInit
// itself so that it can first remove something.
class ProgramInitTest : public ProgramTest {
protected:
    void SetUp() override {
        ProgramTest::SetUp();
        WriteDeviceFile("bin/sample.dui", "# layout\n");
        platform::os::SetProgramFolder(m_root + "/bin");
        RegisterMainWindowClass(nullptr, kMainWindowClass);  // refused after the first test: same class
        m_window = win::CreateWindow(kMainWindowClass, kMainWindowClass, win::WS_VISIBLE);
        ASSERT_NE(m_window, nullptr);
    }
    void TearDown() override {
        // Runs after every test, including those that called ProgramExit themselves or whose
        // ProgramInit failed, so it has to cope with having nothing left to end.
        ProgramExit();
        // A failing ProgramInit has already destroyed the window, hence the check before
        // destroying it here.
        if (win::IsWindow(m_window)) win::DestroyWindow(m_window);
        Pump([] { return false; }, 0);  // drop the quit message of WM_DESTROY
        platform::os::SetProgramFolder("");
        ProgramTest::TearDown();
    }

    // Runs the message loop until done answers true or about rounds * 2 ms passed; answers done().
    static bool Pump(const std::function<bool()>& done, int rounds = 2500) {
        // Waiting messages are dispatched before done is asked, so even rounds = 0 empties the
        // queue once. The default of 2500 rounds gives about 5 seconds before a wait counts as
        // failed.
        for (int i = 0;; ++i) {
            win::Message msg;
            while (win::PeekMessage(&msg)) {
                // A quit message is taken off the queue but does not end the loop.
                if (msg.message != win::WM_QUIT) win::DispatchMessage(&msg);
            }
            if (done() || i >= rounds) return done();
            platform::os::Sleep(2);
        }
    }

    win::WindowHandle m_window = nullptr;
};

TEST_F(ProgramInitTest, BringsTheUnitUpAndDownAgain) {
    ASSERT_TRUE(ProgramInit(m_window));

    const std::string log = Log();
    ASSERT_THAT(log, HasSubstr("ProgramInit().\n"));
    ASSERT_THAT(log, HasSubstr("SystemStart().\n"));
    // The two ASSERTs above matter: a missing second line would give npos, the largest value, and
    // this comparison would pass.
    EXPECT_LT(log.find("ProgramInit()."), log.find("SystemStart()."));
    EXPECT_EQ(board::GpioLevel(0x10018), 1u);
    EXPECT_EQ(board::GpioLevel(0x2001B), 1u);
    EXPECT_EQ(platform::os::ToUtf8(platform::uiengine::UIEngine::Instance().ResourceFolder()),
              platform::os::ProgramFolder());
    EXPECT_TRUE(platform::uiengine::UIEngine::Instance().Initialized());
    ASSERT_NE(g_pUI, nullptr);
    EXPECT_TRUE(g_hProtocolTaskThread.Running());
    EXPECT_TRUE(g_hVolumeWatchThread.Running());
    EXPECT_NE(g_uFastTimer, 0u);
    EXPECT_NE(g_uSlowTimer, 0u);
    EXPECT_NE(g_uFastTimer, g_uSlowTimer);

    // The start-up exchange began: the protocol thread sent the init request and waits for its answer.
    CProtocolDrv& drv = *pSystemData->m_pProtocolDrv;
    EXPECT_TRUE(Pump([&] { return drv.IsWaiting() && drv.CurrentCommand() == 0; }));

    // Timers run but leave the event queue alone until the MCU start-up data is complete.
    ASSERT_TRUE(QueueEvent(kKeyInputEvent, 0x33, 1));
    // The condition stays false, so this runs for the full 100 rounds, about 200 ms, in which the
    // timers could wrongly take the event.
    Pump([] { return false; }, 100);
    EXPECT_EQ(QueuedEvents(), 1u);
    // The protocol thread is running by now and shares the status word, so the bit is set under
    // the protocol's lock.
    Protocol().Lock(true);
    SetStartupDone();
    Protocol().Lock(false);
    EXPECT_TRUE(Pump([&] { return QueuedEvents() == 0; }));
    EXPECT_THAT(Log(), HasSubstr("EventProc -> KeyInputEvent = x33\n"));

    // Copied beforehand so that the check after ProgramExit still has the id the timer ran under.
    const uintptr_t fast = g_uFastTimer;
    ProgramExit();
    EXPECT_FALSE(g_hProtocolTaskThread.Running());
    EXPECT_FALSE(g_hVolumeWatchThread.Running());
    EXPECT_EQ(g_pUI, nullptr);
    EXPECT_EQ(pSystemData, nullptr);
    EXPECT_FALSE(platform::uiengine::UIEngine::Instance().Initialized());
    EXPECT_FALSE(win::KillTimer(nullptr, fast)) << "the timer was killed already";
}

TEST_F(ProgramInitTest, AMissingLayoutEndsTheLibraryToo) {
    // SetUp wrote this file; removing it leaves everything else valid, so the failure can only
    // come from the layout.
    std::remove((m_root + "/bin/sample.dui").c_str());
    EXPECT_FALSE(ProgramInit(m_window));
    EXPECT_FALSE(win::IsWindow(m_window));
    EXPECT_EQ(g_pUI, nullptr);
    EXPECT_EQ(pSystemData, nullptr) << "Dll_Exit ran, so the library's threads ended";
    EXPECT_FALSE(g_hProtocolTaskThread.Running());
    // Still 0 from the fixture's reset, so the failure came before any timer was set or the
    // timer's id was cleared again.
    EXPECT_EQ(g_uFastTimer, 0u);
    EXPECT_THAT(Log(), Not(HasSubstr("SystemStart().")));
}

TEST_F(ProgramInitTest, WithoutARootObjectNothingStarts) {
    // Undoes the fixture's Attach and leaves pSystemData null before ProgramInit is called.
    Dll_Exit();
    EXPECT_FALSE(ProgramInit(m_window));
    EXPECT_FALSE(win::IsWindow(m_window));
    EXPECT_EQ(g_pUI, nullptr);
    EXPECT_FALSE(platform::uiengine::UIEngine::Instance().Initialized());
    EXPECT_FALSE(g_hProtocolTaskThread.Running());
}

}  // namespace
