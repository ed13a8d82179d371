/*
 * Checks how device paths with backslashes and any letter case are turned into host paths below a
 * temporary device root. The fixture builds that root with a few folders and one file, and the
 * tests resolve paths against it. They also check that paths leading out of the root give nothing
 * and that missing parent folders can be made.
 */
#include "platform/os/device_path.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "tests/support/temp_device_root.h"

namespace {

class DevicePathTest : public ::testing::Test {
protected:
    void SetUp() override {
        mkdir((m_root + "/Storage Card").c_str(), 0755);
        m_device.WriteFile("FlashDisk/System.ini", "x");
    }
    const test_support::TempDeviceRoot m_device{"path"};
    // Copied from m_device, so it must be declared after it: members are initialised in the order
    // of their declaration.
    const std::string m_root = m_device.Path();
};

TEST_F(DevicePathTest, MapsComponentsCaseInsensitively) {
    struct Case {
        const char* device;
        std::string host;
    } cases[] = {
        {"\\FlashDisk\\system.ini", "/FlashDisk/System.ini"},
        {"\\flashdisk\\SYSTEM.INI", "/FlashDisk/System.ini"},
        {"\\Storage card\\Picture0.bmp", "/Storage Card/Picture0.bmp"},
        {"\\Data\\TK58\\Local.Dat", "/Data/TK58/Local.Dat"},
        {"/FlashDisk//./system.ini", "/FlashDisk/System.ini"},
    };
    for (const auto& c : cases) {
        const auto host = platform::os::ResolveDevicePath(std::string_view(c.device));
        ASSERT_TRUE(host.has_value()) << c.device;
        char real[4096];
        // The resolver answers with the real path of the root, so the expected text is built from
        // realpath too. Otherwise a temporary folder reached through a link would fail the
        // comparison.
        ASSERT_NE(realpath(m_root.c_str(), real), nullptr);
        EXPECT_EQ(*host, std::string(real) + c.host) << c.device;
    }
}

TEST_F(DevicePathTest, RefusesPathsThatLeaveTheRoot) {
    // This link lies inside the root but points outside it, so a check of the path's text alone
    // would not catch it. It must be refused in either letter case.
    symlink("/etc", (m_root + "/FlashDisk/out").c_str());
    EXPECT_FALSE(platform::os::ResolveDevicePath(std::string_view("\\..\\etc\\passwd")));
    EXPECT_FALSE(platform::os::ResolveDevicePath(std::string_view("\\FlashDisk\\..\\..\\x")));
    EXPECT_FALSE(platform::os::ResolveDevicePath(std::string_view("\\FlashDisk\\out\\passwd")));
    EXPECT_FALSE(platform::os::ResolveDevicePath(std::string_view("\\FlashDisk\\OUT")));
    platform::os::SetDeviceRoot("");
    EXPECT_FALSE(platform::os::ResolveDevicePath(std::string_view("\\FlashDisk\\system.ini")));
}

TEST_F(DevicePathTest, CreatesParentFolders) {
    ASSERT_TRUE(platform::os::CreateParentFolders(u"\\Data\\TK58\\Local.Dat"));
    EXPECT_TRUE(platform::os::DeviceFolderExists(u"\\data\\tk58"));
    // Only the folders are made; the last component is left for the caller to create.
    EXPECT_FALSE(platform::os::DevicePathExists(u"\\Data\\TK58\\Local.Dat"));
}

}  // namespace
