// The video plane's test pattern follows what the video processor stand-in routes.
#include <gtest/gtest.h>

#include <array>
#include <memory>

#include "platform/board/board.h"
#include "platform/board/board_test_controls.h"
#include "platform/board/video_processor.h"
#include "platform/ddraw/display_driver.h"
#include "platform/ddraw/video_port.h"

namespace board = platform::board;
namespace dd = platform::ddraw;

namespace {

// Builds the 68-byte block for the channel set-up call. The six route bytes go in at offset 0, the
// mode word from offset 12 with its lowest byte first, and 211 at offset 60, which the tests read
// back as the route's brightness. The other bytes stay zero. Mode word 0x10001 becomes 1, 0, 1, 0
// at offsets 12 to 15, whatever the byte order of the host.
std::array<uint8_t, 68> Block(const std::array<uint8_t, 6>& bytes, uint32_t modeWord) {
    std::array<uint8_t, 68> b{};
    for (int i = 0; i < 6; ++i) b[i] = bytes[i];
    for (int i = 0; i < 4; ++i) b[12 + i] = static_cast<uint8_t>(modeWord >> (8 * i));
    b[60] = 211;
    return b;
}

class VideoPlanePatternTest : public ::testing::Test {
protected:
    void SetUp() override {
        board::ResetBoard();
        m_device = board::CreateFile(board::kVideoProcessorName);
        ASSERT_NE(m_device, board::kInvalidDevice);
    }
    // The display driver is one shared instance, so its controls are reset along with the board;
    // otherwise they would carry over into the next test.
    void TearDown() override {
        board::ResetBoard();
        dd::DisplayDriver::Instance().ResetControls();
    }
    // Sets up the channel and then selects the input mode. The && skips the second call when the
    // first is refused, so true means that both were accepted.
    bool Route(const std::array<uint8_t, 6>& bytes, uint32_t modeWord, bool mode1) {
        const auto block = Block(bytes, modeWord);
        return board::DeviceIoControl(m_device, board::kIoctlVideoChannelSetUp, block.data(), 68, nullptr, 0,
                                      nullptr) &&
               board::DeviceIoControl(m_device,
                                      mode1 ? board::kIoctlVideoInputMode1 : board::kIoctlVideoInputMode0,
                                      nullptr, 0, nullptr, 0, nullptr);
    }
    board::DeviceHandle m_device = board::kInvalidDevice;
};

// Camera and AV input send identical bytes and differ in the input mode alone, so these two rows
// show that the mode takes part in choosing the pattern. Unknown bytes still count as routed, but
// with channel 0 and pattern 0.
TEST_F(VideoPlanePatternTest, EachRouteHasItsOwnPattern) {
    struct Case {
        const char* name;
        std::array<uint8_t, 6> bytes;
        bool mode1;
        uint8_t channel, pattern;
    } cases[] = {
        {"camera", {0, 2, 24, 21, 20, 21}, true, 1, 3},
        {"AV input", {0, 2, 24, 21, 20, 21}, false, 1, 2},
        {"disc", {4, 0, 67, 36, 65, 36}, false, 2, 4},
        {"channel 4", {3, 2, 21, 23, 21, 23}, false, 4, 6},
        {"unknown bytes: black", {9, 9, 9, 9, 9, 9}, false, 0, 0},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(Route(c.bytes, 0, c.mode1)) << c.name;
        const dd::VideoRoute route = dd::DisplayDriver::Instance().Route();
        EXPECT_TRUE(route.routed) << c.name;
        EXPECT_EQ(route.channel, c.channel) << c.name;
        EXPECT_EQ(route.brightness, 211) << c.name;
        EXPECT_EQ(dd::VideoPatternInput(route), c.pattern) << c.name;
    }
}

TEST_F(VideoPlanePatternTest, TheRouteEndsWithTheChannel) {
    ASSERT_TRUE(Route({4, 0, 67, 36, 65, 36}, 0x10001, false));
    EXPECT_EQ(dd::DisplayDriver::Instance().Route().modeWord, 0x10001u);
    ASSERT_TRUE(
        board::DeviceIoControl(m_device, board::kIoctlVideoChannelClose, nullptr, 0, nullptr, 0, nullptr));
    EXPECT_FALSE(dd::DisplayDriver::Instance().Route().routed);
    // The close call ended the route but left the handle open, so a new route is set up on it.
    // Without this the check after CloseHandle would pass on a route that was already gone.
    ASSERT_TRUE(Route({4, 0, 67, 36, 65, 36}, 0, false));
    ASSERT_TRUE(board::CloseHandle(m_device));
    EXPECT_FALSE(dd::DisplayDriver::Instance().Route().routed) << "the last handle closes the channel";
}

TEST_F(VideoPlanePatternTest, PatternsDifferAndTheMirroredWordTurnsThePicture) {
    // Samples one pixel in the middle of each of eight 100-pixel columns, at half the picture's
    // height. Bar 0 reads x = 50, or x = 749 when mirrored.
    auto row = [](uint8_t input, bool mirrored) {
        std::array<uint32_t, 8> r{};
        for (int bar = 0; bar < 8; ++bar) {
            const int x = bar * 100 + 50;
            r[bar] = dd::VideoPattern(input, mirrored ? 799 - x : x, 240, 800, 480);
        }
        return r;
    };
    EXPECT_NE(row(2, false), row(3, false));
    EXPECT_NE(row(2, false), row(4, false));
    EXPECT_NE(row(3, false), row(4, false));
    EXPECT_NE(row(4, false), row(4, true));
}

}  // namespace
