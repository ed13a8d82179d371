/*
 * Drives screen switches and compares the journal they leave with the expected order of view,
 * layout, message and report lines. Take and Open empty the journal, so a check sees just the
 * switch under test. OpenUIView is the full switch: it leaves the old screen and, if the source
 * changes, the old source, then enters and opens the new view. SetViewByID only brings the manager
 * into line with the layout. Two pairs of state are kept apart: ViewID and CurrentViewObj for the
 * screen shown, DefaultView and DefaultViewObj for the source behind it.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <optional>
#include <random>

#include "tests/app/ui/ui_fixture.h"

namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ui_test::FakeJournalView;
using ui_test::Lines;

constexpr uint8_t kVolume = 17;

class UIViewSwitchTest : public ui_test::UITest {
protected:
    // Volume and mute are fixed here because each full switch sends them; the expected volume line
    // is built from the same constant.
    void SetUp() override {
        UITest::SetUp();
        Settings().Audio.byVolume = kVolume;
        Settings().Audio.byMute = 0;
    }

    // The lines every switch ends with: the screen, the volume and Bluetooth messages, OpenView on the
    // object shown, the device report.
    static Lines Opened(uint8_t screen, const char* object) {
        Lines l = {"layout OpenDUIView " + std::to_string(screen) + " 0",
                   "msg @volume 10507 1 " + std::to_string(kVolume) + " 0", "msg @status 10506 0 0 0"};
        // A screen without a view object has no OpenView line, but the layout, message and report
        // lines stay the same.
        if (object) l.push_back(std::string(object) + " OpenView");
        l.push_back("report 3");
        return l;
    }
    // The first list is taken by value, so it can be extended and returned without touching the
    // caller's.
    static Lines Concat(Lines a, const Lines& b) {
        a.insert(a.end(), b.begin(), b.end());
        return a;
    }

    std::string CurrentName() { return NameOf(Ui().CurrentViewObj); }
    std::string DefaultName() { return NameOf(Ui().DefaultViewObj); }
    // The cast relies on the views under test being the fixture's fakes. A null view reads as
    // "none", so an absent object can be compared like any name.
    static std::string NameOf(ViewBase* view) {
        return view ? static_cast<FakeJournalView*>(view)->Name() : std::string("none");
    }
    bool MenuShown() { return (Settings().dwMpuStatus & kMpuViewSwitch) != 0; }
};

// What a switch away from the tuner (screen and source 5) does.
enum class Change {
    HandOver,   // camera or navigation: nothing here
    Reopen,     // the same screen again
    Screen,     // another screen, the source stays
    Source,     // a new source: the tuner is left
    Telephone,  // the telephone interrupts the tuner
    DisplayOff  // the source plays on without display
};

// One row of the table: what opening id from the tuner must leave behind. The screen and the
// source are listed apart because they can differ: a menu screen such as 70 keeps source 5, while
// an unknown id such as 9 shows screen 12 but becomes source 9.
struct SwitchCase {
    uint8_t id;
    Change change;
    uint8_t viewId;      // UI::ViewID after
    const char* object;  // the current object after (nullptr: none)
    uint8_t defaultView;
    bool menu;  // dwMpuStatus bit 19
};

// Id 18 has no row, since its result depends on byFrontSource; it has its own test. In row 94 the
// source id becomes 94 although the tuner object stays the source view, and row 95 is a new source
// without a view.
const SwitchCase kSwitchCases[] = {
    {1, Change::Source, 1, "disc", 1, false},
    {2, Change::Source, 2, "media", 2, false},
    {3, Change::Source, 3, "disc", 3, false},
    {4, Change::Source, 4, "disc", 4, false},
    {5, Change::Reopen, 5, "tuner", 5, false},
    {6, Change::Source, 6, "hdradio", 6, false},
    {7, Change::Source, 7, "sxm", 7, false},
    {8, Change::Source, 8, "tv", 8, false},
    {11, Change::Source, 11, "av", 11, false},
    {12, Change::Source, 12, "av", 12, false},
    {13, Change::Source, 13, "av", 13, false},
    {15, Change::Telephone, 15, "bt", 15, false},
    {16, Change::Source, 16, "ipod", 16, false},
    {17, Change::HandOver, 5, "tuner", 5, false},
    {20, Change::Source, 20, "dab", 20, false},
    {21, Change::Source, 21, "ipod", 21, false},
    {22, Change::Source, 22, "pandora", 22, false},
    {24, Change::Source, 24, "bt", 24, false},
    {64, Change::Screen, 64, "lock", 5, false},
    {65, Change::Screen, 65, "osdlang", 5, false},
    {70, Change::Screen, 70, "home", 5, true},
    {71, Change::Screen, 71, "setup", 5, true},
    {72, Change::Screen, 72, "eq", 5, true},
    {73, Change::Screen, 73, "factory", 5, true},
    {74, Change::Screen, 74, "upgrade", 5, false},
    {75, Change::Screen, 75, "swc", 5, true},
    {77, Change::Screen, 77, "av", 5, false},
    {85, Change::Screen, 85, "light", 5, false},
    {86, Change::Screen, 86, "wallpaper", 5, false},
    {87, Change::Screen, 87, nullptr, 5, false},
    {88, Change::Screen, 88, "tuner", 5, false},  // keeps the current object
    {89, Change::Screen, 89, "eq", 5, true},
    {94, Change::DisplayOff, 94, nullptr, 94, false},
    {95, Change::Source, 95, nullptr, 95, false},
    // Every other id shows screen 12 with the AV view and becomes the source as it is.
    {0, Change::Source, 12, "av", 0, false},
    {9, Change::Source, 12, "av", 9, false},
    {97, Change::Source, 12, "av", 97, false},
    {128, Change::Source, 12, "av", 128, false},
    {255, Change::Source, 12, "av", 255, false},
};

// Builds the lines of leaving the tuner, which depend on the kind of change, and then adds the
// common ending. For id 70 this gives "tuner CloseView", "layout OpenDUIView 70 0", the volume and
// status messages, "home OpenView" and "report 3".
Lines ExpectedJournal(const SwitchCase& c) {
    Lines l;
    switch (c.change) {
        case Change::HandOver:
            // Returns before the common ending: handing over to the camera writes no line at all,
            // not even the device report.
            return l;
        case Change::Reopen:
            // Opening the same screen again closes and leaves nothing, so the journal is the
            // common ending alone.
            break;
        case Change::Screen:
            l = {"tuner CloseView"};
            break;
        case Change::Source:
            l = {"tuner CloseView", "tuner ViewExit", "layout DestroyWindow 5"};
            // The new view is entered only after the old source was left and its window destroyed.
            // A source without an object, such as 95, has nothing to enter.
            if (c.object) l.push_back(std::string(c.object) + " ViewEnter");
            break;
        case Change::Telephone:
            // There is no ViewExit for the tuner, which is only interrupted and stays the source
            // view; the window of its screen goes all the same.
            l = {"tuner CloseView", "layout DestroyWindow 5", "bt ViewEnter"};
            break;
        case Change::DisplayOff:
            l = {"tuner CloseView", "layout DestroyWindow 5"};
            break;
    }
    // The ending is written out again because Opened is a protected member of the fixture, which a
    // free function cannot call.
    Lines opened = {"layout OpenDUIView " + std::to_string(c.viewId) + " 0",
                    "msg @volume 10507 1 " + std::to_string(kVolume) + " 0", "msg @status 10506 0 0 0"};
    l.insert(l.end(), opened.begin(), opened.end());
    if (c.object) l.push_back(std::string(c.object) + " OpenView");
    l.push_back("report 3");
    return l;
}

// 18 is no screen: without a navigation program the MCU is asked for the sources again, or, with no
// front source, the home screen opens.
TEST_F(UIViewSwitchTest, NavigationWithoutProgram) {
    for (const uint8_t front : {uint8_t{0}, uint8_t{5}}) {
        SCOPED_TRACE(int{front});
        MakeUI([](ViewKind) { return true; });
        Open(5);
        // With front source 0 the manager falls back to the home screen. With 5 it leaves the
        // screen as it is and opens no home screen.
        Settings().byFrontSource = front;
        Ui().OpenUIView(18);
        const Lines lines = Take();
        EXPECT_EQ(Ui().ViewID, front == 0 ? kViewHome : 5);
        EXPECT_EQ(std::count(lines.begin(), lines.end(), "layout OpenDUIView 70 0"), front == 0 ? 1 : 0);
    }
}

TEST_F(UIViewSwitchTest, EveryScreenIdFromTheTuner) {
    for (const SwitchCase& c : kSwitchCases) {
        SCOPED_TRACE("id " + std::to_string(c.id));
        // A new manager for each row, so that no row depends on the screens and sources of the
        // rows before it.
        MakeUI([](ViewKind) { return true; });
        Open(5);
        Settings().dwMpuStatus |= kMpuViewSwitch;  // every switch clears it first

        Ui().OpenUIView(c.id);

        EXPECT_THAT(Take(), ElementsAreArray(ExpectedJournal(c)));
        EXPECT_EQ(Ui().ViewID, c.viewId);
        EXPECT_EQ(CurrentName(), c.object ? c.object : "none");
        EXPECT_EQ(Ui().DefaultView, c.defaultView);
        EXPECT_EQ(Ui().PrevDefaultView, c.change == Change::HandOver ? 5 : c.defaultView);
        EXPECT_EQ(MenuShown(), c.menu);
        // The flag marks a switch in progress and must be down again afterwards, also for the
        // hand-over that returns early.
        EXPECT_EQ(Ui().m_dwFlags & kUIFlagSwitching, 0u);
        // The telephone interrupts the tuner and the display-off screen lets it play on: both keep it.
        const char* source = c.change == Change::Source ? c.object : "tuner";
        // A source change without an object, such as 95, leaves no source view, hence the
        // comparison with "none".
        EXPECT_EQ(DefaultName(), source ? source : "none");
    }
}

// Nothing is open yet, so the journal starts with ViewEnter and has no closing lines. The switch
// also sets kUIFlagScreenOpened, which was clear before.
TEST_F(UIViewSwitchTest, TheFirstScreenIsOpenedFromNothing) {
    EXPECT_EQ(Ui().m_dwFlags & kUIFlagScreenOpened, 0u);
    Ui().OpenUIView(5);
    EXPECT_THAT(Take(), ElementsAreArray(Concat({"tuner ViewEnter"}, Opened(5, "tuner"))));
    EXPECT_NE(Ui().m_dwFlags & kUIFlagScreenOpened, 0u);
    EXPECT_EQ(DefaultName(), "tuner");
}

TEST_F(UIViewSwitchTest, RadioToTelephoneAndBack) {
    Open(5);
    Ui().OpenUIView(15);
    EXPECT_THAT(Take(), ElementsAreArray(Concat({"tuner CloseView", "layout DestroyWindow 5", "bt ViewEnter"},
                                                Opened(15, "bt"))));
    // The source that was playing is remembered as the place to return to; going back to it below
    // uses it up and resets it to 0.
    EXPECT_EQ(Ui().PhoneReturnView, 5);
    EXPECT_EQ(DefaultName(), "tuner");  // interrupted, not left

    Ui().OpenUIView(5);
    // The tuner is the new current object: no second ViewExit for it, and it is entered again.
    EXPECT_THAT(Take(), ElementsAreArray(Concat(
                            {"bt CloseView", "bt ViewExit", "layout DestroyWindow 15", "tuner ViewEnter"},
                            Opened(5, "tuner"))));
    EXPECT_EQ(Ui().PhoneReturnView, 0);
    EXPECT_EQ(DefaultName(), "tuner");
}

// Two views hold a role at this point, the telephone on screen and the interrupted tuner as
// source. The telephone is closed and left first, then the tuner gets the ViewExit it was spared
// when the call began, and only then is the disc view entered.
TEST_F(UIViewSwitchTest, RadioToTelephoneToDiscLeavesBoth) {
    Open(5);
    Open(15);
    Ui().OpenUIView(1);
    EXPECT_THAT(Take(), ElementsAreArray(Concat({"bt CloseView", "bt ViewExit", "layout DestroyWindow 15",
                                                 "tuner ViewExit", "disc ViewEnter"},
                                                Opened(1, "disc"))));
    EXPECT_EQ(DefaultName(), "disc");
}

TEST_F(UIViewSwitchTest, TelephoneFromAMenuScreenReturnsToTheSourceOfBeforeTheCall) {
    Open(1);
    Open(70);
    Ui().OpenUIView(15);
    // The window destroyed is that of source 1, not that of the home screen, and the return view
    // is 1 as well: a call started from a menu goes back to what was playing and not to the menu.
    EXPECT_THAT(Take(), ElementsAreArray(Concat({"home CloseView", "layout DestroyWindow 1", "bt ViewEnter"},
                                                Opened(15, "bt"))));
    EXPECT_EQ(Ui().PhoneReturnView, 1);
}

TEST_F(UIViewSwitchTest, AMenuScreenLeavesTheSourceAlone) {
    Open(5);
    Open(71);
    Ui().OpenUIView(70);
    // The setup screen's layout window is closed when it is left; the source stays the tuner.
    EXPECT_THAT(Take(),
                ElementsAreArray(Concat({"setup CloseView", "layout DestroyWindow 71"}, Opened(70, "home"))));
    Ui().OpenUIView(5);
    // The home screen keeps its window; the tuner's source role goes on (no ViewExit/ViewEnter).
    EXPECT_THAT(Take(), ElementsAreArray(Concat({"home CloseView"}, Opened(5, "tuner"))));
}

// Screens 64 and 65 lie below the range and keep their windows; 70 lies inside it and keeps its
// window all the same. Screen 87 has no view object, yet its window is closed, so the rule goes by
// the screen id and not by the object.
TEST_F(UIViewSwitchTest, LayoutWindowsOfScreens69To127AreClosedWhenLeft) {
    struct Case {
        uint8_t from;
        bool closed;
    };
    for (const Case c : {Case{64, false}, Case{65, false}, Case{70, false}, Case{72, true}, Case{77, true},
                         Case{87, true}, Case{88, true}, Case{89, true}}) {
        SCOPED_TRACE(c.from);
        MakeUI([](ViewKind) { return true; });
        Open(5);
        Open(c.from);
        // Screen 71 is none of the starting screens, so this is a real change of screen in each
        // case.
        Ui().OpenUIView(71);
        const Lines journal = Take();
        const std::string destroy = "layout DestroyWindow " + std::to_string(c.from);
        EXPECT_EQ(std::count(journal.begin(), journal.end(), destroy), c.closed ? 1 : 0);
    }
}

// With the display off the source plays on: its view is not left then, but it is left (once) by the
// next source change, and entered again only after that.
TEST_F(UIViewSwitchTest, DisplayOffKeepsTheSourceViewUntilTheNextSourceChange) {
    Open(5);
    Ui().OpenUIView(94);
    EXPECT_THAT(Take(),
                ElementsAreArray(Concat({"tuner CloseView", "layout DestroyWindow 5"}, Opened(94, nullptr))));
    EXPECT_EQ(DefaultName(), "tuner");

    Ui().OpenUIView(1);
    // Window 94 is destroyed twice because 94 plays two parts: it is the screen being left, and it
    // is also the source id being replaced. The tuner, still the source view, is left between the
    // two.
    EXPECT_THAT(Take(), ElementsAreArray(Concat({"layout DestroyWindow 94", "tuner ViewExit",
                                                 "layout DestroyWindow 94", "disc ViewEnter"},
                                                Opened(1, "disc"))));

    Open(94);
    Ui().OpenUIView(1);  // back to the same source: left, then entered again
    EXPECT_THAT(Take(), ElementsAreArray(Concat({"layout DestroyWindow 94", "disc ViewExit",
                                                 "layout DestroyWindow 94", "disc ViewEnter"},
                                                Opened(1, "disc"))));
}

// Over any run of switches (the telephone aside, which interrupts a source without leaving it) every
// view is entered at most once before it is left, and the one entered is DefaultViewObj.
TEST_F(UIViewSwitchTest, SourceRolesStayPairedOverRandomSwitches) {
    // The ids cover the odd cases: 0, 9 and 12 are three sources that share the AV view, 87 and 94
    // have no object, 88 keeps the current one, and 95 is a source without a view. A change from 9
    // to 12 must therefore leave and re-enter the same object.
    const uint8_t ids[] = {0, 1, 2, 5, 6, 9, 12, 20, 22, 24, 70, 71, 87, 88, 94, 95};
    // The fixed seed makes the run repeat exactly, so a failure comes back at the same step
    // number.
    std::mt19937 rng(58);
    std::map<std::string, int> entered;
    for (int step = 0; step < 400; ++step) {
        const uint8_t id = ids[rng() % std::size(ids)];
        Ui().OpenUIView(id);
        for (const std::string& line : Take()) {
            // Splits a line at its first space: "tuner ViewEnter" gives the view "tuner" and the
            // action "ViewEnter". Layout and message lines split too, but their second part
            // matches neither action.
            const auto space = line.find(' ');
            const std::string view = line.substr(0, space), what = line.substr(space + 1);
            if (what == "ViewEnter") {
                // A view not yet seen starts at 0 in the map, so its first entry gives 1; a second
                // one without a ViewExit between them would give 2 and fail. In the same way,
                // leaving a view that was not entered would give -1 below.
                ASSERT_EQ(++entered[view], 1) << view << " entered twice at step " << step;
            }
            if (what == "ViewExit") {
                ASSERT_EQ(--entered[view], 0) << view << " left unentered at step " << step;
            }
        }
        int playing = 0;
        for (const auto& [view, n] : entered) {
            if (n == 1) {
                ++playing;
                // This also rules out two entered views at once, since the name of the one source
                // view cannot match both.
                EXPECT_EQ(DefaultName(), view) << "step " << step;
            }
        }
        // With no view entered, as before the first source or after 95, the source pointer must be
        // null and not still hold the last view.
        if (!playing) {
            EXPECT_EQ(Ui().DefaultViewObj, nullptr) << "step " << step;
        }
    }
}

TEST_F(UIViewSwitchTest, ASwitchAskedForFromInsideASwitchBringsTheWindowBack) {
    Settings().wOsdLanguage = 'e' * 256 + 'n';
    Open(1);
    const uint32_t updates = platform::win::WindowUpdateCount(MainWindow());
    ASSERT_FALSE(platform::win::IsWindowVisible(MainWindow()));
    // The hook runs inside the tuner's ViewEnter, so the switch to 70 starts while the switch to 5
    // is half done and kUIFlagSwitching is still set.
    View(ViewKind::Tuner)->onEnter = [this] { Ui().OpenUIView(70); };

    Ui().OpenUIView(5);

    const Lines journal = Take();
    // The message carries the OSD language as one number, 'e' * 256 + 'n' = 25966. It comes from
    // the inner switch, which then closes the tuner that has only just been entered.
    const Lines inner = {"tuner ViewEnter", "msg @ui 5001 " + std::to_string('e' * 256 + 'n') + " 0 0",
                         "tuner CloseView"};
    // The first three lines are those of leaving source 1: closing the disc view, leaving it and
    // destroying its window. The part of interest starts after them.
    EXPECT_THAT(Lines(journal.begin() + 3, journal.begin() + 6), ElementsAreArray(inner));
    EXPECT_TRUE(platform::win::IsWindowVisible(MainWindow()));
    EXPECT_EQ(platform::win::GetForegroundWindow(), MainWindow());
    // Exactly one more update than before, so the window is brought back once although two
    // switches ran.
    EXPECT_EQ(platform::win::WindowUpdateCount(MainWindow()), updates + 1);
    EXPECT_EQ(Ui().ViewID, 70);
    EXPECT_EQ(Ui().DefaultView, 5);
    EXPECT_EQ(DefaultName(), "tuner");  // the view that was entered, not the screen shown meanwhile
    EXPECT_EQ(Ui().m_dwFlags & kUIFlagSwitching, 0u);
}

// The message has to be the first line, ahead of even the CloseView of the old screen. Its second
// value has bit 16 set and carries the reverse gear in bit 0: 65537 with the gear engaged, 65536
// without.
TEST_F(UIViewSwitchTest, ManualCameraIsAnnouncedBeforeTheSwitch) {
    Open(5);
    Settings().dwSysStatus |= kSysCameraManual;
    Settings().dwDeviceStatus |= kDevReverseGear;
    Ui().OpenUIView(70);
    const Lines journal = Take();
    ASSERT_FALSE(journal.empty());
    EXPECT_EQ(journal.front(), "msg @camera 7800 1 65537 0");
    Settings().dwDeviceStatus &= ~kDevReverseGear;
    Ui().OpenUIView(5);
    EXPECT_EQ(Take().front(), "msg @camera 7800 1 65536 0");
}

// The number after 10507 is 1 with sound and 0 when muted; the next is the volume. kMpuStatusFlag0
// selects byVolume3, here 9, while telephone audio keeps the normal 17. The two volumes differ so
// that a mix-up shows.
TEST_F(UIViewSwitchTest, VolumeMessageCarriesMuteAndTheVolumeOfTheActiveChannel) {
    struct Case {
        uint8_t mute;
        uint32_t mpu;
        const char* line;
    };
    Settings().Audio.byVolume3 = 9;
    for (const Case& c : {Case{0, 0, "msg @volume 10507 1 17 0"}, Case{1, 0, "msg @volume 10507 0 17 0"},
                          Case{0, kMpuStatusFlag0, "msg @volume 10507 1 9 0"},  // navigation voice
                          Case{0, kMpuTelAudio, "msg @volume 10507 1 17 0"}}) {
        Settings().Audio.byMute = c.mute;
        // The whole status word is replaced and not ORed, so no bit from the previous case
        // remains.
        Settings().dwMpuStatus = c.mpu;
        // From the second case on, screen 70 is already open; opening it again still sends the
        // volume, which is what lets the loop reuse one screen.
        Ui().OpenUIView(70);
        const Lines journal = Take();
        EXPECT_EQ(std::count(journal.begin(), journal.end(), c.line), 1) << c.line;
    }
}

TEST_F(UIViewSwitchTest, AScreenWithAViewGetsTheClockBeforeItOpens) {
    Bind(kMsgClock, "clock");
    Settings().wYear = 2026;
    Settings().byMonth = 12;
    Settings().byDay = 19;
    Settings().byHour = 8;
    Settings().byMinute = 5;
    // In the second round neither the screen nor the time has changed. The message is expected all
    // the same, because a newly opened layout needs the time at once and not at the next change of
    // minute.
    for (int round = 0; round < 2; ++round) {  // forced: the same time is sent again
        Ui().OpenUIView(70);
        const Lines journal = Take();
        // The date packs day, month and year from bits 0, 8 and 16. The time is minute plus hour
        // times 256, so 8:05 becomes 5 + 2048 = 2053.
        const auto clock = std::find(journal.begin(), journal.end(),
                                     "msg @clock 10500 " + std::to_string(19 | 12 << 8 | 2026u << 16) + " " +
                                         std::to_string(5 | 8 << 8) + " 0");
        ASSERT_NE(clock, journal.end()) << round;
        const auto opened = std::find(journal.begin(), journal.end(), "home OpenView");
        // Comparing positions in the journal proves the order: the clock line must stand before
        // the view's OpenView.
        EXPECT_LT(clock - journal.begin(), opened - journal.begin()) << round;
    }
}

// How much is cleared depends on the target. A new source such as 1 clears all four bits, screens
// 70 and 5 clear the keypad menu and anti-theft bits, display-off clears just mute, and screen 87,
// which has no view, clears none.
TEST_F(UIViewSwitchTest, StatusBitsOfTheSwitch) {
    struct Case {
        uint8_t id;
        uint32_t cleared;  // of mute, display off, keypad menu and anti-theft, set before the switch
        uint8_t beepGate;  // opened only when a view is shown
    };
    const uint32_t all = kMpuMute | kMpuDisplayOff | kMpuKeyPadMenu | kMpuAntiTheft;
    for (const Case& c :
         {Case{1, all, 1}, Case{94, kMpuMute, 0}, Case{87, 0, 0}, Case{70, kMpuKeyPadMenu | kMpuAntiTheft, 1},
          Case{5, kMpuKeyPadMenu | kMpuAntiTheft, 1}}) {
        SCOPED_TRACE(c.id);
        MakeUI([](ViewKind) { return true; });
        Open(5);
        // The bits are set and the beep gate closed only after Open(5), because that switch would
        // itself clear some of the bits and open the gate.
        Settings().dwMpuStatus |= all;
        g_bBeepGate = 0;
        Ui().OpenUIView(c.id);
        // What must remain is the set without the cleared bits; for id 94 that is display off,
        // keypad menu and anti-theft.
        EXPECT_EQ(Settings().dwMpuStatus & all, all & ~c.cleared);
        EXPECT_EQ(g_bBeepGate, c.beepGate);
        Take();
    }
}

// The disc view was not created. The tuner is still closed and left, and screen 1 still opens with
// its messages, but there is no ViewEnter or OpenView, and both object pointers end up null
// instead of keeping the tuner.
TEST_F(UIViewSwitchTest, AnAbsentViewIsSkippedButItsScreenStillOpens) {
    MakeUI([](ViewKind kind) { return kind != ViewKind::Disc; });
    Open(5);
    Ui().OpenUIView(1);
    EXPECT_THAT(Take(),
                ElementsAreArray(Concat({"tuner CloseView", "tuner ViewExit", "layout DestroyWindow 5"},
                                        Opened(1, nullptr))));
    EXPECT_EQ(Ui().CurrentViewObj, nullptr);
    EXPECT_EQ(Ui().DefaultViewObj, nullptr);
    EXPECT_EQ(Ui().GetSourceView(1), nullptr);
}

// Without pSystemData the volume message and the device report drop out, while the view calls, the
// layout and the Bluetooth status message still run. The pointer is put back at the end of the
// test.
TEST_F(UIViewSwitchTest, WithoutARootObjectTheSwitchStillRuns) {
    pSystemData = nullptr;
    Ui().OpenUIView(5);
    EXPECT_THAT(Take(), ElementsAre("tuner ViewEnter", "layout OpenDUIView 5 0", "msg @status 10506 0 0 0",
                                    "tuner OpenView"));
    pSystemData = m_root.get();
}

// --- following the layout ---

TEST_F(UIViewSwitchTest, SetViewByIDRefusesCameraNavigationAnd93) {
    // A refusal must have no side effect: the answer is 0, the journal stays empty, and both the
    // screen and its object remain those of the tuner.
    Open(5);
    for (uint8_t id : {17, 18, 93}) {
        EXPECT_EQ(Ui().SetViewByID(id), 0) << int{id};
        EXPECT_TRUE(Take().empty());
        EXPECT_EQ(Ui().ViewID, 5);
        EXPECT_EQ(CurrentName(), "tuner");
    }
}

// Here the manager catches up with the layout, so no view is entered, opened, closed or left, and
// the source stays 1 with the disc view. Ids such as 64, 77, 85, 89 and 94, which OpenUIView shows
// as screens of their own, end up on screen 12 with the AV view.
TEST_F(UIViewSwitchTest, SetViewByIDFollowsTheLayoutWithoutViewOperations) {
    struct Case {
        uint8_t id;
        uint8_t viewId;
        const char* object;
        bool menu;
    };
    const Case cases[] = {
        {1, 1, "disc", false},      {2, 2, "media", false},     {3, 3, "disc", false},
        {4, 4, "disc", false},      {5, 5, "tuner", false},     {6, 6, "hdradio", false},
        {7, 7, "sxm", false},       {8, 8, "tv", false},        {11, 11, "av", false},
        {12, 12, "av", false},      {13, 13, "av", false},      {15, 15, "bt", false},
        {16, 16, "ipod", false},    {20, 20, "dab", false},     {21, 21, "ipod", false},
        {22, 22, "pandora", false}, {24, 24, "bt", false},      {65, 65, "osdlang", false},
        {70, 70, "home", true},     {71, 71, "setup", true},    {72, 72, "eq", true},
        {73, 73, "factory", true},  {74, 74, "upgrade", false}, {75, 75, "swc", true},
        {64, 12, "av", false},      {77, 12, "av", false},      {85, 12, "av", false},
        {89, 12, "av", false},      {94, 12, "av", false},      {0, 12, "av", false},
        {200, 12, "av", false},
    };
    Open(1);
    // The cases run one after another on the same manager, so each starts from the screen of the
    // one before. The source checks at the end of each round show that none of them disturbed
    // source 1.
    for (const Case& c : cases) {
        SCOPED_TRACE(int{c.id});
        // The menu bit is set and the beep gate closed beforehand, so the values read afterwards
        // must come from this call.
        Settings().dwMpuStatus |= kMpuViewSwitch;
        g_bBeepGate = 0;
        EXPECT_EQ(Ui().SetViewByID(c.id), 1);
        EXPECT_THAT(Take(), ElementsAre("report 3"));
        EXPECT_EQ(Ui().ViewID, c.viewId);
        EXPECT_EQ(CurrentName(), c.object);
        EXPECT_EQ(MenuShown(), c.menu);
        EXPECT_EQ(Ui().DefaultView, 1);
        EXPECT_EQ(DefaultName(), "disc");
        EXPECT_EQ(g_bBeepGate, 1);
    }
}

TEST_F(UIViewSwitchTest, SetViewByIDDuringASwitchChangesNothing) {
    Open(1);
    // An optional tells a hook that did not run from one that received the answer 0.
    std::optional<BOOL> answer;
    View(ViewKind::Tuner)->onEnter = [&] { answer = Ui().SetViewByID(71); };
    Ui().OpenUIView(5);
    ASSERT_TRUE(answer.has_value());
    // The call answers 1, as if it had worked, although the running switch keeps its own screen 5.
    // A caller cannot tell from the answer that its id was ignored.
    EXPECT_EQ(*answer, 1);
    EXPECT_EQ(Ui().ViewID, 5);
    const Lines journal = Take();
    // A single report, the one that ends the outer switch; the inner call added none of its own.
    EXPECT_EQ(std::count(journal.begin(), journal.end(), "report 3"), 1);
}

// --- the layout's screens ---

TEST_F(UIViewSwitchTest, LayoutCallsNeedTheManager) {
    // The second argument goes through to the layout unchanged, as the 3 at the end of the journal
    // line shows.
    const ScriptValue opened = UI::OpenDUIView(70, 3);
    EXPECT_EQ(opened.type, ScriptValue::kInteger);
    EXPECT_EQ(opened.value, 1u);
    EXPECT_EQ(UI::DestroyUIView(70).value, 1u);
    EXPECT_THAT(Take(), ElementsAre("layout OpenDUIView 70 3", "layout DestroyWindow 70"));

    // The manager object still exists; only the global is cleared. The static calls go through
    // that global, so they answer the integer 0 and do not reach the layout.
    g_pUI = nullptr;
    const ScriptValue none = UI::OpenDUIView(70, 3);
    EXPECT_EQ(none.type, ScriptValue::kInteger);
    EXPECT_EQ(none.value, 0u);
    EXPECT_EQ(UI::DestroyUIView(70).value, 0u);
    EXPECT_TRUE(Take().empty());
}

// The screen is opened and destroyed straight away, through the layout alone: no view is touched
// and no message is sent, unlike a switch to 77 by OpenUIView.
TEST_F(UIViewSwitchTest, CloseVolumeOverlayOpensAndClosesScreen77) {
    Ui().CloseVolumeOverlay();
    EXPECT_THAT(Take(), ElementsAre("layout OpenDUIView 77 0", "layout DestroyWindow 77"));
}

// --- queries ---

TEST_F(UIViewSwitchTest, SourceViewsByTheirIds) {
    const std::map<int, std::string> sources = {
        {1, "disc"},  {2, "media"}, {3, "disc"},  {4, "disc"},     {5, "tuner"}, {6, "hdradio"},
        {7, "sxm"},   {8, "tv"},    {11, "av"},   {12, "av"},      {13, "av"},   {15, "bt"},
        {16, "ipod"}, {20, "dab"},  {21, "ipod"}, {22, "pandora"}, {24, "bt"},
    };
    // The counter is an int because a uint8_t would wrap from 255 to 0 and the loop would not end;
    // each id is narrowed only for the call.
    for (int id = 0; id < 256; ++id) {
        const auto it = sources.find(id);
        const std::string expected = it == sources.end() ? "none" : it->second;
        EXPECT_EQ(NameOf(Ui().GetSourceView(static_cast<uint8_t>(id))), expected) << id;
        // The two lookups differ in one id: 18 has a view object, the navigation view, but is not
        // a source.
        EXPECT_EQ(NameOf(Ui().GetViewObject(static_cast<uint8_t>(id))), id == 18 ? "navi" : expected) << id;
    }
}

TEST_F(UIViewSwitchTest, NoProgramIsAvailableWithoutTheHomeView) {
    for (uint8_t id : {5, 15, 18, 24, 70}) EXPECT_EQ(Ui().IsProgramAvailable(id), 0) << int{id};
}

TEST_F(UIViewSwitchTest, SourceSwitchBlocking) {
    struct Case {
        uint32_t device, mpu, sys, mode;
        uint8_t id;
        BOOL blocked;
    };
    // Mode 0 is a change of source and mode 1 goes to navigation. Reverse gear blocks both modes
    // tried with it, 0 and 2. Telephone audio blocks mode 0 for id 5 but not for 15, and leaves
    // mode 2 free. Mode 1 is refused twice, each time for the reason given beside the row.
    const Case cases[] = {
        {kDevReverseGear, 0, 0, 0, 5, 1},  // reverse gear blocks every mode
        {kDevReverseGear, 0, 0, 2, 5, 1}, {0, 0, 0, 0, 5, 0},
        {0, kMpuTelAudio, 0, 0, 5, 1},     // a call holds the audio
        {0, kMpuTelAudio, 0, 0, 15, 0},    // but not against the telephone itself
        {0, kMpuTelAudio, 0, 1, 0, 1},     // navigation during a call, navigation not running
        {0, 0, kSysNaviRunning, 1, 0, 1},  // navigation not available (no navigation controller)
        {0, kMpuTelAudio, 0, 2, 5, 0},     // other modes
    };
    for (const Case& c : cases) {
        // All three words are overwritten for each case, so a bit from one row cannot block the
        // next.
        Settings().dwDeviceStatus = c.device;
        Settings().dwMpuStatus = c.mpu;
        Settings().dwSysStatus = c.sys;
        EXPECT_EQ(Ui().IsSourceSwitchBlocked(c.mode, c.id), c.blocked)
            << "mode " << c.mode << " id " << int{c.id} << " device " << c.device << " mpu " << c.mpu;
    }
}

TEST_F(UIViewSwitchTest, MediaScreenAndSource) {
    Open(2);
    EXPECT_TRUE(Ui().IsMediaView());
    EXPECT_TRUE(Ui().IsMediaSource());
    // The home screen covers the media screen, so IsMediaView turns false, while IsMediaSource
    // goes by the source behind it and stays true until the tuner takes over.
    Open(70);
    EXPECT_FALSE(Ui().IsMediaView());
    EXPECT_TRUE(Ui().IsMediaSource());
    Open(5);
    EXPECT_FALSE(Ui().IsMediaSource());
}

// DefaultView is written directly, without a switch, because the answer depends on the source id
// alone. Ids that share a view need not share a kind: the disc view serves 1, 3 and 4, yet 1 gives
// 5 and the other two give 2. Ids outside the table, the telephone's 15 among them, give 0.
TEST_F(UIViewSwitchTest, MiniWindowKindOfEachSource) {
    const std::map<int, int> kinds = {{1, 5},  {2, 4},  {3, 2},   {4, 2},   {5, 1},   {6, 6},
                                      {7, 11}, {8, 10}, {10, 10}, {11, 12}, {12, 12}, {13, 13},
                                      {16, 3}, {21, 3}, {17, 14}, {20, 7},  {22, 8},  {24, 9}};
    for (int id = 0; id < 256; ++id) {
        Ui().DefaultView = static_cast<uint8_t>(id);
        const auto it = kinds.find(id);
        EXPECT_EQ(Ui().GetDefaultMiniWinKind(), it == kinds.end() ? 0 : it->second) << id;
    }
}

TEST_F(UIViewSwitchTest, DataPollTellsTheProtocolTheCurrentScreen) {
    Open(71);
    // Opening a screen does not tell the protocol by itself; its current view changes only when
    // PollViewData runs, so it can lag behind ViewID between polls.
    EXPECT_NE(m_root->m_pProtocol->GetCurrentView(), 71);
    Ui().PollViewData();
    EXPECT_EQ(m_root->m_pProtocol->GetCurrentView(), 71);
    Open(12);
    Ui().PollViewData();
    EXPECT_EQ(m_root->m_pProtocol->GetCurrentView(), 12);
}

}  // namespace
