// The iPod video bar on the overlay's surface and the fake clock, acting on an iPod client over a
// fake docking library: taps, the hold on previous and next, the options and simple bars, and the
// play and repeat bitmaps on the drawn frame.
#include "osd/bars/ipod_video_bar.h"

#include <gtest/gtest.h>

#include "osd/strips/strip_sources.h"
#include "protocol/ipod/docking_shared_state.h"
#include "protocol/ipod/ipod_data.h"
#include "tests/osd/manager/osd_touch_fixture.h"
#include "tests/protocol/ipod/fake_ipod_world.h"

namespace {

constexpr int kRowY = 400;
constexpr int kPlayX = 50, kRepeatX = 142, kPrevX = 236, kNextX = 562, kOptionX = 748;
constexpr int kSimpleX = 157;  // options row 2

std::vector<uint32_t> g_strips;

class iPodVideoBarTest : public osd_test::OsdTouchTest {
protected:
    void SetUp() override {
        OsdTouchTest::SetUp();
        DockingSharedState::Instance().Clear();
        g_strips.clear();
        // The program's pages, with the information strip recorded.
        m_hooks = OsdPageHooks();
        InstallOsdPages({}, nullptr);
        m_hooks = OsdPageHooks();
        m_hooks.showInfoStrip = [](CDDrawControl&, uint32_t code, uint32_t, uint32_t) -> BOOL {
            if (code && code != 255) g_strips.push_back(code);  // 255: the manager clears its strip
            return 1;
        };
        InstallOsdPages(OsdPageTable(), &m_hooks);
        m_sources.isVideoOff = []() -> BOOL { return 0; };
        InstallStripSources(&m_sources);
        Ui().ViewID = 16;
        m_data = std::make_unique<CiPodData>(&m_calls, &m_ipodHost);
        m_data->SetiPodFlag(kiPodFlagReady, true);
        m_data->SetiPodFlag(kiPodFlagVideoCapable, true);
        m_data->SetCurrPlayingMedia(1);
        m_data->AnalyzedWndMessage(2, 2, 1);  // playing
        CiPodVideoBar::UseClient(m_data.get());
        Skin(1155, 0x101010, 800, 151);
        Skin(1166, 0x200000, 85, 66);  // play
        Skin(1169, 0x210000, 85, 66);  // pause
        Skin(1156, 0x300000, 85, 66);  // repeat off
        Skin(1160, 0x310000, 85, 66);  // repeat one
        Skin(1163, 0x320000, 85, 66);  // repeat all
        m_bar = CiPodVideoBar::GetInstance();
        ASSERT_NE(m_bar, nullptr);
        Drain();
    }
    void TearDown() override {
        CiPodVideoBar::UseClient(nullptr);
        InstallStripSources(nullptr);
        CDDrawPage::DestroyPage(m_bar);
        OsdTouchTest::TearDown();
    }
    void ShowBar() {
        ASSERT_TRUE(m_bar->Show(0, 0, 0));
        Drain();
        m_calls.calls.clear();
        g_strips.clear();
    }
    std::vector<std::string> Sent() const {
        std::vector<std::string> sent;
        for (const auto& c : m_calls.calls)
            if (c.rfind("DoPlayerControl", 0) == 0) sent.push_back(c);
        return sent;
    }
    // Pen down at x, held for ms on the fake clock, then lifted.
    void Press(int x, int ms) {
        Down(x, kRowY);
        Tick(ms / 100);
        Up(x, kRowY);
    }

    OsdPageHookTable m_hooks;
    StripSources m_sources;
    fake_ipod::FakeDockingCalls m_calls;
    fake_ipod::FakeIpodHost m_ipodHost;
    std::unique_ptr<CiPodData> m_data;
    CiPodVideoBar* m_bar = nullptr;
};

TEST_F(iPodVideoBarTest, StepRowsByHowLongThePenStays) {
    struct Case {
        int x;
        int ms;
        std::vector<std::string> sent;
        std::vector<uint32_t> strips;
    };
    const Case cases[] = {
        {kNextX, 0, {"DoPlayerControl 3"}, {9}},
        {kPrevX, 500, {"DoPlayerControl 4"}, {8}},
        // Past the long press the lift ends a seek, though none started.
        {kNextX, 1500, {"DoPlayerControl 7"}, {6}},
        {kNextX, 2500, {"DoPlayerControl 5", "DoPlayerControl 7"}, {11, 6}},
        {kPrevX, 2500, {"DoPlayerControl 6", "DoPlayerControl 7"}, {10, 6}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "x " << c.x << " held " << c.ms);
        ShowBar();
        Press(c.x, c.ms);
        EXPECT_EQ(Sent(), c.sent);
        EXPECT_EQ(g_strips, c.strips);
        EXPECT_EQ(Beeps(), std::vector<int>{0});
    }
}

TEST_F(iPodVideoBarTest, WithoutAReadyPlayerNothingRunsButTheBeep) {
    ShowBar();
    m_data->SetiPodFlag(kiPodFlagReady, false);
    for (int x : {kPlayX, kRepeatX, kPrevX, kNextX}) {
        Press(x, 0);
        EXPECT_EQ(Beeps(), std::vector<int>{0});
    }
    EXPECT_TRUE(Sent().empty());
    EXPECT_EQ(m_calls.Count("SetRepeatMode"), 0u);
}

TEST_F(iPodVideoBarTest, WithoutAVideoPlayerTheBarHasNoButtons) {
    // After the options bar, the main bar of a player without video has no table to hit.
    ShowBar();
    Press(kOptionX, 0);
    ASSERT_EQ(m_bar->ButtonCount(), 5);
    m_data->SetiPodFlag(kiPodFlagVideoCapable, false);
    ShowBar();
    EXPECT_EQ(m_bar->ButtonCount(), 0);
    Press(kSimpleX, 0);
    EXPECT_TRUE(Sent().empty());
    EXPECT_TRUE(m_calls.modes.empty());
}

TEST_F(iPodVideoBarTest, OptionsStayClosedForAudio) {
    m_data->SetCurrPlayingMedia(0);
    ShowBar();
    Press(kOptionX, 0);
    EXPECT_EQ(Osd().m_byiPodOptionsShown, 0);
    EXPECT_EQ(m_bar->ButtonCount(), 8);
}

TEST_F(iPodVideoBarTest, SimpleControlClosesTheOsdAndBackLeadsToTheSimpleBar) {
    ShowBar();
    Press(kOptionX, 0);
    ASSERT_EQ(Osd().m_byiPodOptionsShown, 1);
    Press(kSimpleX, 0);
    EXPECT_FALSE(Osd().IsOverlayShown());
    EXPECT_EQ(Osd().m_byiPodSimpleControl, 1);
    ASSERT_EQ(m_calls.modes.size(), 1u);
    EXPECT_EQ(m_calls.modes[0].controlMode, 1);
    // Back on the options bar: the simple bar (7 rows) comes.
    ASSERT_TRUE(m_bar->ShowOptions());
    Press(kOptionX, 0);
    EXPECT_EQ(m_bar->ButtonCount(), 7);
    EXPECT_EQ(Osd().m_byiPodOptionsShown, 0);
}

TEST_F(iPodVideoBarTest, ARefusedSimpleControlKeepsTheFlag) {
    ShowBar();
    Press(kOptionX, 0);
    m_calls.refused.insert("SelectControlMode");
    Press(kSimpleX, 0);
    EXPECT_EQ(Osd().m_byiPodSimpleControl, 0);
}

TEST_F(iPodVideoBarTest, PlayAndRepeatBitmapsFollowThePlayer) {
    struct Case {
        uint8_t playState;
        uint8_t repeat;
        uint32_t play, repeatColour;
    };
    const Case cases[] = {
        {1, 0, 0x210000, 0x300000},
        {2, 1, 0x200000, 0x310000},
        {0, 2, 0x200000, 0x320000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.playState));
        m_data->AnalyzedWndMessage(2, 2, c.playState);
        m_data->AnalyzedWndMessage(2, 5, c.repeat);
        ShowBar();
        EXPECT_EQ(DrawnAt(20, 380), c.play);
        EXPECT_EQ(DrawnAt(110, 380), c.repeatColour);
    }
}

TEST_F(iPodVideoBarTest, RefreshRedrawsThePlayButton) {
    ShowBar();
    EXPECT_EQ(DrawnAt(20, 380), 0x210000u);
    m_data->AnalyzedWndMessage(2, 2, 2);
    Osd().RefreshiPodPlayButton();
    EXPECT_EQ(DrawnAt(20, 380), 0x200000u);
}

}  // namespace
