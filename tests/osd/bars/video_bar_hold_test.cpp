// The hold seek that the four bars over the decoder's video share, through the overlay's touches and
// tick on the fake clock: nothing for 2000 ms, then the play-time panel on every tick and the wind key
// at the counts 5, 35, 65 and 95; a release, or a lift anywhere after the mark, sends play.
#include <gtest/gtest.h>

#include "osd/bars/disc_bar.h"
#include "osd/bars/disc_video_bar.h"
#include "osd/bars/dvd_bar.h"
#include "osd/bars/usb_video_bar.h"
#include "tests/osd/bars/video_bar_fixture.h"

namespace {

using osd_test::VideoBarTest;

struct HoldCase {
    const char* name;
    CVideoBarBase* (*bar)();
    uint8_t view;
    uint8_t kind;
    int x;  // the row's centre
    uint32_t wind;
    uint32_t skip;
};
const HoldCase kHoldCases[] = {
    {"dvd next", []() -> CVideoBarBase* { return CDvdBar::GetInstance(); }, 1, 0, 562, 22, 20},
    {"dvd previous", []() -> CVideoBarBase* { return CDvdBar::GetInstance(); }, 1, 0, 236, 23, 21},
    {"disc next", []() -> CVideoBarBase* { return CDiscBar::GetInstance(); }, 1, 2, 562, 22, 20},
    {"disc previous", []() -> CVideoBarBase* { return CDiscBar::GetInstance(); }, 1, 2, 236, 23, 21},
    {"disc video next", []() -> CVideoBarBase* { return CDiscVideoBar::GetInstance(); }, 1, 6, 562, 22, 20},
    {"usb previous", []() -> CVideoBarBase* { return CUsbVideoBar::GetInstance(); }, 3, 1, 236, 23, 21},
    {"usb next", []() -> CVideoBarBase* { return CUsbVideoBar::GetInstance(); }, 4, 1, 562, 22, 20},
};
constexpr int kRowY = 404;

class VideoBarHoldTest : public VideoBarTest {
protected:
    void TearDown() override {
        for (CDDrawPage* p :
             std::initializer_list<CDDrawPage*>{CDvdBar::GetInstance(), CDiscBar::GetInstance(),
                                                CDiscVideoBar::GetInstance(), CUsbVideoBar::GetInstance()})
            CDDrawPage::DestroyPage(p);
        VideoBarTest::TearDown();
    }
    CVideoBarBase* Open(const HoldCase& c) {
        m_ui->ViewID = c.view;
        CVideoBarBase* bar = c.bar();
        EXPECT_TRUE(bar->Show(0, 0, 0));
        EXPECT_EQ(Osd().m_byVideoBarKind, c.kind);
        Drain();
        return bar;
    }
    // Ticks while the pen stays down until the hold has counted to count; the counts at which the
    // wind key went out.
    std::vector<uint32_t> HoldUntil(CVideoBarBase* bar, uint32_t count, uint32_t wind) {
        std::vector<uint32_t> at;
        for (int guard = 0; bar->HoldCount() < count && guard < 400; ++guard) {
            Tick();
            for (const BarKey& k : Keys()) {
                EXPECT_EQ(k, (BarKey{wind, 2}));
                at.push_back(bar->HoldCount());
            }
        }
        return at;
    }
};

TEST_F(VideoBarHoldTest, NothingBeforeTheMarkThenPanelEveryTickAndWindKeysAtTheirCounts) {
    const std::string panel = "panel PlayTime ";
    for (const HoldCase& c : kHoldCases) {
        SCOPED_TRACE(c.name);
        CVideoBarBase* bar = Open(c);
        Down(c.x, kRowY);
        // Under the mark: no key, no panel.
        for (int i = 0; i < 19; ++i) Tick();
        EXPECT_TRUE(Keys().empty());
        // Only the strip's own once-a-second refresh.
        EXPECT_LE(Count(panel + std::to_string(c.kind)), 2u);
        EXPECT_EQ(bar->HoldCount(), 0u);
        // Past it every tick redraws the panel (the bar's kind) and counts.
        m_journal.clear();
        std::vector<uint32_t> at = HoldUntil(bar, 10, c.wind);
        EXPECT_GE(Count(panel + std::to_string(c.kind)), 5u);
        const std::vector<uint32_t> later = HoldUntil(bar, 120, c.wind);
        at.insert(at.end(), later.begin(), later.end());
        EXPECT_EQ(at, (std::vector<uint32_t>{5, 35, 65, 95}));
        EXPECT_FALSE(Osd().IsHoldSeek());
        Up(c.x, kRowY);
        EXPECT_EQ(Keys(), (std::vector<BarKey>{{17, 2}}));
        EXPECT_EQ(bar->HoldCount(), 0u);
        // A short tap is the skip key.
        Tap(c.x, kRowY);
        EXPECT_EQ(Keys(), (std::vector<BarKey>{{c.skip, 2}}));
    }
}

TEST_F(VideoBarHoldTest, SeekingDecoderTurnsTheHoldIntoAHoldSeekWithoutKeys) {
    for (const HoldCase& c : kHoldCases) {
        SCOPED_TRACE(c.name);
        CVideoBarBase* bar = Open(c);
        Down(c.x, kRowY);
        HoldUntil(bar, 6, c.wind);
        Mpeg().m_byPlaySubState = 4;
        Tick();
        EXPECT_TRUE(Osd().IsHoldSeek());
        m_journal.clear();
        for (int i = 0; i < 60; ++i) Tick();
        EXPECT_TRUE(Keys().empty());
        EXPECT_EQ(bar->HoldCount(), 0u);
        EXPECT_GE(Count("panel PlayTime " + std::to_string(c.kind)), 60u);
        Up(c.x, kRowY);
        EXPECT_EQ(Keys(), (std::vector<BarKey>{{17, 2}}));
        EXPECT_FALSE(Osd().IsHoldSeek());
        Mpeg().m_byPlaySubState = 0;
    }
}

TEST_F(VideoBarHoldTest, LiftOffTheButtonAfterTheMarkEndsTheSeek) {
    struct Lift {
        int x, y;
    };
    const Lift lifts[] = {{400, 200}, {50, kRowY}, {398, 350}};  // the video, play, hide
    for (const HoldCase& c : kHoldCases) {
        for (const Lift& lift : lifts) {
            SCOPED_TRACE(testing::Message() << c.name << " lift at " << lift.x << "," << lift.y);
            CVideoBarBase* bar = Open(c);
            Down(c.x, kRowY);
            HoldUntil(bar, 6, c.wind);
            Mpeg().m_byPlaySubState = 4;
            Tick();
            ASSERT_TRUE(Osd().IsHoldSeek());
            Mpeg().m_byPlaySubState = 0;
            Move(lift.x, lift.y);
            Up(lift.x, lift.y);
            EXPECT_EQ(Keys(), (std::vector<BarKey>{{17, 2}}));
            EXPECT_FALSE(Osd().IsHoldSeek());
            EXPECT_EQ(bar->HoldCount(), 0u);
            EXPECT_TRUE(Osd().IsOverlayShown()) << "the lift ran nothing else";
        }
    }
}

TEST_F(VideoBarHoldTest, LiftOffTheButtonBeforeTheMarkDoesNothing) {
    for (const HoldCase& c : kHoldCases) {
        SCOPED_TRACE(c.name);
        Open(c);
        Down(c.x, kRowY);
        Tick(5);
        Move(400, 200);
        Up(400, 200);
        EXPECT_TRUE(Keys().empty());
        EXPECT_TRUE(Beeps().empty());
    }
}

}  // namespace
