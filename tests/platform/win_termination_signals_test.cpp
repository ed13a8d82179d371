#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>

#include "platform/win/termination_signals.h"
#include "platform/win/window.h"

// Under the thread checker a forked child runs the checker's own thread beside the test's, and a
// signal from another process can stay undelivered there: the child then waits in its loop for ever.
#if defined(__SANITIZE_THREAD__)
#define TK58_THREAD_CHECKER 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define TK58_THREAD_CHECKER 1
#endif
#endif
#ifndef TK58_THREAD_CHECKER
#define TK58_THREAD_CHECKER 0
#endif

namespace {

using namespace platform::win;

std::atomic<int> g_destroyed{0};

LResult SignalProc(WindowHandle window, uint32_t message, WParam wParam, LParam lParam) {
    if (message == WM_DESTROY) {
        ++g_destroyed;
        PostQuitMessage(5);
        return 0;
    }
    return DefWindowProc(window, message, wParam, lParam);
}

class WinTerminationSignalsTest : public ::testing::Test {
protected:
    void SetUp() override {
        g_destroyed = 0;
        ASSERT_NE(RegisterClass(u"Signal test", SignalProc), 0);
        ASSERT_TRUE(InstallTerminationSignals());
    }
    void TearDown() override {
        RemoveTerminationSignals();
        UnregisterClass(u"Signal test");
    }
    // Runs the loop to its end and answers the exit code.
    static int RunLoop() {
        Message msg;
        while (GetMessage(&msg) != 0) DispatchMessage(&msg);
        return static_cast<int>(msg.wParam);
    }
};

TEST_F(WinTerminationSignalsTest, SigtermDestroysTheMainWindowOnTheLoop) {
    const WindowHandle w = CreateWindow(u"Signal test", u"", 0);
    ASSERT_NE(w, nullptr);
    raise(SIGTERM);
    EXPECT_EQ(g_destroyed, 0);  // the handler only wakes the loop
    EXPECT_EQ(RunLoop(), 5);
    EXPECT_EQ(g_destroyed, 1);
    EXPECT_FALSE(IsWindow(w));
}

TEST_F(WinTerminationSignalsTest, SigintWithoutAWindowEndsTheLoop) {
    raise(SIGINT);
    EXPECT_EQ(RunLoop(), 0);
}

TEST_F(WinTerminationSignalsTest, SigtermFromAnotherProcessClosesTheProgramCleanly) {
    if (TK58_THREAD_CHECKER) GTEST_SKIP() << "the thread checker can lose a signal sent to a forked child";
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    const pid_t pid = fork();
    if (pid == 0) {
        const WindowHandle w = CreateWindow(u"Signal test", u"", 0);
        [[maybe_unused]] const ssize_t n = write(ready[1], "r", 1);
        const int code = RunLoop();
        _exit(w && g_destroyed == 1 ? code : 99);
    }
    char c = 0;
    ASSERT_EQ(read(ready[0], &c, 1), 1);
    kill(pid, SIGTERM);
    int status = 0;
    waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 5);
    close(ready[0]);
    close(ready[1]);
}

TEST_F(WinTerminationSignalsTest, SecondSignalEndsAProgramStuckOutsideItsLoop) {
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    const pid_t pid = fork();
    if (pid == 0) {
        // SIGTERM stays blocked except inside sigsuspend, so neither signal can come early.
        sigset_t term, none;
        sigemptyset(&term);
        sigaddset(&term, SIGTERM);
        sigemptyset(&none);
        sigprocmask(SIG_BLOCK, &term, nullptr);
        [[maybe_unused]] ssize_t n = write(ready[1], "r", 1);
        sigsuspend(&none);  // returns after the first signal's handler
        n = write(ready[1], "1", 1);
        for (;;) sigsuspend(&none);
    }
    char c = 0;
    ASSERT_EQ(read(ready[0], &c, 1), 1);
    kill(pid, SIGTERM);
    ASSERT_EQ(read(ready[0], &c, 1), 1);
    EXPECT_EQ(c, '1');
    kill(pid, SIGTERM);
    int status = 0;
    waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(WTERMSIG(status), SIGTERM);
    close(ready[0]);
    close(ready[1]);
}

}  // namespace
