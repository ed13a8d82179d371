// The DVD bar on the overlay's surface with a recording disc view: its main bar's drawing and flags,
// the options and more options, the menu pad with the video processor's keypad registers, and the
// direct-entry keypad with its entry editor and the remote's keys.
#include "osd/bars/dvd_bar.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "protocol/mcu/protocol.h"
#include "protocol/mpeg/mpeg_link.h"
#include "protocol/video/tw_ctrl.h"
#include "tests/osd/bars/video_bar_fixture.h"

namespace {

using osd_test::VideoBarTest;

// The main bar's button bitmaps lie at y 375 and are 66 high, so they cover 375 to 440 and a tap
// at 404 lands inside. The options and more options are tapped at the same height.
constexpr int kRowY = 404;
constexpr uint32_t kParkingRule = 1u << 1;  // video options: no video while moving
constexpr int kPlayX = 50, kKeyPadX = 142, kMenuX = 654, kOptionX = 748;
// Keypad rows' centres.
constexpr int kKeyX[] = {0, 452, 582, 712, 452, 582, 712, 452, 582, 712, 582, 307, 307, 712, 718, 307};
// The index is the keypad row. Rows 1 to 9 type their own digit, 10 types 0, 11 picks title mode,
// 12 chapter mode, 13 is OK and 14 deletes the last digit. Entry 0 only fills the place, so that
// row numbers can be used unshifted.
constexpr int kKeyY[] = {0, 203, 203, 203, 266, 266, 266, 330, 330, 330, 393, 266, 203, 393, 128, 393};

// Each skin bitmap gets a solid colour of its own, so reading one pixel inside a button tells
// which bitmap was drawn there. The recorded keys, beeps, lines and register writes are emptied by
// reading them, so a test reads once to discard and again to check.
class DvdBarTest : public VideoBarTest {
protected:
    // The base fixture comes first because the skins, the disc data and the recorders used below
    // belong to it. What the set-up itself recorded is thrown away at the end, so a test starts
    // with empty records.
    void SetUp() override {
        VideoBarTest::SetUp();
        m_bar = CDvdBar::GetInstance();
        ASSERT_NE(m_bar, nullptr);
        Skin(1011, 0x101010, 800, 151);
        Skin(1082, 0x200000, 85, 66);   // play
        Skin(1100, 0x210000, 85, 66);   // pause
        Skin(1085, 0x300000, 85, 66);   // key pad
        Skin(1087, 0x320000, 85, 66);   // key pad, no menu
        Skin(1462, 0x400000, 125, 56);  // title / chapter
        Skin(1465, 0x430000, 125, 56);  // selected
        // A disc of 12 titles; the fourth title has 8 chapters.
        Mpeg().m_wTitleCount = 12;
        // Title 4 is the current one, so chapter entries are measured against 8 and title entries
        // against 12. Tests that go to a chapter expect this 4 in the request.
        Mpeg().m_wTitleNo = 4;
        Mpeg().m_wChapterCount = 8;
        Drain();
        RegisterSets();
    }
    // The page is destroyed before the base fixture is torn down, while the things the base set up
    // are still there.
    void TearDown() override {
        CDDrawPage::DestroyPage(m_bar);
        VideoBarTest::TearDown();
    }
    // ASSERT needs a function returning void, and a failure here leaves only this helper: the
    // calling test carries on with its next line.
    void ShowBar() {
        ASSERT_TRUE(m_bar->Show(0, 0, 0));
        Drain();
    }
    void TapKey(int row) { Tap(kKeyX[row], kKeyY[row]); }
    // Takes requests until the link answers 0, one vector for each, cut to the length returned.
    // This empties the link, so calling it without using the result discards earlier requests.
    std::vector<std::vector<uint8_t>> LinkRequests() {
        std::vector<std::vector<uint8_t>> out;
        uint8_t buf[252];
        while (uint32_t n = m_root->m_pMpegLink->TakeNextRequest(buf, sizeof buf))
            out.emplace_back(buf, buf + n);
        return out;
    }
    CDvdBar* m_bar = nullptr;
};

// The button shows what a tap would do: play state 2 gives the pause bitmap, 3 and 4 give play.
// The key pad has its menu look for menu states 1 and 2 and the no-menu look for 0.
TEST_F(DvdBarTest, MainBarFollowsPlayStateAndMenuState) {
    struct Case {
        uint8_t playState;
        uint8_t menu;
        uint32_t playColour;
        uint32_t keyPadColour;
    };
    const Case cases[] = {{2, 0, 0x210000, 0x320000}, {3, 1, 0x200000, 0x300000}, {4, 2, 0x200000, 0x300000}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.playState) << " menu " << int(c.menu));
        Mpeg().m_byPlayState = c.playState;
        Mpeg().m_byMenuState = c.menu;
        ShowBar();
        EXPECT_EQ(Osd().m_byOsdMode, 10);
        EXPECT_EQ(Osd().m_byVideoBarKind, 0);
        EXPECT_EQ(Osd().m_bySubBar, 0);
        EXPECT_EQ(DrawnAt(0, 335), 0x101010u);
        EXPECT_EQ(DrawnAt(12, 375), c.playColour);
        EXPECT_EQ(DrawnAt(104, 375), c.keyPadColour);
    }
}

TEST_F(DvdBarTest, TheButtonsAreTheDiscViewsKeys) {
    // A key is compared as a pair of code and second value. Reading the keys empties the record,
    // so a case sees only what its own tap sent.
    struct Case {
        int x, y;
        std::vector<BarKey> keys;
    };
    const Case cases[] = {{kPlayX, kRowY, {{17, 2}}},
                          {kMenuX, kRowY, {{52, 2}}},
                          {236, kRowY, {{21, 2}}},
                          {562, kRowY, {{20, 2}}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.x);
        ShowBar();
        Tap(c.x, c.y);
        EXPECT_EQ(Keys(), c.keys);
        EXPECT_EQ(Beeps(), std::vector<int>{0});
    }
    // Options: repeat, audio, subtitle, angle.
    const Case options[] = {
        {157, kRowY, {{27, 2}}}, {287, kRowY, {{53, 2}}}, {417, kRowY, {{54, 2}}}, {547, kRowY, {{55, 2}}}};
    for (const Case& c : options) {
        SCOPED_TRACE(c.x);
        ASSERT_TRUE(m_bar->ShowOptions());
        // ShowOptions is called directly, without the draining that ShowBar does, so keys recorded
        // earlier are dropped here.
        Keys();
        Tap(c.x, c.y);
        EXPECT_EQ(Keys(), c.keys);
    }
    // Without the disc view nothing acts.
    ShowBar();
    // The pointer is put back before the end of the test. Only EXPECT checks stand in between, so
    // a failed one still reaches the restoring line.
    ViewBase* disc = m_ui->m_pMpegView;
    m_ui->m_pMpegView = nullptr;
    Tap(kPlayX, kRowY);
    Tap(kOptionX, kRowY);
    EXPECT_EQ(m_bar->CurrentSubBar(), CDvdBar::kMain);
    m_ui->m_pMpegView = disc;
    EXPECT_TRUE(Keys().empty());
}

// The same place means different things by sub-bar: x 748 opens the options from the main bar and
// is Back on the options, while Back on the more options is at x 50. The last check covers the
// whole walk: changing sub-bars sends the disc view no key.
TEST_F(DvdBarTest, OptionAndBackWalkTheSubBars) {
    ShowBar();
    Tap(kOptionX, kRowY);
    EXPECT_EQ(m_bar->CurrentSubBar(), CDvdBar::kOptions);
    EXPECT_EQ(Osd().m_bySubBar, 1);
    Tap(654, kRowY);  // more
    EXPECT_EQ(m_bar->CurrentSubBar(), CDvdBar::kMoreOptions);
    Tap(50, kRowY);  // back to options
    EXPECT_EQ(m_bar->CurrentSubBar(), CDvdBar::kOptions);
    Tap(kOptionX, kRowY);  // back
    EXPECT_EQ(m_bar->CurrentSubBar(), CDvdBar::kMain);
    EXPECT_TRUE(Keys().empty());
}

TEST_F(DvdBarTest, TheOptionsRepeatValueFollowsThePlayMode) {
    struct Case {
        uint8_t playMode;
        uint8_t repeat;
        uint32_t text;
    };
    // Modes 0, 3, 4 and 7 come back unchanged as the repeat mode, but 0x0D becomes 5 and 0x1A
    // becomes 2, so the value cannot simply be copied.
    const Case cases[] = {{0, 0, 3009},    {3, 3, 3071},    {4, 4, 3022},
                          {0x0D, 5, 3023}, {0x1A, 2, 3071}, {7, 7, 3071}};
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.playMode));
        Mpeg().m_byPlayMode = c.playMode;
        ASSERT_TRUE(m_bar->ShowOptions());
        EXPECT_EQ(m_bar->RepeatMode(), c.repeat);
    }
    // Different values draw differently in the value box.
    auto box = [this] {
        // Copies the pixels of x 105 to 209 and y 380 to 409 into a vector. The copy for mode 0
        // must be taken before the second ShowOptions draws over the same place; one differing
        // pixel is then enough.
        std::vector<uint32_t> px;
        for (int y = 380; y < 410; ++y)
            for (int x = 105; x < 210; ++x) px.push_back(DrawnAt(x, y));
        return px;
    };
    Mpeg().m_byPlayMode = 0;
    m_bar->ShowOptions();
    const auto off = box();
    Mpeg().m_byPlayMode = 4;
    m_bar->ShowOptions();
    EXPECT_NE(box(), off);
}

TEST_F(DvdBarTest, MoreOptionsWideScreenTogglesClosesAndSendsTheVideoGroup) {
    struct Case {
        uint32_t options;
        uint32_t after;
    };
    // Only bit 0 is the wide setting. Going from 3 to 2 shows that the tap flips that bit and
    // leaves bit 1 as it was.
    const Case cases[] = {{0, 1}, {1, 0}, {3, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.options);
        Settings().dwVideoOptions = c.options;
        ASSERT_TRUE(m_bar->ShowMoreOptions());
        EXPECT_EQ(m_bar->Wide(), c.options & 1);
        Drain();
        Tap(157, kRowY);
        EXPECT_EQ(m_bar->Wide(), c.after & 1);
        EXPECT_EQ(Settings().dwVideoOptions, c.after);
        EXPECT_FALSE(Osd().IsOverlayShown());
        uint8_t slot[kQueueSlotSize];
        bool group7 = false;
        // The queue is read to its end even after a match, because the read stands in the loop
        // condition. Nothing is then left over for the next case to find by mistake.
        while (m_root->m_pMcuTxQueue->QueueOutCopy(slot, sizeof slot))
            group7 = group7 || (slot[5] == 24 && slot[6] == 7);
        EXPECT_TRUE(group7);
    }
}

TEST_F(DvdBarTest, InformationTwiceShowsThePanelThenMoreOptionsAgain) {
    ASSERT_TRUE(m_bar->ShowMoreOptions());
    Drain();
    Tap(546, kRowY);
    EXPECT_EQ(Take(), (osd_test::Lines{"panel Info 0"}));
    EXPECT_EQ(Osd().m_byInfoPanelShown, 1);
    Tap(546, kRowY);
    EXPECT_EQ(Osd().m_byInfoPanelShown, 0);
    EXPECT_EQ(m_bar->CurrentSubBar(), CDvdBar::kMoreOptions);
    const auto lines = Take();
    // Drawing the more options again may record other lines too, so the two that matter are
    // counted instead of comparing the whole list.
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "panel Info 0"), 0);
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "strip Info 255"), 1);
}

// The bitmap follows the menu state as soon as the bar is shown, but the row is enabled or
// disabled only when the tick handles the menu flag. Until then a tap gives beep 0 and opens
// nothing; afterwards a disabled row gives beep 1.
TEST_F(DvdBarTest, KeyPadOutsideAMenuIsDisabledOnceTheMenuFlagIsHandled) {
    Mpeg().m_byMenuState = 0;
    ShowBar();
    EXPECT_EQ(DrawnAt(104, 375), 0x320000u);
    // Before the flag: the key beep and nothing.
    Tap(kKeyPadX, kRowY);
    EXPECT_EQ(Beeps(), std::vector<int>{0});
    EXPECT_EQ(m_bar->CurrentSubBar(), CDvdBar::kMain);
    Disc()->SetVideoFlag(kVideoFlagMenu, 1);
    m_bar->OnTimer();
    EXPECT_EQ(Disc()->GetVideoFlag(kVideoFlagMenu), 0);
    EXPECT_FALSE(m_bar->MainRowEnabled(3));
    Tap(kKeyPadX, kRowY);
    EXPECT_EQ(Beeps(), std::vector<int>{1});
    EXPECT_EQ(m_bar->CurrentSubBar(), CDvdBar::kMain);
    // The menu comes: enabled again, and the tap opens the menu pad in keypad mode.
    Mpeg().m_byMenuState = 1;
    Disc()->SetVideoFlag(kVideoFlagMenu, 1);
    m_bar->OnTimer();
    EXPECT_TRUE(m_bar->MainRowEnabled(3));
    EXPECT_EQ(DrawnAt(104, 375), 0x300000u);
    // Drops earlier register writes, so that the single one counted below is the one that entering
    // the menu pad makes.
    RegisterSets();
    Tap(kKeyPadX, kRowY);
    EXPECT_EQ(m_bar->CurrentSubBar(), CDvdBar::kMenuPad);
    EXPECT_EQ(RegisterSets().size(), 1u);
    EXPECT_EQ(m_root->m_pTWCtrl->ChecKeypadMode(), 1);
}

// Entering the menu pad writes one set of registers, and leaving by any of the three ways must
// write exactly one different set. A way out that missed it would leave the video processor in
// keypad mode.
TEST_F(DvdBarTest, EveryWayOutOfTheMenuPadRestoresTheRegisters) {
    struct Case {
        const char* name;
        int x, y;
        std::vector<BarKey> keys;
        uint8_t subBar;  // 255: closed
        bool shown;
    };
    const Case cases[] = {
        {"hide", 398, 350, {}, CDvdBar::kMenuPad, false},
        {"back", 142, kRowY, {}, CDvdBar::kMain, true},
        {"enter", 654, kRowY, {{17, 2}}, CDvdBar::kMenuPad, false},
    };
    Mpeg().m_byMenuState = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ShowBar();
        Tap(kKeyPadX, kRowY);
        ASSERT_EQ(m_bar->CurrentSubBar(), CDvdBar::kMenuPad);
        const auto in = RegisterSets();
        ASSERT_EQ(in.size(), 1u);
        Tap(c.x, c.y);
        EXPECT_EQ(Keys(), c.keys);
        const auto out = RegisterSets();
        ASSERT_EQ(out.size(), 1u) << "one restore";
        EXPECT_NE(out[0], in[0]);
        EXPECT_EQ(m_root->m_pTWCtrl->ChecKeypadMode(), 0);
        EXPECT_EQ(bool(Osd().IsOverlayShown()), c.shown);
        // The sub-bar is compared only while the overlay is up; for the two ways that hide it, the
        // table's sub-bar is not checked.
        if (c.shown) {
            EXPECT_EQ(m_bar->CurrentSubBar(), c.subBar);
        }
    }
    // The cursor keys leave keypad mode alone.
    ShowBar();
    Tap(kKeyPadX, kRowY);
    RegisterSets();
    const struct {
        int x, y;
        uint32_t key;
    } cursor[] = {{288, 419, 47}, {400, 394, 45}, {400, 440, 46}, {509, 419, 48}};
    for (const auto& c : cursor) {
        Tap(c.x, c.y);
        EXPECT_EQ(Keys(), (std::vector<BarKey>{{c.key, 2}}));
    }
    // The writes made on entering were taken before the cursor taps, so an empty record means that
    // none of the four taps wrote registers.
    EXPECT_TRUE(RegisterSets().empty());
    // After a volume strip the manager draws the menu pad again.
    Osd().m_byOsdMode = 10;
    EXPECT_TRUE(OsdPageHooks().dvdSubBar3(Osd()));
    EXPECT_EQ(m_bar->CurrentSubBar(), CDvdBar::kMenuPad);
}

// A digit is appended only if the new number stays within the total. With 12 titles, 1 then 3
// would make 13 and stays 1, while 1 then 2 makes 12. With 8 chapters a second 8 would make 88 and
// is refused. A single 0 is accepted.
TEST_F(DvdBarTest, TheEntryEditorRefusesNumbersAboveTheTotal) {
    struct Case {
        const char* name;
        bool titleMode;
        std::vector<int> rows;  // keypad rows tapped
        std::u16string entry;
    };
    const Case cases[] = {
        {"1", true, {1}, u"1/12"},
        {"1 3 refused", true, {1, 3}, u"1/12"},
        {"1 2", true, {1, 2}, u"12/12"},
        {"1 2 3 too long", true, {1, 2, 3}, u"12/12"},
        {"0", true, {10}, u"0/12"},
        {"1 2 clear", true, {1, 2, 14}, u"1/12"},
        {"clear all", true, {1, 14, 14}, u"/12"},
        {"chapter 9 refused", false, {9}, u"/8"},
        {"chapter 8", false, {8}, u"8/8"},
        {"chapter 8 8", false, {8, 8}, u"8/8"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Opening the keypad starts afresh in chapter mode with an empty entry, even when the case
        // before ended in title mode with digits typed.
        ASSERT_TRUE(m_bar->ShowKeypad());
        EXPECT_TRUE(m_bar->ChapterMode());
        EXPECT_EQ(m_bar->EntryText(), u"/8");
        if (c.titleMode) TapKey(11);
        EXPECT_EQ(bool(m_bar->TitleMode()), c.titleMode);
        for (int row : c.rows) TapKey(row);
        EXPECT_EQ(m_bar->EntryText(), c.entry);
    }
}

TEST_F(DvdBarTest, TitleAndChapterButtonsSwitchTheModeAndTheSelection) {
    ASSERT_TRUE(m_bar->ShowKeypad());
    EXPECT_EQ(DrawnAt(250, 180), 0x430000u);  // chapter selected
    EXPECT_EQ(DrawnAt(250, 243), 0x400000u);
    // Types a 1 in chapter mode first, so that the empty title entry below proves that switching
    // the mode clears the digits.
    TapKey(1);
    TapKey(11);
    EXPECT_TRUE(m_bar->TitleMode());
    EXPECT_FALSE(m_bar->ChapterMode());
    EXPECT_EQ(m_bar->EntryText(), u"/12");
    EXPECT_EQ(DrawnAt(250, 243), 0x430000u);
    EXPECT_EQ(DrawnAt(250, 180), 0x400000u);
    TapKey(12);
    EXPECT_EQ(m_bar->EntryText(), u"/8");
    EXPECT_EQ(DrawnAt(250, 180), 0x430000u);
    EXPECT_EQ(DrawnAt(250, 243), 0x400000u);
    // The entry box is light grey.
    EXPECT_EQ(DrawnAt(446, 114), 0xECECECu);
}

TEST_F(DvdBarTest, OkGoesToTheEnteredTitleOrChapterAndCloses) {
    struct Case {
        const char* name;
        bool titleMode;
        std::vector<int> rows;
        std::vector<uint8_t> request;
    };
    // The request holds 27, the title and the chapter. A title entry goes to chapter 1 of that
    // title; a chapter entry keeps the current title, here 4.
    const Case cases[] = {
        {"title 12", true, {1, 2}, {27, 12, 1}},
        {"chapter 7 of the current title", false, {7}, {27, 4, 7}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(m_bar->ShowKeypad());
        if (c.titleMode) TapKey(11);
        for (int row : c.rows) TapKey(row);
        LinkRequests();
        TapKey(13);
        EXPECT_EQ(LinkRequests(), (std::vector<std::vector<uint8_t>>{c.request}));
        EXPECT_FALSE(Osd().IsOverlayShown());
        EXPECT_FALSE(m_bar->TitleMode());
        EXPECT_FALSE(m_bar->ChapterMode());
    }
}

TEST_F(DvdBarTest, RemoteKeysDriveTheKeypad) {
    // 44 opens it, in chapter mode with the chapter button selected.
    EXPECT_TRUE(m_bar->KeypadKey(44));
    EXPECT_EQ(m_bar->CurrentSubBar(), CDvdBar::kKeypad);
    EXPECT_TRUE(Osd().IsKeypadShown());
    EXPECT_TRUE(m_bar->ChapterMode());
    EXPECT_EQ(DrawnAt(250, 180), 0x430000u);
    Drain();
    struct Step {
        uint32_t code;
        std::u16string entry;
        bool titleMode;
    };
    // Codes 32 to 40 used here stand for the digit plus 32, so 34 types 2. Code 51 switches
    // between title and chapter and empties the entry, and 50 deletes the last digit. Code 32
    // after 8 would make 80, above 8, so the entry stays, yet the beep is still 0.
    const Step steps[] = {{51, u"/12", true},  {33, u"1/12", true}, {34, u"12/12", true},
                          {50, u"1/12", true}, {51, u"/8", false},  {40, u"8/8", false},
                          {32, u"8/8", false}, {50, u"/8", false},  {36, u"4/8", false}};
    for (const Step& s : steps) {
        SCOPED_TRACE(s.code);
        EXPECT_TRUE(m_bar->KeypadKey(s.code));
        EXPECT_EQ(m_bar->EntryText(), s.entry);
        EXPECT_EQ(bool(m_bar->TitleMode()), s.titleMode);
        EXPECT_EQ(Beeps(), std::vector<int>{0});
    }
    // False tells the caller that the keypad did not use the key. Code 49 below is the remote's
    // OK.
    EXPECT_FALSE(m_bar->KeypadKey(17));
    LinkRequests();
    EXPECT_TRUE(m_bar->KeypadKey(49));
    EXPECT_EQ(LinkRequests(), (std::vector<std::vector<uint8_t>>{{27, 4, 4}}));
    EXPECT_FALSE(Osd().IsOverlayShown());
    // Digits for a keypad that is not shown do nothing; 44 while shown closes it.
    EXPECT_FALSE(m_bar->KeypadKey(33));
    EXPECT_TRUE(m_bar->KeypadKey(44));
    EXPECT_TRUE(m_bar->KeypadKey(44));
    EXPECT_FALSE(Osd().IsKeypadShown());
    EXPECT_FALSE(Osd().IsOverlayShown());
    // The manager's key input reaches the bar.
    Osd().DvdBarKeyInput(44);
    EXPECT_TRUE(Osd().IsKeypadShown());
}

TEST_F(DvdBarTest, NoKeypadWhileVideoIsBlockedForTheParkingBrake) {
    ASSERT_NE(m_ui->m_pVideoWindow, nullptr);
    Settings().dwVideoOptions |= kParkingRule;
    // With the rule on and neither bit set, the keypad is refused. Setting the brake bit alone
    // afterwards is enough to let it open.
    Settings().dwDeviceStatus &= ~(kDevParkingBrake | kDevReverseGear);
    EXPECT_FALSE(m_bar->ShowKeypad());
    EXPECT_FALSE(Osd().IsKeypadShown());
    Settings().dwDeviceStatus |= kDevParkingBrake;
    EXPECT_TRUE(m_bar->ShowKeypad());
}

// A flag is lowered only by a tick that acts on it. Ticks with navigation in front or on another
// screen leave it raised, so the change of play state is not lost and is drawn once the disc
// screen is back.
TEST_F(DvdBarTest, TheTickConsumesTheVideoFlags) {
    Mpeg().m_byPlayState = 3;
    ShowBar();
    EXPECT_EQ(DrawnAt(12, 375), 0x200000u);
    Mpeg().m_byPlayState = 2;
    Disc()->SetVideoFlag(kVideoFlagPlayState, 1);
    // With navigation in front nothing is drawn and the flag stays raised.
    SetSys(kSysNaviOnTop, true);
    m_bar->OnTimer();
    EXPECT_EQ(DrawnAt(12, 375), 0x200000u);
    EXPECT_EQ(Disc()->GetVideoFlag(kVideoFlagPlayState), 1);
    // On another screen neither.
    SetSys(kSysNaviOnTop, false);
    m_ui->ViewID = 3;
    m_bar->OnTimer();
    EXPECT_EQ(Disc()->GetVideoFlag(kVideoFlagPlayState), 1);
    m_ui->ViewID = 1;
    m_bar->OnTimer();
    EXPECT_EQ(DrawnAt(12, 375), 0x210000u);
    EXPECT_EQ(Disc()->GetVideoFlag(kVideoFlagPlayState), 0);
    // Audio, subtitle and angle show their strips on any sub-bar.
    struct Case {
        uint8_t flag;
        std::string strip;
    };
    const Case cases[] = {{kVideoFlagAudio, "strip Info 40"},
                          {kVideoFlagSubtitle, "strip Info 43"},
                          {kVideoFlagAngle, "strip Info 42"}};
    for (const Case& c : cases) {
        for (bool options : {false, true}) {
            SCOPED_TRACE(testing::Message() << c.strip << (options ? " options" : " main"));
            if (options) {
                m_bar->ShowOptions();
            } else {
                m_bar->Show(0, 0, 0);
            }
            // Showing the bar records lines of its own; they are dropped so that the tick's output
            // can be compared exactly with one strip line.
            Drain();
            Disc()->SetVideoFlag(c.flag, 1);
            m_bar->OnTimer();
            EXPECT_EQ(Take(), (osd_test::Lines{c.strip}));
            EXPECT_EQ(Disc()->GetVideoFlag(c.flag), 0);
        }
    }
}

}  // namespace
