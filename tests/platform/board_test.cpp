/*
 * Exercises the board's settings calls by setting a value and reading it back through the matching
 * getter, which answers empty or null until then. Two switches make calls fail, one by function
 * name and one by GPIO id, and a refused setter must leave the kept value alone. Settings and log
 * outlive a single test, so the fixture resets both around each one.
 */
#include "platform/board/board.h"
#include "platform/board/board_test_controls.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace board = platform::board;

namespace {

// Guards appends from CaptureLog, which can run on several threads at once. The tests read g_log
// without it, so they may do so only while no other thread is calling the board.
std::mutex g_logMutex;
std::vector<std::string> g_log;

void CaptureLog(const char* text) {
    std::lock_guard lock(g_logMutex);
    g_log.emplace_back(text);
}

class BoardTest : public ::testing::Test {
protected:
    // Attaching the sink last makes the test's own first call the first log line, which the checks
    // on the whole log and on fixed positions depend on.
    void SetUp() override {
        board::ResetBoard();
        g_log.clear();
        board::SetLogSink(&CaptureLog);
    }
    void TearDown() override {
        board::SetLogSink(nullptr);
        board::ResetBoard();
    }
};

TEST_F(BoardTest, KeepsEachGpioLevel) {
    // An id that was never written reads as empty, not as 0, because 0 is a real level.
    EXPECT_FALSE(board::GpioLevel(0x20003).has_value());
    EXPECT_TRUE(board::SetGPIOOutput(0x20003, 1));
    EXPECT_TRUE(board::SetGPIOOutput(0x10019, 0));
    EXPECT_TRUE(board::SetGPIOOutput(0x20003, 0));
    // The last write wins, 1 and then 0, while the log keeps all three calls in order.
    EXPECT_EQ(board::GpioLevel(0x20003), 0u);
    EXPECT_EQ(board::GpioLevel(0x10019), 0u);
    EXPECT_FALSE(board::GpioLevel(0x10018).has_value());
    EXPECT_THAT(g_log, ::testing::ElementsAre("Board: SetGPIOOutput(0x20003, 1)\r\n",
                                              "Board: SetGPIOOutput(0x10019, 0)\r\n",
                                              "Board: SetGPIOOutput(0x20003, 0)\r\n"));
}

TEST_F(BoardTest, KeepsTheOtherSettings) {
    // The third field is the day of the week and the fourth the day, so this is 22 April, logged
    // as 2014-04-22.
    const platform::os::SystemTime time{2014, 4, 22, 2, 13, 5, 9, 0};
    board::DRIVE_FUN_STRUCT functions;
    functions.SetFunctions(0x0101);
    int window = 0;
    EXPECT_TRUE(board::InitDiveInterface(&functions));
    EXPECT_TRUE(board::InitTouchKey(&window, 0));
    EXPECT_TRUE(board::SetBackLight(12));
    EXPECT_TRUE(board::SetCameraMode(1));
    EXPECT_TRUE(board::SetRTCTime(&time));
    EXPECT_TRUE(board::SetDeviceWaveIn(2, 63));

    EXPECT_EQ(functions.bytes[2], 0x01);
    EXPECT_EQ(functions.bytes[3], 0x01);
    EXPECT_EQ(board::DriveFunctions(), 0x0101);
    EXPECT_EQ(board::TouchKeyWindow(), &window);
    EXPECT_EQ(board::BackLight(), 12u);
    EXPECT_EQ(board::CameraMode(), 1u);
    ASSERT_TRUE(board::RtcTime().has_value());
    EXPECT_EQ(board::RtcTime()->year, 2014);
    EXPECT_EQ(board::RtcTime()->minute, 5);
    ASSERT_TRUE(board::DeviceWaveIn().has_value());
    EXPECT_EQ(board::DeviceWaveIn()->mode, 2u);
    EXPECT_EQ(board::DeviceWaveIn()->level, 63u);
    // Index 4 is the fifth board call above, so this relies on the four before it logging one line
    // each. Adding or moving a call there shifts the index.
    EXPECT_EQ(g_log.at(4), "Board: SetRTCTime(2014-04-22 13:05:09)\r\n");

    // CloseIIC drops the functions kept by InitDiveInterface.
    EXPECT_TRUE(board::CloseIIC());
    EXPECT_FALSE(board::DriveFunctions().has_value());
    EXPECT_FALSE(board::SetRTCTime(nullptr));
    EXPECT_FALSE(board::InitDiveInterface(nullptr));
}

TEST_F(BoardTest, ANamedCallCanBeMadeToFail) {
    // The name goes to SetCallFails, and unchanged tells whether the value is still unset. Each
    // row uses a setting of its own, so one row cannot disturb the next.
    struct Case {
        const char* name;
        std::function<BOOL()> call;
        std::function<bool()> unchanged;
    } cases[] = {
        {"SetGPIOOutput", [] { return board::SetGPIOOutput(7, 1); }, [] { return !board::GpioLevel(7); }},
        {"SetBackLight", [] { return board::SetBackLight(3); }, [] { return !board::BackLight(); }},
        {"SetCameraMode", [] { return board::SetCameraMode(1); }, [] { return !board::CameraMode(); }},
        {"SetDeviceWaveIn", [] { return board::SetDeviceWaveIn(1, 63); },
         [] { return !board::DeviceWaveIn(); }},
        {"SetRTCTime",
         [] {
             const platform::os::SystemTime t{2020, 1, 1, 3, 0, 0, 0, 0};
             return board::SetRTCTime(&t);
         },
         [] { return !board::RtcTime(); }},
        {"InitTouchKey", [] { return board::InitTouchKey(&g_log, 0); }, [] { return !board::TouchKeyWindow(); }},
    };
    for (const Case& c : cases) {
        board::SetCallFails(c.name, true);
        EXPECT_FALSE(c.call()) << c.name;
        EXPECT_TRUE(c.unchanged()) << c.name;
        EXPECT_THAT(g_log.back(), ::testing::EndsWith(" failed\r\n")) << c.name;
        board::SetCallFails(c.name, false);
        // The same call with the same arguments now works, which shows that the switch caused the
        // failure.
        EXPECT_TRUE(c.call()) << c.name;
        EXPECT_FALSE(c.unchanged()) << c.name;
    }
    // This call returns a number, so failure shows as 0 and a working call must answer something
    // else.
    board::SetCallFails("GetTouchKeyVersion", true);
    EXPECT_EQ(board::GetTouchKeyVersion(), 0u);
    board::SetCallFails("GetTouchKeyVersion", false);
    EXPECT_NE(board::GetTouchKeyVersion(), 0u);
}

TEST_F(BoardTest, OneGpioCanBeMadeToFail) {
    board::SetGpioFails(0x10019, true);
    EXPECT_TRUE(board::SetGPIOOutput(0x20003, 1));
    EXPECT_FALSE(board::SetGPIOOutput(0x10019, 1));
    EXPECT_FALSE(board::GpioLevel(0x10019).has_value());
    // The reset clears both the failure mark and the kept levels: 0x10019 can be set again and
    // 0x20003 is empty.
    board::ResetBoard();
    EXPECT_TRUE(board::SetGPIOOutput(0x10019, 1));
    EXPECT_FALSE(board::GpioLevel(0x20003).has_value());
}

TEST_F(BoardTest, OsVersionFitsTheBuffer) {
    char16_t buf[260];
    const uint32_t n = board::GetOSVersion(buf, 260);
    EXPECT_GT(n, 0u);
    // The returned length leaves out the terminator.
    EXPECT_EQ(std::u16string(buf).size(), n);
    // The '#' filling proves that the call writes the terminator itself: room for four gives three
    // characters and a null in the last slot.
    char16_t small[4] = {u'#', u'#', u'#', u'#'};
    EXPECT_EQ(board::GetOSVersion(small, 4), 3u);
    EXPECT_EQ(small[3], u'\0');
    // With no room at all, not even a terminator fits, and the answer is 0.
    EXPECT_EQ(board::GetOSVersion(small, 0), 0u);
}

TEST_F(BoardTest, CallsFromSeveralThreadsKeepEveryLevel) {
    std::vector<std::thread> threads;
    for (uint32_t t = 0; t < 8; ++t)
        threads.emplace_back([t] {
            // Ids run from t * 1000 to t * 1000 + 199, so no two threads share one and each final
            // level is known. Thread 3 at step 5 sets id 3005 to level 8.
            for (uint32_t i = 0; i < 200; ++i) board::SetGPIOOutput(t * 1000 + i, i + t);
        });
    // Joining first makes the unlocked reads of g_log below sound.
    for (auto& th : threads) th.join();
    for (uint32_t t = 0; t < 8; ++t)
        for (uint32_t i = 0; i < 200; ++i) ASSERT_EQ(board::GpioLevel(t * 1000 + i), i + t);
    // One line per call makes 1600; a lost append would lower the count.
    EXPECT_EQ(g_log.size(), 8u * 200u);
}

}  // namespace
