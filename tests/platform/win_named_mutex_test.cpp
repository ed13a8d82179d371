/*
 * Checks that a named lock is exclusive between processes and within one, that it belongs to one
 * device root, and that its file is kept in a private folder outside that root. The fixture gives
 * each test a temporary root and points XDG_RUNTIME_DIR at a folder beside it. Rival processes are
 * made with fork, so they inherit both settings and compete for the same lock; they report through
 * their exit status or a pipe.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "platform/os/device_path.h"
#include "platform/win/named_mutex.h"
#include "tests/support/temp_device_root.h"

namespace {

using platform::win::NamedMutex;

constexpr char16_t kName[] = u"__GLYN__RUN__ORDER";

class WinNamedMutexTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_base = m_device.Path();
        m_root = m_device.RootPath();
        m_runtime = m_device.PathOf("run");
        mkdir(m_runtime.c_str(), 0700);
        const char* old = getenv("XDG_RUNTIME_DIR");
        // Copied before setenv, which may invalidate the pointer from getenv. An empty optional
        // means unset, which TearDown must restore differently from an empty value.
        m_oldRuntime = old ? std::optional<std::string>(old) : std::nullopt;
        setenv("XDG_RUNTIME_DIR", m_runtime.c_str(), 1);
    }
    void TearDown() override {
        if (m_oldRuntime)
            setenv("XDG_RUNTIME_DIR", m_oldRuntime->c_str(), 1);
        else
            unsetenv("XDG_RUNTIME_DIR");
    }
    // Runs a fresh lock attempt in a child process and answers its result.
    static NamedMutex::Result TryInChild() {
        const pid_t pid = fork();
        if (pid == 0) {
            NamedMutex m;
            // _exit ends the child without running destructors or exit handlers; otherwise it
            // could clean up the temporary folders that the parent still uses. The result travels
            // as the exit status.
            _exit(static_cast<int>(m.Create(kName)));
        }
        int status = 0;
        waitpid(pid, &status, 0);
        EXPECT_TRUE(WIFEXITED(status));
        return static_cast<NamedMutex::Result>(WEXITSTATUS(status));
    }
    const test_support::TempDeviceRoot m_device{"mutex", "root"};
    std::string m_base, m_root, m_runtime;
    std::optional<std::string> m_oldRuntime;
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
    const std::string file = NamedMutex::LockFile(kName);
    // rfind with position 0 tests for a prefix, so what follows the dot in the file name is left
    // open.
    ASSERT_EQ(file.rfind(m_runtime + "/tk58/__GLYN__RUN__ORDER.", 0), 0u) << file;
    ASSERT_EQ(stat(file.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    ASSERT_EQ(stat((m_runtime + "/tk58").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    EXPECT_NE(stat((m_root + "/.lock").c_str(), &st), 0) << "nothing of the lock in the root";
}

// A fresh run deletes and re-makes the root; the program still running on it keeps its lock.
TEST_F(WinNamedMutexTest, LockOutlivesTheRootBeingRemadeAndBelongsToThatRootOnly) {
    NamedMutex m;
    ASSERT_EQ(m.Create(kName), NamedMutex::Result::Created);
    // Deleting the root does not touch the lock file, which lies in the runtime folder. The lock
    // must therefore go by the root's path and not by the directory that happened to exist when it
    // was taken.
    ASSERT_EQ(std::system(("rm -rf '" + m_root + "' && mkdir '" + m_root + "'").c_str()), 0);
    platform::os::SetDeviceRoot(m_root);
    EXPECT_EQ(TryInChild(), NamedMutex::Result::AlreadyExists);
    // The same root by another spelling is the same root.
    ASSERT_EQ(symlink(m_root.c_str(), (m_base + "/alias").c_str()), 0);
    platform::os::SetDeviceRoot(m_base + "/alias/.");
    EXPECT_EQ(TryInChild(), NamedMutex::Result::AlreadyExists);
    // Another root is another lock.
    const std::string other = m_base + "/other";
    mkdir(other.c_str(), 0700);
    platform::os::SetDeviceRoot(other);
    // The first lock is still held here, so the same name can be locked once for each root.
    EXPECT_EQ(TryInChild(), NamedMutex::Result::Created);
}

TEST_F(WinNamedMutexTest, LockFolderFollowsTheRuntimeFolder) {
    // The user id keeps the fallback folders of different users in the shared /tmp apart.
    const std::string fallback = "/tmp/tk58-" + std::to_string(geteuid());
    const struct {
        const char* runtime;  // nullptr: unset
        std::string folder;
    } cases[] = {{m_runtime.c_str(), m_runtime + "/tk58"},
                 {nullptr, fallback},
                 {"", fallback},
                 {"relative", fallback},
                 {"/nonexistent/run/user/7", fallback}};
    for (const auto& c : cases) {
        if (c.runtime)
            setenv("XDG_RUNTIME_DIR", c.runtime, 1);
        else
            unsetenv("XDG_RUNTIME_DIR");
        EXPECT_EQ(NamedMutex::LockFolder(), c.folder) << (c.runtime ? c.runtime : "(unset)");
    }
}

TEST_F(WinNamedMutexTest, RefusesALockFolderOthersMayWriteOrThatIsALink) {
    const std::string folder = m_runtime + "/tk58";
    ASSERT_EQ(mkdir(folder.c_str(), 0700), 0);
    // mkdir's mode is reduced by the umask, so chmod is needed to make the folder writable for
    // all.
    chmod(folder.c_str(), 0777);
    NamedMutex m;
    EXPECT_EQ(m.Create(kName), NamedMutex::Result::Failed);
    chmod(folder.c_str(), 0700);
    EXPECT_EQ(m.Create(kName), NamedMutex::Result::Created);
    m.Release();
    // The folder that was just accepted is moved and linked back under its old name. Its rights
    // have not changed, so the link alone causes the refusal.
    ASSERT_EQ(rename(folder.c_str(), (m_base + "/real").c_str()), 0);
    ASSERT_EQ(symlink((m_base + "/real").c_str(), folder.c_str()), 0);
    EXPECT_EQ(m.Create(kName), NamedMutex::Result::Failed);
}

// The child takes the lock, reports over the pipe and then sleeps for ever, so it never releases
// the lock itself. Reading its byte first ensures that the parent does not try before the child
// holds the lock.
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
    // Waits until the killed process is really gone; kill returns earlier, when the lock might
    // still be held.
    waitpid(pid, nullptr, 0);
    EXPECT_EQ(m.Create(kName), NamedMutex::Result::Created);
    close(ready[0]);
    close(ready[1]);
}

TEST_F(WinNamedMutexTest, RefusesBadNamesAndAMissingRoot) {
    NamedMutex m;
    // The name becomes part of a file name, so dots alone and separators of either kind, which
    // could lead out of the lock folder, are refused.
    for (const char16_t* bad : {u"", u".", u"..", u"a/b", u"..\\x"})
        EXPECT_EQ(m.Create(bad), NamedMutex::Result::Failed);
    platform::os::SetDeviceRoot("");
    EXPECT_EQ(m.Create(kName), NamedMutex::Result::Failed);
}

TEST_F(WinNamedMutexTest, NeverFollowsALinkAsTheLockFile) {
    // The folder must exist before the link can be placed in it, as no lock has been created yet
    // in this test.
    mkdir(NamedMutex::LockFolder().c_str(), 0700);
    const std::string target = m_base + "/elsewhere";
    ASSERT_EQ(symlink(target.c_str(), NamedMutex::LockFile(u"linked").c_str()), 0);
    NamedMutex m;
    EXPECT_EQ(m.Create(u"linked"), NamedMutex::Result::Failed);
    struct stat st {};
    // stat follows links, so its failure proves that nothing was created at the target through the
    // dangling link.
    EXPECT_NE(stat(target.c_str(), &st), 0);
}

}  // namespace
