// The information strip's status icons and text rectangle, drawn by the manager with solid skins: the
// RDS icons by the tuner's state and the AF blink, the Bluetooth icon by the Bluetooth library's
// profile state, and the text's place and font by the OSD language.
#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "osd/strips/strip_sources.h"
#include "platform/bluetooth/fake_bluetooth_controls.h"
#include "platform/ddraw/compositor.h"
#include "platform/os/program_folder.h"
#include "protocol/bt/bt_data.h"
#include "protocol/radio/radio_data.h"
#include "tests/osd/manager/osd_touch_fixture.h"
#include "views/radio/radio_tuner_state.h"
#include "views/radio/radio_view.h"

namespace {

constexpr uint32_t kStripBackground = 847;
constexpr uint32_t kBackgroundColour = 0x400000;

// Each skin is solid in a colour of its own id.
constexpr uint32_t ColourOf(uint32_t id) {
    return 0x300000u | id;
}

struct IconPlace {
    int x;
    int y;
};
constexpr IconPlace kAf{560, 463}, kTa{560, 446}, kTp{582, 446}, kReg{582, 463}, kBt{650, 450};

class StripIconsTest : public osd_test::OsdTouchTest {
protected:
    void SetUp() override {
        OsdTouchTest::SetUp();
        InstallOsdPages({}, nullptr);  // the program's own strips
        Skin(kStripBackground, kBackgroundColour, 800, 36);
        for (uint32_t id = 1338; id <= 1345; ++id) Skin(id, ColourOf(id), 20, 16);
        for (uint32_t id : {704u, 705u}) Skin(id, ColourOf(id), 24, 24);
        m_root->m_byArea = 1;
        // The strips are drawn over video that plays.
        static const StripSources kVideoOn{[]() -> BOOL { return 0; }};
        InstallStripSources(&kVideoOn);
    }
    void TearDown() override {
        InstallStripSources(nullptr);
        if (m_ownBt) m_root->m_pBTData = m_programBt;
        m_bt.reset();
        if (m_ownBt) platform::os::SetProgramFolder("");
        OsdTouchTest::TearDown();
    }

    // The UI manager's tuner view in place of the fixture's stand-in (the manager deletes it).
    void InstallTuner() {
        ASSERT_NE(Ui().CurrentViewObj, Ui().m_pRadioView);
        ASSERT_NE(Ui().DefaultViewObj, Ui().m_pRadioView);
        delete Ui().m_pRadioView;
        Ui().m_pRadioView = new RadioView();
    }
    void SetRds(bool af, bool ta, bool tp, bool reg) {
        Settings().byRdsOptions = static_cast<uint8_t>((af ? kRdsOptionAf : 0) | (ta ? kRdsOptionTa : 0) |
                                                       (reg ? kRdsOptionReg : 0));
        m_root->m_pRadioData->m_byRdsStatus = tp ? kRdsStatusTp : 0;
    }
    uint32_t IconAt(IconPlace p) { return DrawnAt(p.x + 1, p.y + 1); }

    // A Bluetooth face on the library's test fake whose profile state answers `connected`; the
    // program's face comes back at the end.
    void InstallBt(bool connected) {
        if (!m_ownBt) {
            platform::os::SetProgramFolder("");
            const std::string folder = platform::os::ProgramFolder() + "fake_bluetooth/all/";
            ASSERT_TRUE(m_fake.Load(folder + "Bluetooth.so")) << folder;
            platform::os::SetProgramFolder(folder);
            m_programBt = m_root->m_pBTData;
            m_ownBt = true;
        }
        m_fake.FakeBluetoothReset(false, 0, u"");
        m_fake.FakeBluetoothAnswer("GetBTProfileState", connected ? 1 : 0);
        m_bt = std::make_unique<CBTData>(nullptr, nullptr, nullptr);
        m_root->m_pBTData = m_bt.get();
    }
    void RemoveBt() {
        if (!m_ownBt) {
            m_programBt = m_root->m_pBTData;
            m_ownBt = true;
        }
        m_root->m_pBTData = nullptr;
    }
    // How often the profile state was asked for profile 1, and for any other profile.
    std::pair<int, int> ProfileQueries() const {
        const char* text = m_fake.FakeBluetoothJournal();
        std::istringstream journal(text ? text : "");
        std::pair<int, int> n{0, 0};
        for (std::string line; std::getline(journal, line);) {
            if (line.rfind("GetBTProfileState", 0) != 0) continue;
            ++(line == "GetBTProfileState 1" ? n.first : n.second);
        }
        return n;
    }

    platform::bluetooth::FakeBluetoothControls m_fake;
    std::unique_ptr<CBTData> m_bt;
    CBTData* m_programBt = nullptr;
    bool m_ownBt = false;
};

TEST_F(StripIconsTest, RdsIconsFollowTheTunerState) {
    InstallTuner();
    struct Case {
        bool af, ta, tp, reg;
        uint32_t afId, taId, tpId, regId;
    };
    const Case cases[] = {
        {false, false, false, false, 1339, 1341, 1343, 1345},
        {true, true, true, true, 1338, 1340, 1342, 1344},
        {true, false, false, false, 1338, 1341, 1343, 1345},
        {false, false, false, true, 1339, 1341, 1343, 1345},  // REG needs AF
        {false, true, true, false, 1339, 1340, 1342, 1345},
        {true, false, false, true, 1338, 1341, 1343, 1344},
        {false, false, true, false, 1339, 1341, 1342, 1345},
    };
    for (const Case& c : cases) {
        SetRds(c.af, c.ta, c.tp, c.reg);
        Osd().ClearSurface(0);
        ASSERT_TRUE(Osd().RequestInfoStrip(18, 0, 0));
        const std::string where = "af " + std::to_string(c.af) + " ta " + std::to_string(c.ta) + " tp " +
                                  std::to_string(c.tp) + " reg " + std::to_string(c.reg);
        EXPECT_EQ(IconAt(kAf), ColourOf(c.afId)) << where;
        EXPECT_EQ(IconAt(kTa), ColourOf(c.taId)) << where;
        EXPECT_EQ(IconAt(kTp), ColourOf(c.tpId)) << where;
        EXPECT_EQ(IconAt(kReg), ColourOf(c.regId)) << where;
        EXPECT_EQ(Osd().m_byAfIcon, c.af ? 1 : 0) << where;
    }
}

TEST_F(StripIconsTest, RdsIconsOnlyInSaleAreaOneAndWithATunerView) {
    SetRds(true, true, true, true);
    struct Case {
        bool tuner;
        uint8_t area;
        bool drawn;
    };
    // The tuner view goes in once and stays: the cases without it come first.
    const Case cases[] = {
        {false, 1, false}, {false, 0, false}, {true, 0, false}, {true, 2, false}, {true, 1, true}};
    for (const Case& c : cases) {
        if (c.tuner && !dynamic_cast<RadioView*>(Ui().m_pRadioView)) InstallTuner();
        m_root->m_byArea = c.area;
        Osd().ClearSurface(0);
        ASSERT_TRUE(Osd().RequestInfoStrip(18, 0, 0));
        const std::string where = "tuner " + std::to_string(c.tuner) + " area " + std::to_string(c.area);
        for (IconPlace p : {kAf, kTa, kTp, kReg})
            EXPECT_EQ(IconAt(p) == kBackgroundColour, !c.drawn) << where << " at " << p.x << "," << p.y;
        EXPECT_EQ(IconAt(kAf) == ColourOf(1338), c.drawn) << where;
    }
}

TEST_F(StripIconsTest, ToggleAfIconFlipsTheKeptStateAndRedrawsOnlyTheAfIcon) {
    InstallTuner();
    for (bool af : {true, false}) {
        SetRds(af, true, false, af);
        ASSERT_TRUE(Osd().RequestInfoStrip(18, 0, 0));
        const uint32_t ta = IconAt(kTa), tp = IconAt(kTp), reg = IconAt(kReg);
        const uint32_t first = af ? 1338 : 1339, other = af ? 1339 : 1338;
        for (int flip = 1; flip <= 3; ++flip) {
            Osd().ToggleAfIcon();
            const bool odd = flip % 2 == 1;
            EXPECT_EQ(IconAt(kAf), ColourOf(odd ? other : first)) << "af " << af << " flip " << flip;
            EXPECT_EQ(Osd().m_byAfIcon, (af != odd) ? 1 : 0) << "af " << af << " flip " << flip;
        }
        // The tuner's own state did not change: the others stay as drawn.
        EXPECT_EQ(IconAt(kTa), ta);
        EXPECT_EQ(IconAt(kTp), tp);
        EXPECT_EQ(IconAt(kReg), reg);
        // A new strip draws the tuner's state again, whatever the blink left.
        ASSERT_TRUE(Osd().RequestInfoStrip(18, 0, 0));
        EXPECT_EQ(IconAt(kAf), ColourOf(first)) << "af " << af;
    }
}

TEST_F(StripIconsTest, BluetoothIconByProfileStateStripAndMode) {
    enum class Bt { kConnected, kIdle, kAbsent };
    struct Case {
        Bt bt;
        bool stripShown;
        uint8_t mode;
        uint32_t expected;  // 0: nothing drawn
    };
    const Case cases[] = {
        {Bt::kConnected, true, 13, 704}, {Bt::kIdle, true, 13, 705},     {Bt::kAbsent, true, 13, 705},
        {Bt::kConnected, true, 10, 704}, {Bt::kConnected, true, 3, 0},   {Bt::kConnected, true, 11, 0},
        {Bt::kConnected, true, 16, 0},   {Bt::kConnected, false, 13, 0}, {Bt::kIdle, true, 6, 705},
    };
    for (const Case& c : cases) {
        if (c.bt == Bt::kAbsent)
            RemoveBt();
        else
            InstallBt(c.bt == Bt::kConnected);
        if (HasFatalFailure()) return;
        Osd().ClearSurface(0);
        const uint32_t before = IconAt(kBt);
        Osd().m_dwStripShown = c.stripShown ? 1 : 0;
        Osd().m_byOsdMode = c.mode;
        Osd().DrawBtIcon(0);
        const std::string where = "bt " + std::to_string(static_cast<int>(c.bt)) + " strip " +
                                  std::to_string(c.stripShown) + " mode " + std::to_string(c.mode);
        EXPECT_EQ(IconAt(kBt), c.expected ? ColourOf(c.expected) : before) << where;
        if (c.bt != Bt::kAbsent) {
            const auto [one, others] = ProfileQueries();
            EXPECT_EQ(one > 0, c.expected != 0) << where;
            EXPECT_EQ(others, 0) << where;
        }
    }
}

TEST_F(StripIconsTest, BluetoothIconIsPresentedOnlyWhenAsked) {
    InstallBt(true);
    if (HasFatalFailure()) return;
    ASSERT_TRUE(Osd().ShowOverlay(1));
    Osd().ClearSurface(0);  // it ends the strip too: the flags come after
    ASSERT_TRUE(Osd().Present(0));
    Osd().m_byOsdMode = 13;
    Osd().m_dwStripShown = 1;
    const auto onScreen = [](IconPlace p) {
        platform::ddraw::ComposedFrame frame;
        platform::ddraw::ComposeScreen(frame);
        return frame.pixels[static_cast<size_t>(p.y + 1) * frame.width + p.x + 1] & 0xFFFFFF;
    };
    Osd().DrawBtIcon(0);
    EXPECT_EQ(IconAt(kBt), ColourOf(704));
    EXPECT_NE(onScreen(kBt), ColourOf(704));
    Osd().DrawBtIcon(1);
    EXPECT_EQ(onScreen(kBt), ColourOf(704));
}

// The strip's text with the strip drawn by the OSD language, against the same text drawn by the test
// in the rectangle and font it expects.
TEST_F(StripIconsTest, TextRectangleAndFontFollowTheLanguage) {
    Ui().DefaultView = 1;  // the disc table: 18 is "Pause"
    constexpr int kLeft = 20, kRight = 500, kTop = 444, kBottom = 480;
    const auto snapshot = [&] {
        std::vector<uint32_t> pixels;
        for (int y = kTop; y < kBottom; ++y)
            for (int x = kLeft; x < kRight; ++x) pixels.push_back(DrawnAt(x, y));
        return pixels;
    };
    const auto reference = [&](int32_t top, uint32_t font) {
        Osd().ClearSurface(0);
        Osd().DrawBitmapById(kStripBackground, 0, 444, -1, -1, 0);
        Osd().DrawTextById(3004, kLeft, top, kRight, top + 30, font, 0, 0, nullptr, 1);
        return snapshot();
    };
    struct Case {
        char a, b;
        int32_t top;
        uint32_t font;
        int32_t otherTop;  // the rectangle and font of the other kind of language
        uint32_t otherFont;
    };
    const Case cases[] = {
        {'e', 'n', 446, 3, 451, 1},
        {'j', 'a', 451, 1, 446, 3},
        {'e', 'l', 446, 3, 451, 1},  // the second font set, the usual rectangle
    };
    for (const Case& c : cases) {
        Settings().wOsdLanguage = static_cast<uint16_t>(c.a << 8 | c.b);
        Osd().ClearSurface(0);
        ASSERT_TRUE(Osd().RequestInfoStrip(18, 0, 0));
        const std::vector<uint32_t> drawn = snapshot();
        int ink = 0;
        for (uint32_t p : drawn) ink += p != kBackgroundColour;
        EXPECT_GT(ink, 20) << c.a << c.b;
        EXPECT_EQ(drawn, reference(c.top, c.font)) << c.a << c.b;
        EXPECT_NE(drawn, reference(c.otherTop, c.otherFont)) << c.a << c.b;
    }
}

}  // namespace
