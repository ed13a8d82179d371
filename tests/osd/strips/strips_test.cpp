// The strips and the picture adjust page drawn by the manager with solid placeholder skins.
#include <gtest/gtest.h>

#include "osd/strips/strip_sources.h"
#include "tests/osd/manager/osd_touch_fixture.h"

namespace {

using osd_test::At;

constexpr uint32_t kFrame = 0x202020, kAudioFill = 0x00C000, kNaviFill = 0x0000C0, kTelFill = 0xC0C000;
constexpr uint32_t kBackground = 0x400000, kClockBg = 0x004000, kIcon24 = 0x111111, kIconAm = 0x222222;
constexpr uint32_t kIconPm = 0x333333, kKnob = 0xA0A0A0, kTrack = 0x505050, kPictureBg = 0x606060;

// A test fake video window: picture values and what was set.
struct FakeVideoWindow {
    int32_t values[4] = {10, 10, 10, 10};
    std::vector<std::pair<int, int32_t>> set;
    bool videoOff = false;
};
FakeVideoWindow* g_video = nullptr;

class StripsTest : public osd_test::OsdTouchTest {
protected:
    void SetUp() override {
        OsdTouchTest::SetUp();
        InstallOsdPages({}, nullptr);  // the program's own strips
        g_video = &m_video;
        static const StripSources kSources = [] {
            StripSources s;
            s.isVideoOff = []() -> BOOL { return g_video->videoOff; };
            s.getPicture = [](PictureValue v) { return g_video->values[static_cast<int>(v)]; };
            s.setPicture = [](PictureValue v, int32_t value) {
                g_video->values[static_cast<int>(v)] = value;
                g_video->set.emplace_back(static_cast<int>(v), value);
            };
            return s;
        }();
        InstallStripSources(&kSources);
        Skin(837, kFrame, 420, 20);
        Skin(838, kAudioFill, 400, 18);
        Skin(865, kNaviFill, 400, 18);
        Skin(866, kTelFill, 400, 18);
        Skin(847, kBackground, 800, 36);
        Skin(1461, kClockBg, 100, 32);
        Skin(706, kIconAm, 30, 30);
        Skin(707, kIconPm, 30, 30);
        Skin(708, kIcon24, 30, 30);
    }
    void TearDown() override {
        InstallStripSources(nullptr);
        g_video = nullptr;
        OsdTouchTest::TearDown();
    }
    bool MpuFlag1() { return (Settings().dwMpuStatus & kMpuStatusFlag1) != 0; }

    FakeVideoWindow m_video;
};

TEST_F(StripsTest, VolumeStripByKindAndSound) {
    struct Case {
        uint32_t kind;
        uint32_t withFill;
        uint8_t volume;
        uint32_t fill;  // colour at the last filled column; kFrame for none
        bool mpuFlag;
    };
    const Case cases[] = {
        {0, 1, 5, kAudioFill, false}, {3, 1, 5, kNaviFill, true}, {4, 1, 5, kTelFill, false},
        {0, 0, 5, kFrame, false},     {2, 1, 5, kFrame, false},   {0, 1, 0, kFrame, false},
    };
    for (const Case& c : cases) {
        Settings().Audio.byVolume = c.volume;
        Settings().Audio.byVolume3 = c.volume;
        Settings().dwVolumeOptions = 0;
        ASSERT_TRUE(Osd().ShowVolumeBar(c.kind, 0, 40, c.withFill, 0, 0)) << c.kind;
        const std::string where = "kind " + std::to_string(c.kind) + " fill " + std::to_string(c.withFill);
        // volume x 10 - 5 wide from x 154: 45 columns for 5.
        EXPECT_EQ(DrawnAt(198, 460), c.fill) << where;
        EXPECT_EQ(DrawnAt(199, 460), kFrame) << where;
        EXPECT_EQ(DrawnAt(0, 444), kBackground) << where;
        EXPECT_EQ(Osd().m_byOsdMode, 13) << where;
        EXPECT_EQ(Osd().m_byStripKind, 1) << where;
        EXPECT_EQ(Osd().m_byMute, c.withFill ? 0 : 1) << where;
        EXPECT_TRUE(Osd().IsOverlayShown()) << where;
        EXPECT_EQ(MpuFlag1(), c.mpuFlag) << where;
        Osd().ClearSurface(0);  // the strip ends: the navigation flag goes with it
        EXPECT_FALSE(MpuFlag1()) << where;
        Osd().CloseOsd();
    }
}

TEST_F(StripsTest, InformationStripPlacesBackgroundClockAndIcon) {
    struct Case {
        uint8_t hour;
        uint32_t flags;
        uint32_t icon;
    };
    for (const Case& c : {Case{0, 1, kIconAm}, Case{13, 1, kIconPm}, Case{13, 0, kIcon24}}) {
        Settings().byHour = c.hour;
        Settings().dwTimeFlags = c.flags;
        ASSERT_TRUE(Osd().RequestInfoStrip(18, 0, 0));
        EXPECT_EQ(DrawnAt(0, 444), kBackground);
        EXPECT_NE(DrawnAt(0, 443), kBackground);
        EXPECT_EQ(DrawnAt(689, 476), kClockBg);  // below the hour's glyphs
        EXPECT_EQ(DrawnAt(761, 447), c.icon) << int(c.hour);
        EXPECT_EQ(DrawnAt(760, 447), kClockBg);
        EXPECT_EQ(Osd().m_byStripKind, 2);
        EXPECT_EQ(Osd().m_byInfoStripCountdown, 30);
    }
}

TEST_F(StripsTest, RequestInfoStripByVideoOsdAndKeyOrigin) {
    Ui().DefaultView = 1;
    // Video off: Play clears the sticky status, nothing is drawn.
    m_video.videoOff = true;
    Osd().m_byStickyPlayStatus = 18;
    EXPECT_FALSE(Osd().RequestInfoStrip(17, 0, 1));
    EXPECT_EQ(Osd().m_byStickyPlayStatus, 255);
    EXPECT_EQ(DrawnAt(0, 444), 0u);
    EXPECT_EQ(Osd().m_dwStripShown, 0u);
    m_video.videoOff = false;

    struct Case {
        uint32_t code;
        uint8_t keySource;
        uint8_t modeAfter;
    };
    // The OSD hidden: an information code from a touch keeps the mode, from keys 1 and 3 it takes 13.
    const Case cases[] = {{40, 0, 10}, {43, 2, 10}, {42, 1, 13}, {31, 3, 13}, {18, 0, 13}};
    for (const Case& c : cases) {
        Osd().CloseOsd();
        Osd().m_byOsdMode = 10;
        g_byKeySource = c.keySource;
        EXPECT_TRUE(Osd().RequestInfoStrip(c.code, 0, 1)) << c.code;
        EXPECT_EQ(Osd().m_byOsdMode, c.modeAfter) << c.code << " from " << int(c.keySource);
        EXPECT_EQ(Osd().m_dwStripShown, 1u);
        EXPECT_EQ(DrawnAt(0, 444), kBackground);
    }
    g_byKeySource = 0;
    // Pause stays over a redraw with 255; a view change resets it.
    Osd().RequestInfoStrip(18, 0, 0);
    Osd().RequestInfoStrip(255, 0, 0);
    EXPECT_EQ(Osd().m_byStickyPlayStatus, 18);
    Osd().ResetPlayStatus();
    EXPECT_EQ(Osd().m_byStickyPlayStatus, 255);
}

class PictureAdjustTest : public StripsTest {
protected:
    void SetUp() override {
        StripsTest::SetUp();
        Skin(830, kKnob, 4, 10);
        Skin(845, kTrack, 120, 60);  // tall enough to cover its knob row
        Skin(823, kPictureBg, 558, 345);
        Skin(1354, kPictureBg, 557, 237);
        for (uint32_t id = 824; id <= 829; ++id) Skin(id, 0x700000 + id, 115, 58);
        for (uint32_t id = 1346; id <= 1353; ++id) Skin(id, 0x800000 + id, 20, 20);
    }
    // Knob of value row r (1 to 4) at value v.
    uint32_t KnobAt(int row, int32_t value) { return DrawnAt(5 * value + 528 + 1, 215 + 64 * (row - 1) + 2); }
};

TEST_F(PictureAdjustTest, OpensWithKnobsAndStepsInsideTheRange) {
    m_video.values[0] = 20;   // backlight
    m_video.values[1] = 3;    // brightness
    m_video.values[2] = 130;  // contrast, outside: shown and stepped as 10
    m_video.values[3] = 0;
    ASSERT_TRUE(Osd().OpenPictureAdjust(0));
    EXPECT_TRUE(Osd().IsPictureAdjustShown());
    EXPECT_EQ(Osd().m_byOsdMode, 3);
    EXPECT_EQ(KnobAt(1, 20), kKnob);
    EXPECT_EQ(KnobAt(2, 3), kKnob);
    EXPECT_EQ(KnobAt(3, 10), kKnob);
    EXPECT_EQ(DrawnAt(528, 407 + 2), kKnob);         // 0 lies at 527
    EXPECT_EQ(DrawnAt(241, 187), 0x800000u + 1347);  // row 1 highlighted

    // Backlight at 20: plus does nothing; minus gives 19.
    Osd().PictureAdjustKey(1, 1);
    EXPECT_TRUE(m_video.set.empty());
    Osd().PictureAdjustKey(0, 1);
    EXPECT_EQ(m_video.set, (std::vector<std::pair<int, int32_t>>{{0, 19}}));
    EXPECT_EQ(KnobAt(1, 19), kKnob);
    EXPECT_EQ(KnobAt(1, 20), kTrack);  // the track was drawn again under the moved knob
    // Key state 2 does nothing.
    Osd().PictureAdjustKey(0, 2);
    EXPECT_EQ(m_video.set.size(), 1u);
    // Down to contrast; plus from the out-of-range value gives 11.
    Osd().PictureAdjustKey(3, 1);
    Osd().PictureAdjustKey(3, 3);
    EXPECT_EQ(Osd().m_byPictureRow, 3);
    EXPECT_EQ(Osd().m_byPicturePrevRow, 2);
    EXPECT_EQ(DrawnAt(241, 315), 0x800000u + 1351);
    EXPECT_EQ(DrawnAt(241, 251), 0x800000u + 1348);
    Osd().PictureAdjustKey(1, 1);
    EXPECT_EQ(m_video.set.back(), (std::pair<int, int32_t>{2, 11}));
    // Up from row 1 wraps to 4; colour at 0: minus does nothing.
    Osd().PictureAdjustKey(2, 1);
    Osd().PictureAdjustKey(2, 1);
    Osd().PictureAdjustKey(2, 1);
    EXPECT_EQ(Osd().m_byPictureRow, 4);
    const size_t before = m_video.set.size();
    Osd().PictureAdjustKey(0, 1);
    EXPECT_EQ(m_video.set.size(), before);
}

TEST_F(PictureAdjustTest, TouchesStepAndATapOutsideCloses) {
    ASSERT_TRUE(Osd().OpenPictureAdjust(0));
    Drain();
    // Brightness plus: rows 4 at 655-770, 237-295.
    Down(700, 250);
    Up(700, 250);
    EXPECT_EQ(m_video.set, (std::vector<std::pair<int, int32_t>>{{1, 11}}));
    EXPECT_EQ(Osd().m_byPictureRow, 2);
    EXPECT_EQ(Beeps(), (std::vector<int>{0}));
    // The background row: a beep, no step.
    Down(300, 100);
    Up(300, 100);
    EXPECT_EQ(m_video.set.size(), 1u);
    Settings().dwSysStatus &= ~kSysOsdState;
    Up(100, 20);  // outside the page
    EXPECT_FALSE(Osd().IsPictureAdjustShown());
    EXPECT_FALSE(Osd().IsOverlayShown());
    EXPECT_NE(Settings().dwSysStatus & kSysOsdState, 0u);
}

TEST_F(PictureAdjustTest, BacklightPageActsOnRowOneOnly) {
    m_video.values[0] = 1;
    ASSERT_TRUE(Osd().OpenPictureAdjust(1));
    EXPECT_EQ(Osd().m_byPictureCount, 3);
    EXPECT_EQ(DrawnAt(5 * 1 + 528 + 1, 257 + 2), kKnob);
    Osd().PictureAdjustKey(0, 1);  // 1 is the lowest backlight
    EXPECT_TRUE(m_video.set.empty());
    Osd().PictureAdjustKey(3, 1);  // no rows to move between
    EXPECT_EQ(Osd().m_byPictureRow, 1);
    Osd().PictureAdjustKey(1, 1);
    EXPECT_EQ(m_video.set, (std::vector<std::pair<int, int32_t>>{{0, 2}}));
}

}  // namespace
