// CiPodData over a fake docking library and a fake host: connection, ready, modes, notices, play
// control, volume and block 9.
#include "protocol/ipod/ipod_data.h"

#include <gtest/gtest.h>

#include <memory>
#include <thread>

#include "platform/os/fake_clock.h"
#include "protocol/ipod/accessory_info.h"
#include "protocol/ipod/docking_shared_state.h"
#include "protocol/ipod/ipod_volume_table.h"
#include "tests/protocol/ipod/fake_ipod_world.h"

using fake_ipod::FakeDockingCalls;
using fake_ipod::FakeIpodHost;
using fake_ipod::Notice;

namespace {

// Global because the notify hook is a plain function pointer and Record has no object to reach. It
// outlives each test, so SetUp empties it.
std::vector<Notice> g_notices;

void Record(uint32_t message, uint32_t wParam, intptr_t lParam) {
    g_notices.push_back({message, wParam, lParam});
}

// Drives CiPodData from both ends: AnalyzedWndMessage plays the part of the library's window
// messages, and the On... calls that of the user interface. Results are read from the calls
// recorded by the two fakes, from g_notices and from the getters. Most tests need Ready first, and
// a started mode switch has to be finished with message 1 before the next one is accepted.
class IpodDataTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Lets a sleep inside the code under test move the fake clock instead of taking real time;
        // the control mode test measures such a wait.
        m_clock->SetSleepAdvances(true);
        g_notices.clear();
        // The shared state is a singleton and would carry resume bytes from one test into the
        // next. It is cleared before Make because the constructor loads the stored record into it.
        DockingSharedState::Instance().Clear();
        Make();
    }
    // Also called in the middle of tests to start from a fresh object. The new object is
    // constructed before the old one is destroyed, and the notify hook has to be set again each
    // time.
    void Make() {
        m_data = std::make_unique<CiPodData>(&m_calls, &m_host);
        m_data->m_pfnUINotify = Record;
    }
    // Bit 0 of the word means ready and bit 1 video capable, so the default 3 sets both, 1 gives a
    // player without video and 0 one that is not ready.
    void Ready(uint32_t word = 3) { m_data->AnalyzedWndMessage(0, word, 0); }
    // Ready, with the switch that the source entry asked for finished.
    void ReadyInSource(uint8_t media = 0) {
        // The flag has to be set before Ready, since that is when the ready message looks at it
        // and sends the mode switch.
        m_data->SetiPodFlag(kiPodFlagSourceEntered, true);
        m_data->SetDispMediaType(media);
        Ready();
        // Result 0 in the high word ends the switch; what was recorded on the way is then dropped,
        // so a test sees just its own effects.
        m_data->AnalyzedWndMessage(1, media, 0);
        g_notices.clear();
        m_calls.calls.clear();
        m_calls.modes.clear();
        m_host.calls.clear();
    }
    // Keeps the order of the state notices and skips the other kinds, so a test can check the
    // states without listing every notice.
    std::vector<uint32_t> States() const {
        std::vector<uint32_t> s;
        for (const Notice& n : g_notices)
            if (n.message == kiPodNoticeUIState) s.push_back(n.wParam);
        return s;
    }

    platform::os::ScopedFakeClock m_clock{1000};
    FakeDockingCalls m_calls;
    FakeIpodHost m_host;
    std::unique_ptr<CiPodData> m_data;
};

TEST_F(IpodDataTest, RegistrationNeedsAWindowAndEightIds) {
    auto* window = reinterpret_cast<platform::win::WindowHandle>(0x10);
    EXPECT_EQ(m_data->iPodMessageRegistor(window, 0x8210, 7), 0);
    EXPECT_EQ(m_data->iPodMessageRegistor(nullptr, 0x8210, 10), 0);
    // Both refusals happen before the library is touched.
    EXPECT_EQ(m_calls.Count("Initialize"), 0u);
    EXPECT_EQ(m_data->iPodMessageRegistor(window, 0x8210, 10), 1);
    EXPECT_EQ(m_calls.Count("Initialize"), 1u);
}

TEST_F(IpodDataTest, MessagesOfEightOrMoreAnswerZero) {
    EXPECT_EQ(m_data->AnalyzedWndMessage(8, 1, 0), 0);
    EXPECT_EQ(m_data->AnalyzedWndMessage(100, 1, 0), 0);
    EXPECT_EQ(m_data->AnalyzedWndMessage(5, 1, 0), 1);
    EXPECT_TRUE(g_notices.empty());
}

TEST_F(IpodDataTest, ConnectSendsTheAccessoryRecordAndARefusalDoesNotBlockTheNext) {
    m_host.module = 3;
    m_host.area = 1;
    // The fake refuses the calls named here but still counts them, so the count of 2 below is one
    // refused and one accepted Connect.
    m_calls.refused = {"Connect"};
    EXPECT_EQ(m_data->OniPodConnect(1, 0), 0);
    // The flag must fall back after a refusal; left set, it would make the next attempt look like
    // a second connect under way.
    EXPECT_FALSE(m_data->GetiPodFlag(kiPodFlagConnecting));
    m_calls.refused.clear();
    EXPECT_EQ(m_data->OniPodConnect(1, 0), 1);
    EXPECT_TRUE(m_data->GetiPodFlag(kiPodFlagConnecting));
    EXPECT_EQ(m_calls.Count("Connect"), 2u);
    EXPECT_EQ(m_calls.lastAcc.name, u"CarNavigationSystem");
    EXPECT_EQ(m_calls.lastAcc.model, u"RV310E");
    EXPECT_EQ(m_calls.lastAcc.identifier, u"A4F0E657");
    // A second connect while the first is under way is refused, as is one while Pandora connects.
    EXPECT_EQ(m_data->OniPodConnect(1, 0), 0);
    // The ready message clears the connecting flag, so the refusal that follows is due to Pandora
    // alone.
    Ready();
    m_host.pandoraConnecting = true;
    EXPECT_EQ(m_data->OniPodConnect(1, 0), 0);
    EXPECT_EQ(m_calls.Count("Connect"), 2u);
    // As many state 0 notices as there were Connect calls to the library; the attempts turned down
    // earlier add none.
    EXPECT_EQ(States(), (std::vector<uint32_t>{0, 0}));
}

TEST_F(IpodDataTest, TheAccessoryRecordFollowsModuleAndArea) {
    struct Case {
        uint8_t module, area;
        AccessoryFunction function;
        const char16_t* name;
        const char16_t* model;
        const char16_t* id;
        uint32_t caps;
    };
    // The area picks the RV name, which is the model for the iPod function but the name for
    // Pandora, where the model is TK5807. In these rows just module 3 gets the identifier
    // A4F0E657. The capabilities depend on module and area together: module 0 gives 0x1E in area 0
    // but 0x1A in area 5.
    const Case cases[] = {
        {1, 0, AccessoryFunction::iPod, u"CarNavigationSystem", u"RV410", u"3D7C40B2", 0x1F},
        {0, 0, AccessoryFunction::iPod, u"CarNavigationSystem", u"RV410", u"3D7C40B2", 0x1E},
        {3, 1, AccessoryFunction::iPod, u"CarNavigationSystem", u"RV310E", u"A4F0E657", 0x1E},
        {2, 1, AccessoryFunction::iPod, u"CarNavigationSystem", u"RV310E", u"3D7C40B2", 0x1A},
        {0, 5, AccessoryFunction::iPod, u"CarNavigationSystem", u"RV310A", u"3D7C40B2", 0x1A},
        {2, 0, AccessoryFunction::Pandora, u"RV410", u"TK5807", u"3D7C40B2", 0x1D},
        {0, 2, AccessoryFunction::Pandora, u"RV310", u"TK5807", u"3D7C40B2", 0x18},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << int{c.module} << "/" << int{c.area});
        // Encoded and decoded again, so the byte layout is checked along with the values. Offsets
        // 406, 410 and 413 are read from the raw bytes.
        const auto bytes = BuildAccessoryInfo(c.function, c.module, c.area).Encode();
        const auto info = platform::docking::AccInfo::Decode(bytes.data());
        EXPECT_EQ(info.name, c.name);
        EXPECT_EQ(info.manufacturer, u"Vantrel");
        EXPECT_EQ(info.model, c.model);
        EXPECT_EQ(info.identifier, c.id);
        EXPECT_EQ(info.value, 200);
        EXPECT_EQ(info.capabilities, c.caps);
        EXPECT_EQ(bytes[410], c.function == AccessoryFunction::iPod ? 1 : 0);
        EXPECT_EQ(bytes[413], c.function == AccessoryFunction::iPod ? 1 : 0);
        EXPECT_EQ(bytes[406], 0);  // the identifier's terminator
    }
}

TEST_F(IpodDataTest, ReadySetsFlagsRearSeatAndSwitchesWhenNeeded) {
    struct Case {
        const char* name;
        uint8_t front, rear;
        bool entered;
        uint32_t word;
        bool refuse;
        bool ready, video;
        uint8_t rearFlag, media;
        size_t modesSent;
        bool switching;
    };
    // Source 16 is the iPod. A switch is sent when the rear seat alone uses it (front 1, rear 16)
    // or when the source was entered, but not when the front has it too or plays Pandora. Word 0
    // stops everything, even with the source entered. In the refused row the rear flag and media
    // type stay set while the switching flag falls back.
    const Case cases[] = {
        {"rear seat uses the player", 1, 16, false, 3, false, true, true, 1, 1, 1, true},
        {"front uses it too", 16, 16, false, 3, false, true, true, 0, 0, 0, false},
        {"front plays Pandora", 22, 16, false, 1, false, true, false, 0, 0, 0, false},
        {"source entered", 16, 0, true, 1, false, true, false, 0, 0, 1, true},
        {"not ready", 16, 16, true, 0, false, false, false, 0, 0, 0, false},
        {"switch refused", 1, 16, false, 3, true, true, true, 1, 1, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_calls.Reset();
        m_host.calls.clear();
        Make();
        m_host.front = c.front;
        m_host.rear = c.rear;
        if (c.refuse) m_calls.refused = {"SelectControlMode"};
        m_data->SetiPodFlag(kiPodFlagSourceEntered, c.entered);
        // Set by hand so that the check below shows the ready message clearing it, also when the
        // word says not ready.
        m_data->SetiPodFlag(kiPodFlagConnecting, true);
        Ready(c.word);
        EXPECT_FALSE(m_data->GetiPodFlag(kiPodFlagConnecting));
        EXPECT_EQ(m_data->GetiPodFlag(kiPodFlagReady), c.ready);
        EXPECT_EQ(m_data->GetiPodFlag(kiPodFlagVideoCapable), c.video);
        EXPECT_EQ(m_data->GetSelectedMode().rearSeat, c.rearFlag);
        EXPECT_EQ(m_data->GetSelectedMode().mediaType, c.media);
        EXPECT_EQ(m_calls.modes.size(), c.modesSent);
        EXPECT_EQ(m_data->GetiPodFlag(kiPodFlagSwitching), c.switching);
        EXPECT_EQ(m_calls.Count("SetAudioVolume"), 1u);  // the volume is refreshed either way
        // The host hears this last in every row, including the one that is not ready and the one
        // with the refused switch.
        EXPECT_EQ(m_host.calls.back(), "pandora ready");
    }
}

TEST_F(IpodDataTest, SwitchFinishedByMediaAndResult) {
    struct Case {
        uint8_t media, result, control;
        bool simple;
        std::vector<uint32_t> states;
        const char* path;
    };
    // Result 0 opens a list, 1 turns on simple control, and 3 ends the switch without a state
    // notice. Result 2 depends on the stored control mode: with 1 it leads to simple control and
    // state 8, otherwise to state 2 for media 0 or state 1 for media 1. The audio path follows the
    // media type alone.
    const Case cases[] =
        {
            {0, 0, 0, false, {1}, "digital"},  // opens the songs (state 0, nothing playing)
            {0, 1, 0, true, {8}, "digital"},  {0, 2, 1, true, {8}, "digital"},
            {0, 2, 0, false, {2}, "digital"}, {0, 3, 0, false, {}, "digital"},
            {1, 0, 0, false, {1}, "analog"},  // the video list 0 while the source is entered
            {1, 1, 0, true, {8}, "analog"},   {1, 2, 0, false, {1}, "analog"},
            {1, 3, 0, false, {}, "analog"},
        };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "media " << int{c.media} << " result " << int{c.result});
        m_calls.Reset();
        // Gives both lists an entry, so that the opening caused by result 0 finds something to
        // show.
        m_calls.SetList(FakeDockingCalls::At(7, 0), {{u"a"}, {u"b"}});
        m_calls.SetList(FakeDockingCalls::At(8, 1, {0, 0, 0}), {{u"v"}});
        m_host.calls.clear();
        Make();
        Ready();
        // Set after Ready on purpose: with the source already entered, Ready would send a switch
        // itself, and the OnSelectControlMode call below would be refused while that one is under
        // way.
        m_data->SetiPodFlag(kiPodFlagSourceEntered, true);
        if (c.control == 1) {
            EXPECT_EQ(m_data->OnSelectControlMode(1, c.media), 1);
        }
        m_data->SetiPodFlag(kiPodFlagSwitching, true);
        g_notices.clear();
        m_host.calls.clear();
        // Media type in the low word, result in the high word: media 1 with result 2 is
        // 0x00020001.
        m_data->AnalyzedWndMessage(1, c.media | static_cast<uint32_t>(c.result) << 16, 0);
        EXPECT_EQ(States(), c.states);
        EXPECT_EQ(m_data->GetiPodFlag(kiPodSimpleControlFlag), c.simple);
        EXPECT_FALSE(m_data->GetiPodFlag(kiPodFlagSwitching));
        ASSERT_GE(m_host.calls.size(), 2u);
        // The path is chosen before the sound comes back; the other order would unmute on the old
        // path.
        EXPECT_EQ(m_host.calls[0], c.path);
        EXPECT_EQ(m_host.calls[1], "unmute");
        if (c.result == 0) {
            EXPECT_EQ(m_data->GetCurrentShuffleMode(), 1);
        }
        if (c.result == 1) {
            EXPECT_EQ(m_data->GetCurrPlayingMedia(), c.media);
        }
        EXPECT_EQ(m_data->GetiPodFlag(20), c.result == 0 && c.media == 1);
    }
}

TEST_F(IpodDataTest, DeviceNoticesUpdateTimeTrackPlayStateAndModes) {
    ReadyInSource();
    // Current time in the low word and total in the high word, both in one lParam.
    m_data->AnalyzedWndMessage(2, 0, 42 | 300 << 16);
    EXPECT_EQ(m_data->GetNowPlayingCurrTime(), 42);
    EXPECT_EQ(m_data->GetNowPlayingTotalTime(), 300);
    EXPECT_TRUE(m_data->GetiPodFlag(7));

    m_calls.track.texts = {u"Title", u"Artist", u"Album", u"Genre"};
    m_calls.track.index = 4;
    m_calls.playbackCount = 12;
    // Starts from state 0 so that the move to 2 on the track notice is visible.
    m_data->SetiPodUIState(0);
    m_data->AnalyzedWndMessage(2, 1, 4);
    EXPECT_EQ(States(), (std::vector<uint32_t>{2}));
    EXPECT_EQ(m_data->GetCurrPlayingIndex(), 4);
    EXPECT_EQ(m_data->GetPlaybackListTotal(), 12);
    EXPECT_EQ(std::u16string(m_data->GetNowPlayingTrackID3(1)), u"Artist");
    EXPECT_EQ(std::u16string(m_data->GetNowPlayingTrackID3(2)), u"Album");
    // The track has four texts, 0 to 3, so 4 is the first index out of range and answers null.
    EXPECT_EQ(m_data->GetNowPlayingTrackID3(4), nullptr);
    EXPECT_TRUE(m_data->GetiPodFlag(8));

    // Play state: a picked item then playing tells 5611 (6); paused after a pick 5611 (7).
    struct Case {
        bool picked;
        uint8_t state;
        std::vector<Notice> notices;
    };
    // The rows build on each other and must stay in this order. The third gets event 6 without a
    // pick because the second left the player paused; the fourth finds it already playing and gets
    // just the play state. The pick flag is used up by each notice.
    const Case cases[] = {
        {true, 1, {{kiPodNoticeEvent, 6, 0}, {kiPodNoticePlayState, 1, 0}}},
        {true, 2, {{kiPodNoticeEvent, 7, 0}, {kiPodNoticePlayState, 2, 0}}},
        {false, 1, {{kiPodNoticeEvent, 6, 0}, {kiPodNoticePlayState, 1, 0}}},  // after paused
        {false, 1, {{kiPodNoticePlayState, 1, 0}}},
    };
    for (const Case& c : cases) {
        g_notices.clear();
        m_data->SetiPodFlag(17, c.picked);
        m_data->AnalyzedWndMessage(2, 2, c.state);
        EXPECT_EQ(g_notices, c.notices);
        EXPECT_FALSE(m_data->GetiPodFlag(17));
        EXPECT_EQ(m_data->GetCurrPlayState(), c.state);
    }

    // One byte each from the bottom up: 0x02 repeat, 0x01 shuffle, 0x02 audiobook speed.
    m_data->AnalyzedWndMessage(2, 5, 0x020102);
    EXPECT_EQ(m_data->GetCurrentRepeatMode(), 2);
    EXPECT_EQ(m_data->GetCurrentShuffleMode(), 1);
    EXPECT_EQ(m_data->GetCurrAudiobookSpeed(), 2);
    m_data->AnalyzedWndMessage(2, 4, 3);
    EXPECT_EQ(m_data->GetVideoPlayingListType(), 3);
}

TEST_F(IpodDataTest, AFailedTrackReadKeepsTheOldTrack) {
    ReadyInSource();
    m_calls.track.index = 2;
    m_data->AnalyzedWndMessage(2, 1, 2);
    m_calls.refused = {"GetCurrentPlayingTrackInfo"};
    m_calls.track.index = 9;
    m_data->AnalyzedWndMessage(2, 1, 9);
    // Neither the library's new index nor the 9 in the message itself may be taken when the read
    // fails.
    EXPECT_EQ(m_data->GetCurrPlayingIndex(), 2);
}

TEST_F(IpodDataTest, ArtworkNotReadyAndTaggingMessages) {
    ReadyInSource();
    m_data->AnalyzedWndMessage(3, 1, 320 | 240 << 16);
    EXPECT_EQ(m_data->GetAlbumArtStatus(), 2);
    EXPECT_EQ(m_data->GetArtworkNeedDisplaySize(1), 200);
    EXPECT_EQ(m_data->GetArtworkNeedDisplaySize(0), 150);
    m_data->AnalyzedWndMessage(3, 0, 0);
    EXPECT_EQ(m_data->GetAlbumArtStatus(), 0);

    struct Case {
        uint32_t wParam;
        uint32_t lParam;
        const char* host;
        bool notice;
    };
    // The low word of wParam is the kind and the high word the status. Kinds 0, 2 and 3 reach the
    // host as 3, 4 and 5, so the first row gives status 1, kind 3, value 7. Kind 1 hands the host
    // just the 3 of 0x1203, while the notice carries all of 0x1203. Kind 4 is ignored by both.
    const Case cases[] = {
        {0 | 1 << 16, 7, "tag status 1 3 7", true},
        {1, 0x1203, "hd count 3", true},
        {2 | 1 << 16, 5, "tag status 1 4 5", true},
        {3, 6, "tag status 0 5 6", true},
        {4, 6, nullptr, false},
    };
    for (const Case& c : cases) {
        g_notices.clear();
        m_host.calls.clear();
        m_data->AnalyzedWndMessage(7, c.wParam, c.lParam);
        if (c.host) {
            ASSERT_EQ(m_host.calls.size(), 1u);
            EXPECT_EQ(m_host.calls[0], c.host);
        } else {
            EXPECT_TRUE(m_host.calls.empty());
        }
        if (c.notice)
            EXPECT_EQ(g_notices,
                      (std::vector<Notice>{{kiPodNoticeEvent, c.wParam & 0xFFFF, c.lParam & 0xFFFF}}));
        else
            EXPECT_TRUE(g_notices.empty());
    }

    g_notices.clear();
    // Message 6 takes the ready flag away and shows state 6, this time with lParam 1.
    m_data->AnalyzedWndMessage(6, 0, 0);
    EXPECT_FALSE(m_data->GetiPodFlag(kiPodFlagReady));
    EXPECT_EQ(m_data->GetiPodUIState(), 6);
    EXPECT_EQ(g_notices, (std::vector<Notice>{{kiPodNoticeUIState, 6, 1}}));
}

TEST_F(IpodDataTest, TheFourControlModes) {
    struct Case {
        uint8_t mode, media;
        std::vector<std::string> host;
        uint8_t sentControl, sentRear;
        bool switching;
    };
    // Mode 0 with media 0 is still sent to the library, but it neither mutes nor counts as a
    // switch under way. Release is also sent without touching the sound. In the other rows the
    // mute comes before the path change.
    const Case cases[] = {
        {0, 1, {"mute", "analog"}, 0, 0, true},
        {0, 0, {}, 0, 0, false},
        {1, 1, {"mute", "analog"}, 1, 0, true},
        {2, 0, {"mute", "digital"}, 2, 0, true},  // restore: stored control mode 0 asks 2
        {3, 0, {}, 3, 1, false},                  // release: rear flag 1 when the rear source is the iPod
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << int{c.mode});
        m_calls.Reset();
        // With 16 at the front and the rear, Ready starts no switch of its own, which would make
        // the call under test fail. The rear 16 is also what gives the release row its rear flag
        // 1.
        m_host.rear = 16;
        m_host.front = 16;
        Make();
        Ready();
        m_host.calls.clear();
        m_calls.modes.clear();
        g_notices.clear();
        const uint32_t before = m_clock->TickCount();
        EXPECT_EQ(m_data->OnSelectControlMode(c.mode, c.media), 1);
        EXPECT_EQ(m_host.calls, c.host);
        ASSERT_EQ(m_calls.modes.size(), 1u);
        EXPECT_EQ(m_calls.modes[0].controlMode, c.sentControl);
        EXPECT_EQ(m_calls.modes[0].rearSeat, c.sentRear);
        EXPECT_EQ(m_data->GetiPodFlag(kiPodFlagSwitching), c.switching);
        if (c.mode <= 1) {
            EXPECT_EQ(m_calls.modes[0].mediaType, c.media);
            EXPECT_EQ(States(), (std::vector<uint32_t>{0}));
            // Modes 0 and 1 wait 100 ms on the way; this relies on sleeps advancing the fake
            // clock.
            EXPECT_EQ(m_clock->TickCount() - before, 100u);
        }
        // While a switch is under way another is refused.
        if (c.switching) {
            EXPECT_EQ(m_data->OnSelectControlMode(0, 0), 0);
        }
    }
    // Not ready: refused.
    m_data->AnalyzedWndMessage(6, 0, 0);
    // Cleared by hand, so that the refusal can come only from the player not being ready.
    m_data->SetiPodFlag(kiPodFlagSwitching, false);
    EXPECT_EQ(m_data->OnSelectControlMode(0, 0), 0);
}

TEST_F(IpodDataTest, ARefusedModeSwitchDoesNotBlockTheNext) {
    Ready();
    m_calls.refused = {"SelectControlMode"};
    EXPECT_EQ(m_data->OnSelectControlMode(0, 1), 0);
    // A flag left set here would make every later switch look like one started during another, and
    // no finishing message would come to clear it.
    EXPECT_FALSE(m_data->GetiPodFlag(kiPodFlagSwitching));
    m_calls.refused.clear();
    EXPECT_EQ(m_data->OnSelectControlMode(0, 0), 1);
}

TEST_F(IpodDataTest, PlayControlRefusals) {
    struct Case {
        const char* name;
        bool ready, telephone, simple;
        uint8_t playState, command;
        int answer;
        const char* call;
    };
    // Command 1 toggles: during a call it may pause a playing player but not start a paused one,
    // and 3 and 6 are refused while 7 passes. Play state 0 refuses commands unless simple control
    // is on, which sends them through DoSimpleControl instead.
    const Case cases[] = {
        {"not ready", false, false, false, 1, 3, 0, nullptr},
        {"telephone next", true, true, false, 1, 3, 0, nullptr},
        {"telephone 6", true, true, false, 1, 6, 0, nullptr},
        {"telephone play when paused", true, true, false, 2, 1, 0, nullptr},
        {"telephone pause when playing", true, true, false, 1, 1, 1, "DoPlayerControl 1"},
        {"telephone 7", true, true, false, 1, 7, 1, "DoPlayerControl 7"},
        {"stopped", true, false, false, 0, 3, 0, nullptr},
        {"playing", true, false, false, 1, 3, 1, "DoPlayerControl 3"},
        {"simple control while stopped", true, false, true, 0, 3, 1, "DoSimpleControl 3 0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_calls.Reset();
        Make();
        if (c.ready) Ready();
        m_host.telephone = c.telephone;
        m_data->SetiPodFlag(kiPodSimpleControlFlag, c.simple);
        // The play state arrives as a notice after Ready, and the call list is emptied afterwards
        // so that just the play command is compared.
        m_data->AnalyzedWndMessage(2, 2, c.playState);
        m_calls.calls.clear();
        EXPECT_EQ(m_data->OnDoPlayControl(c.command), c.answer);
        if (c.call) {
            EXPECT_EQ(m_calls.calls, (std::vector<std::string>{c.call}));
        } else {
            EXPECT_TRUE(m_calls.calls.empty());
        }
    }
    m_host.telephone = false;
    m_calls.refused = {"DoPlayerControl 3"};
    m_data->SetiPodFlag(kiPodSimpleControlFlag, false);
    EXPECT_EQ(m_data->OnDoPlayControl(3), 0);
}

TEST_F(IpodDataTest, AudiobookSpeedAndPlayModes) {
    Ready();
    EXPECT_EQ(m_data->OnSetAudiobookSpeed(2), 1);
    EXPECT_EQ(g_notices, (std::vector<Notice>{{kiPodNoticeSpeed, 2, 0}}));
    g_notices.clear();
    m_calls.refused = {"SetAudiobookSpeed", "SetShuffleMode"};
    // A speed the library refuses still answers 1. What shows the failure is that no notice is
    // sent and the old speed 2 stays.
    EXPECT_EQ(m_data->OnSetAudiobookSpeed(1), 1);
    EXPECT_TRUE(g_notices.empty());
    EXPECT_EQ(m_data->GetCurrAudiobookSpeed(), 2);
    m_data->SetiPodFlag(kiPodSimpleControlFlag, true);
    // In simple control the speed call is turned down with 0, unlike the library's refusal above.
    EXPECT_EQ(m_data->OnSetAudiobookSpeed(1), 0);
    EXPECT_EQ(m_data->OnSetShuffleMode(1), 0);
    // Repeat is not among the refused calls and goes through in simple control too.
    EXPECT_EQ(m_data->OnSetRepeatMode(1), 1);
    EXPECT_EQ(m_data->GetCurrentRepeatMode(), 1);
    EXPECT_TRUE(m_data->GetiPodFlag(5));
}

TEST_F(IpodDataTest, TheVolumeTable) {
    struct Case {
        uint8_t level, steps;
        int expected;  // -1: nothing sent
    };
    // The table rises unevenly: 1308 a level from 5 to 26, then 654 up to 65535 at level 40. Each
    // step of the second argument takes off 654, so level 10 with 3 steps sends 35451 - 1962 =
    // 33489. Level 1 with 30 steps would be 13215 - 19620, below zero, and sends 0. Levels from 41
    // on send nothing.
    const Case cases[] = {
        {0, 0, 0},     {1, 0, 13215},  {3, 0, 24987},         {4, 0, 27603},
        {5, 0, 28911}, {26, 0, 56379}, {27, 0, 57033},        {40, 0, 65535},
        {41, 0, -1},   {200, 0, -1},   {10, 3, 35451 - 1962}, {1, 30, 0},  // never below 0
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int{c.level});
        m_calls.volumes.clear();
        m_data->SetiPodVolume(c.level, c.steps);
        if (c.expected < 0) {
            EXPECT_TRUE(m_calls.volumes.empty());
        } else {
            ASSERT_EQ(m_calls.volumes.size(), 1u);
            EXPECT_EQ(m_calls.volumes[0], c.expected);
        }
        m_calls.volumes.clear();
        // The refresh takes the level from the host and must stop at the same limit as a direct
        // call.
        m_host.volume = c.level;
        m_data->RefreshiPodVolumeControl();
        EXPECT_EQ(m_calls.volumes.size(), c.level < 41 ? 1u : 0u);
    }
    for (uint8_t level = 1; level < kiPodVolumeLevels; ++level)
        EXPECT_GT(iPodVolumeTable()[level], iPodVolumeTable()[level - 1]);
    m_calls.volumes.clear();
    // This and SetiPodVolume work before the player is ready, as Ready is not called in this test;
    // iPodAjustVolume does need it.
    m_data->iPodAndNavigationSound(1);
    m_data->iPodAndNavigationSound(0);
    m_data->iPodAjustVolume(5);  // not ready: nothing
    EXPECT_EQ(m_calls.volumes, (std::vector<uint16_t>{0xC000, 0xFFFF}));
}

TEST_F(IpodDataTest, EnteringAndLeavingTheSource) {
    // Not ready, no player detected: state 6.
    m_host.detected = false;
    m_data->OnEnteriPodSource(16);
    EXPECT_EQ(States(), (std::vector<uint32_t>{0, 6}));
    // The audio profile is switched off before anything else is asked of the host, even when no
    // player is there.
    EXPECT_EQ(m_host.calls.front(), "a2dp off");
    // Detected: connects.
    g_notices.clear();
    m_host.detected = true;
    m_data->OnEnteriPodSource(16);
    // A count of 1 also shows that the first entry, without a detected player, tried no connect.
    EXPECT_EQ(m_calls.Count("Connect"), 1u);
    // Ready: restores the mode.
    Ready();
    // Finishes the switch that Ready sent because the source is entered; the restore below would
    // be refused otherwise.
    m_data->AnalyzedWndMessage(1, 0, 1);
    m_calls.modes.clear();
    m_data->OnEnteriPodSource(16);
    ASSERT_EQ(m_calls.modes.size(), 1u);
    EXPECT_EQ(m_calls.modes[0].controlMode, 2);
    // Leaving with a rear player: release and the audio profile back.
    m_data->AnalyzedWndMessage(1, 0 | 2 << 16, 1);
    m_host.rearExists = true;
    m_host.calls.clear();
    m_data->OnExitiPodSource(3);
    EXPECT_FALSE(m_data->GetiPodFlag(kiPodFlagSourceEntered));
    ASSERT_EQ(m_calls.modes.size(), 2u);
    EXPECT_EQ(m_calls.modes[1].controlMode, 3);
    EXPECT_EQ(m_host.calls.back(), "a2dp on");
}

TEST_F(IpodDataTest, RearVideoFromTheHomeScreen) {
    m_host.detected = false;
    EXPECT_EQ(m_data->OnOpeniPodRearVideo(), 0);
    m_host.detected = true;
    // Not ready but detected: the call answers 1 for having started a connect, and no rear mode is
    // sent yet.
    EXPECT_EQ(m_data->OnOpeniPodRearVideo(), 1);
    EXPECT_EQ(m_calls.Count("Connect"), 1u);
    Ready();
    m_data->AnalyzedWndMessage(1, 1, 0);
    m_calls.modes.clear();
    EXPECT_EQ(m_data->OnOpeniPodRearVideo(), 1);
    ASSERT_EQ(m_calls.modes.size(), 1u);
    // The fields are media type, control mode, function type and rear seat: video, restore, 0,
    // rear on. Closing sends the same with release and rear off.
    EXPECT_EQ(m_calls.modes[0], (platform::docking::SelectedMode{1, 2, 0, 1}));
    // Ends the switch started by opening, so that closing is not refused.
    m_data->AnalyzedWndMessage(1, 1, 0);
    m_data->OnCloseiPodRearVideo();
    ASSERT_EQ(m_calls.modes.size(), 2u);
    EXPECT_EQ(m_calls.modes[1], (platform::docking::SelectedMode{1, 3, 0, 0}));
    EXPECT_EQ(m_data->GetSelectedMode().rearSeat, 0);
    m_data->OnCloseiPodRearVideo();  // the rear flag is clear: nothing more
    EXPECT_EQ(m_calls.modes.size(), 2u);
}

TEST_F(IpodDataTest, TimedWaitsRunOnTheFakeClock) {
    ReadyInSource();
    m_data->SetNeedStoreSXMTagging();
    // One tick short of the 2000 ms wait; the next single tick must trigger the save, which pins
    // the limit from both sides.
    m_clock->Advance(1999);
    m_data->RefreshStoreSXMTagging();
    EXPECT_EQ(m_calls.Count("SaveiTunesTagging 1 0"), 0u);
    m_clock->Advance(1);
    m_data->RefreshStoreSXMTagging();
    EXPECT_EQ(m_calls.Count("SaveiTunesTagging 1 0"), 1u);
    EXPECT_FALSE(m_data->GetiPodFlag(kiPodFlagSxmTag));

    m_data->AnalyzedWndMessage(2, 2, 2);  // paused
    // The resume wait compares the playing time at its start with the time at its end. Here it
    // stays at 10 for 3000 ms while paused, so play is sent.
    m_data->AnalyzedWndMessage(2, 0, 10 | 100 << 16);
    m_data->SetStartiPodResumePlay();
    m_clock->Advance(2999);
    m_data->RefreshWaitiPodResumePlay();
    EXPECT_EQ(m_calls.Count("DoPlayerControl 1"), 0u);
    m_clock->Advance(1);
    m_data->RefreshWaitiPodResumePlay();
    EXPECT_EQ(m_calls.Count("DoPlayerControl 1"), 1u);
    // The time moved: no play.
    m_data->SetStartiPodResumePlay();
    m_data->AnalyzedWndMessage(2, 0, 11 | 100 << 16);
    m_clock->Advance(3000);
    m_data->RefreshWaitiPodResumePlay();
    EXPECT_EQ(m_calls.Count("DoPlayerControl 1"), 1u);
    // The wait is over even though no play was sent, so a later refresh does not try again.
    EXPECT_FALSE(m_data->GetiPodFlag(22));
}

TEST_F(IpodDataTest, BlockNineHoldsTheModeAndTheResumeBytes) {
    struct Case {
        const char* name;
        bool loads;
        std::vector<uint8_t> record;
        platform::docking::SelectedMode mode;
        uint8_t resume0;
    };
    // The ten bytes are the four mode fields followed by six resume bytes. A failed load or one
    // field out of range drops the whole record, the resume bytes included. The first row leaves 9
    // in the shared state, so the 0 in the second shows that it is overwritten and not just left
    // alone.
    const Case cases[] = {
        {"a good record", true, {1, 1, 0, 1, 9, 8, 7, 6, 5, 4}, {1, 1, 0, 1}, 9},
        {"no record", false, {1, 1, 0, 1, 9, 8, 7, 6, 5, 4}, {0, 0, 0, 0}, 0},
        {"media out of range", true, {5, 1, 0, 1, 9, 8, 7, 6, 5, 4}, {0, 0, 0, 0}, 0},
        {"function type out of range", true, {0, 0, 7, 0, 9, 8, 7, 6, 5, 4}, {0, 0, 0, 0}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_host.loadOk = c.loads;
        m_host.stored = c.record;
        Make();
        EXPECT_EQ(m_data->GetSelectedMode(), c.mode);
        EXPECT_EQ(DockingSharedState::Instance().GetResume()[0], c.resume0);
    }
    m_host.saves.clear();
    m_data->SetFunctionType(1);
    // The same value again must not write a second time. The first call counts as a change because
    // the last row above left function type 0.
    m_data->SetFunctionType(1);
    ASSERT_EQ(m_host.saves.size(), 1u);
    EXPECT_EQ(m_host.saves[0].first, 4u);
    EXPECT_EQ(m_host.saves[0].second[2], 1);
    EXPECT_TRUE(m_data->IsPrevFunTypePandora());
    // Storing changes just the shared state; the power-off below puts the mode and these six bytes
    // into one record. The temporary array lives until the end of this statement, long enough for
    // the call.
    DockingSharedState::Instance().Callbacks().storeResume(std::array<uint8_t, 6>{1, 2, 3, 4, 5, 6}.data());
    m_data->ProcessPowerOff();
    EXPECT_EQ(m_host.saves.back().second, (std::vector<uint8_t>{0, 0, 1, 0, 1, 2, 3, 4, 5, 6}));
    m_data->ResetiPodData();
    EXPECT_EQ(m_host.saves.back().second, std::vector<uint8_t>(10, 0));
}

TEST_F(IpodDataTest, TheCallbackRecordSharesStatusAndResumeBytes) {
    const auto& cb = DockingSharedState::Callbacks();
    EXPECT_FALSE(cb.storeResume(nullptr));
    EXPECT_FALSE(cb.fetchResume(nullptr));
    uint8_t in[6] = {6, 5, 4, 3, 2, 1};
    EXPECT_TRUE(cb.storeResume(in));
    uint8_t out[6] = {};
    EXPECT_TRUE(cb.fetchResume(out));
    EXPECT_EQ(std::vector<uint8_t>(out, out + 6), std::vector<uint8_t>(in, in + 6));
    struct Case {
        uint8_t state, waited, status;
    };
    // States 1 and 7 read as 2, state 3 as 1, and 0 and 2 as 0. State 9 depends on the category
    // still waited for: the playback list, 9, gives 1, and category 3 gives 2.
    const Case cases[] = {{1, 0, 2}, {7, 0, 2}, {3, 0, 1}, {9, 9, 1}, {9, 3, 2}, {2, 0, 0}, {0, 0, 0}};
    for (const Case& c : cases) {
        // Refusing the count is what keeps the category open, so state 9 can be read while it is
        // still waiting.
        m_calls.refused = {"GetListItemCount"};
        // A failed count leaves the category waited; the playback list is opened only with a play state.
        m_data->AnalyzedWndMessage(2, 2, c.waited == 9 ? 1 : 0);
        if (c.state == 9) m_data->OnOpenCategoryList(c.waited);
        m_data->SetiPodUIState(c.state);
        EXPECT_EQ(cb.readStatus(), c.status) << int{c.state};
    }
    cb.clearResume();
    // Cleared bytes are still a successful fetch; just a null pointer makes it answer false.
    EXPECT_TRUE(cb.fetchResume(out));
    EXPECT_EQ(out[0], 0);
    EXPECT_EQ(cb.readStatus(), 0);
}

TEST_F(IpodDataTest, DisconnectResetsAndSavesUnlessPoweringOff) {
    Ready();
    // Moves the media type to 1, so that the later reset to 0 can be seen.
    m_data->OnSelectControlMode(0, 1);
    m_host.saves.clear();
    // While powering off, the disconnect keeps the selected mode and writes nothing, so the stored
    // mode is not replaced by a reset one.
    m_host.powerOff = true;
    EXPECT_EQ(m_data->OniPodConnect(0, 0), 1);
    EXPECT_TRUE(m_host.saves.empty());
    EXPECT_EQ(m_data->GetSelectedMode().mediaType, 1);
    m_host.powerOff = false;
    EXPECT_EQ(m_data->OniPodConnect(0, 0), 1);
    ASSERT_EQ(m_host.saves.size(), 1u);
    EXPECT_EQ(m_data->GetSelectedMode().mediaType, 0);
    EXPECT_EQ(m_data->GetiPodFlag(kiPodFlagReady), false);
}

TEST_F(IpodDataTest, PlayingInfoStringStaysWithinItsLength) {
    char16_t buffer[8];
    std::fill(std::begin(buffer), std::end(buffer), u'x');
    m_data->GetiPodPlayingInfoStr(buffer, 8);  // not ready: cleared
    EXPECT_EQ(buffer[7], 0);
    EXPECT_EQ(buffer[0], 0);
    Ready();
    m_calls.track.index = 11;
    m_calls.playbackCount = 120;
    // The index counts from 0 and is shown from 1, so 11 of 120 becomes 12/120.
    m_data->AnalyzedWndMessage(2, 1, 11);
    m_data->AnalyzedWndMessage(2, 2, 1);
    buffer[0] = u'#';
    buffer[1] = 0;
    // The text is appended to what the buffer holds. "#12/120" is seven characters, which with the
    // terminator fills the eight exactly.
    m_data->GetiPodPlayingInfoStr(buffer, 8);
    EXPECT_EQ(std::u16string(buffer), u"#12/120");
    std::fill(std::begin(buffer), std::end(buffer), u'x');  // no terminator at all
    // With no terminator to find, the search for the end has to stop at the given length, and the
    // last element must still end up 0.
    m_data->GetiPodPlayingInfoStr(buffer, 8);
    EXPECT_EQ(buffer[7], 0);
}

}  // namespace
