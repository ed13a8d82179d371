// HomeView: the record's life (defaults, store, damaged records, over-long lists), the availability
// test, opening programs, the rear rotation, the layout's questions and edits, and the view operations.
#include "app/home/home_view.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "tests/app/home/home_view_fixture.h"

namespace {

using home_test::HomeViewTest;
using home_test::Lines;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;

// Exercises HomeView's static functions and its view operations against a real settings store, a
// real root object and a headless UI engine. The layout is 50 byte slots holding four lists: front
// 0 to 19, rear 20 to 29, custom 30 to 39 and short-cuts 40 to 49. A test typically starts the UI,
// which loads or builds the record, then sets device state directly in the settings, makes a call
// and compares the answer. Requests are read with Take, where "source F R" names the front and the
// rear source asked for. Because Take empties the journal, it is also called just to discard the
// lines of a preparing step.
constexpr std::array<uint8_t, 20> kDefaultFront = {5, 18, 15, 1, 7, 16, 4, 2, 24, 22, 12, 13, 17, 94};
// The elements not listed are zero, which is how an empty slot reads, so these arrays can be
// compared with a list's whole range of slots.
constexpr std::array<uint8_t, 10> kDefaultRear = {1, 4, 12, 13, 68};
constexpr std::array<uint8_t, 10> kDefaultCustom = {71, 72, 93, 85, 86, 87};
constexpr std::array<uint8_t, 10> kDefaultShortCut = {5, 1, 18, 15, 4};

// Reads through GetIDByIndex and not from the record, so the slot numbering the layout sees is
// tested too. The numbers are absolute, whichever page is shown.
std::vector<uint8_t> Slots(unsigned first, unsigned count) {
    std::vector<uint8_t> ids;
    for (unsigned i = first; i < first + count; ++i)
        ids.push_back(HomeView::GetIDByIndex(static_cast<int32_t>(i)));
    return ids;
}

// Gives each slot an id of its own, 100 plus the slot number, so a misplaced id is noticed: the
// rear list is 120 to 129 and the custom list starts at 130. The custom and short-cut counts stay
// 0, and the reserved byte is non-zero so that its loss would show.
HOME_LAYOUT_RECORD Numbered() {
    HOME_LAYOUT_RECORD r{};
    r.abyCount[kHomeFrontList] = 20;
    r.abyCount[kHomeRearList] = 10;
    for (unsigned i = 0; i < kHomeSlotCount; ++i) r.abySlot[i] = static_cast<uint8_t>(100 + i);
    r.byReserved = 0xA5;
    return r;
}

// --- the record's life ---

TEST_F(HomeViewTest, WithoutIniAndStoreTheDefaultsAreBuiltAndSaved) {
    StartUI();
    EXPECT_THAT(Slots(0, 20), ElementsAreArray(kDefaultFront));
    EXPECT_THAT(Slots(20, 10), ElementsAreArray(kDefaultRear));
    EXPECT_THAT(Slots(30, 10), ElementsAreArray(kDefaultCustom));
    EXPECT_THAT(Slots(40, 10), ElementsAreArray(kDefaultShortCut));
    EXPECT_EQ(HomeView::GetProgramTotal(0), 14);
    EXPECT_EQ(HomeView::GetProgramTotal(1), 5);
    EXPECT_THAT(HomeView::Layout().abyCount, ElementsAre(14, 5, 6, 5));
    EXPECT_EQ(HomeView::Layout().byReserved, 0);

    // Reading the record back through the store shows that building the defaults also saved them,
    // without any edit having been made.
    const auto stored = Stored();
    ASSERT_TRUE(stored.has_value());
    EXPECT_EQ(*stored, HomeView::Layout());
}

TEST_F(HomeViewTest, AStoredRecordIsLoadedInsteadOfTheDefaults) {
    // The ini names a different front list, so the test would fail if the ini were preferred to a
    // stored record.
    WriteSystemIni("[SourceMenuIcon_0_0]\nFront=1,2,3\n");
    StoreBytes(HomeLayoutToBytes(Numbered()));
    // The binding is replaced before the UI starts, so the view has to load the record from the
    // file and not from memory.
    OpenStore();
    StartUI();
    EXPECT_EQ(HomeView::Layout(), Numbered());
    EXPECT_FALSE(HomeView::IsRearPage());
}

TEST_F(HomeViewTest, ResetLayoutRebuildsFromTheModelsSectionAndSaves) {
    // Module 2 and Area 4 select the section ending in _2_4; the 9 of the _0_0 section must not
    // appear. The selected section has a blank inside Front, an empty Rear and no key for the
    // custom list, three cases that are read differently.
    WriteSystemIni(
        "[CustomerModel]\nModule=2\nArea=4\n"
        "[SourceMenuIcon_0_0]\nFront=9\n"
        "[SourceMenuIcon_2_4]\nFront=7, 6,5\nRear=\nShortCut=94\n");
    // Module and Area are read when the root object is made, so it has to be made again after the
    // ini is written and before the UI starts.
    MakeRoot();
    StoreBytes(HomeLayoutToBytes(Numbered()));
    StartUI();
    // Until the reset the stored record wins over the ini, which proves that the new lists below
    // come from ResetLayout.
    ASSERT_EQ(HomeView::Layout(), Numbered());

    EXPECT_EQ(HomeView::ResetLayout(), 1);
    EXPECT_THAT(Slots(0, 4), ElementsAre(7, 6, 5, 0));
    EXPECT_THAT(Slots(20, 10), ElementsAreArray(std::array<uint8_t, 10>{}));  // empty Rear: empty list
    EXPECT_THAT(Slots(30, 10), ElementsAreArray(kDefaultCustom));             // missing key: built-in
    EXPECT_THAT(Slots(40, 2), ElementsAre(94, 0));
    EXPECT_THAT(HomeView::Layout().abyCount, ElementsAre(3, 0, 6, 1));
    EXPECT_EQ(HomeView::Layout().byReserved, 0xA5) << "the reserved byte is never written";
    OpenStore();
    // An empty optional never equals a record, so this also fails if the reset saved nothing.
    EXPECT_EQ(Stored(), HomeView::Layout());
}

TEST_F(HomeViewTest, ListsLongerThanTheirSlotsStopAtTheLastSlot) {
    std::string front, expected;
    // Builds "1,2,...,25", five ids more than the front list has slots; the overflow would run
    // into the rear list if it were not dropped.
    for (int i = 1; i <= 25; ++i) front += (i > 1 ? "," : "") + std::to_string(i);
    WriteSystemIni("[SourceMenuIcon_0_0]\nFront=" + front + "\nRear=1,2,3,4,5,6,7,8,9,10,11,12\n");
    StartUI();
    std::vector<uint8_t> first20;
    for (uint8_t i = 1; i <= 20; ++i) first20.push_back(i);
    EXPECT_THAT(Slots(0, 20), ElementsAreArray(first20));
    EXPECT_THAT(Slots(20, 10), ElementsAre(1, 2, 3, 4, 5, 6, 7, 8, 9, 10))
        << "front ids 21 to 25 are dropped";
    EXPECT_THAT(Slots(30, 10), ElementsAreArray(kDefaultCustom)) << "rear ids 11 and 12 are dropped";
    // The counts are cut along with the ids: 25 becomes 20 and 12 becomes 10, so they still
    // describe what the slots hold.
    EXPECT_THAT(HomeView::Layout().abyCount, ElementsAre(20, 10, 6, 5));
}

TEST_F(HomeViewTest, AnEmptyFrontValueLeavesEveryListEmpty) {
    // An empty Front ends the whole build: the rear ids given here are not taken, and the lists
    // without a key do not get their built-in ids. An empty Rear, by contrast, empties only its
    // own list.
    WriteSystemIni("[SourceMenuIcon_0_0]\nFront=\nRear=1,4\n");
    StartUI();
    EXPECT_THAT(Slots(0, 50), ElementsAreArray(std::vector<uint8_t>(50, 0)));
    EXPECT_THAT(HomeView::Layout().abyCount, ElementsAre(0, 0, 0, 0));
    EXPECT_EQ(HomeView::GetProgramTotal(0), 0);
    // With no rear entry to go to, the rotation answers 0 and does not read a slot.
    EXPECT_EQ(HomeView::GetNextRearSource(0), 0);
}

TEST_F(HomeViewTest, ADamagedCountIsCutToItsListAndTheRotationStaysInside) {
    HOME_LAYOUT_RECORD damaged = Numbered();
    // Both counts exceed the 10 slots of their lists. Unless they are cut on loading, a search of
    // the rear list would run on into the custom ids from 130 and past the end of the slots.
    damaged.abyCount[kHomeRearList] = 255;
    damaged.abyCount[kHomeShortCutList] = 200;
    StoreBytes(HomeLayoutToBytes(damaged));
    OpenStore();
    StartUI();
    EXPECT_THAT(HomeView::Layout().abyCount, ElementsAre(20, 10, 0, 10));
    EXPECT_THAT(Slots(20, 10),
                ElementsAreArray(std::vector<uint8_t>(damaged.abySlot + 20, damaged.abySlot + 30)));
    // The last rear entry wraps to the first; the ids behind the rear list are never reached.
    EXPECT_EQ(HomeView::GetNextRearSource(129), 120);
    EXPECT_EQ(HomeView::GetNextRearSource(130), 120) << "an id of the custom list is not in the rear list";
}

// --- the rear rotation ---

TEST_F(HomeViewTest, TheNextRearSourceFollowsTheRearList) {
    StartUI();
    struct Case {
        uint8_t current;
        uint32_t rearKind;
        uint8_t next;
    };
    // The rotation runs over the default rear list 1, 4, 12, 13, 68. Two values are translated on
    // the way in and out: 0 as a source stands for the entry 68, and with a docked player the
    // iPod's 16 stands for the entry 4. So 16 with kind 2 is found at 4 and gives 12.
    const Case cases[] = {
        {13, 0, 0},                                       // 68 follows: rear zone off
        {0, 0, 1},                                        // off is 68, the last entry: back to the first
        {1, 0, 4},   {4, 0, 12}, {68, 0, 1}, {99, 0, 1},  // not in the list: the first entry
        {16, 0, 1},   // the iPod is not in the list without a docked player on the rear port
        {16, 2, 12},  // with it, the iPod stands in the list as the rear USB icon
        {1, 2, 16},   // and the rear USB entry gives the iPod
    };
    for (const Case& c : cases) {
        SetRearKind(c.rearKind);
        EXPECT_EQ(HomeView::GetNextRearSource(c.current), c.next) << int(c.current) << " kind " << c.rearKind;
    }
}

// --- availability ---

TEST_F(HomeViewTest, AvailabilityFollowsTheDeviceStateAndTheFrontSource) {
    StartUI();
    struct Case {
        const char* what;
        uint8_t id;
        uint32_t device;
        uint32_t mpu;
        uint16_t bt;
        uint8_t front;
        bool pandora;
        BOOL available;
        BOOL forRear;
    };
    // Kind 1 on the rear port is plain USB and kind 2 a docked player. On the host side both 2 and
    // 5 let the iPod be used, while 1 does not.
    constexpr uint32_t kRearUsb = 1u << kDevRearKindShift;
    constexpr uint32_t kRearDocked = 2u << kDevRearKindShift;
    constexpr uint32_t kHostDocked = 2u << kMpuFrontKindShift;
    constexpr uint32_t kHostPandora = 5u << kMpuFrontKindShift;
    // The last two columns are the answers for the front and for the rear zone. They differ only
    // where the front source conflicts: a USB source (3 or 4) keeps the disc from the rear, the
    // disc keeps the front USB from it, and the front USB keeps the rear USB from it.
    const Case cases[] = {
        {"disc", 1, kDevDiscInserted, 0, 0, 5, false, 1, 1},
        {"disc, front USB plays", 1, kDevDiscInserted, 0, 0, 3, false, 1, 0},
        {"disc, rear USB plays", 1, kDevDiscInserted, 0, 0, 4, false, 1, 0},
        {"no disc", 1, 0, 0, 0, 5, false, 0, 0},
        {"SD card", 2, 0, kMpuStorageCard, 0, 2, false, 1, 1},
        {"no SD card", 2, 0, 0, 0, 5, false, 0, 0},
        {"front USB, disc plays", 3, kDevFrontUsb, 0, 0, 1, false, 1, 0},
        {"front USB", 3, kDevFrontUsb, 0, 0, 5, false, 1, 1},
        {"rear USB", 4, kRearUsb, 0, 0, 5, false, 1, 1},
        {"rear USB, front USB plays", 4, kRearUsb, 0, 0, 3, false, 1, 0},
        {"docked player is no rear USB", 4, kRearDocked, 0, 0, 5, false, 0, 0},
        {"HD Radio", 6, kDevHdPresent, 0, 0, 5, false, 1, 1},
        {"no HD Radio", 6, 0, 0, 0, 5, false, 0, 0},
        {"Bluetooth on", 15, 0, 0, 1, 5, false, 1, 1},
        {"Bluetooth off", 15, 0, 0, 2, 5, false, 0, 0},
        {"iPod", 16, kRearDocked, kHostDocked, 0, 5, false, 1, 1},
        {"iPod as Pandora host", 16, kRearDocked, kHostPandora, 0, 5, false, 1, 1},
        {"iPod without host", 16, kRearDocked, 1u << kMpuFrontKindShift, 0, 5, false, 0, 0},
        {"camera", 17, 0, 0, 0, 5, false, 1, 1},
        {"navigation without its program", 18, 0, 0, 0, 5, false, 0, 0},
        {"DAB", 20, kDevDabPresent, 0, 0, 5, false, 1, 1},
        {"Pandora", 22, kRearDocked, kHostDocked, 0, 5, true, 1, 1},
        {"Pandora switched off", 22, kRearDocked, kHostDocked, 0, 5, false, 0, 0},
        {"Pandora without player", 22, 0, 0, 0, 5, true, 0, 0},
        {"Bluetooth audio without link", 24, 0, 0, 1, 5, false, 0, 0},
        {"radio", 5, 0, 0, 0, 5, false, 1, 1},
        {"home", 70, 0, 0, 0, 5, false, 1, 1},
        {"empty slot", 0, 0, 0, 0, 5, false, 1, 1},
    };
    for (const Case& c : cases) {
        // The fields are assigned whole, not combined with what was there, so no row inherits a
        // device from the row before.
        Settings().dwDeviceStatus = c.device;
        Settings().dwMpuStatus = c.mpu;
        Settings().wBTSettings = c.bt;
        Settings().byFrontSource = c.front;
        Settings().dwGeneralFlags = c.pandora ? 1u << 2 : 0;
        EXPECT_EQ(HomeView::IsProgramAvailable(c.id, 0), c.available) << c.what;
        EXPECT_EQ(HomeView::IsProgramAvailable(c.id, 1), c.forRear) << c.what << " (rear)";
    }
}

TEST_F(HomeViewTest, TheUIManagerAsksTheHomeView) {
    StartUI();
    EXPECT_EQ(Ui().IsProgramAvailable(1), 0);
    Settings().dwDeviceStatus = kDevDiscInserted;
    EXPECT_EQ(Ui().IsProgramAvailable(1), 1);
    // Bluetooth audio without a link that offers it: the home screen instead.
    Ui().OpenUIView(24);
    // A refused source leaves DefaultView at 0: the home screen is shown, but 24 does not become
    // the current source.
    EXPECT_EQ(Ui().ViewID, kProgramHome);
    EXPECT_EQ(Ui().DefaultView, 0);
}

// --- opening programs ---

TEST_F(HomeViewTest, TheTunerIsAskedForOnTheFrontZoneAndHdRadioReplacesIt) {
    StartUI();
    // A rear source other than 0 shows in the second number of the request that opening a front
    // program leaves the rear zone as it was.
    Settings().byRearSource = 4;
    EXPECT_EQ(HomeView::OpenProgram(5, kProgramOpen), 1);
    EXPECT_THAT(Take("source"), ElementsAre("source 5 4"));
    // With HD Radio present the same icon, 5, asks for source 6.
    Settings().dwDeviceStatus = kDevHdPresent;
    EXPECT_EQ(HomeView::OpenProgram(5, kProgramOpen), 1);
    EXPECT_THAT(Take("source"), ElementsAre("source 6 4"));
}

TEST_F(HomeViewTest, TheSourceBeingPlayedIsAlsoShown) {
    StartUI();
    // 7 is opened first and then covered by the home screen, so it is still the current source
    // when its icon is chosen. That is the case where the screen has to be opened as well as the
    // source requested.
    Ui().OpenUIView(7);
    Ui().OpenUIView(kProgramHome);
    Take();
    EXPECT_EQ(HomeView::OpenProgram(7, kProgramOpen), 1);
    // One Take serves both checks, since a second one would find the journal already emptied.
    const Lines lines = Take();
    EXPECT_THAT(lines, ::testing::Contains("layout OpenDUIView 7 0"));
    EXPECT_THAT(lines, ::testing::Contains("source 7 0"));
}

TEST_F(HomeViewTest, AProgramThatCannotBeUsedIsRefusedAndNothingIsAsked) {
    StartUI();
    // 1, 3, 24 and 18 lack their disc, USB device, Bluetooth link and navigation program. The last
    // three do not fit a byte: 256 cut to a byte would be 0, an id that counts as available, so
    // the range has to be checked before the id is narrowed.
    for (int id : {1, 3, 14, 24, 18, -1, 256, 1000}) {
        EXPECT_EQ(HomeView::OpenProgram(id, kProgramOpen), 0) << id;
        EXPECT_EQ(HomeView::OpenProgram(id, kProgramProbe), 0) << id;
    }
    EXPECT_THAT(Take("source"), IsEmpty());
    EXPECT_THAT(Take("layout"), IsEmpty());
}

TEST_F(HomeViewTest, AProbeOnlyAnswers) {
    StartUI();
    Settings().dwDeviceStatus = kDevDiscInserted;
    // 16 is the exception because no docked player is set; the disc flag above is what makes 1
    // succeed.
    for (int id : {1, 5, 16, 71, 68, 96})
        EXPECT_EQ(HomeView::OpenProgram(id, kProgramProbe), id == 16 ? 0 : 1) << id;
    EXPECT_THAT(Take("source"), IsEmpty());
    EXPECT_THAT(Take("layout"), IsEmpty());
    // The probe is stricter than IsProgramAvailable, which answers 1 for the camera without
    // looking at this state. Bit 13 of the device status stands for the picture.
    EXPECT_EQ(HomeView::OpenProgram(17, kProgramProbe), 0) << "no camera picture";
    Settings().dwDeviceStatus |= 1u << 13;
    EXPECT_EQ(HomeView::OpenProgram(17, kProgramProbe), 1);
}

TEST_F(HomeViewTest, OpeningHomeQueuesTheHomeEventUnlessItIsShownAndOnlyProbed) {
    StartUI();
    // A probe is not free of effects here: with no screen shown yet it already queues the home
    // event. Once home is shown, only a real open queues it.
    EXPECT_EQ(HomeView::OpenProgram(kProgramHome, kProgramProbe), 1);
    EXPECT_THAT(Take("event"), ElementsAre("event 0 70"));
    Ui().OpenUIView(kProgramHome);
    Take();
    EXPECT_EQ(HomeView::OpenProgram(kProgramHome, kProgramProbe), 1);
    EXPECT_THAT(Take("event"), IsEmpty());
    EXPECT_EQ(HomeView::OpenProgram(kProgramHome, kProgramOpen), 1);
    EXPECT_THAT(Take("event"), ElementsAre("event 0 70"));

    Settings().dwDeviceStatus = kDevReverseGear;  // every source switch is blocked
    EXPECT_EQ(HomeView::OpenProgram(kProgramHome, kProgramOpen), 0);
    EXPECT_THAT(Take("event"), IsEmpty());
}

TEST_F(HomeViewTest, SourcesOnTheRearPageGoToTheRearZone) {
    StartUI();
    Settings().dwDeviceStatus = kDevDiscInserted;
    // This alone does not make the tuner the current source of the UI manager. The first request
    // below therefore names the disc for both zones, and only after OpenUIView(5) does the front
    // half become 5.
    Settings().byFrontSource = 5;
    Settings().byRearSource = 4;
    ShowPage(kProgramRearPage);
    ASSERT_TRUE(HomeView::IsRearPage());
    EXPECT_EQ(HomeView::OpenProgram(1, kProgramOpen), 1);
    EXPECT_THAT(Take("source"), ElementsAre("source 1 1")) << "no front source yet: both zones";
    Ui().OpenUIView(5);
    Take();
    EXPECT_EQ(HomeView::OpenProgram(1, kProgramOpen), 1);
    EXPECT_THAT(Take("source"), ElementsAre("source 5 1"));
    // A short-cut always acts on the front zone.
    EXPECT_EQ(HomeView::ShortCutEntrySource(1), 1);
    // The rear zone keeps its 4 although the rear page is shown, and the page itself must not
    // change through the short-cut.
    EXPECT_THAT(Take("source"), ElementsAre("source 1 4"));
    EXPECT_TRUE(HomeView::IsRearPage());

    ShowPage(kProgramFrontPage);
    EXPECT_FALSE(HomeView::IsRearPage());
    EXPECT_EQ(HomeView::OpenProgram(1, kProgramOpen), 1);
    EXPECT_THAT(Take("source"), ElementsAre("source 1 4"));
}

TEST_F(HomeViewTest, TheiPodOpensItsScreenOnTheFrontPageAndJoinsTheRearZoneOnTheRearPage) {
    StartUI();
    Settings().byRearSource = 13;
    // No docked player is set, so the probe would answer 0, yet a real open on the front page
    // still shows the screen and asks for the source.
    HomeView::OpenProgram(16, kProgramOpen);
    Lines lines = Take();
    EXPECT_THAT(lines, ::testing::Contains("layout OpenDUIView 16 0"));
    EXPECT_THAT(lines, ::testing::Contains("source 16 13"));

    ShowPage(kProgramRearPage);
    struct Case {
        uint8_t front;
        BOOL answer;
        const char* request;
    };
    // On the rear page the request joins the iPod to whatever plays in front: 5 gives "source 5
    // 16". With 22 in front nothing is asked. The answer is 0 in all three rows, so it does not
    // tell whether a request was queued.
    const Case cases[] = {{16, 0, "source 16 16"}, {22, 0, nullptr}, {5, 0, "source 5 16"}};
    for (const Case& c : cases) {
        Settings().byFrontSource = c.front;
        EXPECT_EQ(HomeView::OpenProgram(16, kProgramOpen), c.answer) << int(c.front);
        lines = Take("source");
        if (c.request) {
            EXPECT_THAT(lines, ElementsAre(c.request)) << int(c.front);
        } else {
            EXPECT_THAT(lines, IsEmpty()) << int(c.front);
        }
    }
}

TEST_F(HomeViewTest, TheCameraIsAskedForManually) {
    StartUI();
    Settings().byRearSource = 4;
    HomeView::OpenProgram(17, kProgramOpen);
    // The flag records that the camera was asked for by hand; the request itself looks like that
    // of an ordinary source and keeps the rear zone's 4.
    EXPECT_TRUE(Settings().dwSysStatus & kSysCameraManual);
    EXPECT_THAT(Take("source"), ElementsAre("source 17 4"));
}

TEST_F(HomeViewTest, SystemScreensOpenOnlyWhenOpenedButSomeWhateverTheAct) {
    StartUI();
    struct Case {
        uint8_t id;
        bool onProbe;
    };
    // 72, 87 and 89 open even on a probe, so a caller that only wants an answer from them still
    // changes the screen.
    const Case cases[] = {{19, false}, {69, false}, {71, false}, {73, false}, {76, false}, {79, false},
                          {85, false}, {86, false}, {88, false}, {72, true},  {87, true},  {89, true}};
    for (const Case& c : cases) {
        // Going back to home gives each row the same starting screen, and the Take after it
        // removes the lines this produced before openings are counted.
        Ui().OpenUIView(kProgramHome);
        Take();
        HomeView::OpenProgram(c.id, kProgramProbe);
        EXPECT_EQ(Take("layout OpenDUIView").size(), c.onProbe ? 1u : 0u) << int(c.id);
        HomeView::OpenProgram(c.id, kProgramOpen);
        EXPECT_EQ(Take("layout OpenDUIView").size(), 1u) << int(c.id);
        // Screens the UI manager has no entry for show as screen 12 with the id as the default.
        EXPECT_TRUE(Ui().ViewID == c.id || (Ui().ViewID == 12 && Ui().DefaultView == c.id)) << int(c.id);
    }
    EXPECT_THAT(Take("source"), IsEmpty());
}

TEST_F(HomeViewTest, RearOffAsksForTheFrontSourceAlone) {
    StartUI();
    Settings().byRearSource = 4;
    HomeView::OpenProgram(kProgramRearOff, kProgramProbe);
    EXPECT_THAT(Take("source"), IsEmpty());
    HomeView::OpenProgram(kProgramRearOff, kProgramOpen);
    // Rear off is written as rear source 0, not 68: the id 68 exists only as an icon.
    EXPECT_THAT(Take("source"), ElementsAre("source 5 0")) << "no source yet: the tuner";
    Ui().OpenUIView(7);
    // Both the UI manager's source and the front source in the settings are set to 7, so the
    // request has to repeat 7 and change only the rear zone.
    Settings().byFrontSource = 7;
    Take();
    HomeView::OpenProgram(kProgramRearOff, kProgramOpen);
    EXPECT_THAT(Take("source"), ElementsAre("source 7 0"));
}

TEST_F(HomeViewTest, DisplayOffTogglesTheScreen) {
    StartUI();
    // Set directly to stand for a playing source, so that there is audio to hand over without
    // opening a screen.
    Ui().DefaultView = 5;
    // The act makes no difference for this icon: the probe switches the screen off just as the
    // open further down switches it on again.
    HomeView::OpenProgram(kProgramDisplayOff, kProgramProbe);
    EXPECT_TRUE(Settings().dwMpuStatus & kMpuDisplayOff);
    EXPECT_EQ(Ui().ViewID, kProgramDisplayOff);
    EXPECT_EQ(Ui().AudioTakenView, 5) << "the audio was handed over before the screen went off";
    Take();
    HomeView::OpenProgram(kProgramDisplayOff, kProgramOpen);
    EXPECT_FALSE(Settings().dwMpuStatus & kMpuDisplayOff);
    EXPECT_EQ(Ui().AudioTakenView, 0) << "and given back when it came on";
    EXPECT_THAT(Take(), ElementsAre("msg @home 10501 255 255 0", "report"));
}

TEST_F(HomeViewTest, TheFrontPanelIconOpensTheFrontPanelProgramAndTellsTheMcu) {
    StartUI();
    Ui().OpenUIView(kProgramHome);  // a first screen opens the beep gate
    Take();
    struct Case {
        uint8_t source;
        bool opens;
    };
    // Only 130 and 134 of these sources bring up a screen, but the key code 193 goes to the MCU in
    // all four cases, so the two effects are counted separately.
    for (const Case c : {Case{130, true}, Case{131, false}, Case{134, true}, Case{5, false}}) {
        Ui().DefaultView = c.source;
        HomeView::OpenProgram(kProgramFrontPanel, kProgramProbe);
        EXPECT_THAT(Take(), ElementsAre("key 165 0")) << int(c.source);  // the probe only beeps
        HomeView::OpenProgram(kProgramFrontPanel, kProgramOpen);
        const Lines lines = Take();
        // Counts lines by their beginning, so the beep and other lines may stand in the journal
        // without disturbing the two checks.
        const auto starting = [&lines](const std::string& prefix) {
            return std::count_if(lines.begin(), lines.end(),
                                 [&prefix](const std::string& line) { return line.rfind(prefix, 0) == 0; });
        };
        EXPECT_EQ(starting("layout OpenDUIView"), c.opens ? 1 : 0) << int(c.source);
        EXPECT_EQ(starting("key 193 0"), 1) << int(c.source);
        // Even where a screen was opened, the source in use stays the same.
        EXPECT_EQ(Ui().DefaultView, c.source);
        Ui().OpenUIView(kProgramHome);
        Take();
    }
}

TEST_F(HomeViewTest, AShortCutIsRefusedWhileSourceSwitchesAreBlocked) {
    StartUI();
    Settings().dwMpuStatus = kMpuTelAudio;  // a call: only the telephone may come
    EXPECT_EQ(HomeView::ShortCutEntrySource(5), 0);
    EXPECT_THAT(Take("source"), IsEmpty());
    // Two separate tests guard a short-cut. 15 may pass the block of a call, but it is still
    // refused until Bluetooth is switched on below.
    EXPECT_EQ(HomeView::ShortCutEntrySource(15), 0) << "Bluetooth switched off";
    Settings().wBTSettings = 1;
    EXPECT_EQ(HomeView::ShortCutEntrySource(15), 1);
    EXPECT_THAT(Take("source"), ElementsAre("source 15 0"));
}

// --- the layout's questions and edits ---

TEST_F(HomeViewTest, IconMovesSwapWithinThePageShownAndAreSaved) {
    StartUI();
    // The expected record is a copy that gets the same swaps by hand, so comparing whole records
    // also catches a change to any other slot or to a count.
    HOME_LAYOUT_RECORD expected = HomeView::Layout();
    HomeView::SaveHomePos(3, 3);
    EXPECT_EQ(HomeView::Layout(), expected);

    HomeView::SaveHomePos(25, 0);  // clamped to the last front slot
    std::swap(expected.abySlot[19], expected.abySlot[0]);
    EXPECT_EQ(HomeView::Layout(), expected);

    ShowPage(kProgramRearPage);
    // Positions on the rear page count from slot 20: 1 is slot 21, and 200 is cut to 29, which is
    // slot 49. A move can thus reach from the rear list into the custom and short-cut lists.
    HomeView::SaveHomePos(1, 200);  // the rear page reaches slot 49
    std::swap(expected.abySlot[21], expected.abySlot[49]);
    EXPECT_EQ(HomeView::Layout(), expected);
    HomeView::SaveHomePos(0, 3);
    std::swap(expected.abySlot[20], expected.abySlot[23]);
    EXPECT_EQ(HomeView::Layout(), expected);

    OpenStore();
    StartUI();
    EXPECT_EQ(HomeView::Layout(), expected) << "the moves survive a restart";
}

TEST_F(HomeViewTest, ShortCutEditsStoreIntoTheShortCutListOnly) {
    StartUI();
    HOME_LAYOUT_RECORD expected = HomeView::Layout();
    struct Case {
        uint8_t index;
        int slot;  // -1: stored nowhere
    };
    // The index is accepted in two forms: 0 to 9 counts within the list, so 9 becomes slot 49, and
    // 40 to 49 is the slot itself. Anything else is stored nowhere.
    const Case cases[] = {{0, 40},  {9, 49},  {10, -1}, {39, -1}, {40, 40},
                          {45, 45}, {49, 49}, {50, -1}, {255, -1}};
    // The id rises with each row, even one that stores nothing, so a write to a wrong slot cannot
    // hide behind an equal value.
    uint8_t id = 200;
    for (const Case& c : cases) {
        // The answer is 1 for the ignored indexes too, so a caller cannot learn from it whether
        // the id was stored.
        EXPECT_EQ(HomeView::SaveShortCutPos(c.index, id), 1) << int(c.index);
        if (c.slot >= 0) expected.abySlot[c.slot] = id;
        EXPECT_EQ(HomeView::Layout(), expected) << int(c.index);
        ++id;
    }
    EXPECT_EQ(Stored(), expected);
}

TEST_F(HomeViewTest, SlotsAndIdsOutsideThePagesReadAsNothing) {
    StartUI();
    EXPECT_EQ(HomeView::GetIDByIndex(-1), 0);
    EXPECT_EQ(HomeView::GetIDByIndex(50), 0);
    EXPECT_EQ(HomeView::GetIDByIndex(0), 5);
    // Slot 49 is a valid slot that happens to be empty; its 0 looks the same as the 0 for an index
    // out of range.
    EXPECT_EQ(HomeView::GetIDByIndex(49), 0);
    EXPECT_EQ(HomeView::GetIDByIndex(44), 4);

    EXPECT_EQ(HomeView::GetIdxByID(94), 13);
    EXPECT_EQ(HomeView::GetIdxByID(71), -1) << "the custom list is not on the front page";
    ShowPage(kProgramRearPage);
    EXPECT_EQ(HomeView::GetIdxByID(68), 4);
    EXPECT_EQ(HomeView::GetIdxByID(71), 10);
    // The rear page searches slots 20 to 49. 5 is first met in slot 40, giving 40 - 20 = 20.
    EXPECT_EQ(HomeView::GetIdxByID(5), 20) << "the short-cut list lies on the rear page's reach";
    EXPECT_EQ(HomeView::GetIdxByID(94), -1);
}

TEST_F(HomeViewTest, TheFocusFollowsTheSourcesAndTheDisplay) {
    StartUI();
    struct Case {
        bool rearPage;
        int32_t rear;
        uint8_t front;
        uint8_t rearSource;
        bool displayOff;
        uint8_t focus;
    };
    // The rear zone's focus is chosen by the rear page or by the argument, and a rear source of 0
    // becomes 68. On the front, 130 maps to the icon 96 while 135 stays itself. Display off gives
    // 94 for the front only: the last row has it off and still answers 68.
    const Case cases[] = {
        {false, 0, 5, 4, false, 5},     {false, 0, 130, 4, false, 96}, {false, 0, 5, 4, true, 94},
        {false, 0, 135, 0, false, 135}, {false, 1, 5, 4, false, 4},    {false, 1, 5, 0, false, 68},
        {true, 0, 5, 13, false, 13},    {true, 0, 5, 0, true, 68},
    };
    for (const Case& c : cases) {
        ShowPage(c.rearPage ? kProgramRearPage : kProgramFrontPage);
        Settings().byFrontSource = c.front;
        Settings().byRearSource = c.rearSource;
        Settings().dwMpuStatus = c.displayOff ? kMpuDisplayOff : 0;
        EXPECT_EQ(HomeView::GetFocusPro(c.rear), c.focus) << int(c.front) << "/" << int(c.rearSource);
    }
}

TEST_F(HomeViewTest, TheFocusPageIsTheSourcesPageOfSixIcons) {
    // The front pages start at 2 and hold six icons each, so the page is slot / 6 + 2: slot 11
    // gives 1 + 2 = 3 and slot 13 gives 2 + 2 = 4. A source without an icon, such as 99 or 0,
    // falls back to page 2, and the rear page is 5.
    StartUI();
    struct Case {
        uint8_t source;
        int32_t page;
    };
    // Defaults: 5 in slot 0, 13 in slot 11, 94 in slot 13.
    for (const Case c : {Case{5, 2}, Case{13, 3}, Case{94, 4}, Case{7, 2}, Case{99, 2}, Case{0, 2}}) {
        Ui().DefaultView = c.source;
        EXPECT_EQ(HomeView::GetFocusPage(), c.page) << int(c.source);
    }
    ShowPage(kProgramRearPage);
    EXPECT_EQ(HomeView::GetFocusPage(), 5);
}

TEST_F(HomeViewTest, TheIconStateMarksTheCurrentSourceOfThePage) {
    StartUI();
    Settings().dwDeviceStatus = kDevDiscInserted;
    // The iPod is made current without a docked player being set. State 2 is thus decided by the
    // source before availability is looked at, which separates only 1 from 0.
    Settings().byFrontSource = 16;
    Settings().byRearSource = 0;
    EXPECT_EQ(HomeView::GetHomeBTStatus(16), 2);
    EXPECT_EQ(HomeView::GetHomeBTStatus(4), 2) << "the rear USB icon while the iPod plays";
    EXPECT_EQ(HomeView::GetHomeBTStatus(1), 1);
    EXPECT_EQ(HomeView::GetHomeBTStatus(3), 0);
    EXPECT_EQ(HomeView::GetHomeBTStatus(68), 1);
    // 132 has no icon of its own; it lights the front panel icon 96.
    Settings().byFrontSource = 132;
    EXPECT_EQ(HomeView::GetHomeBTStatus(96), 2);

    ShowPage(kProgramRearPage);
    // The rear source is 0, which the rear page shows as 68 being current. Once the rear source is
    // 1, that mark moves to the disc.
    EXPECT_EQ(HomeView::GetHomeBTStatus(68), 2);
    EXPECT_EQ(HomeView::GetHomeBTStatus(96), 1);
    Settings().byRearSource = 1;
    EXPECT_EQ(HomeView::GetHomeBTStatus(1), 2);
    EXPECT_EQ(HomeView::GetHomeBTStatus(68), 1);
}

// --- the view operations ---

TEST_F(HomeViewTest, OpeningAndLeavingTheScreenTellTheLayout) {
    StartUI();
    Ui().OpenUIView(kProgramHome);
    // 10501 carries 255 255 0 when the screen opens and 0 0 0 when it is left, so the layout tells
    // the two apart by the values alone.
    EXPECT_THAT(Take("msg @home"), ElementsAre("msg @home 10501 255 255 0"));
    Ui().OpenUIView(71);
    EXPECT_THAT(Take("msg @home"), ElementsAre("msg @home 10501 0 0 0"));
}

TEST_F(HomeViewTest, KeysGoToTheSourceViewAndToTheLayout) {
    StartUI();
    ViewBase* home = Ui().m_pHomeView;
    // The home view reports the key as used even when there is nobody to give it to.
    EXPECT_EQ(home->KeyHandle(45, kKeyRelease), 1);
    EXPECT_THAT(Take(), ElementsAre()) << "no source yet";
    // A source whose view is not there takes no key, and the layout hears of none.
    Ui().OpenUIView(95);
    ASSERT_EQ(Ui().DefaultView, 95);
    ASSERT_EQ(Ui().GetSourceView(95), nullptr);
    Take();
    EXPECT_EQ(home->KeyHandle(45, kKeyRelease), 1);
    EXPECT_THAT(Take(), ElementsAre());
    Ui().OpenUIView(5);
    Take();
    EXPECT_EQ(home->KeyHandle(46, kKeyPress), 1);
    // The source's view gets the key first, then the layout gets 10504 with the key code and
    // state. The fake leaves the key unused, yet the layout is told and the answer is still 1.
    EXPECT_THAT(Take(), ElementsAre("tuner key 46 1", "msg @home 10504 46 1 0"));
}

}  // namespace
