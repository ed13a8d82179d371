// TvView: the order of its flag messages, the scan report under the parking rule, opening and
// leaving the source, the signal timer and the rear seat's keys.
#include "views/tv/tv_view.h"

#include <gtest/gtest.h>

#include "app/ui/key_globals.h"
#include "platform/win/window.h"
#include "tests/views/tv/tv_view_fixture.h"

namespace {

// The tests raise flags directly in the data, run UpdateView as a tick would, and then compare the
// messages the host received with the flags still raised. Take hands over the messages since the
// last call, so each check sees its own step.
class TvViewTest : public TvViewFixture {
protected:
    void Raise(std::initializer_list<uint8_t> flags) {
        for (uint8_t n : flags) Data().SetDvbtFlag(n, 1);
    }
    // Reads the flags by rising number, so the result does not depend on the order in which they
    // were raised.
    std::vector<uint8_t> Raised() {
        std::vector<uint8_t> out;
        for (uint8_t n = 0; n < kDvbtFlagCount; ++n)
            if (Data().GetDvbtFlag(n)) out.push_back(n);
        return out;
    }
};

// The sending order is not the order of the flag numbers. Message 4303, which flag 5 alone
// produces in the next test, comes before 4307, which flag 3 alone produces in the scan tests. The
// last numbers of 4301 and 4302 match the one favourite and the three channels stored.
TEST_F(TvViewTest, UpdateSendsTheFlagsMessagesInOrder) {
    Lists({5, 6, 7}, {6});
    Data().m_byDisplayStatus = 0;
    TpCount(6);
    Data().m_byScanTpIndex = 2;
    Raise({0, 1, 2, 3, 4, 5, 6, 7, 11});
    View().UpdateView();
    EXPECT_EQ(m_host.Take(), (std::vector<TvMessage>{{4300, 0, 0},
                                                     {4300, 0, 0},
                                                     {4301, 0, 1},
                                                     {4302, 0, 3},
                                                     {4303, 0, 0},
                                                     {4307, 0, 0},
                                                     {4305, 0, 0},
                                                     {4309, 0, 0}}));
    EXPECT_TRUE(Raised().empty());
    EXPECT_EQ(m_host.refreshes, (std::vector<uint32_t>{10, 10}));
    EXPECT_EQ(Bar().GetInfoChanged(0), 1u);
    EXPECT_EQ(Bar().GetInfoChanged(1), 1u);
    // With six transponders, index 2 is not the last one, so the bar takes it over as the step.
    EXPECT_EQ(Bar().GetScanStep(), 2);
}

// The last number of the message carries the search mode only at status 1; at status 2 it is 0
// even with search mode 1. Status 3 sends no message, yet the flag is cleared all the same.
TEST_F(TvViewTest, TheDisplayMessageFollowsTheDisplayStatus) {
    struct Case {
        uint8_t status, searchMode;
        std::vector<TvMessage> messages;
    } cases[] = {
        {0, 0, {{4303, 0, 0}}},
        {1, 0, {{4303, 1, 0}}},
        {1, 1, {{4303, 1, 1}}},
        {2, 1, {{4303, 2, 0}}},
        {3, 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.status) * 10 + c.searchMode);
        Data().m_byDisplayStatus = c.status;
        Data().SetSearchMode(c.searchMode);
        Raise({5});
        View().UpdateView();
        EXPECT_EQ(m_host.Take(), c.messages);
        EXPECT_EQ(Data().GetDvbtFlag(5), 0);
    }
}

// Flag 2 is handled before the display flag and goes out at once. Flags 3 and 4 have lower numbers
// than 5 but are handled after it, so they wait as well.
TEST_F(TvViewTest, NavigationInFrontHoldsBackTheDisplayFlagAndEverythingAfterIt) {
    m_host.navi = true;
    m_host.blocked = true;
    Data().m_byDisplayStatus = 0;
    Raise({2, 3, 4, 5, 6, 7, 8, 9});
    // Three ticks show that the waiting flags are neither lost nor sent, and that flag 2 is sent
    // once and not on each tick.
    for (int tick = 0; tick < 3; ++tick) View().UpdateView();
    EXPECT_EQ(m_host.Take(), (std::vector<TvMessage>{{4302, 0, 0}}));
    EXPECT_EQ(Raised(), (std::vector<uint8_t>{3, 4, 5, 6, 7, 8, 9}));
    // Only navigation is lifted; blocked stays true. The held messages then come out in one
    // update, the display message first.
    m_host.navi = false;
    View().UpdateView();
    EXPECT_EQ(m_host.Take(),
              (std::vector<TvMessage>{
                  {4303, 0, 0}, {4307, 0, 0}, {4305, 0, 0}, {4309, 0, 0}, {4310, 0, 0}, {4311, 0, 0}}));
    EXPECT_TRUE(Raised().empty());
}

// At display status 2 these flags are kept for later. The test above runs at status 0, where the
// same three are sent and cleared.
TEST_F(TvViewTest, FlagsForTheBarStayWhileThePictureIsShown) {
    Data().m_byDisplayStatus = 2;
    Raise({7, 8, 9});
    View().UpdateView();
    EXPECT_TRUE(m_host.Take().empty());
    EXPECT_EQ(Raised(), (std::vector<uint8_t>{7, 8, 9}));
}

// The flags survive an update on another view, so nothing is lost before this one is shown again.
TEST_F(TvViewTest, NothingHappensOnAnotherScreen) {
    m_host.view = 9;
    Raise({0, 2});
    View().UpdateView();
    EXPECT_TRUE(m_host.Take().empty());
    EXPECT_EQ(Raised(), (std::vector<uint8_t>{0, 2}));
}

// Seven transponders make 6 the last index. Indexes 0 and 5 send the ordinary progress message,
// while 6 sends 4308, sets the finished step and starts the wait for the start-up requests.
TEST_F(TvViewTest, TheLastTransponderUnderTheParkingRuleFinishesTheScanAndReinitsLater) {
    m_host.blocked = true;
    Data().m_byDisplayStatus = 2;
    TpCount(7);
    Data().m_byScanCount = 4;
    // Empties the queue, so the later checks count only what the end of the scan causes.
    Frames();  // nothing queued yet
    for (uint8_t index : {0, 5}) {
        Data().m_byScanTpIndex = index;
        Raise({3});
        View().UpdateView();
        EXPECT_EQ(m_host.Take(), (std::vector<TvMessage>{{4307, 0, 0}}));
        EXPECT_EQ(Bar().GetScanStep(), index);
    }
    Data().m_byScanTpIndex = 6;
    Raise({3});
    View().UpdateView();
    EXPECT_EQ(m_host.Take(), (std::vector<TvMessage>{{4308, 1, 0}}));
    EXPECT_EQ(Bar().GetScanStep(), kDvbtScanFinished);
    EXPECT_TRUE(Bar().ReinitPending());
    // Nothing before the wait is over; then the start-up requests in their order.
    m_clock->Advance(kDvbtReinitDelayMs - 1);
    EXPECT_TRUE(Commands(8).empty());
    m_clock->Advance(1);
    const std::vector<std::string> burst = Commands(60);
    // The size is asserted first because front() and back() on an empty vector are undefined.
    ASSERT_EQ(burst.size(), 13u);
    EXPECT_EQ(burst.front(), "89 17");
    EXPECT_EQ(burst.back(), "88 35");
    EXPECT_FALSE(Bar().ReinitPending());
}

// Index 100 of 120 is not the last, which would be 119. The step is held one below the finished
// value, so a long scan cannot look complete before its last transponder.
TEST_F(TvViewTest, ALongScanIsNotFinishedByTransponderOneHundred) {
    m_host.blocked = true;
    TpCount(120);
    Data().m_byScanTpIndex = 100;
    Raise({3});
    View().UpdateView();
    EXPECT_EQ(m_host.Take(), (std::vector<TvMessage>{{4307, 0, 0}}));
    EXPECT_EQ(Bar().GetScanStep(), kDvbtScanFinished - 1);
    EXPECT_FALSE(Bar().ReinitPending());
}

TEST_F(TvViewTest, OpeningTwiceInitialisesOnceAndKeepsOneTimer) {
    Data().m_byDisplayStatus = 2;
    View().OpenView();
    EXPECT_EQ(View().UIViewId(), 1);
    EXPECT_TRUE(TvView::SignalTimerRunning());
    View().OpenView();
    const std::vector<std::string> sent = Commands();
    // The second OpenView adds nothing: 13 is the size of one burst, as in the scan test.
    EXPECT_EQ(sent.size(), 13u) << "one start-up burst";
    EXPECT_EQ(Data().GetDvbtFlag(5), 1);
    // One timer: 2 s later one signal request, not two.
    m_clock->Advance(kTvSignalTimerMs);
    platform::win::Message msg;
    int fired = 0;
    // Pumps the queue until it is empty and counts every message. A second timer would show up as
    // a second message and a second "89 17".
    while (platform::win::PeekMessage(&msg)) {
        platform::win::DispatchMessage(&msg);
        ++fired;
    }
    EXPECT_EQ(fired, 1);
    EXPECT_EQ(Commands(8), (std::vector<std::string>{"89 17"}));
}

// Leaving must undo all that opening set up, so that opening again starts from the beginning.
// Compare the test above, where opening twice without leaving sends the burst once.
TEST_F(TvViewTest, LeavingClearsTheFlagsTheRequestsAndTheTimer) {
    View().OpenView();
    Raise({0, 3, 5, 8, 11});
    Bar().SetInfoChanged(0, 1);
    Bar().SetInfoChanged(1, 1);
    View().ViewExit();
    EXPECT_EQ(View().UIViewId(), 0);
    EXPECT_TRUE(Raised().empty());
    EXPECT_EQ(Bar().GetInfoChanged(0), 0u);
    EXPECT_EQ(Bar().GetInfoChanged(1), 0u);
    EXPECT_FALSE(TvView::SignalTimerRunning());
    // Drops the burst of the first opening; otherwise the count of 13 below would include it.
    Commands();
    // Coming back repeats the start-up requests.
    View().OpenView();
    EXPECT_EQ(Commands().size(), 13u);
}

// With rear source 8 every key here is answered with 1, even when no frame follows. Only the
// release of key 71 or 72 with a repeat count of 0 steps the channel, 71 with data 00 and 72 with
// data 01.
TEST_F(TvViewTest, RearKeysStepChannelsOnlyForTheRearTvSource) {
    struct Case {
        uint8_t rearSource;
        KeyCode key;
        KeyState state;
        uint16_t repeat;
        BOOL answer;
        std::vector<std::string> frames;
    } cases[] = {
        {2, 72, kKeyRelease, 0, 0, {}},
        {8, 70, kKeyRelease, 0, 1, {}},
        {8, 71, kKeyRelease, 0, 1, {"88 33 00"}},
        {8, 72, kKeyRelease, 0, 1, {"88 33 01"}},
        {8, 72, kKeyPress, 0, 1, {}},
        {8, 72, kKeyRelease, 2, 1, {}},
        {8, 73, kKeyRelease, 0, 1, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.rearSource) + " key " + std::to_string(c.key));
        RootProtocol()->m_SysSettings.byRearSource = c.rearSource;
        g_KeyRepeatCount = c.repeat;
        EXPECT_EQ(View().RearKeyHandle(c.key, c.state), c.answer);
        std::vector<std::string> frames;
        for (const Bytes& f : Frames(8)) {
            char text[16];
            // Kind and first data byte are printed in hex and the code in decimal, so the texts
            // read "88 33 00". A frame without data would make at(4) throw.
            std::snprintf(text, sizeof text, "%02X %d %02X", f.at(1), f.at(2), f.at(4));
            frames.emplace_back(text);
        }
        EXPECT_EQ(frames, c.frames);
    }
    // The repeat count is a global, so it is put back to 0 for the tests that run after this one.
    g_KeyRepeatCount = 0;
}

}  // namespace
