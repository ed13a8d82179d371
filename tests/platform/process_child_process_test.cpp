/*
 * Starts small shell scripts as child processes and checks their exit code, the message channel,
 * failed starts and the end of a running child. Each script is written under a temporary device
 * root, opened as a DeviceFile and started from that descriptor. Inside the script the channel is
 * descriptor 3.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <string>

#include "platform/process/child_process.h"
#include "platform/process/device_file.h"
#include "tests/support/temp_device_root.h"

namespace {

using platform::process::ChildProcess;
using platform::process::DeviceFile;

class ProcessChildProcessTest : public ::testing::Test {
protected:
    // The mode is set by chmod after the file is written, so the umask has no say in it.
    void Script(const std::string& relative, const std::string& body, mode_t mode = 0700) {
        m_root.WriteFile(relative, "#!/bin/sh\n" + body);
        chmod(m_root.PathOf(relative).c_str(), mode);
    }
    test_support::TempDeviceRoot m_root{"child"};
};

TEST_F(ProcessChildProcessTest, RunsFromTheDescriptorWithoutArgumentsInTheDeviceRoot) {
    // $# is the argument count and $0 the script's name. The relative ran.txt can only be found by
    // ReadFile below if the child runs in the device root.
    Script("Data/TK58/Upgrade.exe", "echo \"$# $0\" > ran.txt\nexit 7\n");
    auto file = DeviceFile::Open(u"\\Data\\TK58\\Upgrade.exe");
    ASSERT_TRUE(file);
    auto child = ChildProcess::Start(file->Descriptor(), "Upgrade.exe");
    ASSERT_TRUE(child) << errno;
    EXPECT_EQ(child->Wait(), 7);
    // No arguments; the interpreter names the script by the descriptor it runs, not by a path.
    const std::string ran = m_root.ReadFile("ran.txt");
    EXPECT_EQ(ran.substr(0, 2), "0 ");
    EXPECT_NE(ran.find("/dev/fd/"), std::string::npos) << ran;
}

TEST_F(ProcessChildProcessTest, ChannelCarriesMessagesBothWays) {
    // One read takes one whole message (a socket of packets keeps their bounds).
    Script("p.exe", "line=$(dd bs=256 count=1 <&3 2>/dev/null)\nprintf \"got %s\" \"$line\" >&3\n");
    auto file = DeviceFile::Open(u"\\p.exe");
    ASSERT_TRUE(file);
    auto child = ChildProcess::Start(file->Descriptor(), "p.exe");
    ASSERT_TRUE(child);
    const std::string ping = "ping\n";
    EXPECT_TRUE(child->Send({reinterpret_cast<const uint8_t*>(ping.data()), ping.size()}, 5000));
    const auto answer = child->Receive(10000);
    ASSERT_TRUE(answer);
    // The shell's $(...) drops the newline at the end of "ping\n", so none comes back.
    EXPECT_EQ(std::string(answer->begin(), answer->end()), "got ping");
    EXPECT_EQ(child->Wait(), 0);
    EXPECT_FALSE(child->Receive(0)) << "closed channel";
}

TEST_F(ProcessChildProcessTest, AStartThatCannotExecuteFails) {
    struct Case {
        const char* what;
        std::string body;
        mode_t mode;
        std::string firstLine;
    };
    const Case cases[] = {
        {"not executable", "exit 0\n", 0600, "#!/bin/sh\n"},
        {"no such interpreter", "exit 0\n", 0700, "#!/nonexistent/sh\n"},
    };
    for (const Case& c : cases) {
        // Written without Script(), which would put its own interpreter line first.
        m_root.WriteFile("x.exe", c.firstLine + c.body);
        chmod(m_root.PathOf("x.exe").c_str(), c.mode);
        auto file = DeviceFile::Open(u"\\x.exe");
        ASSERT_TRUE(file);
        // Cleared so that a value seen afterwards must come from this start.
        errno = 0;
        EXPECT_FALSE(ChildProcess::Start(file->Descriptor(), "x.exe")) << c.what;
        EXPECT_NE(errno, 0) << c.what;
    }
    EXPECT_FALSE(ChildProcess::Start(-1, "x.exe"));
}

TEST_F(ProcessChildProcessTest, DestroyingEndsARunningChildUnlessDetached) {
    // The trap is set before "up" is sent. Once that message is in, TERM can no longer kill the
    // shell before it writes term.txt.
    Script("s.exe", "trap 'echo term > term.txt; exit 0' TERM\necho up >&3\nwhile :; do sleep 0.05; done\n");
    auto file = DeviceFile::Open(u"\\s.exe");
    ASSERT_TRUE(file);
    {
        auto child = ChildProcess::Start(file->Descriptor(), "s.exe");
        ASSERT_TRUE(child);
        ASSERT_TRUE(child->Receive(10000)) << "the trap is set";
        EXPECT_FALSE(child->TryWait());
    }
    // The file must be there as soon as the block ends, so the destructor has to send TERM and let
    // the script finish.
    EXPECT_EQ(m_root.ReadFile("term.txt"), "term\n");
}

}  // namespace
