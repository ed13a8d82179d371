// The SD video bar on the overlay's surface and the fake clock: its own pen tracking, its beeps, the
// hold on previous and next, nothing while navigation is in front, and the tap on the library's own
// video that opens the bar through the board driver's pen messages.
#include "osd/bars/sd_video_bar.h"

#include <gtest/gtest.h>

#include "platform/win/window.h"
#include "tests/osd/manager/osd_touch_fixture.h"
#include "tests/views/media/fake_media_view.h"
#include "views/media/media_view.h"
#include "views/video/video_window.h"

namespace {

using osd_test::At;

// Centres of the main bar's rows 1 to 7 and of the options bar's rows 1 to 3.
constexpr int kMainX[] = {0, 398, 50, 142, 236, 562, 654, 748};
constexpr int kOptionX[] = {0, 398, 157, 748};
constexpr int kRowY = 400;
constexpr int kHideY = 350;

class SdVideoBarTest : public osd_test::OsdTouchTest {
protected:
    void SetUp() override {
        OsdTouchTest::SetUp();
        // A UI whose media slot holds a media view on fakes; every other slot a plain view.
        m_ui.reset();
        m_ui = std::make_unique<UI>([this](ViewKind kind) -> std::unique_ptr<ViewBase> {
            if (kind == ViewKind::Media) return std::make_unique<MediaView>(&m_layer, &m_host);
            return std::make_unique<ViewBase>();
        });
        g_pUI = m_ui.get();
        ASSERT_NE(TheMediaView(), nullptr);
        ASSERT_NE(CDDrawControl::PeekInstance(), nullptr);
        InstallOsdPages({}, nullptr);  // the program's own pages
        m_ui->ViewID = 2;
        // Solid skins: normal and pressed of play, next and hide, the bar's background.
        Skin(1310, 0x101010, 800, 151);
        Skin(1254, 0x200000, 85, 66);
        Skin(1255, 0x210000, 85, 66);
        Skin(1273, 0x300000, 85, 66);
        Skin(1274, 0x310000, 85, 66);
        Drain();
        m_bar = CSdVideoBar::GetInstance();
        ASSERT_NE(m_bar, nullptr);
    }
    void TearDown() override {
        CDDrawPage::DestroyPage(m_bar);
        OsdTouchTest::TearDown();
    }
    void ShowBar() {
        ASSERT_TRUE(m_bar->Show(0, 0, 0));
        Drain();
    }
    void TapMain(int row) {
        Down(kMainX[row], row == 1 ? kHideY : kRowY);
        Up(kMainX[row], row == 1 ? kHideY : kRowY);
    }

    FakeMediaLayer m_layer;
    FakeMediaViewHost m_host;
    CSdVideoBar* m_bar = nullptr;
};

TEST_F(SdVideoBarTest, ShowsTheMainBarInModeFifteen) {
    ShowBar();
    EXPECT_EQ(Osd().m_byOsdMode, kSdBarMode);
    EXPECT_EQ(Osd().m_byVideoBarKind, kSdBarKind);
    EXPECT_EQ(m_bar->ButtonCount(), 8);
    EXPECT_TRUE(Osd().IsOverlayShown());
    EXPECT_EQ(DrawnAt(20, 380), 0x200000u);  // play, as nothing plays
    EXPECT_EQ(DrawnAt(530, 380), 0x300000u);
}

TEST_F(SdVideoBarTest, BeepsOnlyForHideOptionAndBack) {
    struct Case {
        int row;
        bool options;
        std::vector<int> beeps;
    };
    const Case cases[] = {
        {2, false, {}},  {3, false, {}},  {4, false, {}}, {5, false, {}}, {6, false, {}},
        {7, false, {0}}, {1, false, {0}}, {2, true, {}},  {3, true, {0}}, {1, true, {0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.row << (c.options ? " options" : " main"));
        ShowBar();
        if (c.options) {
            ASSERT_TRUE(m_bar->ShowOptions());
            Drain();
            Down(kOptionX[c.row], c.row == 1 ? kHideY : kRowY);
            Up(kOptionX[c.row], c.row == 1 ? kHideY : kRowY);
        } else {
            TapMain(c.row);
        }
        EXPECT_EQ(Beeps(), c.beeps);
    }
}

TEST_F(SdVideoBarTest, TheMainBarsButtonsAreTheMediaViewsKeys) {
    // Screen 2 shown but SD not the source: the play key is a media key (a command to the layer).
    m_host.defaultView = 5;
    struct Case {
        int row;
        std::vector<MediaCall> commands;
    };
    const Case cases[] = {{2, {{1, 0, 0}}}, {6, {{3, 0, 0}}}, {5, {{4, 0, 0}}}, {4, {{5, 0, 0}}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.row);
        ShowBar();
        m_layer.commands.clear();
        TapMain(c.row);
        EXPECT_EQ(m_layer.commands, c.commands);
    }
}

TEST_F(SdVideoBarTest, SlidingFromPlayToNextLeavesBothPressed) {
    ShowBar();
    Down(kMainX[2], kRowY);
    EXPECT_EQ(DrawnAt(20, 380), 0x210000u);
    Move(kMainX[5], kRowY);
    EXPECT_EQ(DrawnAt(530, 380), 0x310000u);
    EXPECT_EQ(DrawnAt(20, 380), 0x210000u);  // not drawn back
    EXPECT_EQ(m_bar->Pressed(), 5);
    Up(kMainX[5], kRowY);
    EXPECT_EQ(DrawnAt(530, 380), 0x300000u);
    EXPECT_EQ(DrawnAt(20, 380), 0x210000u);  // until the bar is drawn again
    EXPECT_EQ(m_bar->LastPenUpX(), uint32_t(kMainX[5]));
    EXPECT_EQ(m_bar->LastPenUpY(), uint32_t(kRowY));
}

TEST_F(SdVideoBarTest, HoldingStepsSendWindKeysAtTheirCounts) {
    struct Case {
        int row;
        uint32_t key;
        std::vector<uint32_t> counts;
    };
    const Case cases[] = {{5, 22, {5, 25, 35, 65}}, {4, 23, {5, 25, 45, 65}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        ShowBar();
        m_host.messages.clear();
        Down(kMainX[c.row], kRowY);
        Osd().m_dwTouchState = 3;  // held 2000 ms
        std::vector<uint32_t> sentAt;
        for (uint32_t tick = 1; tick <= 70; ++tick) {
            m_bar->OnTimer();
            if (!m_host.messages.empty()) {
                EXPECT_EQ(m_host.messages.back(), (MediaCall{5407, c.key, 8}));
                sentAt.push_back(tick);
                m_host.messages.clear();
            }
        }
        EXPECT_EQ(sentAt, c.counts);
        EXPECT_EQ(m_bar->HoldCount(), 70u);
        // While the player already seeks, the hold becomes a hold-seek.
        m_host.messages.clear();
        TheMediaView()->OnMediaNotify(11, 1 | (20u << 16));
        m_host.messages.clear();
        m_bar->OnTimer();
        EXPECT_TRUE(Osd().IsHoldSeek());
        m_bar->OnTimer();
        EXPECT_EQ(m_bar->HoldCount(), 0u);
        EXPECT_TRUE(m_host.messages.empty());
        Osd().SetHoldSeek(0);
        TheMediaView()->OnMediaNotify(2, 1);  // a new file clears the wind word
        Up(kMainX[c.row], kRowY);
    }
}

TEST_F(SdVideoBarTest, TheTickRedrawsPlayAndRepeatWhenTheViewRaisedTheirFlags) {
    ShowBar();
    Skin(1257, 0x400000, 85, 66);
    TheMediaView()->OnMediaNotify(1, 2);
    EXPECT_EQ(TheMediaView()->GetViewFlag(6), 1);
    m_bar->OnTimer();
    EXPECT_EQ(DrawnAt(20, 380), 0x400000u);  // pause now
    EXPECT_EQ(TheMediaView()->GetViewFlag(6), 0);
    // Not on screen 2: the tick does nothing.
    TheMediaView()->OnMediaNotify(1, 0);
    m_ui->ViewID = 5;
    m_bar->OnTimer();
    EXPECT_EQ(TheMediaView()->GetViewFlag(6), 1);
}

TEST_F(SdVideoBarTest, NothingWhileNavigationIsInFront) {
    ShowBar();
    SetSys(kSysNaviOnTop, true);
    TapMain(1);
    TapMain(2);
    EXPECT_TRUE(Beeps().empty());
    EXPECT_TRUE(Osd().IsOverlayShown());
    EXPECT_EQ(m_bar->Pressed(), 255);
    EXPECT_EQ(DrawnAt(20, 380), 0x200000u);
}

// The whole road of a tap on the card's video: the library shows its own video, so the touch comes as
// the board driver's pen messages through the main window, the UI manager and the video window.
class SdVideoTapTest : public SdVideoBarTest {
protected:
    void SetUp() override {
        SdVideoBarTest::SetUp();
        Settings().byFrontSource = 2;
        m_host.viewId = 2;
        m_host.defaultView = 2;
        TheMediaView()->OnMediaNotify(1, 2);         // playing
        TheMediaView()->OnMediaNotify(10, 0x10001);  // a video, shown by the library
        ASSERT_TRUE(IsMediaVideoShown());
        ASSERT_NE(m_ui->m_pVideoWindow, nullptr);
        m_ui->m_pVideoWindow->Play();  // the layout's video screen starts the picture
        ASSERT_FALSE(m_ui->m_pVideoWindow->IsVideoOff());
        Drain();
    }
    void TearDown() override {
        g_bDriverPenDown = 0;
        g_bMousePenDown = 0;
        SdVideoBarTest::TearDown();
    }
    static void DriverTap(int x, int y) {
        platform::win::SetCursorPos(x, y);
        MainWndProc(nullptr, kMsgDriverPenDown, 0, 0);
        MainWndProc(nullptr, kMsgDriverPenUp, 0, 0);
    }
    static void MouseTap(int x, int y) {
        MainWndProc(nullptr, platform::win::WM_LBUTTONDOWN, platform::win::MK_LBUTTON, At(x, y));
        MainWndProc(nullptr, platform::win::WM_LBUTTONUP, 0, At(x, y));
    }
    bool BarShown() { return Osd().IsOverlayShown() && Osd().m_byOsdMode == kSdBarMode; }
};

TEST_F(SdVideoTapTest, ADriverTapOnTheVideoOpensTheBarWhoseButtonsThenWorkAndHideClosesIt) {
    DriverTap(400, 200);
    ASSERT_TRUE(BarShown());
    EXPECT_EQ(Osd().m_byVideoBarKind, kSdBarKind);
    EXPECT_EQ(DrawnAt(400, 460), 0x101010u);  // the bar's background over the video
    EXPECT_EQ(m_ui->TouchInVideo, 0u);

    m_layer.commands.clear();
    DriverTap(kMainX[5], kRowY);
    EXPECT_EQ(m_layer.commands, (std::vector<MediaCall>{{4, 0, 0}})) << "next";
    EXPECT_TRUE(BarShown());

    DriverTap(kMainX[1], kHideY);
    EXPECT_FALSE(Osd().IsOverlayShown());
    EXPECT_EQ(Beeps(), std::vector<int>{0}) << "hide beeps, next does not";
    // Hidden again, the next tap on the video opens it again.
    DriverTap(400, 200);
    EXPECT_TRUE(BarShown());
}

TEST_F(SdVideoTapTest, OnlyADriverTapOverThePlayingVideoOpensTheBar) {
    struct Case {
        const char* what;
        bool mouse;
        uint32_t videoNotice;  // the library's video notice before the tap
        bool stopPicture;
    };
    // The stopped picture comes last: nothing here starts it again.
    const Case cases[] = {
        {"a mouse tap: the driver carries the touches now", true, 0x10001, false},
        {"the library's video is hidden", false, 0x10000, false},
        {"the picture is stopped", false, 0x10001, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TheMediaView()->OnMediaNotify(10, c.videoNotice);
        if (c.stopPicture) m_ui->m_pVideoWindow->StopVideo();
        if (c.mouse) {
            MouseTap(400, 200);
        } else {
            DriverTap(400, 200);
        }
        EXPECT_FALSE(Osd().IsOverlayShown());
        EXPECT_EQ(m_ui->TouchInVideo, 0u);
    }
}

}  // namespace
