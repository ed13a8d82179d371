/*
 * Checks how the video window picks an input channel from source, view, camera and format, in
 * which order it switches the board, and which settings and requests go along with that. The tests
 * drive the window owned by the UI fixture: state goes in through the shared system settings and a
 * small table of fake peers, and results come back from the board's recorded registers and calls,
 * its log lines and the queued MCU requests. Peers and log sink work through global pointers, so
 * they are installed for one test and removed before the fixture goes away.
 */
#include "views/video/video_window.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "osd/manager/draw_control.h"
#include "osd/manager/osd_page_hooks.h"
#include "platform/board/video_processor.h"
#include "platform/os/fake_clock.h"
#include "protocol/video/tw_ctrl.h"
#include "tests/app/ui/ui_input_fixture.h"

namespace board = platform::board;

namespace {

// Bit 2 of dwCameraOptions.
constexpr uint32_t kCameraMirrored = 1u << 2;
// The dimmer mode sits in dwGeneralFlags from bit 11 upwards: mode 1 is 0x800 and mode 3 is
// 0x1800.
constexpr uint32_t kDimmerModeShift = 11;

// What the fake peers were asked, and what the disc view's flags hold.
struct PeerState {
    uint32_t iPodMedia = 0;
    // Each call that sets an iPod flag, as flag number and value, in the order made.
    std::vector<std::pair<uint8_t, uint8_t>> iPodFlags;
    uint8_t discFlags[9] = {};
};
// The callbacks below capture nothing, so they reach the running test's state through this
// pointer. It is set in SetUp and is null between tests; the peers must not be installed while it
// is null.
PeerState* g_peer = nullptr;
// Indexes outside 0 to 8 read as 0, and clearing them does nothing, so a wrong index cannot touch
// memory past the nine flags.
const VideoWindowPeers kFakePeers{
    [](uint8_t i) -> uint8_t { return i < 9 ? g_peer->discFlags[i] : 0; },
    [](uint8_t i) {
        if (i < 9) g_peer->discFlags[i] = 0;
    },
    []() { return g_peer->iPodMedia; },
    [](uint8_t f, uint8_t on) { g_peer->iPodFlags.emplace_back(f, on); },
};

// The board's lines as the window's switch makes them, each with whether the video overlay was shown.
std::vector<std::string>* g_board = nullptr;

std::vector<uint32_t> g_strips;
// Only the strip hook is set; the other entries keep their default values. The hook records the
// code and answers 1.
const OsdPageHookTable kStripHooks = [] {
    OsdPageHookTable t;
    t.showInfoStrip = [](CDDrawControl&, uint32_t code, uint32_t, uint32_t) -> BOOL {
        g_strips.push_back(code);
        return 1;
    };
    return t;
}();

// Each test starts with ACC on, the picture levels at 10 and no requests left over from the
// set-up.
class VideoWindowTest : public UiInputTest {
protected:
    void SetUp() override {
        // Switched on before the base set-up, so that waits made during that set-up also move the
        // fake clock.
        m_clock->SetSleepAdvances(true);
        UiInputTest::SetUp();
        g_peer = &m_peer;
        // Comes after g_peer is set, because the callbacks read through that pointer.
        InstallVideoWindowPeers(&kFakePeers);
        S().dwDeviceStatus |= kDevAccOn;
        S().byVideoBrightness = S().byVideoContrast = S().byVideoSaturation = 10;
        ASSERT_NE(Ui().m_pVideoWindow, nullptr);
        ASSERT_NE(Window().Renderer(), nullptr);
        Forget();
    }
    void TearDown() override {
        // The order matters. The sink writes through g_board and the peers read through g_peer, so
        // both are taken out before the pointers are cleared, and a late call cannot go through a
        // null pointer.
        board::SetLogSink(nullptr);
        InstallOsdPages({}, nullptr);
        InstallVideoWindowPeers(nullptr);
        g_peer = nullptr;
        g_board = nullptr;
        UiInputTest::TearDown();
    }
    VideoWindow& Window() { return *Ui().m_pVideoWindow; }
    CTWCtrl& TW() { return *m_root->m_pTWCtrl; }
    // A fresh window (state 0, channel 50) on the same renderer.
    void Journal() {
        // Starts a new recording. Earlier lines are dropped, and from here on each board line is
        // stored without its line end.
        m_lines.clear();
        g_board = &m_lines;
        board::SetLogSink([](const char* text) {
            std::string line(text);
            while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
            // The overlay state is read at the moment the line is logged. The mark therefore shows
            // where the overlay came on or went off among the board calls. The instance may be
            // missing, which counts as no overlay.
            const CDDrawControl* osd = CDDrawControl::PeekInstance();
            g_board->push_back(line + (osd && osd->IsVideoOverlayShown() ? " [overlay]" : ""));
        });
    }
    // A line is kept when either text occurs anywhere in it, not just at the start. The kept lines
    // stay in their order.
    std::vector<std::string> Lines(const char* prefix1, const char* prefix2) const {
        std::vector<std::string> out;
        for (const std::string& l : m_lines)
            if (l.find(prefix1) != std::string::npos || l.find(prefix2) != std::string::npos)
                out.push_back(l);
        return out;
    }
    // Counts requests with command 24 whose first data byte is 8. Reading them also takes them out
    // of the queue, so a second call counts only newer ones.
    size_t SettingFrames() {
        size_t n = 0;
        for (const McuRequest& r : Requests())
            if (r.cmd == 24 && !r.data.empty() && r.data[0] == 8) ++n;
        return n;
    }

    platform::os::ScopedFakeClock m_clock;
    PeerState m_peer;
    std::vector<std::string> m_lines;
};

TEST_F(VideoWindowTest, SelectVideoChannelTable) {
    // How the rows fit together: for AV, format 1 gives channel 1 and format 2 gives 3, and the
    // wide option adds one. TV and camera take the higher channel of the pair without the option:
    // 2 for format 1, 4 for format 2. Disc uses 8, or 9 when wide. iPod media 1 is treated like
    // AV, while media 2 falls back to 8. A camera picture wins over the source.
    struct Case {
        const char* name;
        uint8_t front, view;
        bool camera, wide;
        // When not 0 it takes the place of the reported format: item 2 with format 1 gives channel
        // 3 and not 1.
        uint8_t item1;
        uint8_t format;  // the MCU's format byte of the input shown
        uint32_t iPodMedia;
        uint8_t channel;
    };
    // clang-format off
    const Case cases[] = {
        {"disc", 1, 1, false, false, 0, 1, 0, 8},
        {"disc wide", 3, 1, false, true, 0, 1, 0, 9},
        {"SD card plays itself", 2, 2, false, false, 0, 1, 0, 0},
        {"iPod video", 16, 16, false, false, 0, 1, 1, 1},
        {"iPod video wide", 16, 21, false, true, 0, 1, 1, 2},
        {"iPod audio", 16, 16, false, false, 0, 1, 2, 8},
        {"AV format 1", 12, 12, false, false, 0, 1, 0, 1},
        {"AV format 1 wide", 12, 12, false, true, 0, 1, 0, 2},
        {"AV format 2", 13, 13, false, false, 0, 2, 0, 3},
        {"AV format 2 wide", 13, 13, false, true, 0, 2, 0, 4},
        {"TV format 1", 8, 8, false, false, 0, 1, 0, 2},
        {"camera over disc, format 2", 1, 1, true, false, 0, 2, 0, 4},
        {"camera format 1", 12, 17, true, false, 0, 1, 0, 2},
        {"item1 overrides the format", 12, 12, false, false, 2, 1, 0, 3},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        S().byFrontSource = c.front;
        Ui().ViewID = c.view;
        // The playing bit is cleared first, so the check after the selection proves that
        // SelectVideoChannel set it.
        S().dwSysStatus =
            (S().dwSysStatus & ~(kSysCameraPicture | kSysVideoPlaying)) | (c.camera ? kSysCameraPicture : 0);
        S().dwVideoOptions = c.wide ? 1 : 0;
        S().byVideoItem1 = c.item1;
        // All inputs get the same format, so a row does not depend on which slot is read. The
        // choice of slot has its own test below.
        for (uint8_t& f : S().abyVideoFormat) f = c.format;
        m_peer.iPodMedia = c.iPodMedia;
        m_peer.iPodFlags.clear();
        Window().SwitchVideoChannel(50);  // away from every channel of the table
        Window().SelectVideoChannel();
        EXPECT_EQ(Window().CurrentChannel(), c.channel);
        EXPECT_NE(S().dwSysStatus & kSysVideoPlaying, 0u);
        // Flag 11 has to be the first flag call after the list was emptied, and its value has to
        // be 1. Only the two rows with media 1 may show that.
        const bool raised =
            !m_peer.iPodFlags.empty() && m_peer.iPodFlags.front() == std::pair<uint8_t, uint8_t>{11, 1};
        EXPECT_EQ(raised, c.iPodMedia == 1);
    }
}

TEST_F(VideoWindowTest, GetInputFormatFollowsTheView) {
    // Each slot holds 10 plus its own index, so the answer names the slot that was read: view 13
    // answers 12, which is slot 2. With the camera on, slot 1 is used even in view 12. View 5 has
    // no slot here and answers 1.
    for (uint8_t i = 0; i < 6; ++i) S().abyVideoFormat[i] = static_cast<uint8_t>(10 + i);
    struct Case {
        uint8_t view;
        bool camera;
        uint8_t format;
    } cases[] = {{12, false, 10}, {13, false, 12}, {14, false, 14}, {8, false, 13},
                 {16, false, 15}, {5, false, 1},   {12, true, 11}};
    for (const Case& c : cases) {
        Ui().ViewID = c.view;
        S().dwSysStatus =
            c.camera ? (S().dwSysStatus | kSysCameraPicture) : (S().dwSysStatus & ~kSysCameraPicture);
        EXPECT_EQ(Window().GetInputFormat(), c.format) << int(c.view);
    }
}

// The back light goes off first and comes back last in both cases. What differs is the overlay:
// with the camera it is up before the first processor call, without it only after the last.
TEST_F(VideoWindowTest, SwitchOrderWithAndWithoutCamera) {
    struct Case {
        const char* name;
        bool camera, mirrored;
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        {"no camera: the overlay comes after the switch",
         false,
         false,
         {"Board: SetBackLight(0)", "Board: TTW1 DeviceIoControl(0x220009, 0 bytes)",
          "Board: TTW1 DeviceIoControl(0x220005, channel 1, mode 0x0, picture 211 133 207)",
          "Board: TTW1 DeviceIoControl(0x220025, 0 bytes)", "Board: SetBackLight(7) [overlay]"}},
        {"camera: the overlay is on before the switch",
         true,
         true,
         {"Board: SetBackLight(0)", "Board: TTW1 DeviceIoControl(0x220009, 0 bytes) [overlay]",
          "Board: TTW1 DeviceIoControl(0x220005, channel 1, mode 0x10001, picture 211 133 207) [overlay]",
          "Board: TTW1 DeviceIoControl(0x220025, 0 bytes) [overlay]", "Board: SetBackLight(7) [overlay]"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        S().byDimmerDay = 7;
        // Mode 1 uses the day level whatever the illumination, so the light must return to 7.
        S().dwGeneralFlags = 1u << kDimmerModeShift;  // day level
        S().dwCameraOptions = c.mirrored ? kCameraMirrored : 0;
        S().dwSysStatus =
            c.camera ? (S().dwSysStatus | kSysCameraPicture) : (S().dwSysStatus & ~kSysCameraPicture);
        Window().SwitchVideoChannel(8);  // some picture shown first
        ASSERT_TRUE(Window().IsVideoOverlayShown() || c.camera);
        // The overlay has to be up before the recording starts. Only then does the unmarked
        // SetBackLight(0) line prove that the switch took the old overlay down first.
        if (!Window().IsVideoOverlayShown()) Window().Renderer()->VideoOverlayOn(800, 480, 8);
        Journal();
        Window().SwitchVideoChannel(2);
        EXPECT_EQ(Lines("SetBackLight", "TTW1 DeviceIoControl"), c.lines);
        EXPECT_EQ(Window().SwitchMode(), c.mirrored ? kVideoModeMirrored : kVideoModeNormal);
        EXPECT_EQ(board::VideoProcessor().inputMode, 1);
    }
}

TEST_F(VideoWindowTest, ChannelZeroSwitchesOffAndClearsTheiPodFlag) {
    Window().SwitchVideoChannel(1);
    ASSERT_TRUE(Window().IsVideoOverlayShown());
    // Forgets what the switch to channel 1 recorded, so that the single entry {11, 0} belongs to
    // the switch to 0.
    m_peer.iPodFlags.clear();
    Window().SwitchVideoChannel(0);
    EXPECT_FALSE(Window().IsVideoOverlayShown()) << "no overlay for channel 0";
    EXPECT_FALSE(board::VideoProcessor().channelSetUp);
    EXPECT_EQ(m_peer.iPodFlags, (std::vector<std::pair<uint8_t, uint8_t>>{{11, 0}}));
    EXPECT_EQ(Window().CurrentChannel(), 0);
}

TEST_F(VideoWindowTest, TheFirstSwitchAlwaysTakesPlace) {
    // The processor already routes 1 from before: the window's channel 50 still switches.
    TW().SwitchTW8816Channel(1, 1);
    board::ClearVideoCalls();
    ASSERT_EQ(Window().CurrentChannel(), kVideoChannelStart);
    Window().SwitchVideoChannel(1);
    EXPECT_TRUE(Window().IsVideoOverlayShown());
    EXPECT_EQ(Window().CurrentChannel(), 1);
    // The same channel in the same mode: nothing more.
    board::ClearVideoCalls();
    Window().SwitchVideoChannel(1);
    EXPECT_TRUE(board::VideoProcessor().calls.empty());
}

// Asking for the state already in force answers 1 and sends no key. Switching on with ACC off is
// refused with 0. Switching off sends key 170 with 1, and switching on sends it with 0.
TEST_F(VideoWindowTest, SwitchMonitorTable) {
    struct Case {
        const char* name;
        bool on, acc, monitorBefore, camera;
        BOOL answer;
        bool monitorAfter;
        std::vector<McuRequest> keys;
        // Empty means that no level reached the board after the reset, which is different from a
        // level of 0. With the camera showing, the monitor bit is cleared and the key is sent, but
        // the light is left alone and the answer is 0.
        std::optional<uint32_t> backlight;  // what the board holds afterwards
    };
    // clang-format off
    const Case cases[] = {
        {"on with ACC off", true, false, false, false, 0, false, {}, std::nullopt},
        {"already on", true, true, true, false, 1, true, {}, std::nullopt},
        {"already off", false, true, false, false, 1, false, {}, std::nullopt},
        {"off", false, true, true, false, 1, false, {KeyRequest(170, 1)}, 0u},
        {"on", true, true, false, false, 1, true, {KeyRequest(170, 0)}, 9u},
        {"off with the camera keeps the light", false, true, true, true, 0, false, {KeyRequest(170, 1)}, std::nullopt},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Also forgets the back light level, so that an untouched light reads as empty in each
        // row.
        board::ResetBoard();
        S().byDimmerDay = 9;
        // Mode 0 follows the illumination, which the next line turns off. The day level 9 is
        // therefore the one that switching on must set.
        S().dwGeneralFlags = 0;
        SetDev(kDevAccOn | kDevIllumination, false);
        SetDev(kDevAccOn, c.acc);
        SetSys(kSysMonitorOn, c.monitorBefore);
        SetSys(kSysCameraPicture, c.camera);
        Forget();
        EXPECT_EQ(Window().SwitchMonitor(c.on), c.answer);
        EXPECT_EQ((S().dwSysStatus & kSysMonitorOn) != 0, c.monitorAfter);
        EXPECT_EQ(Requests(true), c.keys);
        EXPECT_EQ(board::BackLight(), c.backlight);
    }
}

TEST_F(VideoWindowTest, PictureSettingsSendTheirGroupOnlyWhenChanged) {
    // Pointers to members let one loop run the same steps for three settings: the setter, the
    // stored field, the processor register and the table that turns a level into a register value.
    struct Case {
        void (VideoWindow::*set)(uint8_t);
        uint8_t SYSTEM_SETTINGS::*field;
        uint8_t reg;
        const std::array<uint8_t, 21>* table;
    } cases[] = {
        {&VideoWindow::SetBrightness, &SYSTEM_SETTINGS::byVideoBrightness, 0x10, &CTWCtrl::kBrightnessTable},
        {&VideoWindow::SetContrast, &SYSTEM_SETTINGS::byVideoContrast, 0x11, &CTWCtrl::kContrastTable},
        {&VideoWindow::SetSaturation, &SYSTEM_SETTINGS::byVideoSaturation, 0x13, &CTWCtrl::kSaturationTable},
    };
    for (const Case& c : cases) {
        Forget();
        (Window().*c.set)(12);
        EXPECT_EQ(S().*c.field, 12);
        // Level 12 is looked up in the setting's table, and the register must hold entry 12 and
        // not the level itself.
        EXPECT_EQ(board::VideoProcessor().registers[0][c.reg], (*c.table)[12]);
        EXPECT_EQ(SettingFrames(), 1u);
        // Wipes the registers, so that the value found after the second call must have been
        // written by that call.
        board::ResetVideoProcessor();
        // The stored value again: the processor is written, no group is sent.
        m_root->m_pTWCtrl->InitTW8816();
        (Window().*c.set)(12);
        EXPECT_EQ(board::VideoProcessor().registers[0][c.reg], (*c.table)[12]);
        EXPECT_EQ(SettingFrames(), 0u);
        // Beyond the tables: nothing written, stored or sent.
        board::ClearVideoCalls();
        (Window().*c.set)(21);
        // The tables have 21 entries, so 20 is the highest level and 21 the first one refused. The
        // field keeps its 12.
        EXPECT_TRUE(board::VideoProcessor().calls.empty());
        EXPECT_EQ(S().*c.field, 12);
        EXPECT_EQ(SettingFrames(), 0u);
    }
    // 130 lies outside 0 to 20. Reading gives 10 instead of the stored byte.
    S().byVideoBrightness = 130;
    EXPECT_EQ(Window().GetBrightness(), 10) << "an unset level reads as the middle";
}

// Modes 0 and 3 follow the illumination: on means the night byte, off the day byte. Mode 1 uses
// the day byte and mode 2 the night byte, here with the illumination set the opposite way to show
// that it does not count.
TEST_F(VideoWindowTest, BacklightLevelGoesToTheDimmerByteInForce) {
    struct Case {
        uint32_t mode;
        bool illumination;
        bool night;
    } cases[] = {{0, false, false}, {0, true, true}, {1, true, false},
                 {2, false, true},  {3, true, true}, {3, false, false}};
    for (const Case& c : cases) {
        // Both bytes start at 0, so the check of the other byte proves that it was not written.
        S().byDimmerDay = S().byDimmerNight = 0;
        S().dwGeneralFlags = c.mode << kDimmerModeShift;
        SetDev(kDevIllumination, c.illumination);
        Forget();
        Window().SetBackLightLevel(6);
        EXPECT_EQ(c.night ? S().byDimmerNight : S().byDimmerDay, 6) << c.mode << c.illumination;
        EXPECT_EQ(c.night ? S().byDimmerDay : S().byDimmerNight, 0);
        EXPECT_EQ(Window().GetBackLightLevel(), 6);
        EXPECT_EQ(board::BackLight(), 6u);
        EXPECT_EQ(SettingFrames(), 1u);
    }
}

TEST_F(VideoWindowTest, SourceRotationAndNeighbours) {
    EXPECT_EQ(VideoWindow::GetSourceNextViewInfo(22), 5) << "the last entry";
    EXPECT_EQ(VideoWindow::GetSourceNextViewInfo(99), 5) << "not in the rotation";
    // The answer packs two neighbours, one in the upper 16 bits and one in the lower. The upper
    // halves lead forward from 1 to 5, 18 and 13, and the lower ones lead back. With a changer, 8
    // stands between 5 and 18: 5 leads forward to 8 and 18 leads back to it. Source 40 is not in
    // the rotation and gets itself on both sides.
    struct Near {
        uint8_t source;
        bool changer;
        uint32_t answer;
    } cases[] = {{1, false, 5 << 16 | 2},   {5, false, 18 << 16 | 1}, {5, true, 8 << 16 | 1},
                 {18, false, 13 << 16 | 5}, {18, true, 13 << 16 | 8}, {15, true, 3 << 16 | 12},
                 {40, false, 40 << 16 | 40}};
    for (const Near& c : cases)
        EXPECT_EQ(VideoWindow::GetNearViewInfo(c.source, c.changer), c.answer) << int(c.source) << c.changer;
}

TEST_F(VideoWindowTest, PendingSourceNothingPendingAsksNothing) {
    Window().SwitchPendingSource();
    EXPECT_TRUE(Requests().empty());
    // A pending source of 0 means none. Source 3 goes out as command 6 with data 3 and 0, and is
    // then cleared so that it is asked for once.
    Window().SetPendingSource(3);
    Window().SwitchPendingSource();
    EXPECT_EQ(Requests(), (std::vector<McuRequest>{{6, {3, 0}}}));
    EXPECT_EQ(Window().PendingSource(), 0);
}

// Strips appear only when the key source is 1 and the video is shown. The other two rows each miss
// one of these conditions.
TEST_F(VideoWindowTest, UpdateTurnsDiscFlagsIntoStrips) {
    InstallOsdPages({}, &kStripHooks);
    struct Case {
        uint8_t origin;
        bool shown;
        std::vector<uint32_t> strips;
    } cases[] = {{1, true, {40, 43, 42}}, {0, true, {}}, {1, false, {}}};
    for (const Case& c : cases) {
        g_strips.clear();
        // Raised again for each row, because the first row uses them up. Flag 6 is raised as well,
        // to show that Update leaves flags it does not handle.
        m_peer.discFlags[1] = m_peer.discFlags[3] = m_peer.discFlags[4] = 1;
        m_peer.discFlags[6] = 1;
        g_byKeySource = c.origin;
        SetSys(kSysCameraPicture, false);
        if (c.shown) {
            S().byFrontSource = 1;
            Window().Play();
            ASSERT_FALSE(Window().IsVideoOff());
        } else {
            // The playing bit is set first, so that StopVideo finds a picture marked as playing.
            SetSys(kSysVideoPlaying, true);
            Window().StopVideo();
        }
        Window().Update();
        EXPECT_EQ(g_strips, c.strips);
        // True when all three flags are down. In the rows without strips at least one has to
        // remain raised, so the request is not dropped unseen.
        const bool cleared = !m_peer.discFlags[1] && !m_peer.discFlags[3] && !m_peer.discFlags[4];
        EXPECT_EQ(cleared, !c.strips.empty());
        EXPECT_EQ(m_peer.discFlags[6], 1) << "other flags stay";
    }
}

// Two UI ticks take the countdown from 50 to 48. If the overlay were ticked from two places it
// would stand at 46.
TEST_F(VideoWindowTest, OverlayTickRunsOncePerUiTick) {
    CDDrawControl& osd = *Window().Renderer();
    osd.m_byOsdShown = 1;
    osd.m_byAutoHideCountdown = 50;
    Ui().TimerTick();
    Ui().TimerTick();
    EXPECT_EQ(osd.m_byAutoHideCountdown, 48) << "one overlay tick per UI tick";
    // The shown byte was set by hand, so it is put back before the fixture is torn down.
    osd.m_byOsdShown = 0;
}

}  // namespace
