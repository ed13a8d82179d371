/*
 * Checks that StartSystemShell runs the device's shell file only when the service unit's ini lists
 * that file's exact SHA-256. The tests plant a small script as the shell and an ini under a
 * temporary device root, then look at whether a process handle comes back. When one does, the test
 * waits for the process before reading the text file the script leaves behind.
 */
#include "app/setup/system_shell.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/os/device_path.h"
#include "platform/os/sha256.h"
#include "tests/support/temp_device_root.h"

namespace {

// The script writes its own argument count, so "ran 0" proves both that it ran and that it was
// started without arguments. The output name is relative, and Ran() looks for it in the root
// folder.
const std::string kScript = "#!/bin/sh\necho \"ran $#\" > shell-ran.txt\n";

class SystemShellTest : public ::testing::Test {
protected:
    std::string Host(const char* devicePath) {
        const auto host = platform::os::ResolveDevicePath(std::string_view(devicePath));
        EXPECT_TRUE(host);
        std::filesystem::create_directories(std::filesystem::path(*host).parent_path());
        return *host;
    }
    // The mode is set after writing because a stream creates a file without execute permission;
    // the shells are planted with 0755 so that a refusal cannot come from the file mode.
    void Write(const char* devicePath, const std::string& text, mode_t mode = 0644) {
        const std::string host = Host(devicePath);
        std::ofstream(host, std::ios::binary | std::ios::trunc) << text;
        chmod(host.c_str(), mode);
    }
    std::string Ran() {
        std::ifstream in(m_root.RootPath() + "/shell-ran.txt");
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    // The digest as a service unit lists it (our own SHA-256, not the verifier's).
    static std::string HexOf(const std::string& bytes) { return platform::os::Sha256Hex(bytes); }

    test_support::TempDeviceRoot m_root{"shell"};
};

TEST_F(SystemShellTest, OnlyTheListedShellStartsAndRunsWithoutArguments) {
    std::string upper = HexOf(kScript);
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    struct Case {
        const char* what;
        std::string script;  // empty: no shell file
        std::string ini;
        bool starts;
    };
    const Case cases[] = {
        {"no digest listed", kScript, "[Service]\nShellGestureSum=66\n", false},
        {"another file than the listed one", kScript + "rm -rf /\n",
         "[Service]\nShellSha256=" + HexOf(kScript), false},
        {"a digest that is not 64 lower-case hex digits", kScript, "[Service]\nShellSha256=" + upper, false},
        {"a short digest", kScript, "[Service]\nShellSha256=" + HexOf(kScript).substr(2), false},
        {"no shell file", "", "[Service]\nShellSha256=" + HexOf(kScript), false},
        {"the listed shell", kScript, "[Service]\nShellSha256=" + HexOf(kScript) + "\n", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Traces of the previous case go first: a leftover shell would spoil "no shell file", and
        // a leftover output file could pass for a new run.
        std::filesystem::remove(m_root.RootPath() + "/shell-ran.txt");
        std::filesystem::remove(Host("\\Windows\\explorer.exe"));
        if (!c.script.empty()) Write("\\Windows\\explorer.exe", c.script, 0755);
        Write("\\FlashDisk\\TK58\\system.ini", c.ini);
        auto shell = StartSystemShell();
        ASSERT_EQ(shell != nullptr, c.starts);
        if (!shell) continue;
        // The script runs in its own process, so its output is complete only after Wait.
        EXPECT_EQ(shell->Wait(), 0);
        EXPECT_EQ(Ran(), "ran 0\n");
    }
}

TEST_F(SystemShellTest, TheShellIsTheDevicePathNeverAFileOfTheSameNameElsewhere) {
    // A shell in the working folder or a relative location is not the device's shell.
    Write("\\explorer.exe", kScript, 0755);
    // This is the file a relative "Windows\explorer.exe" would reach from inside the Windows
    // folder.
    Write("\\Windows\\Windows\\explorer.exe", kScript, 0755);
    // The listed digest matches both planted files, so only their location can be the reason for
    // the refusal.
    Write("\\FlashDisk\\TK58\\system.ini", "[Service]\nShellSha256=" + HexOf(kScript) + "\n");
    EXPECT_EQ(StartSystemShell(), nullptr);
    EXPECT_EQ(Ran(), "");
}

}  // namespace
