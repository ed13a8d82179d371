#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

#include "platform/os/device_path.h"
#include "platform/win/named_mutex.h"
#include "tests/support/temp_device_root.h"

namespace {

using platform::win::NamedMutex;

constexpr char16_t kName[] = u"__GLYN__RUN__ORDER";

class WinNamedMutexTest : public ::testing::Test {
protected:
    // Runs a fresh lock attempt in a child process and answers its result.
    static NamedMutex::Result TryInChild() {
        const pid_t pid = fork();
        if (pid == 0) {
            NamedMutex m;
            _exit(static_cast<int>(m.Create(kName)));
        }
        int status = 0;
        waitpid(pid, &status, 0);
        EXPECT_TRUE(WIFEXITED(status));
        return static_cast<NamedMutex::Result>(WEXITSTATUS(status));
    }
    const test_support::TempDeviceRoot m_device{"mutex"};
    const std::string m_root = m_device.Path();
};

TEST_F(WinNamedMutexTest, SecondProcessFindsTheLockTakenUntilReleased) {
    NamedMutex m;
    ASSERT_EQ(m.Create(kName), NamedMutex::Result::Created);
    EXPECT_TRUE(m.Held());
    EXPECT_EQ(TryInChild(), NamedMutex::Result::AlreadyExists);
    // Within the process too.
    NamedMutex again;
    EXPECT_EQ(again.Create(kName), NamedMutex::Result::AlreadyExists);
    EXPECT_FALSE(again.Held());
    m.Release();
    EXPECT_EQ(TryInChild(), NamedMutex::Result::Created);
    struct stat st {};
    ASSERT_EQ(stat((m_root + "/.lock/__GLYN__RUN__ORDER").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST_F(WinNamedMutexTest, LockOfAKilledProcessIsFree) {
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    const pid_t pid = fork();
    if (pid == 0) {
        NamedMutex m;
        const char c = m.Create(kName) == NamedMutex::Result::Created ? 'y' : 'n';
        [[maybe_unused]] const ssize_t n = write(ready[1], &c, 1);
        for (;;) pause();
    }
    char c = 0;
    ASSERT_EQ(read(ready[0], &c, 1), 1);
    EXPECT_EQ(c, 'y');
    NamedMutex m;
    EXPECT_EQ(m.Create(kName), NamedMutex::Result::AlreadyExists);
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    EXPECT_EQ(m.Create(kName), NamedMutex::Result::Created);
    close(ready[0]);
    close(ready[1]);
}

TEST_F(WinNamedMutexTest, RefusesBadNamesAndAMissingRoot) {
    NamedMutex m;
    for (const char16_t* bad : {u"", u".", u"..", u"a/b", u"..\\x"})
        EXPECT_EQ(m.Create(bad), NamedMutex::Result::Failed);
    platform::os::SetDeviceRoot("");
    EXPECT_EQ(m.Create(kName), NamedMutex::Result::Failed);
}

TEST_F(WinNamedMutexTest, NeverFollowsALinkAsTheLockFile) {
    mkdir((m_root + "/.lock").c_str(), 0700);
    const std::string target = m_root + "/elsewhere";
    ASSERT_EQ(symlink(target.c_str(), (m_root + "/.lock/linked").c_str()), 0);
    NamedMutex m;
    EXPECT_EQ(m.Create(u"linked"), NamedMutex::Result::Failed);
    struct stat st {};
    EXPECT_NE(stat(target.c_str(), &st), 0);
}

}  // namespace
