/*
 * Drives the board device through CreateFile, DeviceIoControl and CloseHandle, and checks what a
 * touch on the panel leaves for the driver to read. Region builds a control record and SetRegion
 * sends it; the outcome is read back through ClaimedTouchRegion, the captured log or a second
 * control call. The board's state and g_log outlive a single test, so the fixture resets both
 * around each one.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/board/board.h"
#include "platform/board/board_test_controls.h"

namespace board = platform::board;

namespace {

std::vector<std::string> g_log;
void CaptureLog(const char* text) {
    g_log.emplace_back(text);
}

class BoardDeviceTest : public ::testing::Test {
protected:
    // The sink goes in last, so g_log starts empty and holds only what the test itself causes.
    void SetUp() override {
        board::ResetBoard();
        g_log.clear();
        board::SetLogSink(&CaptureLog);
    }
    void TearDown() override {
        board::SetLogSink(nullptr);
        board::ResetBoard();
    }

    // Packs the five words low byte first into ten bytes, with the tag in front. A bottom edge of
    // 0x1E0 ends the record as E0 01.
    static std::vector<uint8_t> Region(uint16_t tag, uint16_t l, uint16_t t, uint16_t r, uint16_t b) {
        std::vector<uint8_t> bytes;
        for (uint16_t w : {tag, l, t, r, b}) {
            bytes.push_back(static_cast<uint8_t>(w & 0xFF));
            bytes.push_back(static_cast<uint8_t>(w >> 8));
        }
        return bytes;
    }
    // Passes the record's real size, so a test can send a short record just by dropping bytes from
    // it.
    static BOOL SetRegion(board::DeviceHandle device, const std::vector<uint8_t>& record) {
        return board::DeviceIoControl(device, board::kIoctlSetTouchRegion, record.data(),
                                      static_cast<uint32_t>(record.size()), nullptr, 0, nullptr);
    }
};

TEST_F(BoardDeviceTest, OpensOnlyTheBoardDevice) {
    // The name must match without regard to case, as the other tests open the device as CBN1:.
    const board::DeviceHandle device = board::CreateFile(u"cbn1:");
    EXPECT_NE(device, board::kInvalidDevice);
    EXPECT_EQ(board::CreateFile(u"ADV1:"), board::kInvalidDevice);
    EXPECT_EQ(board::OpenBoardDeviceCount(), 1u);
    EXPECT_TRUE(board::CloseHandle(device));
    // The first close ends the handle, so a second one must fail and leave the count at zero.
    EXPECT_FALSE(board::CloseHandle(device));
    EXPECT_EQ(board::OpenBoardDeviceCount(), 0u);

    // This name opens in the other tests, so only the switch can make the call fail here.
    board::SetCallFails("CreateFile", true);
    EXPECT_EQ(board::CreateFile(u"CBN1:"), board::kInvalidDevice);
    EXPECT_THAT(g_log, ::testing::Contains("Board: CreateFile(CBN1:) failed\r\n"));
}

TEST_F(BoardDeviceTest, KeepsAndClearsTheClaimedRegion) {
    const board::DeviceHandle device = board::CreateFile(u"CBN1:");
    EXPECT_TRUE(SetRegion(device, Region(0x55, 10, 20, 300, 0x1E0)));
    const auto region = board::ClaimedTouchRegion();
    ASSERT_TRUE(region.has_value());
    EXPECT_EQ(region->left, 10);
    EXPECT_EQ(region->top, 20);
    EXPECT_EQ(region->right, 300);
    EXPECT_EQ(region->bottom, 0x1E0);
    // The log writes the tag in hex and the edges in decimal, so the bottom passed as 0x1E0 shows
    // as 480.
    EXPECT_THAT(g_log, ::testing::Contains("Board: DeviceIoControl(0x230041, 0x55 10 20 300 480)\r\n"));

    // A record tagged 0xFF gives the claim up: the call succeeds and no region is kept.
    EXPECT_TRUE(SetRegion(device, Region(0xFF, 0xFF, 0xFF, 0xFF, 0xFF)));
    EXPECT_FALSE(board::ClaimedTouchRegion().has_value());
    EXPECT_THAT(g_log, ::testing::Contains("Board: DeviceIoControl(0x230041, 0xFF 255 255 255 255)\r\n"));
}

// The panel hands a touch to the driver only inside the claimed region (right and bottom outside),
// leaving the position for 0x230045.
TEST_F(BoardDeviceTest, PanelTouchReachesTheDriverOnlyInsideTheRegion) {
    EXPECT_EQ(board::PanelTouch(true, 5, 5), 0u);  // nothing claimed
    const board::DeviceHandle device = board::CreateFile(u"CBN1:");
    ASSERT_TRUE(SetRegion(device, Region(0x55, 0, 240, 800, 480)));
    struct Case {
        bool down;
        int32_t x, y;
        uint32_t message;
    };
    // The claim covers x 0 to 799 and y 240 to 479. So 799,479 is the last point inside, y 239 is
    // one row above it, and x 800 and y 480 are the first values past the right and bottom edges.
    // A message of 0 means the touch was not handed on.
    const Case cases[] = {
        {true, 100, 300, board::kMsgDriverPenDown},
        {false, 799, 479, board::kMsgDriverPenUp},
        {true, 100, 239, 0},
        {true, 800, 300, 0},
        {false, 100, 480, 0},
        {true, -1, 300, 0},
    };
    for (const Case& c : cases) {
        // No case touches 1,1, so a refused touch shows by leaving this position as it was, and a
        // position from the case before cannot pass for a new one.
        board::SetDriverTouchPosition(1, 1);
        EXPECT_EQ(board::PanelTouch(c.down, c.x, c.y), c.message) << c.x << "," << c.y;
        uint8_t out[board::kTouchPositionRecordSize] = {};
        uint32_t returned = 0;
        ASSERT_TRUE(board::DeviceIoControl(device, board::kIoctlGetTouchPosition, nullptr, 0, out, sizeof out,
                                           &returned));
        // The record holds x and then y, low byte first: 300 arrives as 2C 01, and 0x2C | (0x01 <<
        // 8) is 300 again.
        const int32_t x = out[0] | (out[1] << 8);
        const int32_t y = out[2] | (out[3] << 8);
        if (c.message) {
            EXPECT_EQ(x, c.x);
            EXPECT_EQ(y, c.y);
        } else {
            EXPECT_EQ(x, 1);
            EXPECT_EQ(y, 1);
        }
    }
}

TEST_F(BoardDeviceTest, RefusesBadRecordsAndHandles) {
    const board::DeviceHandle device = board::CreateFile(u"CBN1:");
    std::vector<uint8_t> shortRecord = Region(0x55, 1, 2, 3, 4);
    shortRecord.pop_back();
    EXPECT_FALSE(SetRegion(device, shortRecord));
    EXPECT_FALSE(SetRegion(device, Region(0x54, 1, 2, 3, 4)));
    EXPECT_FALSE(SetRegion(device + 100, Region(0x55, 1, 2, 3, 4)));
    // None of the three refusals above (nine bytes, wrong tag, unknown handle) may leave a claim
    // behind.
    EXPECT_FALSE(board::ClaimedTouchRegion().has_value());
    // A position record takes four bytes, so a buffer of three is refused.
    uint8_t out[3] = {};
    EXPECT_FALSE(board::DeviceIoControl(device, board::kIoctlGetTouchPosition, nullptr, 0, out, 3, nullptr));
    EXPECT_FALSE(board::DeviceIoControl(device, 0x230049, nullptr, 0, nullptr, 0, nullptr));
}

TEST_F(BoardDeviceTest, AnswersTheDriversLastPosition) {
    const board::DeviceHandle device = board::CreateFile(u"CBN1:");
    // All four bytes differ, so swapped bytes or swapped axes would show in the result.
    board::SetDriverTouchPosition(0x0312, 0x01A0);
    uint8_t out[4] = {};
    uint32_t returned = 0;
    ASSERT_TRUE(board::DeviceIoControl(device, board::kIoctlGetTouchPosition, nullptr, 0, out, 4, &returned));
    EXPECT_EQ(returned, 4u);
    EXPECT_THAT(out, ::testing::ElementsAre(0x12, 0x03, 0xA0, 0x01));
}

}  // namespace
