// The DVB-T bar drawn on the overlay: skin bitmaps of solid colours, checked at the tables'
// positions on the drawing surface; the scan progress, the EPG bar, the scan prompt, the country
// list and touch tracking over the bar and its popups.
#include "osd/bars/dvbt_bar.h"

#include <gtest/gtest.h>

#include "osd/bars/dvbt_bar_tables.h"
#include "protocol/dvbt/dvbt_data.h"
#include "protocol/video/tw_ctrl.h"
#include "tests/osd/manager/osd_touch_fixture.h"

namespace {

using osd_test::At;
using namespace dvbt_bar;

constexpr uint32_t kEmpty = 0x101010;
constexpr uint32_t kFull = 0x20E020;
constexpr int kBarWidth = 250;

// The colour each skin bitmap is drawn in: its id spread over the channels, state bitmaps their own.
uint32_t Colour(uint32_t id) {
    return ((id * 37) & 0xFF) << 16 | ((id * 91) & 0xFF) << 8 | ((id * 13) & 0xFF) | 0x010101;
}

class DvbtBarTest : public osd_test::OsdTouchTest {
protected:
    void SetUp() override {
        OsdTouchTest::SetUp();
        InstallOsdPages({}, nullptr);  // the program's own pages: the bar under test
        ASSERT_NE(m_root->m_pDVBTData, nullptr);
        for (uint32_t id : {1011u, 1063u, 1064u, 1070u, 1081u}) Skin(id, Colour(id), 40, 20);
        for (uint32_t base :
             {1012u, 1015u, 1018u, 1021u, 1024u, 1027u, 1030u, 1036u, 1039u, 1048u, 1051u, 1057u, 1060u,
              1065u, 1071u, 1074u, 1075u, 1078u, 1133u, 1136u, 1139u, 1142u, 1148u, 1419u, 1422u}) {
            for (uint32_t state = 0; state < 3; ++state) Skin(base + state, Colour(base + state), 30, 20);
        }
        Skin(1068, kEmpty, kBarWidth, 7);
        Skin(1069, kFull, kBarWidth, 7);
        Ui().ViewID = 8;
        ASSERT_TRUE(Osd().ShowOverlay(1));
    }
    void TearDown() override {
        if (CDDrawControl* osd = CDDrawControl::PeekInstance()) osd->m_pCurrentPage = nullptr;
        CDDrawPage::DestroyPage(CDvbtBar::GetInstance());
        OsdTouchTest::TearDown();
    }
    CDvbtBar& Bar() { return *CDvbtBar::GetInstance(); }
    CDVBTData& Data() { return *m_root->m_pDVBTData; }
    void TpCount(uint8_t count) {
        const uint8_t reply[] = {112, 1, count};
        Data().RxData(reply, 1);
    }
    // Whether the row's bitmap (its id plus the state) lies at its position.
    bool ArtShown(const RowArt& art, uint32_t state = 0) {
        return DrawnAt(art.x + 3, art.y + 3) == Colour(art.bitmap + (art.stateful ? state : 0));
    }
    // The width of the progress fill at the bar's row.
    int FillWidth() {
        int width = 0;
        while (width < 400 && DrawnAt(248 + width, 241) == kFull) ++width;
        return width;
    }
    void Scanning(uint8_t count) {
        TpCount(count);
        Bar().ShowOptions();
        ASSERT_TRUE(Bar().StartScan());
    }
    void Touch(int x, int y) {
        Bar().OnTouch(At(x, y));
        Bar().OnPenUp(At(x, y));
    }
};

TEST_F(DvbtBarTest, TheMainBarDrawsItsRowsAndTheStripThenShowsTheOverlay) {
    Osd().ShowOverlay(0);
    ASSERT_TRUE(Bar().Show(0, 0, 0));
    EXPECT_EQ(Osd().GetOsdMode(), kDvbtOsdMode);
    EXPECT_EQ(Osd().m_byVideoBarKind, kDvbtBarKind);
    EXPECT_EQ(Osd().m_bySubBar, kDvbtSubBarMain);
    EXPECT_EQ(Bar().ButtonCount(), kMainBarRows);
    EXPECT_TRUE(Osd().IsOverlayShown());
    for (uint8_t row = 1; row < kMainBarRows; ++row) EXPECT_TRUE(ArtShown(kMainArt[row])) << int(row);
    EXPECT_TRUE(Osd().m_dwStripShown) << "the TV line of the information strip";
}

TEST_F(DvbtBarTest, ProgressFillsFivePixelsATransponderAndNeverPastItsBitmap) {
    struct Case {
        uint8_t count, index;
        int width;
    } cases[] = {{50, 10, 50},        {50, 48, 240},       {60, 49, 245}, {60, 50, kBarWidth},
                 {60, 51, kBarWidth}, {60, 58, kBarWidth}, {50, 0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.count) + " / " + std::to_string(c.index));
        Scanning(c.count);
        ASSERT_TRUE(Bar().UpdateScanProgress(c.index));
        EXPECT_EQ(FillWidth(), c.width);
        EXPECT_EQ(DrawnAt(248 + kBarWidth - 1, 241), c.width == kBarWidth ? kFull : kEmpty);
        EXPECT_NE(DrawnAt(248 + kBarWidth + 1, 241), kFull) << "nothing past the bitmap";
        EXPECT_EQ(Bar().GetScanStep(), c.index);
        EXPECT_TRUE(Osd().IsDvbtScanning());
        Bar().StopScan();
    }
}

TEST_F(DvbtBarTest, TheLastTransponderFinishesTheScanAndShowsTheOptions) {
    Scanning(50);
    ASSERT_TRUE(Osd().m_dwDvbtPopupA == 0);
    ASSERT_TRUE(Bar().UpdateScanProgress(49));
    EXPECT_EQ(Bar().GetScanStep(), kDvbtScanFinished);
    EXPECT_FALSE(Osd().IsDvbtScanning());
    EXPECT_TRUE(Bar().ReinitPending());
    EXPECT_EQ(Osd().m_bySubBar, kDvbtSubBarOptions);
    EXPECT_EQ(Osd().m_dwDvbtPopupA, 0u) << "the prompt went with the scan";
    EXPECT_TRUE(ArtShown(kOptionsArt[5])) << "Channel Scan again, not Stop";
}

TEST_F(DvbtBarTest, EpgStatusShowsTheEpgBarAndWritesTheGuideRegisters) {
    CTWCtrl* tw = m_root->m_pTWCtrl;
    ASSERT_NE(tw, nullptr);
    Data().SetEPGStatus(1);
    ASSERT_TRUE(Bar().Show(0, 0, 0));
    EXPECT_EQ(Osd().m_bySubBar, kDvbtSubBarEpg);
    EXPECT_EQ(Bar().ButtonCount(), kEpgBarRows);
    for (uint8_t row = 1; row < kEpgBarRows; ++row) EXPECT_TRUE(ArtShown(kEpgArt[row])) << int(row);
    if (tw->IsOpen()) {
        EXPECT_EQ(tw->CheckEPGMode(), 1);
    }
    // Exit puts the registers back and leaves for the main bar.
    Touch(120, 400);
    EXPECT_EQ(Data().GetEPGStatus(), 0);
    EXPECT_EQ(Osd().m_bySubBar, kDvbtSubBarMain);
    if (tw->IsOpen()) {
        EXPECT_EQ(tw->CheckEPGMode(), 0);
    }
}

TEST_F(DvbtBarTest, ChannelScanOpensClosesAndStopsAndBackWaitsForTheScan) {
    ASSERT_TRUE(Bar().ShowOptions());
    Touch(540, 400);  // Channel Scan: the prompt
    EXPECT_EQ(Osd().m_dwDvbtPopupA, 1u);
    EXPECT_EQ(Bar().Popup(), kScanPrompt);
    EXPECT_EQ(DrawnAt(225, 280), Colour(1060)) << "OK";
    Touch(540, 400);  // again: the prompt closes
    EXPECT_EQ(Osd().m_dwDvbtPopupA, 0u);
    Touch(540, 400);
    Touch(280, 300);  // OK: the scan starts
    EXPECT_TRUE(Osd().IsDvbtScanning());
    EXPECT_EQ(DrawnAt(500, 380), Colour(1051)) << "Stop";
    EXPECT_NE(DrawnAt(225, 280), Colour(1060)) << "no buttons while scanning";
    Touch(740, 400);  // Back: nothing while scanning
    EXPECT_EQ(Osd().m_bySubBar, kDvbtSubBarOptions);
    Touch(540, 400);  // Stop
    EXPECT_FALSE(Osd().IsDvbtScanning());
    EXPECT_EQ(Osd().m_dwDvbtPopupA, 0u);
    EXPECT_EQ(DrawnAt(500, 380), Colour(1048));
    Touch(740, 400);  // Back now leaves
    EXPECT_EQ(Osd().m_bySubBar, kDvbtSubBarMain);
}

TEST_F(DvbtBarTest, CountryPageThreeRowSixIsTheBlankPlace) {
    ASSERT_TRUE(Bar().ShowOptions());
    Touch(400, 400);  // Country Setting
    ASSERT_EQ(Osd().m_dwDvbtPopupB, 1u);
    EXPECT_EQ(Bar().Popup(), kCountryList);
    for (int i = 0; i < 5; ++i) Touch(580, 320);  // down, past the last page
    EXPECT_EQ(Bar().CountryPage(), 3);
    Touch(300, 320);  // row 6
    EXPECT_EQ(Bar().SelectedCountry(), 15);
    EXPECT_EQ(DrawnAt(190, 306), Colour(1074)) << "drawn as the selected row";
    Touch(580, 170);  // up
    EXPECT_EQ(Bar().CountryPage(), 2);
    Touch(400, 400);  // Country Setting again closes the list
    EXPECT_EQ(Osd().m_dwDvbtPopupB, 0u);
}

TEST_F(DvbtBarTest, TouchTracksTheBarAndThePopupAndANewTableStartsAfresh) {
    Data().SetEPGStatus(1);
    ASSERT_TRUE(Bar().Show(0, 0, 0));
    Bar().OnTouch(At(750, 400));  // EPG Next, row 8
    EXPECT_EQ(Bar().Pressed(), 8);
    EXPECT_TRUE(ArtShown(kEpgArt[8], kButtonPressed));
    Data().SetEPGStatus(0);
    ASSERT_TRUE(Bar().ShowOptions());
    EXPECT_EQ(Bar().Pressed(), kNoButton);
    EXPECT_EQ(Bar().Previous(), kNoButton);
    Bar().OnTouch(At(40, 340));   // off every button: nothing is drawn normal past row 6
    Bar().OnTouch(At(150, 400));  // Audio
    EXPECT_EQ(Bar().Pressed(), 2);
    EXPECT_TRUE(ArtShown(kOptionsArt[2], kButtonPressed));
    Bar().OnTouch(At(280, 400));  // slide to Subtitle
    EXPECT_TRUE(ArtShown(kOptionsArt[3], kButtonPressed));
    EXPECT_TRUE(ArtShown(kOptionsArt[2], kButtonNormal));
    // The popup's own indexes.
    Bar().OnPenUp(At(400, 400));
    ASSERT_EQ(Bar().Popup(), kCountryList);
    Bar().OnTouch(At(580, 170));
    EXPECT_EQ(Bar().PopupPressed(), 7);
    EXPECT_EQ(DrawnAt(556, 158), Colour(1076));
    Bar().OnTouch(At(580, 320));
    EXPECT_EQ(Bar().PopupPrevious(), 8);
    EXPECT_EQ(DrawnAt(556, 158), Colour(1075));
    EXPECT_EQ(DrawnAt(556, 307), Colour(1079));
}

}  // namespace
