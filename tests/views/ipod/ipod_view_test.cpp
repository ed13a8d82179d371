// The iPod view over a real iPod client on a fake docking library: layout commands, the key beep,
// the hardware keys, the update's flags and the video-signal poll.
#include "views/ipod/ipod_view.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>

#include "app/ui/key_globals.h"
#include "platform/os/fake_clock.h"
#include "protocol/ipod/docking_shared_state.h"
#include "protocol/ipod/ipod_data.h"
#include "tests/protocol/ipod/fake_ipod_world.h"
#include "tests/views/ipod/fake_ipod_view_host.h"

namespace {

using Message = FakeiPodViewHost::Message;

// Joins a real CiPodData and a real iPodView to fakes on both ends: m_calls takes what goes to the
// docking library, m_host what goes to the screen. Tests set the state through the client, call
// the view and compare the two logs.
class iPodViewTest : public ::testing::Test {
protected:
    // Table tests call this again for each row to get a new client and view. The logs of m_calls
    // and m_host are not emptied here, which is why the rows call Forget() before acting.
    void SetUp() override {
        // A sleep in the tested code moves the fake clock on, so waits pass without real time.
        m_clock->SetSleepAdvances(true);
        // The shared state is a single instance that outlives a test, so what an earlier one left
        // has to be cleared before the client is made.
        DockingSharedState::Instance().Clear();
        m_data = std::make_unique<CiPodData>(&m_calls, &m_ipodHost);
        m_view = std::make_unique<iPodView>(&m_host, m_data.get());
        m_data->m_pfnUINotify = nullptr;  // the client's own notices are its tests' business
        g_KeyRepeatCount = 0;
    }
    void TearDown() override { g_KeyRepeatCount = 0; }

    // Brings the client to a ready player in the given play state with flags 5 to 9 lowered and
    // both logs empty, so what a test sees afterwards is its own doing.
    void Ready(uint8_t playState = 1) {
        m_data->SetiPodFlag(kiPodFlagReady, true);
        PlayState(playState);
        for (int flag = 5; flag <= 9; ++flag) m_data->SetiPodFlag(flag, false);  // the notice's own
        Forget();
    }
    // Goes through the client's message handler instead of a setter, so it raises update flags as
    // a side effect; Ready() lowers them again.
    void PlayState(uint8_t state) { m_data->AnalyzedWndMessage(2, 2, state); }
    // The tests set the media type together with the screen state to stand on a video screen.
    void VideoScreen() {
        m_data->SetDispMediaType(1);
        m_data->SetiPodUIState(kiPodStateVideo);
    }
    void Forget() {
        m_calls.calls.clear();
        m_host.Clear();
    }
    // The player commands sent, in order.
    std::vector<std::string> Sent() const {
        // Other library calls, such as the queries for a list or a mode, are left out by the two
        // prefixes.
        std::vector<std::string> sent;
        for (const auto& c : m_calls.calls)
            if (c.rfind("DoPlayerControl", 0) == 0 || c.rfind("DoSimpleControl", 0) == 0) sent.push_back(c);
        return sent;
    }
    std::vector<Message> Of(uint32_t id) const {
        std::vector<Message> out;
        for (const auto& m : m_host.messages)
            if (m.id == id) out.push_back(m);
        return out;
    }

    // The clock and the fakes are declared before m_data and m_view, which are given their
    // addresses, so they are destroyed after them.
    platform::os::ScopedFakeClock m_clock{1000};
    fake_ipod::FakeDockingCalls m_calls;
    fake_ipod::FakeIpodHost m_ipodHost;
    FakeiPodViewHost m_host;
    std::unique_ptr<CiPodData> m_data;
    std::unique_ptr<iPodView> m_view;
};

TEST_F(iPodViewTest, KeyCommandsByReadinessControlAndPlayState) {
    struct Case {
        uint8_t command;
        uint32_t value;
        bool ready, simple, video;
        uint8_t playState;
        std::vector<std::string> sent;
        std::optional<uint32_t> feedback;  // the 5611 code
        // Whether the info strip is asked for as well, with the same code as the feedback.
        bool strip;
        int answer;
    };
    // Command 0 depends on the play state: in states 1 and 2 it sends control 1, in state 3 it
    // sends 7 with feedback 6, and in state 5 it sends nothing yet still answers 1. Simple control
    // turns it into DoSimpleControl and refuses the seek commands 4 and 5 with 0. The two rows on
    // a video screen also ask for the info strip.
    const Case cases[] = {
        {3, 0, false, false, false, 1, {}, std::nullopt, false, 0},
        {0, 0, true, false, false, 1, {"DoPlayerControl 1"}, std::nullopt, false, 1},
        {1, 0, true, false, false, 2, {"DoPlayerControl 1"}, std::nullopt, false, 1},
        {0, 0, true, false, false, 3, {"DoPlayerControl 7"}, 6u, false, 1},
        {0, 0, true, false, false, 5, {}, std::nullopt, false, 1},
        {0, 0, true, true, false, 1, {"DoSimpleControl 1 0"}, std::nullopt, false, 1},
        {2, 0, true, false, false, 1, {"DoPlayerControl 4"}, 8u, false, 1},
        {3, 0, true, false, true, 1, {"DoPlayerControl 3"}, 9u, true, 1},
        {4, 0, true, false, true, 2, {"DoPlayerControl 5"}, 11u, true, 1},
        {4, 0, true, false, false, 0, {}, std::nullopt, false, 1},
        {4, 1, true, false, false, 3, {"DoPlayerControl 7"}, 6u, false, 1},
        {4, 0, true, true, false, 1, {}, std::nullopt, false, 0},
        {5, 0, true, false, false, 1, {"DoPlayerControl 6"}, 10u, false, 1},
        {5, 1, true, true, false, 1, {}, std::nullopt, false, 0},
        {15, 0, true, false, false, 1, {}, std::nullopt, false, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "command " << int(c.command) << " value " << c.value << " state "
                                          << int(c.playState) << " simple " << c.simple);
        SetUp();
        if (c.ready) Ready(c.playState);
        if (c.video) VideoScreen();
        m_data->SetiPodFlag(kiPodSimpleControlFlag, c.simple);
        // Setting up the row may have been logged too; from here on the logs hold the command's
        // own effects.
        Forget();
        EXPECT_EQ(m_view->KeyCommand(c.command, c.value), c.answer);
        EXPECT_EQ(Sent(), c.sent);
        const auto events = Of(kiPodMsgEvent);
        if (c.feedback) {
            ASSERT_EQ(events.size(), 1u);
            EXPECT_EQ(events[0].a, *c.feedback);
        } else {
            EXPECT_TRUE(events.empty());
        }
        // Without feedback the text looked for is "strip 0 0", and the expected count is then 0.
        EXPECT_EQ(m_host.Count("strip " + std::to_string(c.feedback.value_or(0)) + " 0"), c.strip ? 1u : 0u);
    }
}

// The mode goes from 0 to 1 to 2 and back to 0. Command 7 reports it with event 4 and command 6
// with event 5.
TEST_F(iPodViewTest, ShuffleAndRepeatStepThroughThreeModes) {
    Ready();
    for (uint8_t from : {0, 1, 2}) {
        // The starting mode is set in the fake library and then read by the client, so the
        // client's copy and the player agree before the step.
        m_calls.repeat = from;
        m_calls.shuffle = from;
        m_data->OnGetRepeatMode();
        m_data->OnGetShuffleMode();
        Forget();
        EXPECT_EQ(m_view->KeyCommand(7, 0), 1);
        EXPECT_EQ(m_view->KeyCommand(6, 0), 1);
        // Starting from 2, (2 + 1) % 3 gives 0, which is the wrap being checked.
        const uint32_t next = (from + 1) % 3u;
        EXPECT_EQ(Of(kiPodMsgEvent),
                  (std::vector<Message>{{kiPodMsgEvent, 4, next}, {kiPodMsgEvent, 5, next}}));
        EXPECT_EQ(m_data->GetCurrentRepeatMode(), next);
        EXPECT_EQ(m_data->GetCurrentShuffleMode(), next);
    }
}

TEST_F(iPodViewTest, CategoryButtonsPastTheTableAreRefused) {
    Ready(0);
    m_calls.SetList(fake_ipod::FakeDockingCalls::At(0, 1), {{u"a", u"", u""}});
    m_calls.SetList(fake_ipod::FakeDockingCalls::At(5, 1), {{u"b", u"", u""}});
    EXPECT_EQ(m_view->KeyCommand(11, 9), 0);
    EXPECT_EQ(m_view->KeyCommand(11, 200), 0);
    // No list was counted, so the button number was refused before the library was asked.
    EXPECT_EQ(m_calls.Count("GetListItemCount"), 0u);
    EXPECT_EQ(m_view->KeyCommand(11, 1), 1);  // button 1 is category 0
    EXPECT_EQ(m_data->GetDatabaseList().category, 0);
}

// Beep 0 goes with an accepted command and 1 with a refusal. An accepted command beeps 0 even when
// it sends nothing to the player, as in the first row.
TEST_F(iPodViewTest, UIKeyBeepsByTheOutcome) {
    struct Case {
        uint8_t command;
        uint32_t value;
        bool ready, simple;
        uint8_t playState;
        std::vector<uint8_t> beeps;
        std::vector<std::string> sent;
    };
    const Case cases[] = {
        {4, 0, true, false, 0, {0}, {}},                     // stopped: success without fast forward
        {3, 0, true, false, 1, {0}, {"DoPlayerControl 3"}},  // next
        {3, 0, false, false, 1, {1}, {}},                    // no player: refusal
        {4, 1, true, true, 1, {}, {}},                       // refused seek end in simple control: silent
        {4, 0, true, true, 1, {1}, {}},                      // refused seek start beeps
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "command " << int(c.command) << " value " << c.value);
        SetUp();
        if (c.ready) Ready(c.playState);
        m_data->SetiPodFlag(kiPodSimpleControlFlag, c.simple);
        Forget();
        m_view->UIKey(c.command, c.value);
        EXPECT_EQ(m_host.beeps, c.beeps);
        EXPECT_EQ(Sent(), c.sent);
    }
}

TEST_F(iPodViewTest, StepKeysSeekWhenHeldAndStepWhenTapped) {
    struct Step {
        KeyState state;
        // The value of the global repeat counter at the moment of the event; the test sets it by
        // hand before each step.
        uint16_t repeat;
    };
    struct Case {
        KeyCode key;
        std::vector<Step> steps;
        std::vector<std::string> sent;
    };
    // A tap of key 20 sends control 3 on release. Held, it sends 5 at repeat count 1, nothing at 2
    // and 4, and 7 on release to end the seek; key 21 does the same with 4 and 6. The fourth row
    // shows that a hold works without a press before it. Key 17 sends one command for press and
    // release together, and key 40 sends none but is still taken.
    const Case cases[] = {
        {20, {{kKeyPress, 0}, {kKeyRelease, 0}}, {"DoPlayerControl 3"}},
        {21, {{kKeyPress, 0}, {kKeyRelease, 0}}, {"DoPlayerControl 4"}},
        {20,
         {{kKeyPress, 0},
          {kKeyHeldHalfSecond, 1},
          {kKeyHeldOneSecond, 2},
          {kKeyHeldTwoSeconds, 4},
          {kKeyRelease, 5}},
         {"DoPlayerControl 5", "DoPlayerControl 7"}},
        {21, {{kKeyHeldHalfSecond, 1}, {kKeyRelease, 1}}, {"DoPlayerControl 6", "DoPlayerControl 7"}},
        {72, {{kKeyRelease, 0}}, {"DoPlayerControl 3"}},
        {17, {{kKeyPress, 0}, {kKeyRelease, 0}}, {"DoPlayerControl 1"}},
        {40, {{kKeyRelease, 0}}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "key " << int(c.key));
        SetUp();
        Ready(1);
        for (const Step& s : c.steps) {
            g_KeyRepeatCount = s.repeat;
            // In this table a key number of 70 or more goes to the rear handler, the others to the
            // main one.
            if (c.key >= 70) {
                EXPECT_EQ(m_view->RearKeyHandle(c.key, s.state), 1);
            } else {
                EXPECT_EQ(m_view->KeyHandle(c.key, s.state), 1);
            }
        }
        EXPECT_EQ(Sent(), c.sent);
    }
}

TEST_F(iPodViewTest, RearKeysWithoutAPlayerAreNotTaken) {
    // Ready() has not been called yet, so the key is answered with 0, the sign that it was not
    // taken.
    EXPECT_EQ(m_view->RearKeyHandle(70, kKeyRelease), 0);
    Ready();
    EXPECT_EQ(m_view->RearKeyHandle(70, kKeyRelease), 1);
    EXPECT_EQ(Sent(), std::vector<std::string>{"DoPlayerControl 1"});
}

TEST_F(iPodViewTest, UpdateTurnsFlagsIntoMessagesByState) {
    struct Case {
        uint8_t uiState;
        uint8_t media;  // playing media
        int flag;
        std::vector<uint32_t> messages;
        // Tells a flag that was used up or dropped from one that stays raised for a later update.
        bool cleared;
    };
    // On the database screen flag 6 is dropped without a message, while flag 5 is kept until a
    // suitable screen comes. Flag 7 is dropped in the same silent way when the playing media is 1
    // on the now playing screen.
    const Case cases[] = {
        {kiPodStateNowPlaying, 0, 5, {kiPodMsgPlayModes}, true},
        {kiPodStateDatabase, 0, 5, {}, false},  // play modes wait for a screen that shows them
        {kiPodStateNowPlaying, 0, 6, {kiPodMsgPlayState}, true},
        {kiPodStateDatabase, 0, 6, {}, true},
        {kiPodStateNowPlaying, 0, 7, {kiPodMsgTime}, true},
        {kiPodStateNowPlaying, 1, 7, {}, true},
        {kiPodStatePlayback, 0, 8, {kiPodMsgTrack}, true},
        {kiPodStateNowPlaying, 0, 9, {kiPodMsgArtwork}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "state " << int(c.uiState) << " flag " << c.flag);
        SetUp();
        Ready(1);
        m_data->SetiPodUIState(c.uiState);
        m_data->SetCurrPlayingMedia(c.media);
        m_data->SetiPodFlag(c.flag, true);
        Forget();
        m_view->UpdateView();
        std::vector<uint32_t> ids;
        for (const auto& m : m_host.messages) ids.push_back(m.id);
        EXPECT_EQ(ids, c.messages);
        EXPECT_EQ(m_data->GetiPodFlag(c.flag), !c.cleared);
    }
}

TEST_F(iPodViewTest, UpdateRunsOnlyOnTheiPodScreen) {
    Ready();
    m_data->SetiPodUIState(kiPodStateNowPlaying);
    m_data->SetiPodFlag(9, true);
    m_host.viewId = 2;
    m_view->UpdateView();
    EXPECT_TRUE(m_host.messages.empty());
    // The flag outlives the update on a foreign screen, so the artwork message is sent as soon as
    // the iPod screen is back.
    EXPECT_TRUE(m_data->GetiPodFlag(9));
    m_host.viewId = kiPodViewId;
    m_view->UpdateView();
    EXPECT_EQ(Of(kiPodMsgArtwork).size(), 1u);
}

TEST_F(iPodViewTest, VideoScreenUpdateRedrawsTheOverlay) {
    Ready(1);
    VideoScreen();
    m_data->SetCurrPlayingMedia(1);
    m_data->SetiPodFlag(13, true);
    // Raises the four flags together to fix the order in which they are handled.
    for (int flag : {5, 6, 7, 8}) m_data->SetiPodFlag(flag, true);
    Forget();
    m_view->UpdateView();
    // The mini window and the play time each appear twice because more than one flag refreshes
    // them. The list is compared whole, so a change in the order of the flags shows up here.
    EXPECT_EQ(m_host.calls, (std::vector<std::string>{"repeat button", "mini window", "play button",
                                                      "play time", "mini window", "play time"}));
    std::vector<uint32_t> ids;
    for (const auto& m : m_host.messages) ids.push_back(m.id);
    // The layout still gets its messages beside the overlay calls. The time message is sent here
    // with media 1, unlike on the now playing screen.
    EXPECT_EQ(ids,
              (std::vector<uint32_t>{kiPodMsgPlayModes, kiPodMsgPlayState, kiPodMsgTime, kiPodMsgTrack}));
}

TEST_F(iPodViewTest, PollAnnouncesAPictureAndHandlesALossOnce) {
    Ready(1);
    VideoScreen();
    // The picture comes: 5600 (5) while the video is not shown yet.
    m_host.deviceStatus = kiPodVideoSignal;
    m_view->PollData();
    ASSERT_EQ(Of(kiPodNoticeUIState).size(), 1u);
    EXPECT_EQ(Of(kiPodNoticeUIState)[0].a, 5u);
    // Flag 12 records that the picture has come; it falls again with the signal.
    EXPECT_TRUE(m_data->GetiPodFlag(12));
    // The video window shows it (flag 11); then the signal goes.
    m_data->SetiPodFlag(11, true);
    Forget();
    m_host.deviceStatus = 0;
    // The polls run 50 ms apart on the fake clock, 150 ms in all. The count below shows that the
    // loss is acted on within that time and not again on a later poll.
    for (int i = 0; i < 3; ++i) {
        m_clock->Advance(50);
        m_view->PollData();
    }
    EXPECT_EQ(m_host.Count("stop video"), 1u);
    EXPECT_FALSE(m_data->GetiPodFlag(11));
    EXPECT_FALSE(m_data->GetiPodFlag(12));
}

TEST_F(iPodViewTest, PollStopsAnAllowedVideoWhenTheSignalGoes) {
    Ready(1);
    VideoScreen();
    // Flag 13 is raised while flag 11 is not, and in this state a single poll without a signal is
    // enough to stop the video.
    m_data->SetiPodFlag(13, true);
    m_host.deviceStatus = 0;
    m_view->PollData();
    EXPECT_FALSE(m_data->GetiPodFlag(13));
    EXPECT_EQ(m_host.Count("stop video"), 1u);
    // Away from a video screen both signal flags fall.
    m_data->SetiPodFlag(12, true);
    // The database is not a video screen, so the poll has to drop a flag that belongs to one.
    m_data->SetiPodUIState(kiPodStateDatabase);
    m_view->PollData();
    EXPECT_FALSE(m_data->GetiPodFlag(12));
}

TEST_F(iPodViewTest, PollSendsNothingWhileTheNavigationProgramIsInFront) {
    Ready(1);
    VideoScreen();
    m_host.deviceStatus = kiPodVideoSignal;
    // Bit 4 of the system status is the one difference from the poll that announces a picture
    // above, so it alone holds the message back.
    m_host.sysStatus = 1u << 4;
    m_view->PollData();
    EXPECT_TRUE(Of(kiPodNoticeUIState).empty());
}

TEST_F(iPodViewTest, ExitLeavesTheSourceAndTellsTheLayout) {
    Ready();
    m_data->SetiPodUIState(kiPodStateNowPlaying);
    m_view->ViewExit();
    EXPECT_EQ(m_data->GetiPodUIState(), kiPodStateIdle);
    // Looks at the last notice, since the layout must end up with state 0 whatever was sent before
    // it.
    EXPECT_EQ(Of(kiPodNoticeUIState).back(), (Message{kiPodNoticeUIState, 0, 0}));
}

// The play key sends control 1 in state 1 and in state 2 alike, so sending it to a paused track
// would start it again. That is why state 2 must send nothing.
TEST_F(iPodViewTest, AudioTakenPausesOnlyAPlayingTrack) {
    Ready(2);
    m_view->AudioOffProc(1);
    EXPECT_TRUE(Sent().empty());
    PlayState(1);
    // Drops whatever the change of state logged, so the command found below comes from
    // AudioOffProc().
    Forget();
    m_view->AudioOffProc(1);
    EXPECT_EQ(Sent(), std::vector<std::string>{"DoPlayerControl 1"});
}

}  // namespace
