/*
 * Writes each video item through its script call, then compares the stored fields, the request and
 * the value read back. Items 0 and 3 are kept in dwVideoOptions, items 2 and 4 in dwCameraOptions
 * and item 1 in a byte of its own. An accepted write sends one command 24 request that starts with
 * 7. Writing item 2 also sets the board's camera mode, and writing item 3 marks a parking change
 * in dwSysStatus.
 */
#include <gtest/gtest.h>

#include <vector>

#include "platform/board/board.h"
#include "tests/app/settings/settings_page_fixture.h"

namespace {

using namespace settings_test;

class VideoSettingTest : public SettingsPageTest {
protected:
    std::optional<int32_t> Get(int32_t item) {
        return Call(u"VideoSetting", u"GetVideoSeleted", {Int(item)});
    }
    std::optional<int32_t> Set(int32_t item, int32_t value) {
        return Call(u"VideoSetting", u"SetVideoSeleted", {Int(item), Int(value)});
    }
};

TEST_F(VideoSettingTest, ItemsStoreTheirBitsAndSendGroupSeven) {
    // For items 0, 2 and 3 a 0 sets the bit, so mirror by 0 stores 1 << 2 and sends 0x20. Item 1
    // keeps two bits, so 6 becomes 2. Items 1 and 4 store and send, yet read back as 255.
    const struct {
        const char* what;
        int32_t item, value;
        uint32_t video, camera;
        uint8_t item1;
        std::vector<uint8_t> group;
        int32_t readBack;
    } cases[] = {
        {"wide screen off", 0, 0, 1, 0, 0, {7, 0x04, 0, 0}, 0},
        {"wide screen on", 0, 1, 0, 0, 0, {7, 0, 0, 0}, 1},
        {"item 1 cut to two bits", 1, 6, 0, 0, 2, {7, 0x02, 0, 0}, 255},
        {"mirror by 0", 2, 0, 0, 1u << 2, 0, {7, 0x20, 0, 0}, 0},
        {"normal picture", 2, 1, 0, 0, 0, {7, 0, 0, 0}, 1},
        {"parking rule", 3, 0, 1u << 1, 0, 0, {7, 0x08, 0, 0}, 0},
        {"item 4 lowest bit", 4, 3, 0, 1u << 1, 0, {7, 0, 0x40, 0}, 255},
        {"item 4 lowest bit clear", 4, 2, 0, 0, 0, {7, 0, 0, 0}, 255},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // All three fields start at zero, so a bit set in the wrong one shows up.
        Settings().dwVideoOptions = 0;
        Settings().dwCameraOptions = 0;
        Settings().byVideoItem1 = 0;
        EXPECT_EQ(Set(c.item, c.value), 1);
        EXPECT_EQ(Settings().dwVideoOptions, c.video);
        EXPECT_EQ(Settings().dwCameraOptions, c.camera);
        EXPECT_EQ(Settings().byVideoItem1, c.item1);
        const auto requests = Take();
        EXPECT_EQ(requests, (std::vector<Request>{{24, c.group}})) << Describe(requests);
        EXPECT_EQ(Get(c.item), c.readBack);
    }
    for (int32_t outside : {5, -1, 100}) {
        EXPECT_EQ(Set(outside, 1), 0);
        EXPECT_EQ(Get(outside), 0);
    }
    EXPECT_TRUE(Take().empty());
}

TEST_F(VideoSettingTest, MirrorTellsTheBoardAndParkingMarksTheChange) {
    EXPECT_EQ(Set(2, 0), 1);
    EXPECT_EQ(platform::board::CameraMode(), 1u);
    EXPECT_EQ(Set(2, 1), 1);
    EXPECT_EQ(platform::board::CameraMode(), 0u);
    // Checked before item 3 is written, to show that the two mirror writes did not raise the flag.
    EXPECT_EQ(Settings().dwSysStatus & kSysParkingChanged, 0u);
    EXPECT_EQ(Set(3, 1), 1);
    EXPECT_NE(Settings().dwSysStatus & kSysParkingChanged, 0u);
}

}  // namespace
