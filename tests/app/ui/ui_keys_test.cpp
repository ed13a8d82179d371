// The UI manager's key handling: press, hold and release, the global key table and the default
// handling, the beep gate, key 69's walk and the screenshot of a held key 12.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "app/ui/key_globals.h"
#include "app/ui/screenshot.h"
#include "app/ui/ui.h"
#include "tests/app/ui/ui_input_fixture.h"

namespace {

// Feeds keys to the UI manager at two levels: KeyProc gets a key with a finished state, while
// KeyInputProc gets the MCU's press or release and KeyRepeatProc, run against the fake clock,
// turns a held key into hold steps. The outcome is read from the screen id, the MCU send queue,
// the element messages and the keys the fake views recorded. These records pile up until Forget()
// clears them or, for the queue, Requests() drains it, so leftovers of the setup must be dropped
// before comparing. The key globals outlive a call and are reset by the fixture.
constexpr uint32_t kSysCameraPictureBit = kSysCameraPicture;
constexpr uint32_t kSysCameraWaiting = kSysCameraShown;  // camera screen open, no picture yet
constexpr uint32_t kMpuTelAudioBit = kMpuTelAudio;

// The messages a key handler itself sends (a screen switch sends others of its own).
const std::set<uint32_t> kKeyMessages = {2000, 8600, 8601, 10501, 10504, 10508, 10510};

class UiKeysTest : public UiInputTest {
protected:
    // Keeps arrival order. Volume message 10507 is not in the set, so a test that wants it has to
    // search Messages() itself.
    std::vector<Msg> KeyMessages() const {
        std::vector<Msg> out;
        for (const Msg& m : Messages())
            if (kKeyMessages.count(m.id)) out.push_back(m);
        return out;
    }
    // Every key each view received, by view.
    std::vector<std::pair<ViewKind, FakeView::Key>> ViewKeys() {
        // The map sorts by ViewKind, so the result is grouped by view in enum order, with arrival
        // order kept only within one view. It cannot show which of two views was asked first.
        std::vector<std::pair<ViewKind, FakeView::Key>> out;
        for (auto& [kind, view] : m_views)
            for (const auto& k : view->keys) out.emplace_back(kind, k);
        return out;
    }
    // Opens the source, then the screen on top of it.
    void OpenScreens(uint8_t source, uint8_t screen) {
        // An id of 0 is skipped, and a screen equal to the source is not opened a second time.
        // With both 0 the manager stays as it was built, before any screen.
        if (source) Open(source);
        if (screen && screen != source) Open(screen);
    }
};

// Set before the key arrives.
struct Given {
    // sys, dev and mpu bits are switched on and sysOff bits are switched off afterwards, so sysOff
    // wins for a bit named in both. Bits not named keep the value that opening the screens left.
    uint32_t sys = 0, sysOff = 0, dev = 0, mpu = 0;
    uint8_t rear = 0;
    uint8_t area = 0;
    uint16_t repeat = 0;  // g_KeyRepeatCount
    // Goes to g_byKeySource: the rows use 0 for a key from the panel and 1 for one from the
    // steering wheel.
    uint8_t origin = 0;
};
// What follows.
struct Then {
    uint8_t screen = 0;  // UI::ViewID afterwards (0: as before)
    // Only key requests (command 12) are compared; a screen switch may queue others without
    // failing the row.
    std::vector<McuRequest> keys = {};
    std::vector<Msg> msgs = {};
    // The last number of each key is the beep gate as the view saw it. For key 129 the row expects
    // {62, kKeyRelease, 0}: the tuner was handed key 62 in its place, with the gate closed.
    std::vector<std::pair<ViewKind, FakeView::Key>> viewKeys = {};
};
struct KeyCase {
    const char* name;
    KeyCode key;
    KeyState state;
    uint8_t source;  // opened first (0: none)
    uint8_t screen;  // opened on top (0: the source's screen)
    Given given;
    Then then;
};

// An empty Then is a real expectation: same screen, no key request, no key message and no key in
// any fake view. Rows named "does nothing" or "not the view's" depend on that, so a new side
// effect of a key shows up there.
TEST_F(UiKeysTest, GlobalKeyTable) {
    using VK = ViewKind;
    // clang-format off
    const KeyCase cases[] = {
        {"4 opens the EQ screen", 4, kKeyRelease, 5, 0, {}, {.screen = 72}},
        {"4 press does nothing", 4, kKeyPress, 5, 0, {}, {}},
        {"4 on the EQ screen is the EQ view's, without beep", 4, kKeyRelease, 5, 72,
         {}, {.viewKeys = {{VK::EQ, {4, kKeyRelease, 0}}}}},
        {"4 with camera and gear", 4, kKeyRelease, 5, 0,
         {.sys = kSysCameraPictureBit, .dev = kDevReverseGear}, {}},
        {"4 without a source", 4, kKeyRelease, 0, 70, {}, {}},
        {"58 opens setup", 58, kKeyRelease, 5, 0, {}, {.screen = 71}},
        {"58 on setup goes back to the source", 58, kKeyRelease, 5, 71, {}, {.screen = 5}},
        {"67 with sale area 1 is MCU key 17", 67, kKeyRelease, 5, 0, {.area = 1}, {.keys = {KeyRequest(17)}}},
        {"67 elsewhere is the current view's", 67, kKeyRelease, 5, 0,
         {}, {.viewKeys = {{VK::Tuner, {67, kKeyRelease, 1}}}}},
        {"70 with a rear tuner is refused", 70, kKeyRelease, 5, 0,
         {.rear = 5}, {.keys = {KeyRequest(165, 1)}}},
        {"72 with no rear source is refused", 72, kKeyPress, 5, 0,
         {.rear = 0}, {.keys = {KeyRequest(165, 1)}}},
        {"70 with a rear media source is the media view's, no error", 70, kKeyRelease, 5, 0,
         {.rear = 2}, {}},
        {"71 with a rear media source is the media view's, no error", 71, kKeyPress, 5, 0,
         {.rear = 2}, {}},
        {"72 with a rear TV is the TV view's, no error", 72, kKeyRelease, 5, 0, {.rear = 8}, {}},
        {"70 with a rear iPod is the iPod view's, no error", 70, kKeyRelease, 5, 0, {.rear = 16}, {}},
        {"71 with a rear disc is the disc view's, no error", 71, kKeyRelease, 5, 0, {.rear = 3}, {}},
        {"8 press neither reaches the view nor shows the volume", 8, kKeyPress, 5, 0,
         {.sys = kSysOsdState}, {}},
        {"57 held is the monitor's, not the view's: it goes off", 57, kKeyHeldHalfSecond, 5, 0,
         {.sys = kSysOsdState}, {.keys = {KeyRequest(170, 1)}}},
        {"57 released on a disc screen is not the view's", 57, kKeyRelease, 1, 0, {.sys = kSysOsdState}, {}},
        {"57 is not handed to the layout", 57, kKeyPress, 5, 0, {.sysOff = kSysOsdState}, {}},
        {"128 without a navigation program is refused, not the view's", 128, kKeyRelease, 5, 0,
         {.sys = kSysOsdState}, {.keys = {KeyRequest(165, 1)}}},
        {"128 is not handed to the layout", 128, kKeyPress, 5, 0, {.sysOff = kSysOsdState}, {}},
        {"133 is the monitor's, not the view's", 133, kKeyRelease, 5, 0, {.sys = kSysOsdState}, {}},
        {"133 is not handed to the layout", 133, kKeyHeldOneSecond, 5, 0, {.sysOff = kSysOsdState}, {}},
        {"44 during a call does nothing", 44, kKeyRelease, 5, 0, {.mpu = kMpuTelAudioBit}, {}},
        {"44 otherwise goes the default way", 44, kKeyRelease, 5, 0,
         {.sys = kSysOsdState}, {.viewKeys = {{VK::Tuner, {44, kKeyRelease, 0}}}}},
        {"49 short release, without beep", 49, kKeyRelease, 5, 0,
         {}, {.viewKeys = {{VK::Tuner, {49, kKeyRelease, 0}}}}},
        {"49 press keeps the beep", 49, kKeyPress, 5, 0, {}, {.viewKeys = {{VK::Tuner, {49, kKeyPress, 1}}}}},
        {"49 release after a hold keeps the beep", 49, kKeyRelease, 5, 0,
         {.repeat = 2}, {.viewKeys = {{VK::Tuner, {49, kKeyRelease, 1}}}}},
        {"49 while navigation is in front", 49, kKeyRelease, 5, 0, {.sys = kSysNaviOnTop}, {}},
        {"49 while the camera shows", 49, kKeyRelease, 5, 0, {.sys = kSysCameraPictureBit}, {}},
        {"50 on home goes back to the source", 50, kKeyRelease, 5, 70, {}, {.screen = 5}},
        {"50 on home while the camera is wanted beeps", 50, kKeyRelease, 5, 70,
         {.sys = kSysCameraWaiting}, {.keys = {KeyRequest(165, 1)}}},
        {"31 on a disc source is the disc view's", 31, kKeyRelease, 1, 0,
         {}, {.viewKeys = {{VK::Disc, {31, kKeyRelease, 1}}}}},
        {"31 on another source", 31, kKeyRelease, 5, 0, {}, {}},
        {"14 is the Bluetooth view's", 14, kKeyPress, 5, 0, {}, {.viewKeys = {{VK::BT, {14, kKeyPress, 1}}}}},
        {"15 is the Bluetooth view's", 15, kKeyRelease, 5, 0,
         {}, {.viewKeys = {{VK::BT, {15, kKeyRelease, 1}}}}},
        {"68 is the Bluetooth view's", 68, kKeyHeldOneSecond, 5, 0,
         {}, {.viewKeys = {{VK::BT, {68, kKeyHeldOneSecond, 1}}}}},
        {"129 on the tuner is its band key, without beep", 129, kKeyRelease, 5, 0,
         {}, {.viewKeys = {{VK::Tuner, {62, kKeyRelease, 0}}}}},
        {"129 with camera and gear", 129, kKeyRelease, 5, 0,
         {.sys = kSysCameraPictureBit, .dev = kDevReverseGear}, {}},
        {"123 does nothing", 123, kKeyRelease, 5, 0, {.sys = kSysOsdState}, {}},
        {"other keys go to the current view, without beep", 20, kKeyRelease, 5, 0,
         {.sys = kSysOsdState}, {.viewKeys = {{VK::Tuner, {20, kKeyRelease, 0}}}}},
        {"other keys go to the layout while its picture adjustment is open", 20, kKeyPress, 5, 0,
         {.sysOff = kSysOsdState}, {.msgs = {{8600, 20, kKeyPress, 0}}}},
        {"other keys while the camera shows go to the layout only", 20, kKeyRelease, 5, 0,
         {.sys = kSysOsdState | kSysCameraPictureBit}, {}},
        {"other keys before any screen", 20, kKeyRelease, 0, 0, {}, {}},
        {"16 from the panel on home opens the short-cut bar", 16, kKeyRelease, 5, 70,
         {}, {.msgs = {{10501, 0, 0, 0}, {10508, 1, 0, 0}}}},
        {"16 from the steering wheel goes home", 16, kKeyRelease, 5, 0, {.origin = 1}, {.screen = 70}},
        {"2 is the Home key too", 2, kKeyRelease, 5, 0, {.origin = 1}, {.screen = 70}},
        {"16 in reverse gear", 16, kKeyRelease, 5, 0, {.dev = kDevReverseGear, .origin = 1}, {}},
        {"16 after a hold does nothing", 16, kKeyRelease, 5, 0, {.repeat = 2, .origin = 1}, {}},
        {"132 asks for the source menu", 132, kKeyRelease, 5, 0, {}, {.screen = kViewAvIn1}},
    };
    // clang-format on
    for (const KeyCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The framework has already run SetUp once and will run TearDown after the last row, so
        // tearing down first keeps the two paired while each row gets a new root, UI and set of
        // globals.
        TearDown();
        SetUp();
        OpenScreens(c.source, c.screen);
        // Read after the screens are open, as it stands in for the expected screen when the row
        // gives 0.
        const uint8_t before = Ui().ViewID;
        // Status is changed only once the screens are open, so the switches that prepare the row
        // do not run under its camera, gear or call bits.
        SetSys(c.given.sys, true);
        SetSys(c.given.sysOff, false);
        SetDev(c.given.dev, true);
        SetMpu(c.given.mpu, true);
        S().byRearSource = c.given.rear;
        m_root->m_byArea = c.given.area;
        g_KeyRepeatCount = c.given.repeat;
        g_byKeySource = c.given.origin;
        Forget();

        // The answer is 1 for each row, even where the key is ignored or refused; it does not tell
        // whether anything happened.
        EXPECT_EQ(Ui().KeyProc(c.key, c.state), 1);

        EXPECT_EQ(Ui().ViewID, c.then.screen ? c.then.screen : before);
        EXPECT_EQ(Requests(true), c.then.keys);
        EXPECT_EQ(KeyMessages(), c.then.msgs);
        EXPECT_EQ(ViewKeys(), c.then.viewKeys);
        EXPECT_EQ(g_bBeepGate, 1) << "the gate is open again after every key";
    }
}

// Keys 7 and 8 both show the volume when released: the volume screen and the volume message with
// the mute state and the main volume. No view sees them.
TEST_F(UiKeysTest, VolumeKeysShowTheVolumeOnRelease) {
    struct Case {
        KeyCode key;
        uint8_t mute;
        uint8_t volume;
        // The first argument is the mute state turned round: 1 while sound is on, 0 while muted.
        // Mute 1 with volume 9 gives {10507, 0, 9, 0}.
        Msg message;
    } cases[] = {
        {7, 0, 23, {10507, 1, 23, 0}},
        {8, 0, 23, {10507, 1, 23, 0}},
        {8, 1, 9, {10507, 0, 9, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "key " << c.key << " mute " << int(c.mute));
        Open(5);
        SetSys(kSysOsdState, true);
        S().Audio.byMute = c.mute;
        S().Audio.byVolume = c.volume;
        // The fixture is not rebuilt between rounds, so without this the layout calls of the
        // previous round would break the count of one below.
        Forget();
        Ui().KeyProc(c.key, kKeyRelease);
        std::vector<Msg> volume;
        for (const Msg& m : Messages())
            if (m.id == 10507) volume.push_back(m);
        EXPECT_EQ(volume, std::vector<Msg>{c.message});
        EXPECT_EQ(LayoutCalls().size(), 1u);
        // Only the start is compared, which leaves the argument after screen 77 open. at() throws
        // if there was no call, so an empty list fails the test instead of being read out of
        // range.
        EXPECT_EQ(LayoutCalls().at(0).rfind("OpenDUIView 77 ", 0), 0u) << LayoutCalls().at(0);
        EXPECT_TRUE(ViewKeys().empty());
    }
}

TEST_F(UiKeysTest, DefaultHandlingFallsBackToTheRearDiscView) {
    Open(5);
    SetSys(kSysOsdState, true);
    S().byRearSource = 1;
    // An answer of 0 means the tuner did not take the key. Rear source 1 is a disc, so the same
    // key and state then go to the disc view, still with the gate closed.
    View(ViewKind::Tuner).keyAnswer = 0;
    Ui().KeyProc(21, kKeyPress);
    EXPECT_EQ(View(ViewKind::Tuner).keys, (std::vector<FakeView::Key>{{21, kKeyPress, 0}}));
    EXPECT_EQ(View(ViewKind::Disc).keys, (std::vector<FakeView::Key>{{21, kKeyPress, 0}}));
    // A key the current view takes stops there.
    View(ViewKind::Tuner).keyAnswer = 1;
    // Drops the press recorded above; otherwise the disc view's list could not be empty after the
    // release.
    Forget();
    Ui().KeyProc(21, kKeyRelease);
    EXPECT_TRUE(View(ViewKind::Disc).keys.empty());
}

TEST_F(UiKeysTest, PowerKeyAsksEveryModuleToStop) {
    Open(5);
    Ui().KeyProc(1, kKeyRelease);
    EXPECT_NE(S().dwSysStatus & kSysWaitPowerOff, 0u);
    EXPECT_NE(Ui().m_dwFlags & kUIFlagPowerOffWait, 0u);
    // These four views get the key directly, exactly once and with the gate open, although the
    // tuner is the current view. The tuner itself gets nothing.
    for (ViewKind kind : {ViewKind::BT, ViewKind::Navi, ViewKind::Media, ViewKind::Dab}) {
        EXPECT_EQ(View(kind).keys, (std::vector<FakeView::Key>{{1, kKeyRelease, 1}})) << int(kind);
    }
    EXPECT_TRUE(View(ViewKind::Tuner).keys.empty());
}

TEST_F(UiKeysTest, ModeKeyTogglesBetweenHomeAndAFrontProgram) {
    Open(5);
    // Source and screen are written directly to put the manager in the state where program 130 is
    // in front. The first release then leads home and the second makes 130 the source again.
    Ui().DefaultView = 130;
    Ui().ViewID = 130;
    Ui().KeyProc(132, kKeyRelease);
    EXPECT_EQ(Ui().ViewID, kViewHome);
    Ui().KeyProc(132, kKeyRelease);
    EXPECT_EQ(Ui().DefaultView, 130);
    EXPECT_EQ(Ui().ViewID, kViewAvIn1) << "130 has no screen of its own";
}

TEST_F(UiKeysTest, PictureKeyOpensAndClosesTheLayoutsAdjustment) {
    Open(5);
    SetSys(kSysOsdState, true);
    Ui().KeyProc(12, kKeyRelease);
    // The bit is set while the adjustment is closed and clear while it is open. The test clears it
    // by hand, so the second release of key 12 finds window 77 open and destroys it.
    SetSys(kSysOsdState, false);
    Ui().KeyProc(12, kKeyRelease);
    EXPECT_EQ(LayoutCalls(), (std::vector<std::string>{"OpenDUIView 77 0", "DestroyWindow 77"}));
}

TEST_F(UiKeysTest, BeepOnlyWhileTheGateIsOpen) {
    Ui().TxBeep(0);
    // The two TxBeep(1) calls differ only in the gate, so the single request {165, 1} expected
    // below comes from the second of them. The call made with the gate closed is dropped, not kept
    // for later.
    g_bBeepGate = 0;
    Ui().TxBeep(1);
    g_bBeepGate = 1;
    Ui().TxBeep(1);
    EXPECT_EQ(Requests(), (std::vector<McuRequest>{KeyRequest(165, 0), KeyRequest(165, 1)}));
}

// --- press, hold and release ---

class UiKeyInputTest : public UiKeysTest {
protected:
    void SetUp() override {
        UiKeysTest::SetUp();
        Open(5);
        // With this bit set, a key without handling of its own, such as 20, goes to the current
        // view, here the tuner. With it clear the layout would get the key as message 8600.
        SetSys(kSysOsdState, true);
        Forget();
    }
    // Runs the 100 ms tick's key repeat for ms milliseconds.
    void Hold(uint32_t ms) {
        // The clock moves before each call, so the repeat sees the new time, and in single ticks,
        // so no hold step is jumped over. Hold(0) does nothing, and a part of a tick counts as a
        // whole one.
        for (uint32_t t = 0; t < ms; t += 100) {
            m_clock->Advance(100);
            Ui().KeyRepeatProc();
        }
    }
    std::vector<KeyState> TunerStates() {
        std::vector<KeyState> out;
        for (const auto& k : View(ViewKind::Tuner).keys) out.push_back(k.state);
        return out;
    }
};

TEST_F(UiKeyInputTest, HoldStepsFallAtHalfOneTwoAndTwoAndAHalfSeconds) {
    struct Step {
        uint32_t at;  // ms since the press
        std::vector<KeyState> states;
        uint16_t count;
    };
    // The states are cumulative since the press. The count rises every 500 ms, but not every rise
    // is a step for the view: at 1500 ms it becomes 3 with no new state, and at 2500 ms the
    // two-second state is sent again.
    const Step steps[] = {
        {0, {kKeyPress}, 0},
        {400, {kKeyPress}, 0},
        {500, {kKeyPress, kKeyHeldHalfSecond}, 1},
        {900, {kKeyPress, kKeyHeldHalfSecond}, 1},
        {1000, {kKeyPress, kKeyHeldHalfSecond, kKeyHeldOneSecond}, 2},
        {1500, {kKeyPress, kKeyHeldHalfSecond, kKeyHeldOneSecond}, 3},
        {1900, {kKeyPress, kKeyHeldHalfSecond, kKeyHeldOneSecond}, 3},
        {2000, {kKeyPress, kKeyHeldHalfSecond, kKeyHeldOneSecond, kKeyHeldTwoSeconds}, 4},
        {2500, {kKeyPress, kKeyHeldHalfSecond, kKeyHeldOneSecond, kKeyHeldTwoSeconds, kKeyHeldTwoSeconds}, 5},
    };
    // The arguments are key, MCU state, key data and origin. MCU state 1 is a press, 2 a release
    // and 0 a single short press.
    Ui().KeyInputProc(20, 1, 0, 2);
    EXPECT_EQ(g_byKeySource, 2);
    uint32_t held = 0;
    for (const Step& s : steps) {
        // Only the time since the previous row is run, for example 500 - 400 = 100 ms, one tick.
        // The rows must stay in ascending order, as the unsigned difference would wrap otherwise.
        Hold(s.at - held);
        held = s.at;
        EXPECT_EQ(TunerStates(), s.states) << "at " << s.at << " ms";
        EXPECT_EQ(g_KeyRepeatCount, s.count) << "at " << s.at << " ms";
    }
    Ui().KeyInputProc(20, 2, 0, 2);
    EXPECT_EQ(TunerStates().back(), kKeyRelease);
    EXPECT_EQ(g_KeyRepeatCount, 0);
    // Released, the key no longer steps.
    Hold(1000);
    // Six is the press, the four hold steps up to 2500 ms and the release; another second of ticks
    // adds none.
    EXPECT_EQ(TunerStates().size(), 6u);
}

TEST_F(UiKeyInputTest, TheReleaseGoesToTheKeyThatWasHeld) {
    Ui().KeyInputProc(20, 1, 0, 0);
    // The release arrives with code 33 while 20 is held. The view still gets the release of 20, so
    // a key it saw pressed is also ended, while HeldKey takes over the code 33.
    Ui().KeyInputProc(33, 2, 0, 0);
    const std::vector<FakeView::Key> keys = View(ViewKind::Tuner).keys;
    ASSERT_EQ(keys.size(), 2u);
    EXPECT_EQ(keys[1].key, 20);
    EXPECT_EQ(keys[1].state, kKeyRelease);
    EXPECT_EQ(Ui().HeldKey, 33);
}

TEST_F(UiKeyInputTest, ASinglePressIsAReleaseAndKeepsTheData) {
    // MCU state 0 reaches the view as one release with no press before it, and HeldKey stays 0.
    Ui().KeyInputProc(20, 0, 0x5A, 3);
    EXPECT_EQ(View(ViewKind::Tuner).keys, (std::vector<FakeView::Key>{{20, kKeyRelease, 0}}));
    EXPECT_EQ(g_dwKeyData, 0x5Au);
    EXPECT_EQ(g_byKeySource, 3);
    EXPECT_EQ(Ui().HeldKey, 0);
    // An unknown MCU state changes nothing but the data and origin.
    Ui().KeyInputProc(20, 7, 1, 4);
    EXPECT_EQ(View(ViewKind::Tuner).keys.size(), 1u);
    EXPECT_EQ(g_byKeySource, 4);
}

TEST_F(UiKeyInputTest, HoldingHomeFromThePanelGoesHomeAtTheHold) {
    Ui().KeyInputProc(16, 1, 0, 0);
    // Five ticks reach the first hold step, which already switches to home while the key is still
    // down.
    Hold(500);
    EXPECT_EQ(Ui().ViewID, kViewHome);
    Forget();
    // On home, a short release from the panel would open the short-cut bar (10501 and 10508). The
    // repeat count left by the hold prevents that, so it must still be above zero when the release
    // is handled.
    Ui().KeyInputProc(16, 2, 0, 0);
    EXPECT_EQ(Ui().ViewID, kViewHome);
    EXPECT_TRUE(KeyMessages().empty()) << "the release after the hold does nothing";
}

TEST_F(UiKeyInputTest, HoldingKey12ForOneSecondTakesOneScreenshot) {
    // The picture is expected in this folder, and the directory iterator below throws if it does
    // not exist.
    std::filesystem::create_directories(Root() + "/Storage Card");
    Ui().KeyInputProc(12, 1, 0, 0);
    // 1400 ms passes the steps at 500 and 1000 ms but stays short of the next count at 1500 ms, so
    // exactly one file may appear.
    Hold(1400);
    Ui().KeyInputProc(12, 2, 0, 0);
    std::vector<std::string> files;
    for (const auto& e : std::filesystem::directory_iterator(Root() + "/Storage Card"))
        files.push_back(e.path().filename());
    EXPECT_EQ(files, (std::vector<std::string>{"Picture0.bmp"}));
    // With the state bit set, a short release of key 12 would open window 77; after the hold it
    // must not.
    EXPECT_TRUE(LayoutCalls().empty()) << "no picture adjustment opened or closed";
}

// --- key 69: the next rear source ---

TEST_F(UiKeysTest, NextRearSourceWalksToTheFirstAvailableOne) {
    // The order is 0, 1, 3, 8 and back to 0. From 0 the walk passes 1 and 3, which are not
    // available, and stops at 8; from 8 the next id is 0, which is accepted without being
    // available.
    const auto next = [](uint8_t id) -> uint8_t { return id == 0 ? 1 : id == 1 ? 3 : id == 3 ? 8 : 0; };
    const auto only8 = [](uint8_t id) { return id == 8; };
    EXPECT_EQ(UI::NextRearSource(0, next, only8), 8);
    EXPECT_EQ(UI::NextRearSource(8, next, only8), 0) << "rear off ends the walk";
    // A cycle that never reaches rear off nor an available source ends at rear off.
    const auto cycle = [](uint8_t id) -> uint8_t { return id == 1 ? 2 : 1; };
    int asked = 0;
    // The ids alternate between 1 and 2 for ever, so only a limit inside the walk can end it. The
    // limit checked is 256 questions, the number of values a uint8_t can have.
    EXPECT_EQ(UI::NextRearSource(1, cycle, [&asked](uint8_t) { return ++asked, false; }), 0);
    EXPECT_LE(asked, 256);
}

TEST_F(UiKeysTest, RearSourceRequestTellsTheLayoutAndTheMcu) {
    S().byFrontSource = 5;
    S().byRearSource = 1;
    // From rear source 1 the walk tries 2 and stops at 3. In the second request nothing is
    // available: the ids climb to 255, and the next one wraps to 0 in the uint8_t result, which is
    // rear off.
    Ui().RequestNextRearSource([](uint8_t id) -> uint8_t { return id + 1; },
                               [](uint8_t id) { return id == 3; });
    Ui().RequestNextRearSource([](uint8_t id) -> uint8_t { return id + 1; }, [](uint8_t) { return false; });
    // Rear off has two codes: the layout is told 68, the MCU gets 0. The request holds the front
    // source first, then the rear one.
    EXPECT_EQ(KeyMessages(), (std::vector<Msg>{{10510, 3, 0, 0}, {10510, 68, 0, 0}}));
    EXPECT_EQ(Requests(), (std::vector<McuRequest>{{6, {5, 3}}, {6, {5, 0}}}));
}

class UiKeysHomeTest : public UiKeysTest {
protected:
    void SetUp() override {
        // Must come before the base SetUp, whose view factory reads the flag. The real home view
        // is not entered in m_views, so View(ViewKind::Home) throws in these tests.
        m_realHome = true;
        UiKeysTest::SetUp();
    }
};

TEST_F(UiKeysHomeTest, Key69TakesTheNextAvailableRearSourceOfTheHomeList) {
    S().byFrontSource = 5;
    for (uint8_t rear : {0, 1, 4, 12, 130}) {
        SCOPED_TRACE(testing::Message() << "rear " << int(rear));
        S().byRearSource = rear;
        Forget();
        Ui().KeyProc(69, kKeyPress);
        Ui().KeyProc(69, kKeyRelease);
        const std::vector<McuRequest> requests = Requests();
        // Checked with ASSERT because the lines below index into the request; a failure here also
        // ends the remaining rounds.
        ASSERT_EQ(requests.size(), 1u) << "one request, on the release only";
        ASSERT_EQ(requests[0].cmd, 6);
        ASSERT_EQ(requests[0].data.size(), 2u);
        EXPECT_EQ(requests[0].data[0], 5) << "the front source stays";
        const uint8_t id = requests[0].data[1];
        // Which sources are available is left to the home list, so the test accepts rear off or an
        // id the list itself reports as available, instead of a fixed one.
        EXPECT_TRUE(id == 0 || HomeView::IsProgramAvailable(id, 1)) << int(id);
        EXPECT_EQ(KeyMessages(), (std::vector<Msg>{{10510, id == 0 ? 68u : id, 0, 0}}));
    }
    // After a hold the release does nothing.
    Forget();
    // Stands for a key that has been held up to the one-second step, without running the clock.
    g_KeyRepeatCount = 2;
    Ui().KeyProc(69, kKeyRelease);
    EXPECT_TRUE(Requests().empty());
}

}  // namespace
