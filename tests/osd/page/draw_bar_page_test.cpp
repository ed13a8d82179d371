#include "osd/page/draw_bar_page.h"

#include <gtest/gtest.h>

#include "tests/osd/manager/osd_touch_fixture.h"

namespace {

using osd_test::At;
using osd_test::Lines;

// Row 0 is the bar; rows 1 and 2 enabled side by side, row 3 disabled.
constexpr OsdLabelButton kTable[] = {
    {0, 0, 400, 800, 480, 0, 0, 0, 0, 0, 1},
    {1, 100, 420, 200, 470, 0, 0, 0, 0, 0, 1},
    {2, 200, 420, 300, 470, 0, 0, 0, 0, 0, 1},
    {3, 300, 420, 400, 470, 0, 0, 0, 0, 0, 0},
};

// A test fake bar: journals its drawing and actions.
class FakeTablePage : public CDDrawBarPage {
public:
    explicit FakeTablePage(uint8_t count = 4) { Install(kTable, count); }
    void Install(const OsdLabelButton* table, uint8_t count) { InstallButtons(table, count); }
    BOOL DrawButton(uint32_t index, uint32_t state) override {
        journal.push_back("draw " + std::to_string(index) + " " + std::to_string(state));
        return 1;
    }
    BOOL DoButton(uint32_t index, uint32_t phase) override {
        journal.push_back("do " + std::to_string(index) + " " + std::to_string(phase));
        return 1;
    }
    Lines Take() {
        Lines out;
        out.swap(journal);
        return out;
    }
    Lines journal;
};

class DrawBarPageTest : public osd_test::OsdTouchTest {};

TEST_F(DrawBarPageTest, RowZeroIsNeverHit) {
    FakeTablePage page;
    page.OnTouch(At(50, 450));  // the bar's background only
    page.OnPenUp(At(50, 450));
    EXPECT_TRUE(page.Take().empty());
    EXPECT_TRUE(Beeps().empty());
    EXPECT_EQ(page.Pressed(), kNoButton);
}

TEST_F(DrawBarPageTest, SlidingDrawsTheNewPressedAndTheOldNormal) {
    FakeTablePage page;
    page.OnTouch(At(150, 430));
    EXPECT_EQ(page.Take(), (Lines{"draw 1 1"}));
    page.OnTouch(At(160, 440));  // still on 1
    EXPECT_EQ(page.Take(), (Lines{"draw 1 1"}));
    page.OnTouch(At(250, 430));
    EXPECT_EQ(page.Take(), (Lines{"draw 2 1", "draw 1 0"}));
    EXPECT_EQ(page.Previous(), 2);
    page.OnTouch(At(350, 430));  // the disabled row is not pressed: off every button
    EXPECT_EQ(page.Take(), (Lines{"draw 2 0"}));
    EXPECT_EQ(page.Pressed(), 2);  // both indexes keep their values
    page.OnTouch(At(600, 50));
    EXPECT_EQ(page.Take(), (Lines{"draw 2 0"}));
}

TEST_F(DrawBarPageTest, PenUpRunsTheButtonUnderThePen) {
    FakeTablePage page;
    page.OnTouch(At(150, 430));
    page.Take();
    Beeps();
    // Lifted on another button: that one runs.
    page.OnPenUp(At(250, 430));
    EXPECT_EQ(page.Take(), (Lines{"draw 2 0", "do 2 0"}));
    EXPECT_EQ(Beeps(), (std::vector<int>{0}));
    EXPECT_EQ(page.Pressed(), kNoButton);
    // A disabled row: the error beep only.
    page.OnPenUp(At(350, 430));
    EXPECT_TRUE(page.Take().empty());
    EXPECT_EQ(Beeps(), (std::vector<int>{1}));
    // Outside every row: nothing at all.
    page.OnPenUp(At(700, 100));
    EXPECT_TRUE(page.Take().empty());
    EXPECT_TRUE(Beeps().empty());
}

TEST_F(DrawBarPageTest, InstallingATableResetsTheIndexes) {
    FakeTablePage page;
    page.OnTouch(At(250, 430));
    page.Take();
    ASSERT_EQ(page.Pressed(), 2);
    page.Install(kTable, 2);  // row 2 is past the end now
    EXPECT_EQ(page.Pressed(), kNoButton);
    EXPECT_EQ(page.Previous(), kNoButton);
    page.OnTouch(At(250, 430));
    page.OnTouch(At(150, 430));
    EXPECT_EQ(page.Take(), (Lines{"draw 1 1"}));
    page.Install(nullptr, 4);
    EXPECT_EQ(page.ButtonCount(), 0);
    page.OnTouch(At(150, 430));
    page.OnPenUp(At(150, 430));
    EXPECT_TRUE(page.Take().empty());
}

TEST_F(DrawBarPageTest, EnterPageClearsEvenInTheCurrentMode) {
    Skin(1012, 0x123456, 40, 40);
    FakeTablePage page;
    for (uint8_t mode : {uint8_t{10}, uint8_t{15}}) {
        Osd().m_byOsdMode = 10;
        ASSERT_TRUE(Osd().DrawBitmapById(1012, 0, 0, -1, -1, 0));
        ASSERT_EQ(DrawnAt(5, 5), 0x123456u);
        ASSERT_TRUE(page.EnterPage(1, mode, 2));
        EXPECT_EQ(DrawnAt(5, 5), kColorKey) << int(mode);
        EXPECT_EQ(Osd().m_byOsdMode, mode);
        EXPECT_EQ(Osd().m_byVideoBarKind, 1);
        EXPECT_EQ(Osd().m_bySubBar, 2);
        EXPECT_EQ(Osd().m_dwPageShown, 1u);
    }
}

TEST_F(DrawBarPageTest, APageFollowsAManagerMadeAgain) {
    FakeTablePage page;
    EXPECT_TRUE(page.HasOverlay());
    Osd().m_pCurrentPage = nullptr;
    delete CDDrawControl::PeekInstance();
    EXPECT_FALSE(page.HasOverlay());
    EXPECT_FALSE(page.ClearPage());
    EXPECT_FALSE(page.EnterPage(0, 10, 0));
    page.OnTouch(At(150, 430));
    EXPECT_TRUE(page.Take().empty());                   // no manager, nothing drawn
    EXPECT_EQ(CDDrawControl::PeekInstance(), nullptr);  // and none was made

    CDDrawControl* again = CDDrawControl::GetInstance();
    ASSERT_NE(again, nullptr);
    Skin(1012, 0x654321, 40, 40);
    ASSERT_TRUE(again->DrawBitmapById(1012, 0, 0, -1, -1, 0));
    EXPECT_TRUE(page.HasOverlay());
    ASSERT_TRUE(page.EnterPage(0, 10, 0));
    EXPECT_EQ(again->DrawingSurface()->View().Get(5, 5) & 0xFFFFFF, kColorKey);
    EXPECT_EQ(again->m_byOsdMode, 10);
}

// A page class with a single object.
class SinglePage : public CDDrawBarPage {
public:
    static SinglePage* GetInstance() { return PageInstance<SinglePage>(); }
};

TEST_F(DrawBarPageTest, TheManagerFreesOnlyASingleObjectAndClearsItsInstance) {
    SinglePage* first = SinglePage::GetInstance();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(SinglePage::GetInstance(), first);
    Osd().m_pCurrentPage = first;
    delete CDDrawControl::PeekInstance();  // frees the page and clears its instance
    CDDrawControl::GetInstance();
    SinglePage* second = SinglePage::GetInstance();
    ASSERT_NE(second, nullptr);
    // A page the manager did not make through GetInstance is left alone (ASan would see a bad free).
    FakeTablePage own;
    Osd().m_pCurrentPage = &own;
    delete CDDrawControl::PeekInstance();
    CDDrawControl::GetInstance();
    own.OnTouch(At(150, 430));
    EXPECT_EQ(own.Take(), (Lines{"draw 1 1"}));
    CDDrawPage::DestroyPage(second);
    EXPECT_NE(SinglePage::GetInstance(), nullptr);
    CDDrawPage::DestroyPage(SinglePage::GetInstance());
}

}  // namespace
