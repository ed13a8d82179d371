/*
 * Exercises the navigation view inside a complete UI, with a fake in place of the real program.
 * The fixture builds the UI with a factory that gives the Navi view the fake and makes journal
 * views for the other kinds. A test calls the view or the UI, then looks at the status bits in the
 * settings, the journalled messages and what the fake recorded. Tests that need a ready program go
 * through StartReady, which keeps the order of marker, start, window and notice 80.
 */
#include "views/navi/navi_view.h"

#include <gtest/gtest.h>

#include "platform/os/device_path.h"
#include "platform/os/memory_load.h"
#include "tests/app/ui/ui_fixture.h"
#include "tests/views/navi/fake_navi_program.h"

namespace {

using navi_test::FakeNaviProgram;
// The fake compares paths character by character, so the spelling, with its small "card", has to
// be the one the view passes to Start.
constexpr char16_t kCardProgram[] = u"\\Storage card\\MobileNavigator\\MobileNavigator.exe";
constexpr char16_t kMarker[] = u"\\GpsMap\\NAV_SHOW.TXT";

class NaviViewTest : public ui_test::UITest {
protected:
    void SetUp() override {
        UITest::SetUp();
        // The factory is stored as a copyable callable, which a captured unique_ptr would prevent;
        // the shared_ptr around it makes the lambda copyable.
        auto program = std::make_shared<std::unique_ptr<NaviProgram>>(std::make_unique<FakeNaviProgram>());
        // Moving the unique_ptr into the view later changes the owner but not the object's
        // address, so this pointer stays good for as long as the view keeps the program.
        m_program = static_cast<FakeNaviProgram*>(program->get());
        m_program->allowed.push_back(kCardProgram);
        // The fixture's first UI is destroyed before the next one is constructed; assigning alone
        // would let both exist for a while.
        m_ui.reset();
        m_ui = std::make_unique<UI>([this, program](ViewKind kind) -> std::unique_ptr<ViewBase> {
            // The move empties the shared holder, so this factory can supply the program to one
            // Navi view.
            if (kind == ViewKind::Navi) return std::make_unique<NaviView>(std::move(*program));
            auto view = std::make_unique<ui_test::FakeJournalView>(ui_test::ViewName(kind), &m_journal);
            m_views[static_cast<unsigned>(kind)] = view.get();
            return view;
        });
        g_pUI = m_ui.get();
        Bind(kNaviMessage, "navi");
        Bind(kMsgSourceAvailable, "source");
        Bind(kMsgCameraState, "camera");
        // Drops what set-up journalled, so a test sees just its own messages.
        Take();
    }
    void TearDown() override {
        // The memory load source is replaced by an empty one here, so a figure set by one test
        // cannot reach the next.
        platform::os::SetMemoryLoadSource({});
        UITest::TearDown();
    }
    NaviView& Navi() { return *Ui().NaviObject(); }
    bool Has(const ui_test::Lines& lines, const std::string& line) {
        return std::find(lines.begin(), lines.end(), line) != lines.end();
    }
    // The status word belongs to the protocol's settings and is read under their lock.
    uint32_t Sys() {
        platform::os::LockGuard g(m_root->m_pProtocol->m_csLock);
        return Settings().dwSysStatus;
    }
    // Started and ready: the window announced and notice 80 taken.
    void StartReady(bool front) {
        // Set before the start, because StartNavi decides by the marker whether the program comes
        // in front or stays behind.
        Navi().SetShowMarker(front);
        ASSERT_EQ(Navi().StartNavi(1), 1);
        m_program->Announce();
        // A program started in front brings its window to the front itself.
        if (front) platform::win::SetForegroundWindow(m_program->window);
        Navi().OnNaviNotify(80, 0);
        // The settings sent in answer to notice 80 are dropped here, so later checks see just the
        // traffic they cause.
        m_program->sink->received.clear();
        Take();
    }
    FakeNaviProgram* m_program = nullptr;
};

// Staying behind shows in three places: priority 7 instead of the 1 used in front, the on-top bit
// clear, and no message 9000 with 1.
TEST_F(NaviViewTest, StartWithoutMarkerStaysBehindAtLowPriority) {
    ASSERT_EQ(Navi().StartNavi(1), 1);
    EXPECT_EQ(m_program->starts, std::vector<std::u16string>{kCardProgram});
    EXPECT_EQ(m_program->Priority(), 7);
    EXPECT_TRUE(Sys() & kSysNaviRunning);
    EXPECT_FALSE(Sys() & kSysNaviOnTop);
    EXPECT_TRUE(Navi().GetNaviFlag(12));
    EXPECT_FALSE(Has(Take(), "msg @navi 9000 1 0 0"));
}

TEST_F(NaviViewTest, StartWithMarkerComesInFront) {
    Navi().SetShowMarker(1);
    ASSERT_EQ(Navi().StartNavi(1), 1);
    EXPECT_EQ(m_program->Priority(), 1);
    EXPECT_TRUE(Sys() & kSysNaviOnTop);
    const ui_test::Lines lines = Take();
    EXPECT_TRUE(Has(lines, "msg @source 10501 0 0 0"));
    EXPECT_TRUE(Has(lines, "msg @navi 9000 1 0 0"));
    EXPECT_TRUE(Navi().GetNaviFlag(2));
    EXPECT_FALSE(Navi().GetNaviFlag(3));
}

// The program already runs behind, so the second StartNavi is a request to show it. With the
// reverse gear bit set it answers 0 and the on-top bit stays clear.
TEST_F(NaviViewTest, ShowIsRefusedWithReverseGearWhileRunning) {
    StartReady(false);
    Settings().dwDeviceStatus |= kDevReverseGear;
    EXPECT_EQ(Navi().StartNavi(1), 0);
    EXPECT_FALSE(Sys() & kSysNaviOnTop);
}

TEST_F(NaviViewTest, UnlistedProgramDoesNotStart) {
    m_program->allowed.clear();
    EXPECT_EQ(Navi().IsNaviAvailable(), 0);
    EXPECT_EQ(Navi().StartNavi(1), 0);
    EXPECT_FALSE(Sys() & kSysNaviRunning);
}

// Level 40 still gives a value, while 41 gives 0 even without attenuation. Level 1 falls from 7983
// at 8 steps to 0 at 30 steps rather than wrapping below zero.
TEST_F(NaviViewTest, VolumeFortyWithEightStepsOfAttenuation) {
    EXPECT_EQ(NaviView::NaviVolumeValue(40, 8), 60303u);
    EXPECT_EQ(NaviView::NaviVolumeValue(1, 8), 7983u);
    EXPECT_EQ(NaviView::NaviVolumeValue(1, 30), 0u);
    EXPECT_EQ(NaviView::NaviVolumeValue(41, 0), 0u);
}

TEST_F(NaviViewTest, TimeZoneNotices) {
    struct Case {
        int32_t value;
        int32_t kept;
    };
    // The rows share one view and their order matters: a refused value leaves the one before it.
    // After 330 is taken, INT32_MIN, 841 and -721 all leave 330, and then -720 is accepted as the
    // lowest value tried.
    const Case cases[] = {{-90, -90}, {330, 330}, {INT32_MIN, 330}, {841, 330}, {-721, 330}, {-720, -720}};
    for (const Case& c : cases) {
        Navi().OnNaviNotify(53, c.value);
        EXPECT_EQ(Navi().ZoneMinutes(), c.kept) << c.value;
    }
}

TEST_F(NaviViewTest, NoticesSetFlags) {
    struct Case {
        uint32_t code;
        int32_t value;
        uint32_t flag;
        BOOL expected;
    };
    // Set and clear rows follow each other on the same view, so each clear is a real change.
    // Notices 5 and 8 follow their value, whereas 6 and 40 work the other way round: 0 sets the
    // flag and 3 or 1 clears it.
    const Case cases[] = {{5, 1, 4, 1},   {5, 0, 4, 0},   {6, 0, 10, 1}, {6, 3, 10, 0}, {52, 0, 7, 1},
                          {40, 0, 11, 1}, {40, 1, 11, 0}, {8, 1, 15, 1}, {8, 0, 15, 0}};
    for (const Case& c : cases) {
        Navi().OnNaviNotify(c.code, c.value);
        EXPECT_EQ(Navi().GetNaviFlag(c.flag), c.expected) << c.code << " " << c.value;
    }
}

TEST_F(NaviViewTest, ReadyNoticeSendsSettingsAndVolume) {
    Navi().SetShowMarker(0);
    ASSERT_EQ(Navi().StartNavi(1), 1);
    m_program->Announce();
    Navi().OnNaviNotify(80, 0);
    const auto& got = m_program->sink->received;
    auto has = [&](const std::string& s) { return std::find(got.begin(), got.end(), s) != got.end(); };
    // The last number packs two halves: the high 16 bits are 0, 1 or 7 and the low 16 bits are 1.
    // For 1 << 16 | 1 the expected line ends in 65537.
    EXPECT_TRUE(has("post 3033 18 " + std::to_string(0 << 16 | 1)));
    EXPECT_TRUE(has("post 3033 18 " + std::to_string(1 << 16 | 1)));
    EXPECT_TRUE(has("post 3033 18 " + std::to_string(7 << 16 | 1)));
    // Only the start of the line is compared, so the value sent with 36 is left open.
    EXPECT_TRUE(std::any_of(got.begin(), got.end(),
                            [](const std::string& s) { return s.rfind("post 3033 36 ", 0) == 0; }));
    EXPECT_TRUE(Navi().GetNaviFlag(5));
}

TEST_F(NaviViewTest, KeepAliveOnlyWithNaviClock) {
    // Both rounds use the same view and program, so each one ends the program before the next
    // StartReady.
    for (const bool naviClock : {false, true}) {
        StartReady(false);
        Settings().dwTimeFlags = naviClock ? (1u << 3) : 0;
        // 1200 polls are enough for one keep-alive and too few for a second; the exact count also
        // catches one sent too often.
        for (int i = 0; i < 1200; ++i) Navi().PollData();
        const auto& got = m_program->sink->received;
        EXPECT_EQ(std::count(got.begin(), got.end(), "send 3033 35 0"), naviClock ? 1 : 0) << naviClock;
        m_program->End();
        Navi().OnNaviExit();
    }
}

// Flag 5 is set by notice 80 and has to go when the program ends. After the second start it is
// still clear, because the new program has not sent its own notice 80 yet.
TEST_F(NaviViewTest, EndingClearsReadyAndARestartWaitsForIt) {
    StartReady(false);
    EXPECT_TRUE(Navi().GetNaviFlag(5));
    m_program->End();
    Navi().OnNaviExit();
    EXPECT_FALSE(Sys() & kSysNaviRunning);
    EXPECT_FALSE(Navi().GetNaviFlag(5));
    EXPECT_FALSE(Navi().GetNaviFlag(6));
    EXPECT_TRUE(Navi().GetNaviFlag(19));
    ASSERT_EQ(Navi().StartNavi(1), 1);
    EXPECT_FALSE(Navi().GetNaviFlag(5));
    EXPECT_EQ(m_program->starts.size(), 2u);
}

// StartReady has emptied the journal, so the 9000 message with 0 can only come from the exit.
TEST_F(NaviViewTest, ExitWhileInFrontGivesTheScreenBack) {
    StartReady(true);
    ASSERT_TRUE(Sys() & kSysNaviOnTop);
    m_program->End();
    Navi().OnNaviExit();
    EXPECT_FALSE(Sys() & kSysNaviOnTop);
    EXPECT_TRUE(Has(Take(), "msg @navi 9000 0 0 0"));
}

TEST_F(NaviViewTest, HungProgramDoesNotTakeTheKey) {
    StartReady(true);
    // Notice 6 with 0 sets flag 10, as the table of notices shows; the key is offered to the
    // program in that state.
    Navi().OnNaviNotify(6, 0);
    EXPECT_EQ(Ui().NotifyNaviKey(), 1);
    // The sink now gives no result instead of 1, and the key is reported as not taken.
    m_program->sink->hung = true;
    EXPECT_EQ(Ui().NotifyNaviKey(), 0);
}

TEST_F(NaviViewTest, KeyAtHighMemoryLoadOpensHomeOnly) {
    platform::os::SetMemoryLoadSource([] { return 97u; });
    Ui().NaviKeyProc(kKeyRelease);
    EXPECT_TRUE(m_program->starts.empty());
    // A marker left behind by the refused key would bring a later start in front, so its absence
    // is checked as well as the missing start.
    EXPECT_FALSE(platform::os::DevicePathExists(kMarker));
    platform::os::SetMemoryLoadSource([] { return 50u; });
    Ui().NaviKeyProc(kKeyRelease);
    EXPECT_EQ(m_program->starts.size(), 1u);
    EXPECT_TRUE(Sys() & kSysNaviOnTop);  // the key created the marker: in front
}

TEST_F(NaviViewTest, CopyDataSizesAndTime) {
    struct Case {
        uint32_t kind;
        std::vector<uint8_t> bytes;
        BOOL valid;
    };
    // Builds 16 bytes from eight 16-bit words, low byte first: 2024 is 0x07E8 and becomes E8 07.
    // The hour is the fifth word and the 30 minutes the sixth.
    auto time = [](uint16_t hour) {
        std::vector<uint8_t> b(16, 0);
        const uint16_t f[8] = {2024, 5, 3, 15, hour, 30, 0, 0};
        for (int i = 0; i < 8; ++i) {
            b[2 * i] = static_cast<uint8_t>(f[i]);
            b[2 * i + 1] = static_cast<uint8_t>(f[i] >> 8);
        }
        return b;
    };
    // Kind 7 needs 16 bytes and an hour below 24, so 23 passes and 24 fails. Kind 44 passes with
    // 224 bytes and fails with 223. Kind 47 passes with 64 and fails with 66 or 3, and kind 9 is
    // refused.
    const Case cases[] = {{7, time(23), 1},
                          {7, time(24), 0},
                          {7, std::vector<uint8_t>(15, 1), 0},
                          {44, std::vector<uint8_t>(224, 0), 1},
                          {44, std::vector<uint8_t>(223, 0), 0},
                          {47, std::vector<uint8_t>(64, 0x31), 1},
                          {47, std::vector<uint8_t>(66, 0x31), 0},
                          {47, std::vector<uint8_t>(3, 0x31), 0},
                          {9, std::vector<uint8_t>(4, 0), 0}};
    for (const Case& c : cases) {
        platform::win::COPYDATASTRUCT cds{c.kind, static_cast<uint32_t>(c.bytes.size()), c.bytes.data()};
        EXPECT_EQ(UI::ValidNaviCopyData(c.kind, &cds), c.valid) << c.kind << " " << c.bytes.size();
    }
    StartReady(false);
    // The same bit that turns on the keep-alive; it is set before the record arrives so that its
    // time is taken into the settings.
    Settings().dwTimeFlags = 1u << 3;
    const std::vector<uint8_t> t = time(23);
    platform::win::COPYDATASTRUCT cds{7, 16, t.data()};
    Ui().OnNaviCopyData(7, &cds);
    EXPECT_EQ(Settings().byHour, 23);
    EXPECT_EQ(Settings().byMinute, 30);
}

TEST_F(NaviViewTest, GuidanceWhileInFrontIsIgnored) {
    StartReady(true);
    // 224 bytes is the size the check accepts for kind 44, so the record is ignored because the
    // program is in front and not because of its length.
    std::vector<uint8_t> record(224, 7);
    platform::win::COPYDATASTRUCT cds{44, 224, record.data()};
    Ui().OnNaviCopyData(44, &cds);
    EXPECT_FALSE(Navi().TakeGuidance(nullptr));
}

}  // namespace
