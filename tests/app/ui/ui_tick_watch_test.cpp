// The UI manager's 100 ms tick: the views' updates and the watchers of clock, parking brake, camera
// picture, backlight, amplifier warning, ignition and source availability.
#include <gtest/gtest.h>

#include <optional>
#include <set>
#include <vector>

#include "app/ui/key_globals.h"
#include "app/ui/ui.h"
#include "osd/manager/draw_control.h"
#include "platform/board/board.h"
#include "platform/board/board_test_controls.h"
#include "tests/app/ui/ui_input_fixture.h"

namespace {

constexpr uint32_t kDevCameraPictureBit = 1u << 13;
constexpr uint32_t kDevSdCardBit = 1u << 18;
constexpr uint32_t kMpuUiTickBit = 1u << 8;
// The dimmer mode sits in dwGeneralFlags from this bit up: mode 3, for example, is stored as 3 <<
// 11, which is 6144.
constexpr uint32_t kDimmerShift = 11;

class UiTickTest : public UiInputTest {
protected:
    // Filters without emptying the list, so counts within a test add up: a later check includes
    // the messages of the earlier steps, in the order they were sent.
    std::vector<Msg> MessagesWithId(uint32_t id) const {
        std::vector<Msg> out;
        for (const Msg& m : Messages())
            if (m.id == id) out.push_back(m);
        return out;
    }
    // Clears the three-bit field before setting it, because OR alone would mix the old kind into
    // the new one. The kind must be 0 to 7; a larger value would spill into the neighbouring bits.
    void SetRearKind(uint32_t kind) {
        S().dwDeviceStatus = (S().dwDeviceStatus & ~(7u << kDevRearKindShift)) | kind << kDevRearKindShift;
    }
};

TEST_F(UiTickTest, UpdatesTheCurrentViewAndTheSourceViewOnce) {
    Open(5);
    Ui().TimerTick();
    EXPECT_EQ(View(ViewKind::Tuner).updates, 1) << "current and source view are one object";
    Open(72);
    Ui().TimerTick();
    EXPECT_EQ(View(ViewKind::EQ).updates, 1);
    EXPECT_EQ(View(ViewKind::Tuner).updates, 1);
    // A screen without object updates nothing.
    Ui().CurrentViewObj = nullptr;
    // The counts start again from zero. The tuner is still the source view, yet it gets no update
    // either: a null current object stops both.
    Forget();
    Ui().TimerTick();
    EXPECT_EQ(View(ViewKind::Tuner).updates, 0);
    EXPECT_NE(S().dwMpuStatus & kMpuUiTickBit, 0u) << "every tick marks itself in the MPU status";
}

TEST_F(UiTickTest, ClockMessageOnlyWhenTheTimeChangedOrForced) {
    S().wYear = 2024;
    S().byMonth = 5;
    S().byDay = 17;
    S().byWeekDay = 5;
    S().byHour = 10;
    S().byMinute = 30;
    S().dwTimeFlags = 0x3;  // bit 0: 24-hour clock; the other bits are not sent
    // The first word packs day, month, weekday and year from bits 0, 8, 12 and 16. The second
    // packs minute, hour and the 24-hour bit from bits 0, 8 and 16, here 30 + 2560 + 65536 =
    // 68126. Only bit 0 of the time flags 0x3 goes in.
    const Msg expected{10500, 17u | 5u << 8 | 5u << 12 | 2024u << 16, 30u | 10u << 8 | 1u << 16, 0};
    Ui().SendClockMessage(0);
    Ui().SendClockMessage(0);
    EXPECT_EQ(MessagesWithId(10500), std::vector<Msg>{expected});
    // The three messages are the first time seen, this forced repeat of an unchanged time, and the
    // new minute. The second plain call above added none.
    Ui().SendClockMessage(1);
    S().byMinute = 31;
    Ui().SendClockMessage(0);
    auto sent = MessagesWithId(10500);
    ASSERT_EQ(sent.size(), 3u);
    EXPECT_EQ(sent[1], expected);
    EXPECT_EQ(sent[2].b, 31u | 10u << 8 | 1u << 16);
    EXPECT_EQ(Ui().GetCurTime(), 31u | 10u << 8 | 1u << 16);
}

// While the menu bit is set the change stays pending in kSysParkingChanged, so it is delayed and
// not lost. The first call after the menu closes sends the message and clears the bit, which is
// why the second call sends nothing.
TEST_F(UiTickTest, ParkingChangeIsToldUnlessAMenuIsShown) {
    SetSys(kSysParkingChanged, true);
    SetMpu(kMpuViewSwitch, true);
    Ui().ParkingWatch();
    EXPECT_TRUE(MessagesWithId(2000).empty());
    EXPECT_NE(S().dwSysStatus & kSysParkingChanged, 0u);
    SetMpu(kMpuViewSwitch, false);
    Ui().ParkingWatch();
    Ui().ParkingWatch();
    EXPECT_EQ(MessagesWithId(2000).size(), 1u);
    EXPECT_EQ(S().dwSysStatus & kSysParkingChanged, 0u);
}

// The watch updates the remembered signal even when it tells nobody. Otherwise the change seen
// before the camera screen came up would be reported late, and two messages would be counted here
// instead of one.
TEST_F(UiTickTest, CameraPictureChangeIsToldWhileTheCameraShows) {
    SetDev(kDevCameraPictureBit, true);
    Ui().CameraSignalWatch();  // no camera screen: only remembered
    EXPECT_EQ(g_bLastCameraSignal, 1);
    SetSys(kSysCameraPicture, true);
    Ui().CameraSignalWatch();  // unchanged
    SetDev(kDevCameraPictureBit, false);
    Ui().CameraSignalWatch();
    EXPECT_EQ(MessagesWithId(2000).size(), 1u);
    EXPECT_EQ(g_bLastCameraSignal, 0);
}

// Mode 1 gives the day level and mode 2 the night level whatever the illumination; modes 0 and 3
// take night with the illumination on and day with it off.
TEST_F(UiTickTest, BacklightFollowsTheDimmerMode) {
    S().byDimmerDay = 9;
    S().byDimmerNight = 3;
    struct Case {
        uint32_t mode;
        bool illumination;
        uint32_t level;
    } cases[] = {{1, false, 9}, {1, true, 9}, {2, false, 3}, {2, true, 3},
                 {0, false, 9}, {0, true, 3}, {3, false, 9}, {3, true, 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << " illumination " << c.illumination);
        platform::board::ResetBoard();
        // 255 equals none of the modes tried, so the first ApplyDimmerMode of each case sees a
        // change and sets the backlight.
        Ui().DimmerMode = 255;
        S().dwGeneralFlags = c.mode << kDimmerShift;
        SetDev(kDevIllumination, c.illumination);
        Ui().ApplyDimmerMode();
        EXPECT_EQ(platform::board::BackLight(), std::optional<uint32_t>(c.level));
        EXPECT_EQ(Ui().DimmerMode, c.mode);
        // The same mode again leaves the backlight alone.
        platform::board::ResetBoard();
        Ui().ApplyDimmerMode();
        EXPECT_EQ(platform::board::BackLight(), std::nullopt);
    }
}

// With the ignition on, a change of the illumination bit sets the level and sends it in message
// 8601. The second call with the same bit adds no message, so just the levels 3 and 9 are sent,
// once each.
TEST_F(UiTickTest, AutomaticDimmerFollowsTheIlluminationWithIgnitionOn) {
    S().byDimmerDay = 9;
    S().byDimmerNight = 3;
    S().dwGeneralFlags = 0;  // automatic
    SetDev(kDevIllumination, true);
    Ui().AutoDimmerProc();  // ignition off: nothing
    EXPECT_EQ(platform::board::BackLight(), std::nullopt);
    SetDev(kDevAccOn, true);
    Ui().AutoDimmerProc();
    Ui().AutoDimmerProc();
    EXPECT_EQ(platform::board::BackLight(), std::optional<uint32_t>(3));
    SetDev(kDevIllumination, false);
    Ui().AutoDimmerProc();
    EXPECT_EQ(platform::board::BackLight(), std::optional<uint32_t>(9));
    EXPECT_EQ(MessagesWithId(8601), (std::vector<Msg>{{8601, 3, 0, 0}, {8601, 9, 0, 0}}));
    // A manual mode only follows the bit, without touching the backlight.
    S().dwGeneralFlags = 1u << kDimmerShift;
    platform::board::ResetBoard();
    SetDev(kDevIllumination, true);
    Ui().AutoDimmerProc();
    EXPECT_EQ(platform::board::BackLight(), std::nullopt);
    EXPECT_NE(Ui().m_dwFlags & kUIFlagAutoDimState, 0u);
    EXPECT_EQ(MessagesWithId(8601).size(), 2u);
}

// Of the three calls only the middle one sends 10507: the first has no warning to show, and the
// third finds overlay mode on and raises the strip of the draw control instead.
TEST_F(UiTickTest, AmplifierWarningGoesToTheLayoutOutsideOverlayMode) {
    m_clock->SetSleepAdvances(true);  // the overlay's strip waits between its drawing steps
    Ui().AmpWarningWatch();
    SetDev(kDevAmpWarning, true);
    Ui().AmpWarningWatch();
    SetSys(kSysVideoPlaying, true);  // overlay mode: the overlay's volume bar shows it
    Ui().AmpWarningWatch();
    EXPECT_EQ(MessagesWithId(10507), (std::vector<Msg>{{10507, 2, 0, 0}}));
    const CDDrawControl* osd = Ui().OsdControl();
    ASSERT_NE(osd, nullptr);
    EXPECT_EQ(osd->m_dwStripShown, 1u);
    EXPECT_EQ(osd->m_byStripKind, 1);
}

// The flag follows the ignition both ways: set while it is off, cleared by the first watch after
// it comes on.
TEST_F(UiTickTest, IgnitionOffHandsTheScreenToTheTouchDriver) {
    Ui().IgnitionWatch();
    EXPECT_NE(Ui().m_dwFlags & kUIFlagTouchHandOver, 0u);
    SetDev(kDevAccOn, true);
    Ui().IgnitionWatch();
    EXPECT_EQ(Ui().m_dwFlags & kUIFlagTouchHandOver, 0u);
}

TEST_F(UiTickTest, SourceChangesAreReportedOneAtATimeInOrder) {
    EXPECT_EQ(Ui().DetectSourceChange(), -1) << "before the first screen";
    Open(5);
    SetDev(kDevDiscInserted | kDevSdCardBit | kDevHdPresent | kDevDabPresent | kDevSxmPresent, true);
    std::vector<int> codes;
    // All five bits change at once, but each call reports one change and remembers it, so the next
    // call moves on to the next. The order is the detector's own, not that of the bits above: the
    // HD radio's 6 comes last. The final 0 means nothing is left to report.
    for (int i = 0; i < 6; ++i) codes.push_back(Ui().DetectSourceChange());
    EXPECT_EQ(codes, (std::vector<int>{1, 2, 7, 20, 6, 0}));
    // The rear device kind: 16 when the iPod (2) comes or goes, else 4.
    struct Step {
        uint32_t kind;
        int code;
    } steps[] = {{1, 4}, {2, 16}, {1, 16}, {5, 4}, {5, 0}};
    // Each step starts from the kind the step before left behind. Going from 2 to 1 still gives 16
    // because the iPod left, and the repeated 5 gives 0 because nothing changed.
    for (const Step& s : steps) {
        SetRearKind(s.kind);
        EXPECT_EQ(Ui().DetectSourceChange(), s.code) << "rear kind " << s.kind;
    }
}

// Codes 0 and -1, no change and no screen yet, send nothing. For the others the message holds an
// icon number, which need not equal the code (6 becomes 5), and then 1 if the device is there or 0
// if not, as for the disc here.
TEST_F(UiTickTest, StatusIconsCarryTheSourceAndItsState) {
    Ui().StatusIconProc(0);
    Ui().StatusIconProc(-1);
    SetDev(kDevHdPresent, true);
    Ui().StatusIconProc(6);
    SetRearKind(2);
    Ui().StatusIconProc(4);
    Ui().StatusIconProc(1);
    EXPECT_EQ(MessagesWithId(10501),
              (std::vector<Msg>{{10501, 5, 1, 0}, {10501, 4, 1, 0}, {10501, 1, 0, 0}}));
}

// Joins the two steps tested above: the tick passes the detected code 6 on to the icon message. A
// screen has to be open first, as the detector answers -1 until then.
TEST_F(UiTickTest, TickReportsANewSourceToTheLayout) {
    Open(5);
    SetDev(kDevHdPresent, true);
    Ui().TimerTick();
    EXPECT_EQ(MessagesWithId(10501), (std::vector<Msg>{{10501, 5, 1, 0}}));
}

}  // namespace
