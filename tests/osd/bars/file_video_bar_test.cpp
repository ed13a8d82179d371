// The disc bar and the disc-video and USB video bars: their bitmaps by play state and play mode,
// stop, wide screen and information, and the screens on which their tick runs.
#include <gtest/gtest.h>

#include "osd/bars/disc_bar.h"
#include "osd/bars/disc_video_bar.h"
#include "osd/bars/usb_video_bar.h"
#include "tests/osd/bars/video_bar_fixture.h"

namespace {

using osd_test::VideoBarTest;

// Every tap in these tests lands at this height, so x alone picks the button.
constexpr int kRowY = 404;

class FileVideoBarTest : public VideoBarTest {
protected:
    // All three bars are destroyed, whichever of them the test used, and before the base fixture
    // takes down what it set up.
    void TearDown() override {
        CDDrawPage::DestroyPage(CDiscBar::GetInstance());
        CDDrawPage::DestroyPage(CDiscVideoBar::GetInstance());
        CDDrawPage::DestroyPage(CUsbVideoBar::GetInstance());
        VideoBarTest::TearDown();
    }
};

TEST_F(FileVideoBarTest, DiscBarRepeatBitmapByPlayMode) {
    Skin(1011, 0x101010, 800, 151);
    Skin(1314, 0x500000, 85, 66);
    Skin(1317, 0x510000, 85, 66);
    struct Case {
        uint8_t mode;
        uint32_t colour;
    };
    // Modes 0, 2 and 0x0A share one bitmap and mode 1 has its own. Modes 3 and 6 expect 0x101010,
    // the background's colour, so no repeat bitmap covers the sampled point.
    const Case cases[] = {{0, 0x500000}, {2, 0x500000}, {0x0A, 0x500000},
                          {1, 0x510000}, {3, 0x101010}, {6, 0x101010}};
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.mode));
        Mpeg().m_byPlayMode = c.mode;
        ASSERT_TRUE(CDiscBar::GetInstance()->Show(0, 0, 0));
        EXPECT_EQ(Osd().m_byVideoBarKind, kDiscBarKind);
        EXPECT_EQ(CDiscBar::GetInstance()->ButtonCount(), 6);
        EXPECT_EQ(DrawnAt(104, 375), c.colour);
    }
    // Its repeat button is key 27; flag 0 redraws it.
    Drain();
    // The loop ended on mode 6, which draws no repeat bitmap, yet the tap still sends the key.
    Tap(142, kRowY);
    EXPECT_EQ(Keys(), (std::vector<BarKey>{{27, 2}}));
    // Changing the mode draws nothing by itself. The raised flag makes the tick redraw the button,
    // from 0x101010 to 0x510000 here, and the tick then lowers the flag.
    Mpeg().m_byPlayMode = 1;
    Disc()->SetVideoFlag(kVideoFlagRepeat, 1);
    CDiscBar::GetInstance()->OnTimer();
    EXPECT_EQ(DrawnAt(104, 375), 0x510000u);
    EXPECT_EQ(Disc()->GetVideoFlag(kVideoFlagRepeat), 0);
}

// One row per bar, so that a test body can run for both. The bar is a function rather than a
// pointer, so GetInstance runs inside the test, after the fixture is set up.
struct Style {
    const char* name;
    CFileVideoBar* (*bar)();
    uint8_t view;
};
// The order matters: other tables here are matched to these rows by index, 0 for disc video and 1
// for USB.
const Style kStyles[] = {
    {"disc video", []() -> CFileVideoBar* { return CDiscVideoBar::GetInstance(); }, 1},
    {"usb", []() -> CFileVideoBar* { return CUsbVideoBar::GetInstance(); }, 3},
};

TEST_F(FileVideoBarTest, BitmapsFollowTheDifferencesTable) {
    struct Case {
        const char* name;
        uint8_t kind;
        uint32_t background, play, pause, repeatOff, repeatOne, repeatFolder;
    };
    const Case cases[] = {{"disc video", 6, 1355, 1082, 1100, 1314, 1317, 1320},
                          {"usb", 1, 1225, 1197, 1200, 1204, 1207, 1210}};
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.name);
        m_ui->ViewID = kStyles[i].view;
        // Each bitmap gets a colour of its own, so one pixel tells which was drawn. The second
        // pass reuses the colours under other numbers: 0x040000 is 1314 for disc video and 1204
        // for USB.
        Skin(c.background, 0x010101, 800, 151);
        Skin(c.play, 0x020000, 85, 66);
        Skin(c.pause, 0x030000, 85, 66);
        Skin(c.repeatOff, 0x040000, 85, 66);
        Skin(c.repeatOne, 0x050000, 85, 66);
        Skin(c.repeatFolder, 0x060000, 85, 66);
        CFileVideoBar* bar = kStyles[i].bar();
        // Play state 2 shows the pause bitmap and 3 the play bitmap. Mode 2 has a folder bitmap
        // here, unlike on the disc bar, and mode 5 falls back to repeat off.
        const struct {
            uint8_t playState, mode;
            uint32_t play, repeat;
        } states[] = {{2, 0, 0x030000, 0x040000},
                      {3, 1, 0x020000, 0x050000},
                      {2, 2, 0x030000, 0x060000},
                      {3, 5, 0x020000, 0x040000}};
        for (const auto& s : states) {
            Mpeg().m_byPlayState = s.playState;
            Mpeg().m_byPlayMode = s.mode;
            ASSERT_TRUE(bar->Show(0, 0, 0));
            EXPECT_EQ(Osd().m_byVideoBarKind, c.kind);
            EXPECT_EQ(DrawnAt(0, 335), 0x010101u);
            EXPECT_EQ(DrawnAt(12, 375), s.play);
            EXPECT_EQ(DrawnAt(104, 375), s.repeat);
        }
    }
}

TEST_F(FileVideoBarTest, StopStopsTheVideoOnlyOnTheDisc) {
    // In the order of kStyles. Both bars send key 19, but only the disc one also clears the
    // playing bit.
    const bool stopsVideo[] = {true, false};
    for (size_t i = 0; i < std::size(kStyles); ++i) {
        SCOPED_TRACE(kStyles[i].name);
        m_ui->ViewID = kStyles[i].view;
        // Raised again on each pass, because the disc pass leaves it cleared.
        SetSys(kSysVideoPlaying, true);
        ASSERT_TRUE(kStyles[i].bar()->Show(0, 0, 0));
        Drain();
        Tap(654, kRowY);
        EXPECT_EQ(Keys(), (std::vector<BarKey>{{19, 2}}));
        EXPECT_EQ((Settings().dwSysStatus & kSysVideoPlaying) == 0, stopsVideo[i]);
    }
}

TEST_F(FileVideoBarTest, OptionsKeysWideScreenAndInformation) {
    for (const Style& s : kStyles) {
        SCOPED_TRACE(s.name);
        m_ui->ViewID = s.view;
        CFileVideoBar* bar = s.bar();
        ASSERT_TRUE(bar->Show(0, 0, 0));
        Tap(748, kRowY);
        ASSERT_EQ(bar->CurrentSubBar(), 1);
        EXPECT_EQ(bar->ButtonCount(), 7);
        Drain();
        Tap(157, kRowY);
        Tap(287, kRowY);
        EXPECT_EQ(Keys(), (std::vector<BarKey>{{53, 2}, {54, 2}}));
        // The same button toggles the panel: the first tap opens it, the second closes it and
        // leaves the options bar in place.
        Tap(548, kRowY);
        EXPECT_EQ(Take(), (osd_test::Lines{"panel Info 1"}));
        Tap(548, kRowY);
        EXPECT_EQ(Osd().m_byInfoPanelShown, 0);
        EXPECT_EQ(bar->CurrentSubBar(), 1);
        // Cleared first, so that bit 0 can only come from the tap below. That tap also closes the
        // overlay, which is why each pass begins with Show.
        Settings().dwVideoOptions = 0;
        bar->ShowOptions();
        Drain();
        Tap(417, kRowY);
        EXPECT_EQ(Settings().dwVideoOptions & 1, 1u);
        EXPECT_FALSE(Osd().IsOverlayShown());
        uint8_t slot[kQueueSlotSize];
        bool group7 = false;
        // Reads the queue until it is empty, since the wanted message may stand among others.
        // Emptying it also keeps this pass's message from satisfying the next one.
        while (m_root->m_pMcuTxQueue->QueueOutCopy(slot, sizeof slot))
            group7 = group7 || (slot[5] == 24 && slot[6] == 7);
        EXPECT_TRUE(group7);
    }
}

TEST_F(FileVideoBarTest, TheTickRunsOnlyOnTheBarsScreensAndNotUnderNavigation) {
    struct Case {
        size_t style;
        uint8_t view;
        bool navi;
        bool runs;
    };
    // The disc video bar ticks on screen 1 but not 3; the USB bar ticks on 3 and 4 but not 1.
    // Navigation in front stops either one, even on its own screen.
    const Case cases[] = {{0, 1, false, true}, {0, 3, false, false}, {0, 1, true, false}, {1, 3, false, true},
                          {1, 4, false, true}, {1, 1, false, false}, {1, 4, true, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << kStyles[c.style].name << " view " << int(c.view) << " navi " << c.navi);
        m_ui->ViewID = c.view;
        CFileVideoBar* bar = kStyles[c.style].bar();
        ASSERT_TRUE(bar->Show(0, 0, 0));
        // Set only after Show, so the case tests the tick of a bar already open.
        SetSys(kSysNaviOnTop, c.navi);
        Drain();
        // A tick that runs leaves two traces, this flag lowered and one strip recorded; a tick
        // that is held back leaves the flag at 1 and the journal empty.
        Disc()->SetVideoFlag(kVideoFlagPlayState, 1);
        Disc()->SetVideoFlag(kVideoFlagAudio, 1);
        bar->OnTimer();
        EXPECT_EQ(Disc()->GetVideoFlag(kVideoFlagPlayState), c.runs ? 0 : 1);
        EXPECT_EQ(Take(), c.runs ? osd_test::Lines{"strip Info 40"} : osd_test::Lines{});
        // Undone here so that the next case's Show does not run with navigation in front, nor with
        // flags left over from a tick that did not run.
        SetSys(kSysNaviOnTop, false);
        Disc()->ClearVideoFlags();
    }
}

}  // namespace
