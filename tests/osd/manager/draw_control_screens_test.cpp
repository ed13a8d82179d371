// The manager's own screens on the drawing surface: carousel, photo bar, keypad and short-cut arc.
#include "app/home/home_view.h"
#include "platform/board/board.h"
#include "platform/board/board_test_controls.h"
#include "tests/osd/manager/osd_touch_fixture.h"

using namespace osd_test;

namespace {

constexpr uint32_t kKey = 0xFF00FF;

class OsdScreensTest : public OsdTouchTest {
protected:
    // Every bitmap of a table in its own colour: normal id and pressed id + 1 differ.
    static uint32_t Colour(uint32_t id) { return 0x010000u * (id % 200) + 0x000100u * (id / 200 + 1) + 0x11; }
    void Skins(std::initializer_list<uint32_t> ids, int w, int h) {
        for (uint32_t id : ids) Skin(id, Colour(id), w, h);
    }
};

TEST_F(OsdScreensTest, CarouselDrawsARepeatedIconOnceAndTheNamesEveryTime) {
    Skins({49 + 3, 49 + 4, 2 + 5, 49 + 6}, 40, 40);
    EXPECT_FALSE(Osd().ShowSourceCarousel(0, 5, 6));
    EXPECT_FALSE(Osd().ShowSourceCarousel(3, 20, 6));
    EXPECT_FALSE(Osd().IsOverlayShown());
    ASSERT_TRUE(Osd().ShowSourceCarousel(3, 5, 6));
    EXPECT_EQ(Osd().GetOsdMode(), 1);
    EXPECT_TRUE(Osd().IsOverlayShown());
    EXPECT_EQ(DrawnAt(200, 200), Colour(52));
    EXPECT_EQ(DrawnAt(321, 168), Colour(7));
    EXPECT_EQ(DrawnAt(499, 200), Colour(55));
    auto whiteIn = [this](int left, int right) {
        int n = 0;
        for (int y = 322; y < 362; ++y)
            for (int x = left; x < right; ++x) n += DrawnAt(x, y) == 0xFFFFFFu;
        return n;
    };
    EXPECT_GT(whiteIn(200, 320), 0);
    EXPECT_GT(whiteIn(321, 441), 0);
    // The same previous source again: its icon is not drawn again (a stroke over it stays), the names are.
    Osd().DrawingSurface()->View().Set(200, 200, 0x00AA00);
    for (int y = 322; y < 362; ++y)
        for (int x = 200; x < 320; ++x) Osd().DrawingSurface()->View().Set(x, y, 0x00AA00);
    ASSERT_TRUE(Osd().ShowSourceCarousel(3, 6, 4));
    EXPECT_EQ(DrawnAt(200, 200), 0x00AA00u);
    EXPECT_EQ(DrawnAt(499, 200), Colour(53));
    EXPECT_GT(whiteIn(200, 320), 0);
    EXPECT_EQ(DrawnAt(200, 322), kKey) << "the name's rectangle is cleared first";
    // The names follow the language: traditional Chinese ids 299 + code, Chinese 249 +, else 199 +.
    EXPECT_EQ(Osd().OsdLanguage(), Settings().wOsdLanguage);
}

TEST_F(OsdScreensTest, PhotoBarPagesAndTheKeysetButtonOpensTheKeypadWithKey44) {
    Skins({380, 381, 382, 383, 384, 385, 386, 387, 388, 389, 390, 391, 392, 393}, 114, 74);
    Skins({394, 395, 396, 397, 398, 399, 400, 401, 402, 403, 404, 405, 406, 407}, 114, 74);
    Skins({436}, 300, 306);
    ASSERT_TRUE(Osd().ShowPhotoBar());
    EXPECT_EQ(Osd().GetOsdMode(), 9);
    EXPECT_EQ(DrawnAt(120, 410), Colour(382));
    Down(120, 410);
    EXPECT_EQ(DrawnAt(120, 410), Colour(383)) << "pressed";
    Move(240, 410);
    EXPECT_EQ(DrawnAt(120, 410), Colour(382));
    EXPECT_EQ(DrawnAt(240, 410), Colour(385));
    Up(240, 410);
    EXPECT_EQ(TakeKeys(), (Lines{"key 17 2"}));
    EXPECT_EQ(Beeps(), (std::vector<int>{0}));
    // Index: the second page.
    Down(5, 420);
    Up(5, 420);
    EXPECT_EQ(Osd().m_byPhotoBarPage, 0);
    EXPECT_EQ(DrawnAt(120, 410), Colour(396));
    Down(350, 420);
    Up(350, 420);
    EXPECT_EQ(TakeKeys(), (Lines{"key 48 2"}));
    Down(5, 420);
    Up(5, 420);
    EXPECT_EQ(Osd().m_byPhotoBarPage, 1);
    // A lift on a button without a press runs nothing; a lift outside closes the OSD.
    Beeps();
    Up(600, 420);
    EXPECT_EQ(TakeKeys(), Lines{});
    EXPECT_EQ(Beeps(), (std::vector<int>{0}));
    // Keyset: the keypad opens and key 44 goes to the disc view.
    Down(700, 420);
    Up(700, 420);
    EXPECT_EQ(TakeKeys(), (Lines{"key 44 2"}));
    EXPECT_EQ(Osd().GetOsdMode(), 11);
    EXPECT_TRUE(Osd().IsKeypadShown());
    EXPECT_EQ(DrawnAt(250, 153), Colour(436));
    Tick(79);
    EXPECT_TRUE(Osd().IsOverlayShown());
    Tick();
    EXPECT_FALSE(Osd().IsOverlayShown()) << "8 s without a touch";
    ASSERT_TRUE(Osd().ShowPhotoBar());
    Up(100, 100);
    EXPECT_FALSE(Osd().IsOverlayShown());
}

TEST_F(OsdScreensTest, KeypadRunsThePressedKeyWhereverThePenIsLifted) {
    Skins({436, 437, 438, 445, 446, 465, 466}, 52, 64);
    ASSERT_TRUE(Osd().ShowNumberKeypad());
    EXPECT_EQ(Osd().m_byAutoHideCountdown, 80);
    struct Case {
        int downX, downY, upX, upY;
        Lines keys;
        bool closes;
    };
    const Case cases[] = {
        {270, 180, 490, 180, {"key 33 2"}, false},  // down on 1, lifted over 5
        {490, 180, 490, 180, {"key 37 2"}, false},
        {320, 240, 320, 240, {"key 39 2"}, false},  // key 7 lies at y 236
        {250, 160, 250, 160, {}, false},            // the background: no key
        {270, 380, 270, 380, {"key 52 2"}, true},   // menu closes
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(Osd().IsOverlayShown());
        Down(c.downX, c.downY);
        Osd().m_byAutoHideCountdown = 3;
        Up(c.upX, c.upY);
        EXPECT_EQ(TakeKeys(), c.keys) << c.downX << "," << c.downY;
        EXPECT_EQ(Osd().IsOverlayShown(), !c.closes);
        if (!c.closes && !c.keys.empty()) {
            EXPECT_EQ(Osd().m_byAutoHideCountdown, 80);
        }
    }
    ASSERT_TRUE(Osd().ShowNumberKeypad());
    EXPECT_EQ(DrawnAt(263, 171), Colour(437));
    Down(270, 180);
    EXPECT_EQ(DrawnAt(263, 171), Colour(438));
    Up(2, 2);  // outside every key: nothing happens, the key stays pressed
    EXPECT_EQ(TakeKeys(), Lines{});
    EXPECT_EQ(DrawnAt(263, 171), Colour(438));
}

class OsdShortcutTest : public OsdScreensTest {
protected:
    void SetUp() override {
        OsdScreensTest::SetUp();
        // Kept in the layout record even without a settings store to save it in.
        const uint8_t ids[5] = {1, 5, 3, 18, 99};  // Disc, Tuner, USB, Navigation, one without a picture
        for (uint8_t i = 0; i < 5; ++i) HomeView::SaveShortCutPos(i, ids[i]);
        ASSERT_EQ(HomeView::Layout().List(kHomeShortCutList)[3], 18);
        Skins({992, 1008, 1009, 996, 997, 993, 994, 1359, 1360, 999, 1000}, 148, 90);
    }
};

TEST_F(OsdShortcutTest, ResourcesByProgramIdAndTheirVariants) {
    struct Case {
        uint8_t id;
        uint8_t area;
        uint8_t module;
        bool hd;
        uint32_t bitmap, label;
    };
    const Case cases[] = {
        {5, 0, 0, false, 993, 3102},   {6, 4, 0, true, 3217, 3091},   {12, 0, 0, false, 1404, 3129},
        {12, 0, 1, false, 1404, 3083}, {13, 0, 2, false, 1407, 3129}, {13, 0, 0, false, 1407, 3084},
        {10, 0, 0, false, 1386, 3090}, {94, 0, 0, false, 1410, 3081}, {14, 0, 0, false, 0, 0},
        {0, 0, 0, false, 0, 0},
    };
    for (const Case& c : cases) {
        m_root->m_byArea = c.area;
        m_root->m_byModule = c.module;
        Settings().dwDeviceStatus = c.hd ? (1u << 4) : 0;
        const auto r = CDDrawControl::GetShortcutResource(c.id);
        EXPECT_EQ(r.bitmap, c.bitmap) << int(c.id);
        EXPECT_EQ(r.label, c.label) << int(c.id);
    }
    Settings().Audio.byAspChipType = 2;
    EXPECT_EQ(CDDrawControl::GetShortcutResource(72).label, 3158u);
}

TEST_F(OsdShortcutTest, SlidingFromSlot1ToSlot3LeavesSlot1PressedAndRunsSlot3) {
    ASSERT_TRUE(Osd().ShowShortcutMenu());
    EXPECT_EQ(Osd().GetOsdMode(), 16);
    EXPECT_EQ(DrawnAt(22, 350), Colour(996));
    Down(22, 350);
    EXPECT_EQ(DrawnAt(22, 350), Colour(997));
    Move(330, 280);
    EXPECT_EQ(DrawnAt(330, 280), Colour(1360));
    EXPECT_EQ(DrawnAt(22, 350), Colour(997)) << "the slot pressed before is not drawn again";
    Beeps();
    Ui().ViewID = 5;
    Up(330, 280);
    EXPECT_EQ(DrawnAt(330, 280), Colour(1359));
    // The key beep, then the home view refuses the USB source (no stick) with its error beep: slot 3's
    // program was asked for.
    EXPECT_EQ(Beeps(), (std::vector<int>{0, 1}));
    // A pen up on the background after a down outside the buttons leaves the menu.
    Osd().ShowShortcutMenu();
    Down(5, 250);
    Up(5, 250);
    EXPECT_TRUE(Osd().IsOverlayShown());
    EXPECT_EQ(Osd().GetOsdMode(), 16);
    // Above the arc: the menu closes.
    Up(5, 100);
    EXPECT_FALSE(Osd().IsOverlayShown());
}

TEST_F(OsdShortcutTest, LabelsAreWhiteWhenTheProgramCanBeUsedElseGrey) {
    ASSERT_TRUE(Osd().ShowShortcutMenu());
    auto count = [this](const int(&r)[4], uint32_t colour) {
        int n = 0;
        for (int y = r[1]; y < r[3]; ++y)
            for (int x = r[0]; x < r[2]; ++x) n += DrawnAt(x, y) == colour;
        return n;
    };
    const int slots[5][4] = {{21, 414, 166, 436},
                             {174, 369, 319, 391},
                             {327, 340, 472, 362},
                             {480, 369, 625, 391},
                             {633, 414, 778, 436}};
    for (int i = 0; i < 5; ++i) {
        const uint8_t id = HomeView::Layout().List(kHomeShortCutList)[i];
        const bool hasLabel = CDDrawControl::GetShortcutResource(id).label != 0;
        const bool available = HomeView::IsProgramAvailable(id, 0);
        EXPECT_EQ(count(slots[i], 0xFFFFFF) > 0, hasLabel && available) << "slot " << i;
        EXPECT_EQ(count(slots[i], 0x666666) > 0, hasLabel && !available) << "slot " << i;
    }
}

TEST_F(OsdShortcutTest, WithNavigationInFrontTheLowerHalfIsTheTouchRegion) {
    platform::board::ResetBoard();
    g_hBoardDevice = platform::board::CreateFile(u"CBN1:");
    SetSys(1u << 4, true);
    ASSERT_TRUE(Osd().ShowShortcutMenu());
    const auto region = platform::board::ClaimedTouchRegion();
    ASSERT_TRUE(region.has_value());
    EXPECT_EQ(region->top, 240);
    EXPECT_EQ(region->right, 800);
    EXPECT_EQ(region->bottom, 480);
    // Navigation while in front only closes the menu, and the region goes with it.
    Down(500, 320);
    Up(500, 320);
    EXPECT_FALSE(Osd().IsOverlayShown());
    EXPECT_FALSE(platform::board::ClaimedTouchRegion().has_value());
    platform::board::ResetBoard();
}

TEST_F(OsdShortcutTest, ShortcutToTheCurrentScreenOnlyClosesAndABlockedOneBeeps) {
    Ui().ViewID = 1;
    ASSERT_TRUE(Osd().ShowShortcutMenu());
    Beeps();
    Down(22, 350);  // Disc, the current screen
    Up(22, 350);
    EXPECT_FALSE(Osd().IsOverlayShown());
    EXPECT_EQ(Beeps(), (std::vector<int>{0}));
    EXPECT_EQ(Ui().ViewID, 1);
    // In reverse gear every switch is blocked: the error beep, the menu stays.
    Settings().dwDeviceStatus |= kDevReverseGear;
    ASSERT_TRUE(Ui().IsSourceSwitchBlocked(0, 3)) << "fixture: the USB switch must be blocked";
    ASSERT_TRUE(Osd().ShowShortcutMenu());
    Down(330, 280);
    Up(330, 280);
    EXPECT_EQ(Beeps(), (std::vector<int>{0, 1}));
    EXPECT_TRUE(Osd().IsOverlayShown());
}

TEST_F(OsdShortcutTest, ShortCutKeyTogglesTheMenuOverVideo) {
    SetSys(1u << 16, true);  // video plays: the overlay takes the short-cut menu
    Ui().ShortCutKeyProc();
    EXPECT_TRUE(Osd().IsOverlayShown());
    EXPECT_EQ(Osd().GetOsdMode(), 16);
    Ui().ShortCutKeyProc();
    EXPECT_FALSE(Osd().IsOverlayShown());
}

}  // namespace
