/*
 * Checks CTWCtrl against a simulated video processor that logs the control calls it receives and
 * keeps the resulting state. A test clears the log, calls the controller, then compares the call
 * codes, the bytes of the set-up block, the registers and the flags. Waits are measured on a fake
 * clock that sleeping moves forward. Picture levels and status bits come from the system settings
 * under the root object, so they have to be set before the call that reads them. The last test
 * leaves the controller out and checks the simulated device's own size rules.
 */
#include "protocol/video/tw_ctrl.h"

#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <vector>

#include "platform/board/video_processor.h"
#include "platform/os/fake_clock.h"
#include "protocol/mcu/protocol.h"
#include "tests/protocol/device_root_fixture.h"
#include "tests/support/own_root_object.h"

namespace board = platform::board;

namespace {

constexpr uint32_t kSetUp = board::kIoctlVideoChannelSetUp, kClose = board::kIoctlVideoChannelClose,
                   kMode1 = board::kIoctlVideoInputMode1, kMode0 = board::kIoctlVideoInputMode0,
                   kSet = board::kIoctlVideoRegisterSet, kWrite = board::kIoctlVideoWriteRegister;

// Reads four bytes as a little-endian word. The top byte is cast before the shift because moving a
// set high bit into the sign of an int would overflow.
uint32_t U32(const std::vector<uint8_t>& b, size_t at) {
    return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | static_cast<uint32_t>(b[at + 3]) << 24;
}

class TWCtrlTest : public DeviceRootTest {
protected:
    void SetUp() override {
        DeviceRootTest::SetUp();
        // Without this the controller's waits would not show in Timed, which reads the same clock.
        m_clock->SetSleepAdvances(true);
        m_root = test_support::OwnRootObject();
        // Level 10 is the middle of the tables; the picture bytes expected in SwitchTable (211,
        // 133, 207) follow from it.
        S().byVideoBrightness = S().byVideoContrast = S().byVideoSaturation = 10;
        m_tw = std::make_unique<CTWCtrl>(m_root->m_pProtocol);
        // The log is emptied last, so calls made while constructing the controller do not count in
        // a test.
        board::ClearVideoCalls();
    }
    void TearDown() override {
        // The controller was built on the root's protocol and reads its settings, so it has to go
        // before the root does.
        m_tw.reset();
        test_support::DropRootObject(m_root);
        DeviceRootTest::TearDown();
    }
    SYSTEM_SETTINGS& S() { return m_root->m_pProtocol->m_SysSettings; }
    std::vector<uint32_t> Codes() const {
        std::vector<uint32_t> codes;
        for (const board::VideoIoCall& c : board::VideoProcessor().calls) codes.push_back(c.code);
        return codes;
    }
    // Gives the input of the first set-up call in the log, or an empty vector if there was none.
    // Callers clear the log and then set up once, so no second block can be missed.
    std::vector<uint8_t> LastBlock() const {
        for (const auto& c : board::VideoProcessor().calls)
            if (c.code == kSetUp) return c.in;
        return {};
    }
    // Elapsed fake time of f.
    template <class F>
    uint32_t Timed(F&& f) {
        // The unsigned difference stays right even if the tick count wraps between the two
        // readings.
        const uint32_t start = m_clock->TickCount();
        f();
        return m_clock->TickCount() - start;
    }

    platform::os::ScopedFakeClock m_clock;
    std::unique_ptr<CSystemData> m_root;
    std::unique_ptr<CTWCtrl> m_tw;
};

TEST_F(TWCtrlTest, SwitchTable) {
    struct Case {
        const char* name;
        uint8_t before;  // a type routed first (0: none)
        uint8_t type, mode;
        bool naviOnTop, camera;
        std::vector<uint32_t> codes;
        std::array<uint8_t, 6> bytes;  // block bytes 0 to 5 (when set up)
        uint32_t modeWord;
        uint32_t waitedMs;
        uint8_t channel;  // what the processor shows afterwards
    };
    // clang-format off
    const Case cases[] = {
        {"disc video 5 in mode 0", 0, 5, 0, false, false, {kSetUp}, {4, 0, 67, 36, 65, 36}, 0x10100, 0, 2},
        {"AV 1 changes the class: waits", 0, 1, 1, false, false, {kSetUp, kMode0}, {0, 2, 24, 21, 20, 21}, 0, 300, 1},
        {"camera 2 keeps class 0: no wait", 0, 2, 3, false, false, {kSetUp, kMode1}, {0, 2, 24, 21, 20, 21}, 0x10001, 0, 1},
        {"7 is channel 4", 0, 7, 2, false, false, {kSetUp}, {3, 2, 21, 23, 21, 23}, 0x10101, 0, 4},
        {"8 after 1: same class, closes first", 1, 8, 1, false, false, {kClose, kSetUp, kMode0}, {4, 0, 67, 36, 65, 36}, 0, 0, 2},
        {"9 after 8: class changes", 8, 9, 1, false, false, {kClose, kSetUp, kMode1}, {4, 0, 67, 36, 65, 36}, 0, 300, 2},
        {"over navigation: one wait only", 0, 1, 1, true, false, {kSetUp, kMode0}, {0, 2, 24, 21, 20, 21}, 0, 300, 1},
        {"navigation with camera: no navigation wait", 0, 5, 1, true, true, {kSetUp}, {4, 0, 67, 36, 65, 36}, 0, 0, 2},
        {"0 closes only", 1, 0, 1, true, false, {kClose}, {}, 0, 0, 0},
        {"6 sets up nothing", 0, 6, 1, false, false, {}, {}, 0, 0, 0},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each row gets a fresh root and controller, because the type, mode and class left by the
        // row before would change both the calls and the waits.
        TearDown();
        SetUp();
        if (c.before) m_tw->SwitchTW8816Channel(c.before, 1);
        // The preliminary switch is there for its state alone; its calls are dropped before the
        // measured one.
        board::ClearVideoCalls();
        // Set after the preliminary switch, so the navigation and camera bits affect only the
        // measured call. With navigation on top and no camera picture, the class change still
        // costs 300 ms in total, not two waits added up.
        S().dwSysStatus = (c.naviOnTop ? kSysNaviOnTop : 0) | (c.camera ? kSysCameraPicture : 0);
        const uint32_t waited = Timed([&] { m_tw->SwitchTW8816Channel(c.type, c.mode); });
        EXPECT_EQ(Codes(), c.codes);
        EXPECT_EQ(waited, c.waitedMs);
        const board::VideoProcessorState state = board::VideoProcessor();
        // A closed processor counts as channel 0, whatever number its state still holds.
        EXPECT_EQ(state.channelSetUp ? state.channel : 0, c.channel);
        // Rows that set nothing up leave the array zeroed, and rows with a block have a nonzero
        // third byte. This one byte therefore tells whether there is a block to check.
        if (c.bytes[2] == 0) continue;
        const std::vector<uint8_t> block = LastBlock();
        ASSERT_EQ(block.size(), 68u);
        EXPECT_EQ((std::array<uint8_t, 6>{block[0], block[1], block[2], block[3], block[4], block[5]}),
                  c.bytes);
        EXPECT_EQ(U32(block, 8), 5u);
        // The word at offset 12 depends on the mode alone: in the table 0 gives 0x10100, 1 gives
        // 0, 2 gives 0x10101 and 3 gives 0x10001. The words at 8 and 16 are the same for all rows.
        EXPECT_EQ(U32(block, 12), c.modeWord);
        EXPECT_EQ(U32(block, 16), 200u);
        EXPECT_EQ((std::vector<uint8_t>(block.begin() + 60, block.begin() + 66)),
                  (std::vector<uint8_t>{211, 133, 1, 1, 207, 207}));
        EXPECT_EQ(m_tw->CurrentType(), c.type);
    }
}

TEST_F(TWCtrlTest, SameTypeAndModeSendsNothing) {
    m_tw->SwitchTW8816Channel(5, 0);
    board::ClearVideoCalls();
    m_tw->SwitchTW8816Channel(5, 0);
    EXPECT_TRUE(Codes().empty());
    // The type is unchanged, but type and mode must both match for a call to be skipped. The
    // channel is already set up, so it is closed first.
    m_tw->SwitchTW8816Channel(5, 3);  // another mode switches again
    EXPECT_EQ(Codes(), (std::vector<uint32_t>{kClose, kSetUp}));
}

TEST_F(TWCtrlTest, TypeZeroWithTheKeypadSetRestoresTheWideVariant) {
    for (uint8_t wide : {0, 1}) {
        S().dwVideoOptions = wide;
        m_tw->xWriteRegisters(wide);
        // With this flag set, switching to type 0 also loads a register set after the close;
        // without it, the close is all that happens.
        ASSERT_EQ(m_tw->ChecKeypadMode(), 1);
        m_tw->SwitchTW8816Channel(1, 1);
        board::ClearVideoCalls();
        m_tw->SwitchTW8816Channel(0, 1);
        EXPECT_EQ(Codes(), (std::vector<uint32_t>{kClose, kSet}));
        const auto set = board::VideoProcessor().lastRegisterSet;
        ASSERT_TRUE(set.has_value());
        // The set is a list of register and value pairs, so index 5 is the value for register 0x63
        // and index 3 the one for 0x62. The variant is taken from dwVideoOptions at the time of
        // the switch.
        EXPECT_EQ((*set)[5], wide ? 0x00 : 0x01) << "register 63 of the variant";
        EXPECT_EQ((*set)[3], 0xFA);
        EXPECT_EQ(m_tw->ChecKeypadMode(), 0);
    }
}

TEST_F(TWCtrlTest, PictureLevelsWriteTheirTables) {
    struct Case {
        // A member pointer lets one loop run the three setters. Saturation writes the same table
        // value to two registers, brightness and contrast to one each.
        void (CTWCtrl::*set)(uint8_t);
        uint8_t level;
        std::vector<std::vector<uint8_t>> writes;  // after the page select
    } cases[] = {
        {&CTWCtrl::SetVideoBrightness, 10, {{0x10, 211}}},
        {&CTWCtrl::SetVideoBrightness, 20, {{0x10, 32}}},
        {&CTWCtrl::SetVideoContrast, 0, {{0x11, 0}}},
        {&CTWCtrl::SetVideoSaturation, 11, {{0x13, 213}, {0x14, 213}}},
        {&CTWCtrl::SetVideoBrightness, 21, {}},  // beyond the table: refused
        {&CTWCtrl::SetVideoSaturation, 130, {}},
    };
    for (const Case& c : cases) {
        board::ClearVideoCalls();
        (m_tw.get()->*c.set)(c.level);
        std::vector<std::vector<uint8_t>> writes;
        const auto calls = board::VideoProcessor().calls;
        for (size_t i = 0; i < calls.size(); ++i) {
            ASSERT_EQ(calls[i].code, kWrite);
            // Register numbers are relative to a page, so page 0 has to be selected before the
            // first value is written.
            if (i == 0)
                EXPECT_EQ(calls[i].in, (std::vector<uint8_t>{0xFF, 0}));
            else
                writes.push_back(calls[i].in);
        }
        EXPECT_EQ(writes, c.writes) << "level " << int(c.level);
    }
    // Still the value of level 11: the refused level 130 did not reach the register.
    EXPECT_EQ(board::VideoProcessor().registers[0][0x13], 213);
}

TEST_F(TWCtrlTest, AnUnsetStoredLevelReadsAsTheMiddle) {
    // All three values lie beyond level 20. The setters refuse such levels, but building the block
    // falls back to entry 10, so a channel can be set up from settings that were never stored.
    S().byVideoBrightness = 130;
    S().byVideoContrast = 100;
    S().byVideoSaturation = 255;
    m_tw->SwitchTW8816Channel(5, 0);
    const std::vector<uint8_t> block = LastBlock();
    ASSERT_EQ(block.size(), 68u);
    EXPECT_EQ(block[60], CTWCtrl::kBrightnessTable[10]);
    EXPECT_EQ(block[61], CTWCtrl::kContrastTable[10]);
    EXPECT_EQ(block[64], CTWCtrl::kSaturationTable[10]);
}

TEST_F(TWCtrlTest, AFailedSetUpIsRetriedByTheSameCall) {
    board::SetVideoCallFails(kSetUp, true);
    m_tw->SwitchTW8816Channel(5, 0);
    EXPECT_FALSE(m_tw->ChannelSetUp());
    // The type is not remembered after a failure. Otherwise the second call would look like a
    // repeat of the same type and mode and be skipped.
    EXPECT_EQ(m_tw->CurrentType(), CTWCtrl::kNoInput);
    board::SetVideoCallFails(kSetUp, false);
    board::ClearVideoCalls();
    m_tw->SwitchTW8816Channel(5, 0);
    // No close comes first, because the failed attempt left no channel set up.
    EXPECT_EQ(Codes(), (std::vector<uint32_t>{kSetUp}));
    EXPECT_TRUE(m_tw->ChannelSetUp());
    EXPECT_EQ(board::VideoProcessor().channel, 2);
}

TEST_F(TWCtrlTest, RegisterSetsAndTheirFlags) {
    struct Case {
        void (*load)(CTWCtrl&);
        std::array<uint8_t, 8> set;
        uint8_t keypad, guide;
    } cases[] = {
        {[](CTWCtrl& t) { t.xWriteRegisters(1); }, {0xFF, 0, 0x62, 0x43, 0x63, 0x04, 0xB8, 0x08}, 1, 0},
        {[](CTWCtrl& t) { t.xWriteRegisters(0); }, {0xFF, 0, 0x62, 0x43, 0x63, 0x05, 0xB8, 0x08}, 1, 0},
        {[](CTWCtrl& t) { t.xRestoreRegisters(1); }, {0xFF, 0, 0x62, 0xFA, 0x63, 0x00, 0xB8, 0x0C}, 0, 0},
        {[](CTWCtrl& t) { t.xWriteRegistersDTV(); }, {0xFF, 0, 0x62, 0xC6, 0x63, 0x00, 0xB8, 0x0F}, 0, 1},
        {[](CTWCtrl& t) { t.xRestoreRegistersDTV(); }, {0xFF, 0, 0x62, 0x93, 0x63, 0x00, 0xB8, 0x15}, 0, 0},
    };
    for (const Case& c : cases) {
        c.load(*m_tw);
        EXPECT_EQ(board::VideoProcessor().lastRegisterSet, c.set);
        EXPECT_EQ(m_tw->ChecKeypadMode(), c.keypad);
        EXPECT_EQ(m_tw->CheckEPGMode(), c.guide);
    }
    EXPECT_EQ(board::VideoProcessor().registers[0][0xB8], 0x15);
}

TEST_F(TWCtrlTest, ReverseCameraMethod) {
    struct Case {
        uint16_t reported;
        uint32_t answer;
    } cases[] = {{0x5555, 1}, {0, 0}, {0x5554, 0}};
    // The reported word has to equal 0x5555 exactly; 0x5554, one bit away, already reads as 0.
    for (const Case& c : cases) {
        board::SetVideoCameraWordReported(c.reported);
        EXPECT_EQ(m_tw->GetBacksightStu(), c.answer);
    }
    // Setting the method writes 0x5555 and takes 100 ms of fake time, after which the device must
    // be open for further calls.
    const uint32_t waited = Timed([&] { EXPECT_TRUE(m_tw->SetBacksightMth()); });
    EXPECT_EQ(waited, 100u);
    EXPECT_EQ(board::VideoProcessor().cameraWordWritten, 0x5555);
    EXPECT_TRUE(m_tw->IsOpen()) << "opened again";
    board::SetVideoCallFails(board::kIoctlVideoCameraMethod, true);
    // 255 stands for a failed query and stays distinct from the real answers 0 and 1.
    EXPECT_EQ(m_tw->GetBacksightStu(), 255u);
    EXPECT_FALSE(m_tw->SetBacksightMth());
}

TEST_F(TWCtrlTest, AnAbsentDeviceLeavesEverythingAlone) {
    // The open happens in the constructor, so the controller has to be built again once the
    // failure is in force.
    m_tw.reset();
    board::SetVideoCallFails(0, true);  // the open fails
    m_tw = std::make_unique<CTWCtrl>(m_root->m_pProtocol);
    board::ClearVideoCalls();
    EXPECT_FALSE(m_tw->IsOpen());
    m_tw->SwitchTW8816Channel(5, 0);
    m_tw->SetVideoBrightness(3);
    m_tw->xWriteRegisters(1);
    m_tw->SetVideoInputMode(true);
    EXPECT_TRUE(Codes().empty());
    EXPECT_EQ(m_tw->GetBacksightStu(), 255u);
    // xWriteRegisters(1) would normally set this flag; without a device it has to stay 0, or a
    // later switch to type 0 would try to restore registers.
    EXPECT_EQ(m_tw->ChecKeypadMode(), 0);
}

TEST_F(TWCtrlTest, MappingAboutTheMiddles) {
    // The arrays hold low end, high end and middle, in that order. A value is mapped within its
    // own half: 5 lies midway between 0 and 10, so it gives -50, midway between -100 and 0.
    const int32_t source[] = {0, 20, 10};
    const int32_t target[] = {-100, 100, 0};
    struct Case {
        int32_t value;
        bool ok;
        int32_t out;
    } cases[] = {{0, true, -100}, {5, true, -50}, {10, true, 0}, {15, true, 50}, {20, true, 100}};
    for (const Case& c : cases) {
        int32_t out = 77;
        EXPECT_EQ(CTWCtrl::Mapping(c.value, source, &out, target), c.ok);
        EXPECT_EQ(out, c.out) << c.value;
    }
    // A source range without width cannot be scaled. The call reports failure and still overwrites
    // the 77 with 0.
    const int32_t flat[] = {10, 10, 10};
    int32_t out = 77;
    EXPECT_FALSE(CTWCtrl::Mapping(3, flat, &out, target));
    EXPECT_EQ(out, 0);
}

TEST(VideoProcessorDevice, RecordSizesAreExact) {
    // The simulated processor is shared state and no fixture resets it here, so the test does so
    // at its start and end.
    board::ResetVideoProcessor();
    const board::DeviceHandle device = board::CreateFile(u"ttw1:");
    ASSERT_NE(device, board::kInvalidDevice);
    // Larger than the longest record tried, 68 bytes, so no listed input size reaches past the
    // buffer.
    uint8_t big[80] = {};
    struct Case {
        uint32_t code;
        uint32_t inSize, outSize;
        bool ok;
    } cases[] = {
        {board::kIoctlVideoChannelSetUp, 68, 0, true},
        {board::kIoctlVideoChannelSetUp, 67, 0, false},
        {board::kIoctlVideoReadRegister, 1, 1, true},
        {board::kIoctlVideoReadRegister, 1, 0, false},
        {board::kIoctlVideoWriteRegister, 2, 0, true},
        {board::kIoctlVideoWriteRegister, 3, 0, false},
        {board::kIoctlVideoCameraMethod, 2, 0, true},
        {board::kIoctlVideoCameraMethod, 0, 2, true},
        {board::kIoctlVideoCameraMethod, 2, 2, false},
        {board::kIoctlVideoRegisterSet, 8, 0, true},
        {board::kIoctlVideoRegisterSet, 6, 0, false},
        {board::kIoctlVideoInputMode1, 0, 0, true},
        {board::kIoctlVideoInputMode0, 1, 0, false},
        {board::kIoctlVideoChannelClose, 0, 0, true},
        {0x220099, 0, 0, false},
    };
    for (const Case& c : cases) {
        uint8_t out[4] = {};
        // A size of zero goes with a null pointer. In the failure message std::hex stays in force
        // after the code, so the sizes are printed in hex too: 68 appears as 44.
        EXPECT_EQ(board::DeviceIoControl(device, c.code, c.inSize ? big : nullptr, c.inSize,
                                         c.outSize ? out : nullptr, c.outSize, nullptr) != 0,
                  c.ok)
            << std::hex << c.code << " " << c.inSize << "/" << c.outSize;
    }
    EXPECT_TRUE(board::CloseHandle(device));
    board::ResetVideoProcessor();
}

}  // namespace
