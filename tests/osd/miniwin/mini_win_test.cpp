// The mini window on the overlay's surface with faked sources and the fake clock: the rows drawn by
// state, the text lines by kind, the buttons' short press, hold and release, the priority of the
// layers, collapsing and the tap that opens a video bar.
#include "osd/miniwin/mini_win.h"

#include <gtest/gtest.h>

#include "tests/osd/manager/osd_touch_fixture.h"
#include "tests/osd/miniwin/fake_mini_win_source.h"

namespace {

using Journal = std::vector<std::string>;

// Each case gets the window wired to the manager through the hook table and fed by m_src. Button
// commands are read back with m_src.Take(), whereas the inherited Take() reports what the other
// pages were asked to do.
class MiniWinTest : public osd_test::OsdTouchTest {
protected:
    void SetUp() override {
        OsdTouchTest::SetUp();
        m_hooks = MakeHooks();
        // The hooks ignore the control they are given, because the window is reached through its
        // single instance.
        m_hooks.miniWin = [](CDDrawControl&) -> CDDrawPage* { return CMiniWin::GetInstance(); };
        m_hooks.miniWinTopLayer = [](CDDrawControl&) -> uint32_t {
            return CMiniWin::GetInstance()->TopLayer();
        };
        m_hooks.miniWinRefresh = [](CDDrawControl&, BOOL all) { CMiniWin::GetInstance()->Refresh(all); };
        m_hooks.miniWinCompact = [](CDDrawControl&) -> BOOL { return CMiniWin::GetInstance()->Compact(); };
        // The table is handed over by address, so it is a member that lives as long as the fixture
        // rather than a local of SetUp.
        InstallOsdPages(kRows, &m_hooks);
        m_mini = CMiniWin::GetInstance();
        ASSERT_NE(m_mini, nullptr);
        // The source has to be in place before the first Show, which reads the state of the kind
        // it draws.
        m_mini->SetSource(&m_src);
        // Each skin is one solid colour not used by the others here, so a single pixel tells which
        // bitmap was drawn there.
        Skin(815, 0x101010, 394, 60);
        Skin(927, 0x200000, 110, 60);
        Skin(928, 0x210000, 110, 60);
        Skin(851, 0x300000, 85, 57);
        Skin(852, 0x310000, 85, 57);
        Skin(933, 0x400000, 17, 16);
        Skin(854, 0x500000, 85, 57);
        Skin(816, 0x600000, 77, 77);
        Skin(1425, 0x700000, 77, 66);
        Skin(822, 0x710000, 77, 66);
        Skin(918, 0x800000, 110, 60);
        Skin(921, 0x810000, 100, 45);
        Skin(930, 0x820000, 100, 44);
        Skin(857, 0x900000, 85, 57);
        Skin(860, 0x910000, 85, 57);
        Skin(949, 0xA00000, 23, 23);
        // The tuner and the HD radio scale FM frequencies differently: 101100 here and 1011 for
        // kind 6 both stand for 101.1 MHz.
        m_src.states[1] = {.present = true, .band = 0, .freq = 101100, .name = {}, .title = {}};
        m_src.states[5] = {.present = true,
                           .uiState = 2,
                           .mediaType = 2,
                           .fileNo = 2,
                           .fileTotal = 9,
                           .name = {},
                           .title = u"song"};
        m_src.states[6] = {.present = true, .band = 0, .freq = 1011, .name = {}, .title = {}};
        m_src.call.state = 2;
        m_src.call.name = u"Ann";
        Drain();
    }
    void TearDown() override {
        // The window goes first, while the overlay set up by the base fixture still exists.
        CDDrawPage::DestroyPage(m_mini);
        OsdTouchTest::TearDown();
    }
    // No tick runs between press and release, so this is a short press and cannot turn into a
    // hold.
    void Tap(int x, int y) {
        Down(x, y);
        Up(x, y);
    }
    // The lines of the text panel as "text@left,top".
    Journal Texts() {
        // The composed lines are read before they become pixels, so wording and position are
        // checked without depending on a font. The right and bottom edges are not part of the
        // result.
        Journal out;
        for (const MiniWinTextLine& l : m_mini->ComposeText())
            out.push_back(platform::os::ToUtf8(l.text) + "@" + std::to_string(l.rect.left) + "," +
                          std::to_string(l.rect.top));
        return out;
    }

    OsdPageHookTable m_hooks;
    FakeMiniWinSource m_src;
    CMiniWin* m_mini = nullptr;
};

TEST_F(MiniWinTest, TheTunerStripDrawsItsRowsAndMarkByPreset) {
    ASSERT_TRUE(m_mini->Show(1, 0, 0, 0));
    EXPECT_TRUE(Osd().IsOverlayShown());
    EXPECT_TRUE(Osd().IsMiniWinShown());
    EXPECT_EQ(Osd().GetOsdMode(), 14);
    EXPECT_EQ(DrawnAt(628, 15), 0x101010u);   // background
    EXPECT_EQ(DrawnAt(240, 15), 0x200000u);   // tuner icon
    EXPECT_EQ(DrawnAt(352, 16), 0x300000u);   // previous
    EXPECT_EQ(DrawnAt(700, 16), 0x500000u);   // next
    EXPECT_EQ(DrawnAt(760, 80), 0x600000u);   // collapse
    EXPECT_EQ(DrawnAt(510, 22), 0x101010u);   // no preset: no mark
    EXPECT_EQ(DrawnAt(400, 200), kColorKey);  // transparent below
    m_src.states[1].preset = 3;
    // The last argument is 1 because with 0 the same kind in the same form redraws only its text,
    // and the preset mark is a bitmap.
    ASSERT_TRUE(m_mini->Show(1, 0, 0, 1));
    EXPECT_EQ(DrawnAt(510, 22), 0x400000u);
    EXPECT_EQ(m_mini->WindowRect().left, 232);
    EXPECT_EQ(Osd().m_rcTouch.right, 797);
}

// The lines depend on the kind, its state and, for some kinds, on area and model. File numbers
// count from zero, so fileNo 2 of 9 reads "3/9"; bands do too, so band 2 is FM3, and band 3 is
// where AM begins. Tuner area 1 shows 101100 with two decimals, as 101.10MHz, and area 0 with one.
TEST_F(MiniWinTest, TheTextPanelLinesByKindAndState) {
    struct Case {
        std::string name;
        uint8_t kind;
        uint8_t param;
        MiniWinSourceState state;
        uint8_t tunerArea, model, saleArea;
        // The order counts as well, since the whole journal is compared; an empty list means that
        // the panel stays blank.
        Journal lines;
    };
    // The cases share one window and its layers, so the kinds of layer 1 come first, then 16 on
    // layer 3 and 17 on layer 5. A tuner row placed after a call row could end up waiting beneath
    // the call.
    const Case cases[] = {
        {"fm area 1",
         1,
         0,
         {.present = true, .band = 0, .freq = 101100, .name = {}, .title = {}},
         1,
         0,
         0,
         {"FM1@435,18", "101.10MHz@485,42"}},
        {"fm area 0 preset",
         1,
         0,
         {.present = true, .preset = 4, .band = 2, .freq = 101100, .name = {}, .title = {}},
         0,
         0,
         0,
         {"FM3@435,18", "101.1MHz@485,42", "Preset4@530,20"}},
        {"am",
         1,
         0,
         {.present = true, .band = 3, .freq = 1008, .name = {}, .title = {}},
         1,
         0,
         0,
         {"AM1@435,18", "1008KHz@485,42"}},
        {"no tuner view", 1, 0, {.present = false, .name = {}, .title = {}}, 1, 0, 0, {}},
        {"disc playing",
         5,
         0,
         {.present = true,
          .uiState = 2,
          .mediaType = 2,
          .fileNo = 2,
          .fileTotal = 9,
          .name = {},
          .title = u"song"},
         0,
         0,
         0,
         {"3/9@550,18", "song@520,40"}},
        {"disc ui state 4",
         5,
         0,
         {.present = true, .uiState = 4, .mediaType = 2, .fileTotal = 9, .name = {}, .title = {}},
         0,
         0,
         0,
         {}},
        {"usb ui state 6",
         2,
         0,
         {.present = true, .uiState = 6, .mediaType = 2, .fileTotal = 9, .name = {}, .title = {}},
         0,
         0,
         0,
         {}},
        {"dvd",
         5,
         0,
         {.present = true, .uiState = 2, .mediaType = 1, .fileTotal = 9, .name = {}, .title = {}},
         0,
         0,
         0,
         {}},
        {"sd",
         4,
         0,
         {.present = true, .uiState = 2, .fileNo = 3, .fileTotal = 7, .name = {}, .title = u"a"},
         0,
         0,
         0,
         {"3/7@550,18", "a@520,40"}},
        {"sd ui state 0",
         4,
         0,
         {.present = true, .uiState = 0, .fileNo = 3, .fileTotal = 7, .name = {}, .title = {}},
         0,
         0,
         0,
         {}},
        {"ipod",
         3,
         0,
         {.present = true, .name = u"1 of 5", .title = u"t"},
         0,
         0,
         0,
         {"1 of 5@550,18", "t@520,40"}},
        {"ipod text off",
         3,
         0,
         {.present = true, .textOff = true, .name = u"1 of 5", .title = {}},
         0,
         0,
         0,
         {}},
        {"hd digital",
         6,
         0,
         {.present = true,
          .preset = 2,
          .band = 1,
          .freq = 1011,
          .hdStatus = 1,
          .hdProgram = 1,
          .name = u"WXYZ",
          .title = {}},
         0,
         0,
         0,
         {"FM2@455,17", "101.1MHz@432,42", "WXYZ-HD2  @551,42", "Preset2@530,20"}},
        {"hd without name, preset 11",
         6,
         0,
         {.present = true, .preset = 11, .band = 3, .freq = 810, .hdStatus = 1, .name = {}, .title = {}},
         0,
         0,
         0,
         {"AM@455,17", "810KHz@432,42", "HD1  @551,42"}},
        {"hd program 9",
         6,
         0,
         {.present = true, .band = 0, .freq = 1011, .hdStatus = 1, .hdProgram = 9, .name = {}, .title = {}},
         0,
         0,
         0,
         {"FM1@455,17", "101.1MHz@432,42"}},
        {"dab",
         7,
         0,
         {.present = true, .preset = 5, .band = 1, .name = {}, .title = u"Radio X"},
         0,
         0,
         0,
         {"DAB2@435,18", "Radio X@485,42", "5@530,20"}},
        {"pandora",
         8,
         0,
         {.present = true, .name = u"Jazz", .title = u"Tune"},
         0,
         0,
         0,
         {"Jazz@550,18", "Tune@520,40"}},
        {"dvb-t", 10, 0, {.present = true, .name = u"Ch 5", .title = {}}, 0, 0, 0, {"Ch 5@435,18"}},
        {"satellite",
         11,
         0,
         {.present = true, .preset = 7, .band = 0, .name = {}, .title = u"Hits"},
         0,
         0,
         0,
         {"SiriusXM1@435,18", "Hits@485,42", "Preset7@535,20"}},
        {"bt audio", 9, 0, {.present = true, .name = {}, .title = {}}, 0, 0, 0, {}},
        {"traffic", 16, 0, {}, 0, 0, 0, {"Receiving Traffic Announce@350,30"}},
        {"alarm", 16, 1, {}, 0, 0, 0, {"Alarm Information@350,30"}},
        {"dab traffic", 16, 2, {}, 0, 0, 0, {"Receiving Traffic Announce@350,30"}},
        {"incoming", 17, 0, {}, 0, 0, 0, {"InComing Call@460,16", "Ann@460,40"}},
        {"talking", 17, 1, {}, 0, 0, 0, {"Talk Time@345,15", "01:02:03         Ann@345,40"}},
        {"calling model 2 area 4", 17, 2, {}, 0, 2, 4, {"Calling...@345,15", "Ann@345,40"}},
        {"calling elsewhere", 17, 2, {}, 0, 2, 1, {}},
    };
    // Kind 17 takes its name and talk time from the call, not from states[17]; 1, 2 and 3 become
    // "01:02:03".
    m_src.call = {.state = 2, .name = u"Ann", .hours = 1, .minutes = 2, .seconds = 3};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_src.states[c.kind] = c.state;
        m_src.tunerArea = c.tunerArea;
        m_src.model = c.model;
        m_src.saleArea = c.saleArea;
        // The last argument is 1 because neighbouring cases often share kind and form and differ
        // only in state.
        ASSERT_TRUE(m_mini->Show(c.kind, 0, c.param, 1));
        EXPECT_EQ(Texts(), c.lines);
    }
}

// While a scan is marked as started and running, the scanning text takes the place of the channel
// name, so "Ch 5" must not appear.
TEST_F(MiniWinTest, DvbtShowsScanningWhileAnOsdScanRuns) {
    m_src.states[10] = {.present = true, .name = u"Ch 5", .title = {}};
    Osd().m_dwDvbtScanStarted = 1;
    Osd().m_dwDvbtScanRunning = 1;
    ASSERT_TRUE(m_mini->Show(10, 0, 0, 0));
    EXPECT_EQ(Texts(), Journal{"Scanning Channel@435,18"});
}

// The bitmap is 867 plus the icon for icons 0 to 50: icon 1 draws 868 and icon 50 draws 917.
// Anything outside, such as 51 or -3, falls back to 867.
TEST_F(MiniWinTest, GuidanceIconOutsideItsRangeDrawsTheFirst) {
    Skin(867, 0xB00000, 70, 50);
    Skin(868, 0xB10000, 70, 50);
    Skin(917, 0xB20000, 70, 50);
    // This is 867 + 51, the bitmap an unchecked icon 51 would reach. Its own colour makes a
    // missing upper bound visible.
    Skin(918, 0xB30000, 70, 50);
    struct Case {
        int32_t icon;
        uint32_t colour;
    };
    for (const Case c : {Case{1, 0xB10000u}, Case{50, 0xB20000u}, Case{51, 0xB00000u}, Case{-3, 0xB00000u}}) {
        SCOPED_TRACE(c.icon);
        m_src.guidance = {.present = true, .icon = c.icon, .text1 = u"Turn", .text2 = u"Main St"};
        ASSERT_TRUE(m_mini->Show(15, 0, 0, 1));
        EXPECT_EQ(DrawnAt(345, 16), c.colour);
    }
    EXPECT_EQ(Texts(), (Journal{"Turn@423,17", "Main St@423,44"}));
}

// A kind without rows is refused before a layer is added, the overlay is shown or the touch region
// is switched on.
TEST_F(MiniWinTest, KindsWithoutLayoutChangeNothing) {
    EXPECT_FALSE(m_mini->Show(18, 0, 0, 0));
    EXPECT_FALSE(m_mini->Show(255, 1, 0, 1));
    EXPECT_TRUE(m_mini->Layers().Empty());
    EXPECT_FALSE(Osd().IsMiniWinShown());
    EXPECT_FALSE(g_bTouchRegionActive);
    ASSERT_TRUE(m_mini->Show(1, 0, 0, 0));
    // Show(0) is refused and the tuner stays on screen, but only until the next full refresh,
    // which then closes the window; the case on closing layers covers that.
    EXPECT_FALSE(m_mini->Show(0, 0, 0, 0));
    EXPECT_EQ(m_mini->Kind(), 1);
}

// A held button sends its hold key once, however many ticks follow, and no short key on release:
// holding previous gives key 4 and not also key 2. The two directions differ on release, where
// only next beeps again.
TEST_F(MiniWinTest, TunerButtonsShortHoldOnceAndRelease) {
    // The icon case expects "open 5", which is this default view and not the current view ID of 1.
    m_src.defaultView = 5;
    m_src.viewId = 1;
    ASSERT_TRUE(m_mini->Show(1, 0, 0, 0));
    struct Case {
        std::string name;
        int x;
        int holdTicks;
        Journal journal;
    };
    const Case cases[] = {
        {"previous short", 390, 0, {"beep 0", "key 1 2 0"}},
        {"next short", 680, 0, {"beep 0", "key 1 1 0"}},
        {"previous held: hold once, silent release", 390, 15, {"beep 0", "key 1 4 0"}},
        {"next held: hold once, release beeps", 680, 15, {"beep 0", "key 1 3 0", "beep 0"}},
        {"icon opens the source view", 280, 0, {"beep 0", "open 5"}},
        {"preset mark does nothing", 514, 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Drops what the previous case left behind, so each journal covers one press.
        m_src.Take();
        // The mark's bitmap is 16 high and covers y 22, so it ends above 40; its press has to land
        // higher than those on the buttons.
        const int y = c.x == 514 ? 28 : 40;
        Down(c.x, y);
        // Pressed() is the index of the row under the finger, counted from the background as row
        // 0; 255 means none.
        EXPECT_EQ(m_mini->Pressed(), c.x == 514 ? 3 : (c.x == 280 ? 1 : (c.x == 390 ? 2 : 4)));
        Tick(c.holdTicks);
        Up(c.x, y);
        EXPECT_EQ(m_src.Take(), c.journal);
        // Checked after every release, as a hold that left the seek flag set would carry over into
        // the next press.
        EXPECT_FALSE(Osd().IsHoldSeek());
        EXPECT_EQ(m_mini->Pressed(), 255);
    }
}

// One x position means different things by kind: 390 is play on a disc but previous on a radio.
// Holding differs too: disc next sends its only key on release, Bluetooth next sends one key when
// the hold starts and another on release, and HD next sends nothing more when let go. An iPod
// without a play state answers with beep 1 and no key.
TEST_F(MiniWinTest, OtherKindsButtonsAndBeeps) {
    struct Case {
        std::string name;
        uint8_t kind;
        uint8_t playState;
        int x;
        int holdTicks;
        Journal journal;
    };
    // The collapse case has to stay last, since the check after the loop relies on the window
    // still being compact.
    const Case cases[] = {
        {"disc play", 5, 2, 390, 0, {"key 5 17 2"}},
        {"disc previous", 5, 2, 470, 0, {"key 5 21 2"}},
        {"disc next held acts on release only", 5, 2, 680, 15, {"key 5 20 2"}},
        {"sd next", 4, 2, 680, 0, {"key 4 20 2"}},
        {"dab next", 7, 0, 680, 0, {"key 7 3 0"}},
        {"pandora down", 8, 1, 470, 0, {"key 8 5 0"}},
        {"satellite previous", 11, 0, 390, 0, {"key 11 21 2"}},
        {"bt stop", 9, 2, 570, 0, {"key 9 17 4"}},
        {"bt next held", 9, 2, 680, 15, {"beep 0", "key 9 22 1", "beep 0", "key 9 22 2"}},
        {"ipod paused previous held", 3, 2, 470, 15, {"beep 0", "key 3 6 0", "beep 0", "key 3 7 0"}},
        {"ipod play", 3, 1, 390, 0, {"beep 0", "key 3 1 0"}},
        {"ipod play without state", 3, 0, 390, 0, {"beep 1"}},
        {"hd next held: silent release", 6, 0, 680, 15, {"beep 0", "key 6 3 0"}},
        {"hd previous", 6, 0, 390, 0, {"beep 0", "key 6 2 0"}},
        {"dvb-t next", 10, 0, 680, 0, {"beep 0", "dvbt 1"}},
        {"collapse", 7, 0, 757, 0, {"beep 0"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_src.states[c.kind] = {.present = true, .playState = c.playState, .name = {}, .title = {}};
        ASSERT_TRUE(m_mini->Show(c.kind, 0, 0, 1));
        // Taken after Show, so anything journalled while drawing does not count as part of the
        // press.
        m_src.Take();
        Down(c.x, 40);
        Tick(c.holdTicks);
        Up(c.x, 40);
        EXPECT_EQ(m_src.Take(), c.journal);
    }
    EXPECT_TRUE(m_mini->Compact());
}

// Either condition alone blocks the step, yet the beep still sounds. The step itself is covered by
// the "dvb-t next" case above.
TEST_F(MiniWinTest, DvbtButtonsBeepButStepOnlyWithAPictureAndNoScan) {
    m_src.states[10] = {.present = true, .name = {}, .title = {}};
    ASSERT_TRUE(m_mini->Show(10, 0, 0, 0));
    m_src.dvbtDisplay = false;
    Tap(390, 40);
    EXPECT_EQ(m_src.Take(), Journal{"beep 0"});
    // The picture is switched back on first, so that the scan is the only thing left to block the
    // step.
    m_src.dvbtDisplay = true;
    Osd().SetDvbtScanning(1);
    Osd().m_dwDvbtScanStarted = 1;
    Tap(390, 40);
    EXPECT_EQ(m_src.Take(), Journal{"beep 0"});
}

// Collapsing changes the form but not the kind or its layer, so the second tap brings back the
// same traffic window. Both taps use one point, (757, 40), which lies within the collapse button
// and within the icon's touch area.
TEST_F(MiniWinTest, CollapseToTheIconAndOpenAgain) {
    ASSERT_TRUE(m_mini->ShowLayer(16, 0, 0, 0));
    EXPECT_EQ(DrawnAt(650, 30), 0x820000u);  // cancel
    Tap(757, 40);
    EXPECT_TRUE(m_mini->Compact());
    EXPECT_EQ(m_mini->Kind(), 16);
    EXPECT_EQ(Osd().m_rcTouch.left, 719);
    EXPECT_EQ(Osd().m_rcTouch.top, 1);
    EXPECT_EQ(Osd().m_rcTouch.bottom, 78);
    EXPECT_EQ(DrawnAt(730, 20), 0x700000u);  // the open icon
    // The place of the cancel button is back to the transparent key colour, so the picture below
    // shows through again.
    EXPECT_EQ(DrawnAt(650, 30), kColorKey);
    Tap(757, 40);
    EXPECT_FALSE(m_mini->Compact());
    EXPECT_EQ(m_mini->Kind(), 16);
    EXPECT_EQ(DrawnAt(650, 30), 0x820000u);
    // Each tap beeps once and sends no source key, as collapsing concerns the window alone.
    EXPECT_EQ(m_src.Take(), (Journal{"beep 0", "beep 0"}));
}

TEST_F(MiniWinTest, ATunerWindowWaitsUnderACallAndShowsWhenTheCallEnds) {
    ASSERT_TRUE(m_mini->Show(17, 0, 0, 0));
    EXPECT_EQ(DrawnAt(240, 15), 0x800000u);
    // Show returns true although the call stays on screen: the result says that the kind was
    // accepted, not that it is visible.
    ASSERT_TRUE(m_mini->Show(1, 0, 0, 0));
    EXPECT_EQ(m_mini->Kind(), 17);
    EXPECT_EQ(DrawnAt(240, 15), 0x800000u);
    EXPECT_EQ(m_mini->Layers().Top(), 5);
    EXPECT_TRUE(m_mini->Layers().Contains(1));
    // State 2 keeps the call window open when polled; state 6 below ends it, which uncovers layer
    // 1.
    m_src.call.state = 2;
    m_mini->Poll();
    EXPECT_EQ(m_mini->Kind(), 17);
    m_src.call.state = 6;
    Osd().PollMiniWin();
    EXPECT_EQ(m_mini->Kind(), 1);
    EXPECT_EQ(DrawnAt(240, 15), 0x200000u);
    EXPECT_EQ(m_mini->CallParam(), 255);
    // A call that ends by itself leaves no dismissed mark, unlike one ended with the window's
    // button.
    EXPECT_EQ(m_mini->CallDismissed(), 0u);
}

TEST_F(MiniWinTest, AnswerRejectAndTheDismissedMark) {
    ASSERT_TRUE(m_mini->Show(1, 0, 0, 0));
    ASSERT_TRUE(m_mini->Show(17, 0, 0, 0));
    Tap(400, 40);  // answer
    EXPECT_EQ(m_src.Take(), (Journal{"beep 0", "key 17 14 2"}));
    // Answering moves the window from parameter 0 to 1, the talking form, without waiting for the
    // source to report a new call state.
    EXPECT_EQ(m_mini->Param(), 1);
    EXPECT_EQ(m_mini->CallParam(), 1);
    Tap(650, 40);  // end
    EXPECT_EQ(m_src.Take(), (Journal{"beep 0", "key 17 15 2"}));
    // The source still reports call state 2 here, so it is the button that closes layer 5 and
    // brings the tuner back, not a poll that saw the call end.
    EXPECT_EQ(m_mini->Kind(), 1);
    EXPECT_EQ(m_mini->CallDismissed(), 1u);
}

TEST_F(MiniWinTest, TheSameKindInTheSameFormRedrawsOnlyItsText) {
    ASSERT_TRUE(m_mini->Show(1, 0, 0, 0));
    // A marker pixel well away from the strip: redrawing the text leaves it alone, while a full
    // draw clears the surface to the key colour and wipes it out.
    Osd().DrawingSurface()->View().Set(100, 300, 0x123456);
    ASSERT_TRUE(m_mini->Show(1, 0, 0, 0));
    EXPECT_EQ(DrawnAt(100, 300), 0x123456u);
    ASSERT_TRUE(m_mini->Show(1, 1, 0, 0));  // another form: drawn in full
    EXPECT_EQ(DrawnAt(100, 300), kColorKey);
}

TEST_F(MiniWinTest, TheTickRedrawsOnTheRefreshFlagAndClearsIt) {
    ASSERT_TRUE(m_mini->Show(1, 0, 0, 0));
    // A changed state alone draws nothing; the source must also raise the refresh flag of that
    // kind.
    m_src.states[1].preset = 2;
    Tick();
    EXPECT_EQ(DrawnAt(510, 22), 0x101010u);  // no flag: not redrawn
    m_src.refresh[1] = 1;
    Tick();
    EXPECT_EQ(DrawnAt(510, 22), 0x400000u);
    // The flag is cleared once it has been served, otherwise every later tick would draw again.
    EXPECT_EQ(m_src.refresh[1], 0u);
}

// A reset leaves layer 3 on screen but closes a window that has nothing beyond layer 1.
TEST_F(MiniWinTest, ResetOsdKeepsTheInterruptLayersOnly) {
    ASSERT_TRUE(m_mini->ShowLayer(16, 0, 0, 0));
    Osd().ResetOsd();
    EXPECT_TRUE(Osd().IsOverlayShown());
    EXPECT_EQ(m_mini->Kind(), 16);
    EXPECT_EQ(DrawnAt(650, 30), 0x820000u);
    // The traffic layer has to go first, because the second reset would otherwise keep the overlay
    // up for it.
    m_mini->CloseLayer(3, 1);
    ASSERT_TRUE(m_mini->Show(1, 0, 0, 0));
    Osd().ResetOsd();
    EXPECT_FALSE(Osd().IsOverlayShown());
}

// Closing the top layer shows the next one down, and closing the last one hides the overlay.
// Closing a layer that is not open leaves the window as it is.
TEST_F(MiniWinTest, ClosingLayersBringsBackTheNextAndClosesTheLast) {
    ASSERT_TRUE(m_mini->Show(1, 0, 0, 0));
    ASSERT_TRUE(m_mini->ShowLayer(16, 0, 1, 0));
    EXPECT_EQ(m_mini->TrafficParam(), 1);
    m_mini->CloseLayer(2, 1);  // accepted, nothing else changes
    EXPECT_EQ(m_mini->Kind(), 16);
    m_mini->CloseLayer(4, 1);  // not open
    EXPECT_EQ(m_mini->Kind(), 16);
    m_mini->CloseLayer(3, 1);
    EXPECT_EQ(m_mini->Kind(), 1);
    // The parameter belongs to the open traffic layer and returns to 0 when that layer closes.
    EXPECT_EQ(m_mini->TrafficParam(), 0);
    m_mini->CloseLayer(1, 1);
    EXPECT_EQ(m_mini->Kind(), 0);
    EXPECT_FALSE(Osd().IsOverlayShown());
    // Layer 1 without a source to show closes as an empty set does.
    ASSERT_TRUE(m_mini->Show(1, 0, 0, 0));
    // Show(0) leaves layer 1 with no kind to draw; the full refresh finds that and closes the
    // window.
    m_mini->Show(0, 0, 0, 0);
    m_mini->Refresh(1);
    EXPECT_EQ(m_mini->Kind(), 0);
    EXPECT_FALSE(Osd().IsOverlayShown());
    EXPECT_FALSE(Osd().IsMiniWinShown());
}

// The current view decides which bar opens, not the kind in the strip: with kind 10 shown
// throughout, view 8 opens the DVB-T bar and view 2 the SD bar. Navigation on top or a
// switched-off video suppresses it.
TEST_F(MiniWinTest, ATapBelowOpensThePlayingVideosBarButNotUnderNavigation) {
    m_src.tap = {.windowPresent = true};
    m_src.viewId = 8;
    ASSERT_TRUE(m_mini->Show(10, 0, 0, 0));
    // Clears the page journal of what showing the window produced, so the next Take() holds the
    // tap's effect alone.
    Take();
    Tap(400, 300);
    EXPECT_EQ(Take(), Journal{"dvbt Show"});
    m_src.naviOnTop = true;
    Tap(400, 300);
    EXPECT_EQ(Take(), Journal{});
    // Each obstacle is lifted before the next is set, so every empty journal has a single cause.
    m_src.naviOnTop = false;
    m_src.tap.videoOff = true;
    Tap(400, 300);
    EXPECT_EQ(Take(), Journal{});
    m_src.tap.videoOff = false;
    m_src.viewId = 2;
    Tap(400, 300);
    EXPECT_EQ(Take(), Journal{"sd Show"});
}

TEST_F(MiniWinTest, TheTickWithNothingPressedRunsNoButton) {
    ASSERT_TRUE(m_mini->Show(1, 0, 0, 0));
    // The touch state is set by hand without a press, so the ticks run while no row is pressed.
    // The 255 that stands for "none" must not be used as a row index then.
    Osd().m_dwTouchState = 4;
    Tick(3);
    EXPECT_EQ(m_src.Take(), Journal{});
}

}  // namespace
