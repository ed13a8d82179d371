// The OSD tick on the fake clock: long presses, auto-hide, the strips' ends, the AF blink, ResetOsd.
#include "app/main_window.h"
#include "platform/board/board.h"
#include "platform/board/board_test_controls.h"
#include "protocol/radio/radio_data.h"
#include "tests/osd/manager/osd_touch_fixture.h"

using namespace osd_test;

namespace {

class OsdTimingTest : public OsdTouchTest {};

// Each entry of seen is taken after its tick, so seen[i] belongs to tick i + 1 and seen[10] is
// tick 11. The page tick counts follow from that: 20 after tick 20, then 22 after tick 21 because
// reaching the repeat state ticks the page a second time, and 120 + 1 = 121 at the end.
TEST_F(OsdTimingTest, HeldPenGoesLongThenRepeatWithOneExtraPageTickAndKeepsTheOsd) {
    Shown(10, 0);
    // A count of 100 ticks would run out inside the 120 ticks below, so the overlay staying up
    // shows that a held pen holds off the auto-hide.
    Osd().m_byAutoHideCountdown = 100;
    Down(10, 10);
    struct Seen {
        uint32_t state;
        uint8_t phase;
        int pageTicks;
    };
    std::vector<Seen> seen;
    // 12 s: longer than the 10 s quiet period.
    for (int tick = 1; tick <= 120; ++tick) {
        Tick();
        seen.push_back({Osd().m_dwTouchState, Osd().m_byHoldPhase, m_dvd.ticks});
        ASSERT_TRUE(Osd().IsOverlayShown()) << "tick " << tick;
    }
    // The first run takes the tick count (at 100 ms): 1000 ms later is tick 11, 2000 ms tick 21.
    EXPECT_EQ(seen[9].state, 1u);
    EXPECT_EQ(seen[10].state, 4u);
    EXPECT_EQ(seen[10].phase, 1);
    EXPECT_EQ(Osd().m_dwLongPress, 1u);
    EXPECT_EQ(seen[19].state, 4u);
    EXPECT_EQ(seen[20].state, 3u);
    EXPECT_EQ(Osd().m_dwRepeat, 1u);
    EXPECT_EQ(seen[19].pageTicks, 20);
    EXPECT_EQ(seen[20].pageTicks, 22) << "one extra page tick when the repeat state is reached";
    EXPECT_EQ(seen[119].pageTicks, 121) << "and only once";
    Up(10, 10);
    EXPECT_EQ(Osd().m_dwTouchState, 2u);
    EXPECT_EQ(Osd().m_byHoldPhase, 0);
    // Joining the three values with OR checks in one comparison that lifting the pen cleared them
    // all, so the next press starts its timing afresh.
    EXPECT_EQ(Osd().m_dwLongPress | Osd().m_dwRepeat | Osd().m_dwTimingStarted, 0u);
}

TEST_F(OsdTimingTest, TickCountWrapDoesNotShortenTheHold) {
    // The clock is left at 0xFFFFFFFF - 150. The first tick moves it to 0xFFFFFFFF - 50 and the
    // second wraps it to 49. The hold must therefore be measured as an unsigned difference, which
    // still gives 100 ms across the wrap; comparing the raw counts would go wrong.
    m_clock->Advance(0xFFFFFFFFu - platform::os::TickCount() - 150);  // wraps within the hold
    Shown(10, 0);
    Down(1, 1);
    // Ten ticks put the pen 900 ms after the first timed run, one step short of the long press;
    // the eleventh reaches 1000 ms, just as without a wrap.
    Tick(10);
    EXPECT_EQ(Osd().m_dwTouchState, 1u);
    Tick();
    EXPECT_EQ(Osd().m_dwTouchState, 4u);
}

TEST_F(OsdTimingTest, AutoHideClosesAfterItsQuietPeriod) {
    struct Case {
        const char* what;
        uint8_t mode;
        bool keypad;
        int ticks;
    };
    // At 100 ms a tick the bar gets 10 s and the keypad 8 s.
    const Case cases[] = {{"bar", 10, false, 100}, {"keypad", 11, true, 80}};
    for (const Case& c : cases) {
        Shown(c.mode, 0);
        if (c.keypad) Osd().ShowNumberKeypad();
        // The point lies beyond the last pixel, 799,479, that these tests read, so the touch
        // serves to start the quiet period and not to press something on the bar or keypad.
        Down(1000, 1000);
        Up(1000, 1000);
        // Stopping one tick early and then adding one pins the close to the exact tick: still
        // shown after 99, gone after 100.
        Tick(c.ticks - 1);
        EXPECT_TRUE(Osd().IsOverlayShown()) << c.what;
        Tick();
        EXPECT_FALSE(Osd().IsOverlayShown()) << c.what;
        EXPECT_FALSE(Osd().IsKeypadShown());
    }
}

TEST_F(OsdTimingTest, WithAutomaticClosingOffOnlyAdjustSubBar4AndTheArcClose) {
    Settings().dwGeneralFlags |= 1u << 6;
    struct Case {
        uint8_t mode;
        uint8_t subBar;
        bool closes;
    };
    const Case cases[] = {{3, 0, true},   {16, 0, true}, {10, 4, true},
                          {10, 0, false}, {5, 0, false}, {13, 0, false}};
    for (const Case& c : cases) {
        Shown(c.mode, 0);
        Osd().m_bySubBar = c.subBar;
        // A count of 1 makes the next tick the end of the quiet period, so a row needs one tick
        // instead of a hundred.
        Osd().m_byAutoHideCountdown = 1;
        Tick();
        EXPECT_EQ(!Osd().IsOverlayShown(), c.closes)
            << "mode " << int(c.mode) << " sub-bar " << int(c.subBar);
    }
    // The picture page's close marks the adjustment done.
    EXPECT_NE(Settings().dwSysStatus & (1u << 9), 0u);
}

TEST_F(OsdTimingTest, ScanFromTheOsdKeepsItOnTheTvScreens) {
    struct Case {
        uint8_t view;
        bool scanning;
        bool navi;
        bool camera;
        bool stays;
    };
    // View 8 appears with and without a scan, so the scan is what keeps the overlay there. View 5
    // closes in spite of a scan, so the screen matters too. The two view 9 rows close during a
    // scan because bit 4 or bit 6 of the system status is set.
    const Case cases[] = {
        {8, true, false, false, true},  {10, true, false, false, true}, {8, false, false, false, false},
        {5, true, false, false, false}, {9, true, true, false, false},  {9, true, false, true, false},
    };
    for (const Case& c : cases) {
        Ui().ViewID = c.view;
        // Both bits are written in each round, set or cleared, so a row does not inherit them from
        // the row before.
        SetSys(1u << 4, c.navi);
        SetSys(1u << 6, c.camera);
        Shown(5, 0);
        Osd().SetDvbtScanning(c.scanning);
        Osd().m_byAutoHideCountdown = 1;
        Tick();
        EXPECT_EQ(Osd().IsOverlayShown(), c.stays) << "view " << int(c.view);
    }
}

// With the mini window up, the end of the quiet period takes away just the page: its flag drops
// and the mode becomes 14, while the overlay itself stays shown.
TEST_F(OsdTimingTest, MiniWindowStaysWhenTheQuietPeriodEnds) {
    Shown(10, 0);
    Osd().m_dwMiniWinShown = 1;
    Osd().m_dwPageShown = 1;
    Osd().m_byAutoHideCountdown = 1;
    Tick();
    EXPECT_TRUE(Osd().IsOverlayShown());
    EXPECT_EQ(Osd().GetOsdMode(), 14);
    EXPECT_EQ(Osd().m_dwPageShown, 0u);
}

// The volume strip ends after 30 ticks; what takes its place depends on the mode.
TEST_F(OsdTimingTest, VolumeStripEndsByMode) {
    struct Case {
        uint8_t mode;
        uint8_t subBar;
        Lines expected;
        bool shownAfter;
    };
    // The expected lines are what the manager calls on the tick that ends the strip. No lines with
    // the overlay still shown means the strip is simply erased; no lines with it hidden, as in
    // mode 13, means the whole overlay closed. The other rows put an information strip or sub-bar
    // 3 in its place.
    const Case cases[] = {
        {13, 0, {}, false},
        {3, 0, {}, true},
        {14, 0, {}, true},
        {10, 4, {}, true},
        {4, 0, {}, true},
        {5, 0, {"strip Info 255", "dvbt StripRefresh"}, true},
        {10, 0, {"strip Info 255"}, true},
        {15, 1, {"strip Info 255"}, true},
        {5, 3, {"dvbt SubBar3"}, true},
        {10, 3, {"dvd SubBar3"}, true},
    };
    for (const Case& c : cases) {
        Shown(c.mode, 0);
        Osd().m_bySubBar = c.subBar;
        // With the count at 0 the auto-hide is not running, so whatever happens in these ticks
        // comes from the strip's own countdown.
        Osd().m_byAutoHideCountdown = 0;
        Osd().m_dwStripShown = 1;
        Osd().m_byStripKind = 1;
        Osd().m_byVolumeStripCountdown = 30;  // as the volume strip sets it when drawn
        Tick(29);
        ASSERT_EQ(Osd().m_byStripKind, 1) << "mode " << int(c.mode);
        // Throws away the lines of the first 29 ticks, so the comparison below sees the thirtieth
        // alone.
        Take();
        Tick();
        Lines seen;
        // The clock and play time follow periods of their own and may fall on this same tick, so
        // their lines are left out of the comparison.
        for (const std::string& line : Take())
            if (line.rfind("strip Clock", 0) != 0 && line.rfind("strip PlayTime", 0) != 0 &&
                line.find("OnTimer") == std::string::npos)
                seen.push_back(line);
        EXPECT_EQ(seen, c.expected) << "mode " << int(c.mode) << " sub-bar " << int(c.subBar);
        EXPECT_EQ(Osd().IsOverlayShown(), c.shownAfter) << "mode " << int(c.mode);
        const bool erased = c.expected.empty() && c.shownAfter;
        if (erased) {
            EXPECT_EQ(Osd().m_dwStripShown, 0u) << "mode " << int(c.mode);
        }
        // Ended once: nothing more on the next ticks.
        Tick(3);
        for (const std::string& line : Take()) EXPECT_EQ(line.find("Info 255"), std::string::npos) << line;
    }
}

TEST_F(OsdTimingTest, AfIconBlinksEveryFifthSubTickInSaleArea1Only) {
    m_root->m_pRadioData->m_byRdsSwitch = 1;
    struct Case {
        uint8_t area;
        uint8_t stripKind;
        uint8_t mode;
        int toggles;
    };
    // The first row meets all the conditions and blinks on ticks 5, 10, 15 and 20. Each later row
    // changes one thing, the area, the strip kind or the mode, and that alone must stop the blink.
    const Case cases[] = {{1, 2, 10, 4}, {0, 2, 10, 0}, {1, 1, 10, 0}, {1, 2, 16, 0}, {1, 2, 14, 0}};
    for (const Case& c : cases) {
        m_root->m_byArea = c.area;
        Shown(c.mode, 0);
        Osd().m_byAutoHideCountdown = 0;
        Osd().m_dwStripShown = 1;
        Osd().m_byStripKind = c.stripKind;
        Osd().m_byInfoStripCountdown = 200;  // the information strip stays for the count
        Osd().m_byVolumeStripCountdown = 200;
        Take();
        const uint8_t before = Osd().m_byAfIcon;
        int toggles = 0;
        for (int t = 1; t <= 20; ++t) {
            Tick();
            for (const std::string& line : Take())
                if (line == "strip AF") {
                    ++toggles;
                    // Every row runs 20 ticks, a multiple of five, so a phase carried over from
                    // one row to the next still lands on the same tick numbers.
                    EXPECT_EQ(t % 5, 0) << "tick " << t;
                }
        }
        EXPECT_EQ(toggles, c.toggles) << "area " << int(c.area) << " mode " << int(c.mode);
        EXPECT_EQ(Osd().m_byAfIcon, before) << "an even number of flips";
    }
    m_root->m_pRadioData->m_byRdsSwitch = 0;
    Tick(10);
    for (const std::string& line : Take()) EXPECT_NE(line, "strip AF");
}

TEST_F(OsdTimingTest, ClockEveryMinuteAndPlayTimeEverySecondOverABar) {
    Shown(10, 6);
    Osd().m_byAutoHideCountdown = 0;
    Osd().m_dwStripShown = 1;
    Osd().m_byStripKind = 2;
    Osd().m_byInfoStripCountdown = 255;
    int clocks = 0, panels = 0;
    // 600 ticks of 100 ms are 60 s, which gives 60 play time updates and one clock update.
    for (int t = 0; t < 600; ++t) {
        // Loaded again before each tick, because 255 ticks would run out long before the 600 are
        // done and the strip would end.
        Osd().m_byInfoStripCountdown = 255;
        Tick();
        for (const std::string& line : Take()) {
            clocks += line == "strip Clock";
            panels += line == "strip PlayTime 6";
        }
    }
    EXPECT_EQ(panels, 60);
    EXPECT_EQ(clocks, 1);
}

TEST_F(OsdTimingTest, ResetOsdKeepsTheMiniWindowOfAnAnnouncementCallOrGuidance) {
    struct Case {
        uint32_t layer;
        bool navi;
        bool shown;
        Lines expected;
    };
    // Layers 3 and 4 keep the mini window without guidance, and layer 5 is tried with it; these
    // refresh with 1 and go to mode 14. Layer 1 is kept only while bit 4 is set, with refresh 0,
    // and otherwise the overlay closes without a refresh.
    const Case cases[] = {
        {3, false, true, {"mini Refresh 1"}},
        {4, false, true, {"mini Refresh 1"}},
        {5, true, true, {"mini Refresh 1"}},
        {1, true, true, {"mini Refresh 0"}},
        {1, false, false, {}},
    };
    for (const Case& c : cases) {
        SetSys(1u << 4, c.navi);
        Shown(10, 0);
        Osd().m_dwMiniWinShown = 1;
        Osd().m_dwPageShown = 1;
        Osd().m_dwStripShown = 1;
        m_mini.topLayer = c.layer;
        Take();
        Osd().ResetOsd();
        EXPECT_EQ(Take(), c.expected) << "layer " << c.layer;
        EXPECT_EQ(Osd().IsOverlayShown(), c.shown) << "layer " << c.layer;
        EXPECT_EQ(Osd().m_dwPageShown | Osd().m_dwStripShown, 0u);
        if (c.expected == Lines{"mini Refresh 1"}) {
            EXPECT_EQ(Osd().GetOsdMode(), 14);
        }
    }
}

TEST_F(OsdTimingTest, TouchRegionRecordsReachTheBoardAndCloseClearsThem) {
    // The board's state outlives a single test, so it is reset here and again at the end to keep a
    // claimed region from leaking into other tests.
    platform::board::ResetBoard();
    // Without the board device the region flag is set all the same.
    EXPECT_FALSE(Osd().SetTouchRegion({0, 240, 800, 480}));
    EXPECT_EQ(g_bTouchRegionActive, 1u);
    g_hBoardDevice = platform::board::CreateFile(u"CBN1:");
    ASSERT_NE(g_hBoardDevice, platform::board::kInvalidDevice);
    EXPECT_TRUE(Osd().SetTouchRegion({1, 2, 3, 4}));
    const auto region = platform::board::ClaimedTouchRegion();
    ASSERT_TRUE(region.has_value());
    // Gives each edge its own decimal place, 1 + 20 + 300 + 4000 = 4321, so one comparison also
    // catches two edges that were swapped.
    EXPECT_EQ(region->left + region->top * 10 + region->right * 100 + region->bottom * 1000, 4321);
    EXPECT_EQ(g_rcTouchRegion.right, 3);
    Shown(9);
    Osd().CloseOsd();
    EXPECT_EQ(g_bTouchRegionActive, 0u);
    EXPECT_FALSE(platform::board::ClaimedTouchRegion().has_value());
    platform::board::ResetBoard();
}

TEST_F(OsdTimingTest, EraseAreaFillsItsBandAndMiniWindowRegionFollowsThePicturePage) {
    Shown(3);
    Osd().m_dwMiniWinShown = 1;
    Osd().m_dwPictureShown = 1;
    m_mini.compact = true;
    // Paints the whole surface in a colour that differs from the erase colour 0xFF00FF, so a pixel
    // shows whether an erase reached it.
    const auto fill = [this] {
        const auto view = Osd().DrawingSurface()->View();
        for (int y = 0; y < view.height; ++y)
            for (int x = 0; x < view.width; ++x) view.Set(x, y, 0x123456);
    };
    fill();
    EXPECT_TRUE(Osd().EraseArea(0));
    EXPECT_EQ(Osd().GetOsdMode(), 14);
    EXPECT_EQ(g_rcTouchRegion.left, 719);
    EXPECT_EQ(g_rcTouchRegion.bottom, 78);
    EXPECT_EQ(DrawnAt(0, 84), 0x123456u);
    EXPECT_EQ(DrawnAt(0, 85), 0xFF00FFu);
    EXPECT_EQ(DrawnAt(799, 479), 0xFF00FFu);
    // Area 0 has already erased everything from row 85 down, so without a new fill the upper limit
    // of area 1, row 440, could not be seen.
    fill();
    EXPECT_TRUE(Osd().EraseArea(1));
    EXPECT_EQ(DrawnAt(0, 439), 0x123456u);
    EXPECT_EQ(DrawnAt(0, 440), 0xFF00FFu);
    // No refill is needed here: area 1 touched nothing above row 440, so rows 82 and 83 still hold
    // the fill colour and mark the lower limit of the top band.
    EXPECT_TRUE(Osd().EraseArea(3));
    EXPECT_EQ(DrawnAt(799, 82), 0xFF00FFu);
    EXPECT_EQ(DrawnAt(0, 83), 0x123456u);
    EXPECT_FALSE(Osd().EraseArea(2));
    EXPECT_TRUE(Osd().EraseTopArea());
    EXPECT_FALSE(Osd().IsMiniWinShown());
}

}  // namespace
