// Touches on the overlay: capture, dispatch by mode, media and screen, the tap over a hidden OSD.
#include "platform/win/window.h"
#include "protocol/mpeg/mpeg.h"
#include "tests/osd/manager/osd_touch_fixture.h"

using namespace osd_test;

namespace {

class OsdTouchDispatchTest : public OsdTouchTest {};

TEST_F(OsdTouchDispatchTest, PenDownTakesTheCaptureAndPenUpReleasesIt) {
    Shown(10, 0);
    ASSERT_EQ(platform::win::GetCapture(), nullptr);
    EXPECT_EQ(Down(10, 20), 0);
    EXPECT_EQ(platform::win::GetCapture(), g_hMainWnd);
    EXPECT_EQ(Osd().m_dwTouchState, 1u);
    EXPECT_EQ(Up(900, 700), 0);  // lifted outside the window: still ours
    EXPECT_EQ(platform::win::GetCapture(), nullptr);
    EXPECT_EQ(Osd().m_dwTouchState, 2u);
    EXPECT_EQ(Take(), (Lines{"dvd OnTouch 10,20", "dvd OnPenUp 900,700"}));
    EXPECT_EQ(Osd().m_pCurrentPage, &m_dvd);
}

TEST_F(OsdTouchDispatchTest, PassThroughModeAsksTheCallerToHideWithoutCapture) {
    Shown(2);
    EXPECT_EQ(Down(5, 5), -1);
    EXPECT_EQ(platform::win::GetCapture(), nullptr);
    EXPECT_EQ(Osd().m_dwTouchState, 2u);
    EXPECT_EQ(Osd().WndEventProc(0x200 + 9, 0, 0), 0);  // not a pen message
}

// (mode, VideoBarKind) -> the page that takes pen down, move and up while the OSD is shown.
TEST_F(OsdTouchDispatchTest, ShownOsdSendsTouchesToThePageOfTheMode) {
    struct Case {
        uint8_t mode;
        uint8_t kind;
        uint8_t mediaType;
        Lines expected;
    };
    const Case cases[] = {
        {5, 0, 0, {"dvbt OnTouch 1,2", "dvbt OnTouch 3,4", "dvbt OnPenUp 3,4"}},
        {6, 0, 0, {"ipod OnTouch 1,2", "ipod OnTouch 3,4", "ipod OnPenUp 3,4"}},
        {15, 4, 0, {"sd OnPenDown 1,2", "sd OnTouch 1,2", "sd OnTouch 3,4", "sd OnPenUp 3,4"}},
        // Mode 10 follows the bar shown (VideoBarKind), whatever disc plays now.
        {10, 1, 1, {"usb OnTouch 1,2", "usb OnTouch 3,4", "usb OnPenUp 3,4"}},
        {10, 2, 1, {"disc OnTouch 1,2", "disc OnTouch 3,4", "disc OnPenUp 3,4"}},
        {10, 6, 4, {"discvideo OnTouch 1,2", "discvideo OnTouch 3,4", "discvideo OnPenUp 3,4"}},
        {10, 0, 7, {"dvd OnTouch 1,2", "dvd OnTouch 3,4", "dvd OnPenUp 3,4"}},
        {10, 5, 1, {}},  // no bar of that kind
        {7, 0, 0, {}},   // reserved modes reach nobody
        {0, 0, 0, {}},
    };
    for (const Case& c : cases) {
        SetMedia(c.mediaType, 0);
        Shown(c.mode, c.kind);
        Down(1, 2);
        Move(3, 4);
        Up(3, 4);
        EXPECT_EQ(Take(), c.expected) << "mode " << int(c.mode) << " kind " << int(c.kind);
    }
}

TEST_F(OsdTouchDispatchTest, MiniWindowTakesTheTouchFirstAndAloneWithoutAPage) {
    Shown(10, 0);
    Osd().m_dwMiniWinShown = 1;
    Osd().m_dwPageShown = 1;
    Down(1, 2);
    Up(1, 2);
    EXPECT_EQ(Take(), (Lines{"mini OnTouch 1,2", "dvd OnTouch 1,2", "mini OnPenUp 1,2", "dvd OnPenUp 1,2"}));
    Osd().m_dwPageShown = 0;
    Up(5, 6);
    EXPECT_EQ(Take(), (Lines{"mini OnPenUp 5,6"}));
    m_miniExists = false;  // the flag without a mini window object: the page alone
    Up(7, 8);
    EXPECT_EQ(Take(), (Lines{"dvd OnPenUp 7,8"}));
}

// A tap over the hidden OSD opens the bar of what plays: (media type, file kind, screen) -> bar.
TEST_F(OsdTouchDispatchTest, TapOverHiddenOsdOpensTheBarOfWhatPlays) {
    struct Case {
        uint8_t mediaType;
        uint8_t fileKind;
        uint8_t view;
        Lines expected;
        uint8_t mode;  // the mode after the tap (9 when the photo bar opened)
    };
    const Case cases[] = {
        {1, 0, 1, {"dvd Show"}, 0},
        {3, 0, 1, {}, 0},  // media 3 opens nothing by itself
        {4, 0, 1, {"disc Show"}, 0},
        {5, 0, 3, {"disc Show"}, 0},
        {7, 5, 3, {}, 9},
        {7, 6, 3, {"usb Show"}, 0},
        {7, 22, 1, {"discvideo Show"}, 0},
        {7, 11, 3, {}, 0},
        {0, 0, 2, {"sd Show"}, 0},
        {0, 0, 8, {"dvbt Show"}, 0},
        {0, 0, 9, {}, 0},
        {0, 0, 10, {"dvbt Show"}, 0},
        {1, 0, 3, {"usb Show"}, 0},
    };
    for (const Case& c : cases) {
        Osd().ShowOverlay(0);
        Osd().m_byOsdMode = 0;
        SetMedia(c.mediaType, c.fileKind);
        Ui().ViewID = c.view;
        Up(50, 60);
        EXPECT_EQ(Take(), c.expected)
            << "media " << int(c.mediaType) << " kind " << int(c.fileKind) << " view " << int(c.view);
        EXPECT_EQ(Osd().GetOsdMode(), c.mode) << "media " << int(c.mediaType);
    }
}

TEST_F(OsdTouchDispatchTest, TapWithOnlyTheStripUpOpensTheBarOfTheScreen) {
    struct Case {
        uint8_t view;
        uint8_t mediaType;
        Lines expected;
    };
    const Case cases[] = {
        {1, 1, {"dvd Show"}}, {3, 0, {"usb Show"}},  {4, 4, {"disc Show"}},
        {2, 0, {"sd Show"}},  {9, 0, {"dvbt Show"}}, {5, 1, {}},
    };
    for (const Case& c : cases) {
        SetMedia(c.mediaType, 0);
        Ui().ViewID = c.view;
        Shown(13);
        Up(50, 60);
        EXPECT_EQ(Take(), c.expected) << "view " << int(c.view);
    }
    // The iPod in front with its video shown takes the iPod bar.
    Settings().byFrontSource = 16;
    Osd().m_byVideoOverlayShown = 1;
    Shown(13);
    Up(1, 1);
    EXPECT_EQ(Take(), (Lines{"ipod Show"}));
}

TEST_F(OsdTouchDispatchTest, TouchesReloadTheAutoHideUnlessTheKeypadIsShown) {
    Shown(10, 0);
    Osd().m_byAutoHideCountdown = 7;
    Down(1, 1);
    EXPECT_EQ(Osd().m_byAutoHideCountdown, 100);
    EXPECT_EQ(Osd().m_byPenHeld, 1);
    Osd().m_byAutoHideCountdown = 7;
    Osd().m_byKeypadShown = 1;
    Up(1, 1);
    EXPECT_EQ(Osd().m_byAutoHideCountdown, 7);
    EXPECT_EQ(Osd().m_byPenHeld, 0);
}

// The UI manager forwards its touches while the OSD is shown; -1 closes the OSD.
TEST_F(OsdTouchDispatchTest, UiForwardsTouchesAndHidesOnPassThrough) {
    Shown(10, 0);
    Ui().TouchButtonDownProc(513, 1, At(11, 12));
    EXPECT_EQ(Take(), (Lines{"dvd OnTouch 11,12"}));
    Shown(2);
    Osd().m_byAutoHideCountdown = 50;
    Ui().TouchButtonDownProc(513, 1, At(11, 12));
    EXPECT_FALSE(Osd().IsOverlayShown());
    EXPECT_EQ(Osd().m_byAutoHideCountdown, 0);
}

}  // namespace
