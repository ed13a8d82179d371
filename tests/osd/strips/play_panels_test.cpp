// The control bars' playback panel, the docked player's refresh of it and the video information
// panel, drawn by the manager with solid skins and the sources of a test fake player.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "osd/strips/strip_sources.h"
#include "platform/ddraw/compositor.h"
#include "tests/osd/manager/osd_touch_fixture.h"

namespace {

// The two backgrounds and the pointer are checked by colour at fixed places, so where they land on
// the surface is tested along with the choice of bitmap.
constexpr uint32_t kPanelBackground = 1312, kInfoBackground = 1429, kPointer = 1064;

// Solid skins make one pixel enough to tell which bitmap was drawn last at a point. The ids used
// here fit below the 0x500000 bits, so the OR keeps them distinct: 1312 is 0x520 and gives
// 0x500520.
constexpr uint32_t ColourOf(uint32_t id) {
    return 0x500000u | id;
}

// A test fake player behind the strip sources: what each source answers and the video information
// items asked of the disc and the media views.
struct FakePlayer {
    uint32_t mediaPlay = 0, mediaTotal = 0, mediaIndex = 0, mediaCount = 0;
    uint32_t discFileNo = 0, discFileTotal = 0;
    uint32_t iPodState = 0, iPodCurr = 0, iPodTotal = 0;
    std::u16string iPodInfo;
    // Sets, so asking twice for an item counts once, while a missing or extra item makes the
    // comparison fail.
    std::set<unsigned> discItems, mediaItems;
};
// The source functions are built once and capture nothing, so they reach the running test's player
// through this pointer. It must be set before a source is called.
FakePlayer* g_player = nullptr;

// The bar bitmaps of a kind: empty, left end, filled, first point (0 none).
struct Bar {
    uint8_t kind;
    uint32_t empty, leftEnd, filled, pointFirst;
};
// Kinds 0, 2 and 6 share one set of bitmaps. The point bitmaps are ten consecutive ids, so point 2
// of kind 0 is 1430 + 2 = 1432; kind 3 has no point.
constexpr Bar kBarOf[] = {
    {0, 1151, 1153, 1152, 1430}, {1, 1226, 1228, 1227, 1450}, {2, 1151, 1153, 1152, 1430},
    {3, 1184, 1186, 1185, 0},    {4, 1282, 1284, 1283, 1440}, {6, 1151, 1153, 1152, 1430},
};
constexpr uint32_t kiPodRightEnd = 1187;

// A kind without a row gets the row of kind 0.
const Bar& BarOf(uint8_t kind) {
    for (const Bar& b : kBarOf)
        if (b.kind == kind) return b;
    return kBarOf[0];
}

class PlayPanelsTest : public osd_test::OsdTouchTest {
protected:
    void SetUp() override {
        OsdTouchTest::SetUp();
        InstallOsdPages({}, nullptr);  // the program's own panels
        g_player = &m_player;
        // Static because its address is handed over by InstallStripSources and must stay valid
        // while installed. The lambda runs only in the first test of the process; later tests
        // reuse the table and change just g_player.
        static const StripSources kSources = [] {
            StripSources s;
            s.discFileNo = [] { return g_player->discFileNo; };
            s.discFileTotal = [] { return g_player->discFileTotal; };
            s.discVideoInfo = [](unsigned item) {
                g_player->discItems.insert(item);
                return std::u16string(u"WWW");
            };
            s.mediaPlayTime = [] { return g_player->mediaPlay; };
            s.mediaTotalTime = [] { return g_player->mediaTotal; };
            s.mediaFileIndex = [] { return g_player->mediaIndex; };
            s.mediaFileCount = [] { return g_player->mediaCount; };
            s.mediaVideoInfo = [](unsigned item) {
                g_player->mediaItems.insert(item);
                return std::u16string(u"WWW");
            };
            s.iPodPlayState = [] { return g_player->iPodState; };
            s.iPodCurrTime = [] { return g_player->iPodCurr; };
            s.iPodTotalTime = [] { return g_player->iPodTotal; };
            s.iPodPlayingInfo = [] { return g_player->iPodInfo; };
            return s;
        }();
        InstallStripSources(&kSources);
        Skin(kPanelBackground, ColourOf(kPanelBackground), 240, 70);
        for (uint32_t id : {1151u, 1226u, 1282u, 1184u}) Skin(id, ColourOf(id), 230, 20);
        for (uint32_t id : {1153u, 1228u, 1284u, 1186u}) Skin(id, ColourOf(id), 2, 10);
        // The filled skin is 209 wide, the width of a full bar; a shorter fill must show only its
        // left part.
        for (uint32_t id : {1152u, 1227u, 1283u, 1185u}) Skin(id, ColourOf(id), 209, 10);
        // Ten skins per group, one for each point value 0 to 9.
        for (uint32_t first : {1430u, 1440u, 1450u})
            for (uint32_t id = first; id < first + 10; ++id) Skin(id, ColourOf(id), 6, 6);
        Skin(kiPodRightEnd, ColourOf(kiPodRightEnd), 3, 10);
        Skin(kInfoBackground, ColourOf(kInfoBackground), 770, 160);
        Skin(kPointer, ColourOf(kPointer), 12, 8);
    }
    void TearDown() override {
        // The sources are taken out before g_player becomes null, since they dereference it
        // without a check.
        InstallStripSources(nullptr);
        g_player = nullptr;
        OsdTouchTest::TearDown();
    }
    void SetMpeg(uint16_t play, uint16_t total, uint16_t discTotal) {
        m_root->m_pMPEG->m_wPlayTime = play;
        m_root->m_pMPEG->m_wTotalTime = total;
        m_root->m_pMPEG->m_wDiscTotalTime = discTotal;
    }
    // Pixels in [left, right) x [top, bottom) that differ from colour.
    int InkIn(int left, int top, int right, int bottom, uint32_t colour) {
        int ink = 0;
        for (int y = top; y < bottom; ++y)
            for (int x = left; x < right; ++x) ink += DrawnAt(x, y) != colour;
        return ink;
    }
    // Reads the composed screen, whereas DrawnAt reads what was drawn, so comparing the two shows
    // whether a panel was presented. The mask drops the top byte to match ColourOf.
    static uint32_t OnScreen(int x, int y) {
        platform::ddraw::ComposedFrame frame;
        platform::ddraw::ComposeScreen(frame);
        return frame.pixels[static_cast<size_t>(y) * frame.width + x] & 0xFFFFFF;
    }

    FakePlayer m_player;
};

// The bar by kind and times: fill = elapsed x 209 / total, point = elapsed x 10 / total at fill + 284.
TEST_F(PlayPanelsTest, PlaybackPanelBarAndTextsByKind) {
    struct Case {
        uint8_t kind;
        uint16_t play, total, discTotal;   // CMPEG
        uint32_t sourcePlay, sourceTotal;  // the media view or the docked player
        int fill;                          // -1: no left end and no fill; 209: full
        int point;                         // -1: none
        bool counter;
    };
    // Divisions round down: 100 x 209 / 400 = 52.25 gives fill 52, and 100 x 10 / 400 = 2.5 gives
    // point 2. Kind 2 reaches the same values with 50 of the disc's 200, not of 1000. At 499 of
    // 500 the fill is 208, one short of full. A full bar would compute point 10, which is held at
    // 9, the last bitmap.
    const Case cases[] = {
        {0, 100, 400, 7, 0, 0, 52, 2, false},
        {2, 50, 1000, 200, 0, 0, 52, 2, true},  // the disc's own total
        {6, 300, 300, 1, 0, 0, 209, 9, true},
        {1, 0, 500, 0, 0, 0, -1, -1, true},
        {1, 499, 500, 0, 0, 0, 208, 9, true},
        {4, 9, 9, 9, 30, 60, 104, 5, true},  // the media view, not CMPEG
        {3, 9, 9, 9, 45, 90, 104, -1, true},
        {3, 9, 9, 9, 90, 90, 209, -1, true},
        {0, 700, 400, 0, 0, 0, 209, 9, false},  // elapsed beyond the total is the total
    };
    for (const Case& c : cases) {
        // CMPEG is loaded for kinds 3 and 4 as well. Its 9 of 9 would give a full bar, so the rows
        // expecting fill 104 fail if the times come from there.
        SetMpeg(c.play, c.total, c.discTotal);
        m_player.mediaPlay = m_player.iPodCurr = c.sourcePlay;
        m_player.mediaTotal = m_player.iPodTotal = c.sourceTotal;
        m_player.discFileNo = 2;
        m_player.discFileTotal = 12;
        m_player.mediaIndex = 3;
        m_player.mediaCount = 12;
        m_player.iPodInfo = u"3 / 12";
        // Clearing keeps the previous case's pixels from satisfying the checks. Sub-bar 0 and
        // touch state 2 let the panel draw.
        Osd().ClearSurface(0);
        Osd().m_bySubBar = 0;
        Osd().m_dwTouchState = 2;
        ASSERT_TRUE(Osd().RefreshPlayTimePanel(c.kind));
        const std::string where = "kind " + std::to_string(c.kind) + " fill " + std::to_string(c.fill);
        const Bar& bar = BarOf(c.kind);
        const bool iPod = c.kind == 3;
        // The player's bar sits 9 pixels lower. Checking the last row of the 20 high empty bar and
        // the row just above its top pins its vertical place.
        const int emptyY = iPod ? 409 : 400;
        const uint32_t panel = ColourOf(kPanelBackground);
        EXPECT_EQ(DrawnAt(280, 360), panel) << where;
        EXPECT_EQ(DrawnAt(284, emptyY + 19), ColourOf(bar.empty)) << where;
        EXPECT_EQ(DrawnAt(284, emptyY - 1), panel) << where;
        // With nothing elapsed there is no left end, so the empty bar shows through at this pixel.
        EXPECT_EQ(DrawnAt(285, 412), ColourOf(c.fill < 0 ? bar.empty : bar.leftEnd)) << where;
        // The fill starts at 287, after the 2 pixel left end at 285. A fill of 52 therefore ends
        // at 338, and 339 must still be the empty bar.
        if (c.fill > 0) {
            EXPECT_EQ(DrawnAt(287 + c.fill - 1, 412), ColourOf(bar.filled)) << where;
        }
        if (c.fill >= 0 && c.fill < 209) {
            EXPECT_EQ(DrawnAt(287 + c.fill, 412), ColourOf(bar.empty)) << where;
        }
        // The point overlaps the end of the fill: with fill 52 it starts at 336 and is sampled one
        // pixel in, at 337. Row 402 is above the player's bar, which starts at 409, so for kind 3
        // the panel shows there.
        if (c.point >= 0) {
            EXPECT_EQ(DrawnAt(c.fill + 284 + 1, 402), ColourOf(bar.pointFirst + c.point)) << where;
        } else if (c.fill >= 0) {
            EXPECT_EQ(DrawnAt(c.fill + 284 + 1, 402), iPod ? panel : ColourOf(bar.empty)) << where;
        }
        // Comparing two conditions also checks absence: the right end must be missing for a partly
        // filled player's bar and for the other kinds.
        EXPECT_EQ(DrawnAt(513, 412) == ColourOf(kiPodRightEnd), iPod && c.fill == 209) << where;
        // The times always, the counter by kind (white on the panel).
        EXPECT_GT(InkIn(280, 360, 355, 380, panel), 0) << where;
        EXPECT_GT(InkIn(445, 360, 520, 382, panel), 0) << where;
        // The middle must stay blank for kind 0. The player's counter is left to the
        // RefreshiPodPlayTime test, which looks in a wider area.
        if (!iPod) {
            EXPECT_EQ(InkIn(360, 360, 440, 380, panel) > 0, c.counter) << where;
        }
    }
}

TEST_F(PlayPanelsTest, PlaybackPanelWaitsForTheFirstSubBarAndALiftedPen) {
    SetMpeg(100, 400, 0);
    struct Case {
        uint8_t subBar;
        uint32_t touch;
        bool drawn;
    };
    for (const Case& c : {Case{1, 2, false}, Case{0, 1, false}, Case{3, 0, false}, Case{0, 3, true}}) {
        Osd().ClearSurface(0);
        Osd().m_bySubBar = c.subBar;
        Osd().m_dwTouchState = c.touch;
        // The call succeeds even when it holds back the drawing, so only the pixels tell the cases
        // apart. A nonzero sub-bar or touch state 1 holds it back; touch state 3 on sub-bar 0 does
        // not.
        EXPECT_TRUE(Osd().RefreshPlayTimePanel(1));
        const std::string where = "sub-bar " + std::to_string(c.subBar) + " touch " + std::to_string(c.touch);
        EXPECT_EQ(DrawnAt(280, 360) == ColourOf(kPanelBackground), c.drawn) << where;
        EXPECT_EQ(DrawnAt(284, 419) == ColourOf(1226), c.drawn) << where;
    }
}

TEST_F(PlayPanelsTest, RefreshiPodPlayTimeOnlyOnThePlayersPlainBar) {
    // Equal times give a full bar, so its right end is expected whenever the panel is drawn.
    m_player.iPodCurr = 30;
    m_player.iPodTotal = 30;
    m_player.iPodInfo = u"7 / 9";
    struct Case {
        uint8_t mode;
        uint8_t options, simple;
        BOOL result;
    };
    // Drawing needs mode 6 with both flags zero; breaking one condition at a time gives result 0.
    // Unlike RefreshPlayTimePanel, this call reports a refresh it did not draw.
    const Case cases[] = {{6, 0, 0, 1},  {6, 1, 0, 0},  {6, 0, 1, 0},
                          {10, 0, 0, 0}, {15, 0, 0, 0}, {13, 0, 0, 0}};
    for (const Case& c : cases) {
        Osd().ClearSurface(0);
        Osd().m_byOsdMode = c.mode;
        Osd().m_byiPodOptionsShown = c.options;
        Osd().m_byiPodSimpleControl = c.simple;
        const std::string where = "mode " + std::to_string(c.mode) + " options " + std::to_string(c.options) +
                                  " simple " + std::to_string(c.simple);
        EXPECT_EQ(Osd().RefreshiPodPlayTime(0), c.result) << where;
        const uint32_t panel = ColourOf(kPanelBackground);
        EXPECT_EQ(DrawnAt(280, 360) == panel, c.result == 1) << where;
        // The player's bar: empty at 284,409, full, with its right end; its counter text.
        EXPECT_EQ(DrawnAt(284, 409 + 19) == ColourOf(1184), c.result == 1) << where;
        EXPECT_EQ(DrawnAt(513, 412) == ColourOf(kiPodRightEnd), c.result == 1) << where;
        if (c.result) {
            EXPECT_GT(InkIn(355, 360, 445, 380, panel), 0) << where;
        } else {
            EXPECT_EQ(InkIn(0, 0, 800, 480, kColorKey), 0) << where;  // nothing at all
        }
    }
}

TEST_F(PlayPanelsTest, RefreshiPodPlayTimePresentsOnlyWhenAsked) {
    m_player.iPodCurr = 10;
    m_player.iPodTotal = 30;
    // The overlay is shown and a cleared surface presented first, so the screen starts without the
    // panel and the later difference comes from the refresh alone.
    ASSERT_TRUE(Osd().ShowOverlay(1));
    Osd().ClearSurface(0);
    ASSERT_TRUE(Osd().Present(0));
    Osd().m_byOsdMode = 6;
    ASSERT_TRUE(Osd().RefreshiPodPlayTime(0));
    EXPECT_EQ(DrawnAt(280, 360), ColourOf(kPanelBackground));
    EXPECT_NE(OnScreen(280, 360), ColourOf(kPanelBackground));
    ASSERT_TRUE(Osd().RefreshiPodPlayTime(1));
    EXPECT_EQ(OnScreen(280, 360), ColourOf(kPanelBackground));
}

TEST_F(PlayPanelsTest, VideoInformationPanelBySourceKind) {
    enum class From { kDisc, kMedia, kNone };
    struct Case {
        uint8_t kind;
        From from;
        int pointerX;  // -1: none
    };
    // The kind decides both who is asked and where the pointer stands: under 538 for the disc
    // kinds, under 149 for the media view. Kinds 3 and 6 ask nobody and have no pointer.
    const Case cases[] = {{0, From::kDisc, 538},  {1, From::kDisc, 538}, {2, From::kDisc, 538},
                          {4, From::kMedia, 149}, {3, From::kNone, -1},  {6, From::kNone, -1}};
    // Items 2, 3, 4 and 7 are left out, so asking for one of them fails the test.
    const std::set<unsigned> kItems{0, 1, 5, 6, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17};
    const uint32_t background = ColourOf(kInfoBackground);
    int labelsOnly = -1;  // ink of the columns without items
    // Kind 3 must come first: it has no source and sets the ink of the bare labels. With a source
    // case first, labelsOnly would still be -1 and the comparison would pass on labels alone. Kind
    // 6 comes last and must match that ink exactly.
    for (const Case& c : {cases[4], cases[0], cases[1], cases[2], cases[3], cases[5]}) {
        m_player.discItems.clear();
        m_player.mediaItems.clear();
        Osd().CloseOsd();
        Osd().ClearSurface(0);
        ASSERT_TRUE(Osd().ShowVideoInfoPanel(c.kind));
        const std::string where = "kind " + std::to_string(c.kind);
        EXPECT_TRUE(Osd().IsOverlayShown()) << where;
        EXPECT_EQ(DrawnAt(13, 199), background) << where;
        // The opposite corner of the 770 x 160 background, 782,358; with the first corner at
        // 13,199 it fixes the panel's place and size.
        EXPECT_EQ(DrawnAt(13 + 769, 199 + 159), background) << where;
        // Both places are looked at in every case, so a pointer at the wrong one fails too.
        for (int x : {538, 149})
            EXPECT_EQ(DrawnAt(x + 1, 357), x == c.pointerX ? ColourOf(kPointer) : background)
                << where << " at " << x;
        EXPECT_EQ(m_player.discItems, c.from == From::kDisc ? kItems : std::set<unsigned>{}) << where;
        EXPECT_EQ(m_player.mediaItems, c.from == From::kMedia ? kItems : std::set<unsigned>{}) << where;
        const int left = InkIn(45, 204, 400, 349, background);
        const int right = InkIn(400, 204, 755, 349, background);
        EXPECT_GT(left, 0) << where;  // the labels
        EXPECT_GT(right, 0) << where;
        if (c.from == From::kNone) {
            if (labelsOnly < 0) labelsOnly = left + right;
            EXPECT_EQ(left + right, labelsOnly) << where;
        } else {
            // Any item text adds to the label ink; the fake's "WWW" answers guarantee something
            // visible.
            EXPECT_GT(left + right, labelsOnly) << where;
        }
    }
}

}  // namespace
