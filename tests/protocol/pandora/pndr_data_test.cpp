// The Pandora client over a fake docking library and host: keys, tips, messages, entering, leaving,
// connecting, the station list and the album art.
#include "protocol/pandora/pndr_data.h"

#include <gtest/gtest.h>

#include <cstring>

#include "tests/protocol/pandora/fake_pndr_world.h"

using fake_pndr::FakeDockingCalls;
using fake_pndr::FakeHost;
using fake_pndr::Notice;
using platform::docking::PndrStation;

namespace {

// Gives each test a client wired to its own fakes. What the client reports to the UI lands in
// notices, and what it asks of the docking library and the host is recorded in calls and host, so
// a test sends messages or keys and then compares these records.
class PndrDataTest : public ::testing::Test {
protected:
    // The callback is a plain function without a context argument, so it finds this test's vector
    // through a global pointer. TearDown clears that pointer, because the vector dies with the
    // fixture.
    void SetUp() override {
        fake_pndr::g_notices = &notices;
        data.m_pfnUINotify = &fake_pndr::Record;
    }
    void TearDown() override { fake_pndr::g_notices = nullptr; }

    // Message 0 with 1 sets the Ready flag. Keys and most of the messages do nothing useful before
    // it.
    void Connected() { data.AnalyzedWndMessage(0, 1, 0); }
    // Index and flags both equal the station's position, so a value that is read back tells which
    // station it came from. The name letters repeat after 26 stations.
    void Stations(int n) {
        calls.stations.clear();
        for (int i = 0; i < n; ++i) {
            PndrStation s;
            s.name = u"Station " + std::u16string(1, static_cast<char16_t>(u'A' + i % 26));
            s.index = static_cast<uint16_t>(i);
            s.flags = static_cast<uint8_t>(i);
            calls.stations.push_back(s);
        }
    }
    // Keeps the tip codes in the order they were raised and drops the other notices, so tests
    // about tips don't depend on state notices.
    std::vector<uint32_t> Tips() const {
        std::vector<uint32_t> tips;
        for (const Notice& n : notices)
            if (n.message == kPndrNoticeTip) tips.push_back(n.wParam);
        return tips;
    }

    // The fakes stand before data because data is given their addresses; members are built in this
    // order and destroyed in reverse.
    FakeDockingCalls calls;
    FakeHost host;
    CPndrData data{&calls, &host};
    std::vector<Notice> notices;
};

// --- keys ---

struct KeyCase {
    uint8_t key;
    // Sent as message 1 before the key is pressed. For keys 1 and 2, status 2 leads to event 1,
    // while 0 and 1 lead to event 2.
    uint8_t status;
    uint8_t trackFlags;
    uint8_t stationFlags;
    uint8_t userFlags;
    // During a call event 1 is held back with answer 0, but event 2 still goes out. Key 3 also
    // sends nothing then, yet answers 1.
    bool telephone;
    int event;  // -1: none sent
    std::vector<uint32_t> tips;
    int answer;
};

// The rows pair an allowed key with its refusals. Key 7, for example, sends event 7 when track
// flag 4 is set, shows tip 19 when user flag 1 is set too, and shows tip 14 when flag 4 is
// missing. Keys 4 and 5 need track flag 1, and key 4's row with station flag 2 is refused. Keys 0
// and 11 do nothing and answer 0.
TEST_F(PndrDataTest, KeysMapToEventsWithTheirChecks) {
    const KeyCase cases[] = {
        {1, 2, 0, 0, 0, false, 1, {}, 1},    {2, 2, 0, 0, 0, false, 1, {}, 1},
        {1, 2, 0, 0, 0, true, -1, {}, 0},    {1, 1, 0, 0, 0, true, 2, {}, 1},
        {2, 0, 0, 0, 0, false, 2, {}, 1},    {3, 1, 2, 0, 0, false, 3, {2}, 1},
        {3, 1, 0, 0, 0, false, -1, {14}, 0}, {3, 1, 2, 0, 0, true, -1, {}, 1},
        {4, 1, 1, 0, 0, false, 4, {}, 1},    {5, 1, 1, 0, 0, false, 5, {}, 1},
        {4, 1, 1, 2, 0, false, -1, {14}, 0}, {5, 1, 0, 0, 0, false, -1, {14}, 0},
        {6, 1, 0, 0, 0, false, 6, {}, 1},    {7, 1, 4, 0, 0, false, 7, {}, 1},
        {7, 1, 4, 0, 1, false, -1, {19}, 0}, {7, 1, 0, 0, 0, false, -1, {14}, 0},
        {8, 1, 4, 0, 0, false, 8, {}, 1},    {8, 1, 4, 0, 2, false, -1, {18}, 0},
        {8, 1, 3, 0, 0, false, -1, {14}, 0}, {10, 1, 0, 0, 0, false, 9, {}, 1},
        {11, 1, 7, 0, 0, false, -1, {}, 0},  {0, 1, 7, 0, 0, false, -1, {}, 0},
    };
    for (const KeyCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "key " << int{c.key} << " status " << int{c.status});
        // A new client per row keeps flags and status from leaking into the next one. The fakes
        // are shared by all rows, so their records and inputs are reset by hand.
        CPndrData d{&calls, &host};
        d.m_pfnUINotify = &fake_pndr::Record;
        calls.events.clear();
        notices.clear();
        host.telephone = c.telephone;
        calls.track = {};
        calls.track.trackFlags = c.trackFlags;
        calls.track.userFlags = c.userFlags;
        calls.playing = {};
        calls.playing.flags = c.stationFlags;
        // The order matters: the connection comes first, then message 2 makes the client read the
        // track and station prepared above, then message 1 sets the status. These messages raise
        // notices of their own, which are cleared before the key is tried.
        d.AnalyzedWndMessage(0, 1, 0);
        d.AnalyzedWndMessage(2, 0, 0);
        d.AnalyzedWndMessage(1, c.status, 0);
        notices.clear();
        EXPECT_EQ(d.OnPndrKeyControl(c.key, 9), c.answer);
        if (c.event < 0) {
            EXPECT_TRUE(calls.events.empty());
        } else {
            ASSERT_EQ(calls.events.size(), 1u);
            EXPECT_EQ(calls.events[0].first, c.event);
            // The second argument of the key call travels unchanged into the event.
            EXPECT_EQ(calls.events[0].second, 9u);
        }
        EXPECT_EQ(Tips(), c.tips);
    }
}

// Key 6 depends on no track, station or user flag, so its first refusal can only come from the
// missing connection and its second only from the library's refusal.
TEST_F(PndrDataTest, KeysNeedAReadyConnectionAndAnAcceptingPlayer) {
    calls.track.trackFlags = 7;
    EXPECT_EQ(data.OnPndrKeyControl(6, 0), 0);
    EXPECT_TRUE(calls.events.empty());
    Connected();
    calls.refused.insert("DoPndrEventControl");
    EXPECT_EQ(data.OnPndrKeyControl(6, 0), 0);
    // Key 7 without anyone to show a tip is refused.
    data.AnalyzedWndMessage(2, 0, 0);
    calls.refused.clear();
    // Track flags 7 include flag 4 and no user flag is set, so this key would send event 7 if a
    // callback were present.
    data.m_pfnUINotify = nullptr;
    EXPECT_EQ(data.OnPndrKeyControl(7, 0), 0);
    EXPECT_TRUE(calls.events.empty());
}

// Message 7 with 1 says that a list is available and with 0 that it isn't, which decides between
// the list state and the waiting state. The last message carries order 0, yet the waiting notice
// still gives 1, the value held by calls.order.
TEST_F(PndrDataTest, KeyNineOpensTheStationList) {
    Connected();
    Stations(3);
    calls.order = 1;
    data.AnalyzedWndMessage(7, 1, 1);
    notices.clear();
    EXPECT_EQ(data.OnPndrKeyControl(9, 0), 1);
    EXPECT_EQ(notices, (std::vector<Notice>{{kPndrNoticeUIState, kPndrStateStationList, 1}}));
    EXPECT_EQ(data.GetPndrUIState(), kPndrStateStationList);
    // Without a list: waiting for it.
    data.AnalyzedWndMessage(7, 0, 0);
    notices.clear();
    data.OnGotoStationList();
    EXPECT_EQ(notices, (std::vector<Notice>{{kPndrNoticeUIState, kPndrStateWaitList, 1}}));
}

// --- tips ---

TEST_F(PndrDataTest, TipMessagesGiveCodesUserFlagsAndRatings) {
    // type and kind are the two arguments of message 6. An empty tips list means that the pair is
    // accepted silently.
    struct TipCase {
        uint32_t type, kind;
        std::vector<uint32_t> tips;
        uint8_t userFlags;
        uint8_t rating;
    };
    // Types 1 and 2 set a user flag with kind 2 and only show a tip with kind 1. Type 3 stores the
    // kind as the rating, so kind 2 gives tip 4 and rating 2. Type 4 shows tip 8 for kind 9.
    const TipCase cases[] = {
        {0, 0, {7}, 0, 0},  {0, 1, {9}, 0, 0},  {0, 2, {15}, 0, 0}, {0, 3, {}, 0, 0},   {0, 4, {17}, 0, 0},
        {0, 5, {17}, 0, 0}, {0, 6, {16}, 0, 0}, {0, 7, {20}, 0, 0}, {0, 8, {}, 0, 0},   {1, 2, {19}, 1, 0},
        {1, 1, {5}, 0, 0},  {1, 0, {}, 0, 0},   {2, 2, {18}, 2, 0}, {2, 1, {6}, 0, 0},  {3, 1, {3}, 0, 1},
        {3, 2, {4}, 0, 2},  {3, 0, {}, 0, 0},   {4, 9, {8}, 0, 0},  {5, 0, {12}, 0, 0}, {6, 0, {}, 0, 0},
    };
    for (const TipCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "type " << c.type << " kind " << c.kind);
        // User flags and rating stay in the client, so a shared one would carry them from row to
        // row. No connection message is sent, which shows that message 6 works without Ready.
        CPndrData d{&calls, &host};
        d.m_pfnUINotify = &fake_pndr::Record;
        notices.clear();
        d.AnalyzedWndMessage(6, c.type, static_cast<intptr_t>(c.kind));
        EXPECT_EQ(Tips(), c.tips);
        EXPECT_EQ(d.GetTrackUserFlags(), c.userFlags);
        EXPECT_EQ(d.GetPlayingTrackRating(), c.rating);
    }
}

// --- messages ---

TEST_F(PndrDataTest, MessagesByStateAndConnection) {
    // One row is a starting state and Ready flag, one message, the exact notices in order, and the
    // state afterwards.
    struct MsgCase {
        uint8_t state;
        bool ready;
        uint32_t index;
        uint32_t wParam;
        intptr_t lParam;
        std::vector<Notice> expect;
        uint8_t stateAfter;
    };
    // The same message acts differently by state. Message 2 moves states 0, 3 and 4 to 2 with
    // notice 9300, but in state 1 it only sends 9302 and stays. Message 1 adds a tip in state 2
    // alone, and without Ready only its values 4 and 5 give tips. Message 5 reports 3 as 2, while
    // 0 stays 0.
    const MsgCase cases[] = {
        {0, true, 1, 1, 0, {{9304, 1, 0}}, 0},
        {2, true, 1, 1, 0, {{9304, 1, 0}, {9306, 0, 0}}, 2},
        {2, true, 1, 2, 0, {{9304, 2, 0}, {9306, 1, 0}}, 2},
        {4, true, 1, 2, 0, {{9304, 2, 0}}, 4},
        {2, false, 1, 4, 0, {{9306, 11, 0}}, 2},
        {2, false, 1, 5, 0, {{9306, 10, 0}}, 2},
        {2, false, 1, 1, 0, {}, 2},
        {0, true, 2, 7, 0, {{9300, 2, 0}}, 2},
        {3, true, 2, 7, 0, {{9300, 2, 0}}, 2},
        {4, true, 2, 7, 0, {{9300, 2, 0}}, 2},
        {1, true, 2, 7, 0, {{9302, 7, 0}}, 1},
        {0, false, 2, 7, 0, {}, 0},
        {2, true, 3, 12, 200, {{9303, 12, 200}}, 2},
        {2, false, 3, 12, 200, {}, 2},
        {2, true, 5, 3, 0, {{9305, 2, 0}}, 2},
        {2, true, 5, 0, 0, {{9305, 0, 0}}, 2},
        {5, true, 7, 1, 1, {{9300, 1, 1}}, 1},
        {1, true, 7, 1, 0, {{9301, 0, 0}}, 1},
        {1, true, 7, 0, 1, {{9300, 5, 1}}, 5},
        {2, true, 7, 0, 1, {}, 2},
        {2, true, 0, 3, 0, {{9300, 4, 0}, {9306, 255, 0}}, 4},
        {2, true, 8, 0, 0, {}, 2},
    };
    for (const MsgCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "message " << c.index << " state " << int{c.state});
        CPndrData d{&calls, &host};
        d.m_pfnUINotify = &fake_pndr::Record;
        // The setters put the client straight into the row's start condition without a message
        // sequence, and any notice they cause is dropped before the message under test.
        d.SetPndrStatusFlag(kPndrFlagReady, c.ready);
        d.SetPndrUIState(c.state);
        notices.clear();
        // Messages 0 to 7 answer 1 even when they have no effect, as message 2 does without Ready.
        // Index 8 is not a message and answers 0.
        EXPECT_EQ(d.AnalyzedWndMessage(c.index, c.wParam, c.lParam), c.index < 8 ? 1 : 0);
        EXPECT_EQ(notices, c.expect);
        EXPECT_EQ(d.GetPndrUIState(), c.stateAfter);
    }
}

TEST_F(PndrDataTest, ConnectionMessageSetsAndClearsReady) {
    data.AnalyzedWndMessage(0, 1, 0);
    EXPECT_TRUE(data.GetPndrStatusFlag(kPndrFlagReady));
    data.AnalyzedWndMessage(0, 2, 0);
    EXPECT_FALSE(data.GetPndrStatusFlag(kPndrFlagReady));
}

// Message 2 carries no data itself: it makes the client fetch the track and the playing station,
// so the fake has to be filled first. The station's index also becomes the list focus. Text
// indexes run from 0 to 2, and 3 gives a null pointer.
TEST_F(PndrDataTest, TrackMessageReadsTrackAndStation) {
    Connected();
    calls.track.texts = {u"Title", u"Artist", u"Album"};
    calls.track.duration = 240;
    calls.playing.name = u"Jazz";
    calls.playing.index = 4;
    data.AnalyzedWndMessage(2, 0, 0);
    EXPECT_EQ(std::u16string(data.GetTrackID3(0)), u"Title");
    EXPECT_EQ(std::u16string(data.GetTrackID3(2)), u"Album");
    EXPECT_EQ(data.GetTrackID3(3), nullptr);
    EXPECT_EQ(data.GetTrackTotalTime(), 240);
    EXPECT_EQ(std::u16string(data.GetActiveStationName()), u"Jazz");
    EXPECT_EQ(data.GetStationFocus(), 4);
    EXPECT_TRUE(data.GetPndrStatusFlag(kPndrFlagNewData));
}

// --- entering, leaving, connecting ---

TEST_F(PndrDataTest, EnteringWithoutAPlayer) {
    data.OnEnterPndrSource();
    EXPECT_EQ(notices, (std::vector<Notice>{{9300, 0, 0}, {9300, 3, 0}}));
    EXPECT_EQ(data.GetPndrUIState(), kPndrStateNoPlayer);
    EXPECT_TRUE(data.GetPndrStatusFlag(kPndrFlagEntered));
    EXPECT_EQ(host.calls, (std::vector<std::string>{"a2dp off", "volume", "function 1", "analog off"}));
    EXPECT_EQ(calls.Count("Connect"), 0u);
}

// With a player present, entering only starts the connection and stays in state 0. The control
// mode is selected once the player reports ready.
TEST_F(PndrDataTest, EnteringWithADetectedPlayerConnectsInPandoraMode) {
    host.detected = true;
    host.area = 1;
    EXPECT_EQ(data.OnEnterPndrSource(), 1);
    EXPECT_EQ(notices, (std::vector<Notice>{{9300, 0, 0}}));
    EXPECT_EQ(calls.Count("Connect"), 1u);
    EXPECT_EQ(calls.lastAcc.name, u"RV310");
    EXPECT_EQ(calls.lastAcc.model, u"TK5807");
    EXPECT_EQ(calls.lastAcc.capabilities & 2u, 0u);
    EXPECT_EQ(calls.lastConnectMode.functionType, 1);
    EXPECT_TRUE(data.GetPndrStatusFlag(kPndrFlagConnecting));
    // The ready message in Pandora mode switches the entered source over.
    data.ReceivediPodReady(5, 0);
    EXPECT_FALSE(data.GetPndrStatusFlag(kPndrFlagConnecting));
    ASSERT_EQ(calls.modes.size(), 1u);
    EXPECT_EQ(calls.modes[0], (platform::docking::SelectedMode{0, 2, 1, 0}));
}

// The wrong mode is noted before the source is entered and must be remembered until then. Entering
// shows the tip and selects no control mode, although the library answers ready.
TEST_F(PndrDataTest, EnteringAReadyPlayerNotInPandoraModeShowsTip13) {
    data.ReceivediPodReady(1, 0);
    EXPECT_TRUE(data.GetPndrStatusFlag(kPndrFlagNotPandoraMode));
    calls.ready = 0;
    data.OnEnterPndrSource();
    EXPECT_EQ(notices, (std::vector<Notice>{{9300, 0, 0}, {9306, 13, 0}}));
    EXPECT_TRUE(calls.modes.empty());
}

TEST_F(PndrDataTest, EnteringAReadyPlayerSelectsPandoraMode) {
    struct EnterCase {
        uint8_t front, ipodControl;
        bool refuse;
        std::vector<std::string> sleeps;
        int answer;
    };
    // The 100 wait happens only for front 16 combined with ipodControl 1; changing either one
    // removes it. A refused mode selection becomes the answer of the whole call.
    const EnterCase cases[] = {
        {16, 1, false, {"sleep 100"}, 1},
        {16, 0, false, {}, 1},
        {22, 1, false, {}, 1},
        {22, 0, true, {}, 0},
    };
    for (const EnterCase& c : cases) {
        FakeDockingCalls dock;
        FakeHost h;
        dock.ready = 0;
        h.front = c.front;
        h.ipodControl = c.ipodControl;
        if (c.refuse) dock.refused.insert("SelectControlMode");
        CPndrData d{&dock, &h};
        EXPECT_EQ(d.OnEnterPndrSource(), c.answer);
        std::vector<std::string> sleeps;
        // rfind with position 0 tests for a prefix, so the other host calls of entering are left
        // out of the comparison.
        for (const auto& call : h.calls)
            if (call.rfind("sleep", 0) == 0) sleeps.push_back(call);
        EXPECT_EQ(sleeps, c.sleeps);
        if (!c.refuse) {
            EXPECT_EQ(dock.modes.at(0), (platform::docking::SelectedMode{0, 2, 1, 0}));
        }
    }
}

TEST_F(PndrDataTest, LeavingReleasesThePlayer) {
    struct ExitCase {
        uint8_t next;
        int ready;
        size_t modes;
        bool a2dp;
    };
    // The player is released with control mode 3 and A2DP is turned on only when the next source
    // is not 16 and the library answers 0 for ready. The client's own flag and state are reset in
    // all three rows.
    const ExitCase cases[] = {{5, 0, 1, true}, {16, 0, 0, false}, {5, 1, 0, false}};
    for (const ExitCase& c : cases) {
        FakeDockingCalls dock;
        FakeHost h;
        dock.ready = c.ready;
        CPndrData d{&dock, &h};
        d.SetPndrStatusFlag(kPndrFlagEntered, true);
        d.SetPndrUIState(kPndrStateNowPlaying);
        EXPECT_EQ(d.OnExitPndrSource(c.next), c.modes == 1 ? 1 : 0);
        EXPECT_FALSE(d.GetPndrStatusFlag(kPndrFlagEntered));
        EXPECT_EQ(d.GetPndrUIState(), kPndrStateEntered);
        ASSERT_EQ(dock.modes.size(), c.modes);
        if (c.modes) {
            EXPECT_EQ(dock.modes[0].controlMode, 3);
        }
        EXPECT_EQ(std::count(h.calls.begin(), h.calls.end(), "a2dp on") == 1, c.a2dp);
    }
}

// The library is reached only when neither the iPod connection nor an earlier attempt is in
// progress, which is why Connect is counted once after three calls.
TEST_F(PndrDataTest, ConnectRefusals) {
    host.ipodConnecting = true;
    EXPECT_EQ(data.OnPndrConnect(1, 0), 0);
    host.ipodConnecting = false;
    EXPECT_EQ(data.OnPndrConnect(1, 0), 1);
    EXPECT_EQ(data.OnPndrConnect(1, 0), 0);  // already connecting
    EXPECT_EQ(calls.Count("Connect"), 1u);
    // Ends the pending attempt. Without this the next call would be turned away as already
    // connecting and never reach the library's refusal.
    data.OnPndrConnect(0, 0);
    calls.refused.insert("Connect");
    EXPECT_EQ(data.OnPndrConnect(1, 0), 0);
    // A failed attempt must not leave the flag set, or every later attempt would be refused.
    EXPECT_FALSE(data.GetPndrStatusFlag(kPndrFlagConnecting));
}

TEST_F(PndrDataTest, DisconnectResetsTheData) {
    Connected();
    calls.track.texts[0] = u"Song";
    data.AnalyzedWndMessage(2, 0, 0);
    // Message 4 delivers the station count as its second argument, so the 17 is known without
    // asking the player.
    data.AnalyzedWndMessage(4, 3, 17);
    EXPECT_EQ(data.GetStationTotal(), 17);
    data.OnPndrConnect(0, 0);
    EXPECT_FALSE(data.GetPndrStatusFlag(kPndrFlagReady));
    EXPECT_EQ(data.GetTrackID3(0), nullptr);
    // Set after the disconnect, so a total of 5 proves a new read and not a value kept from
    // before.
    Stations(5);
    EXPECT_EQ(data.GetStationTotal(), 5);  // unknown again, read from the player
    EXPECT_EQ(data.GetSelectedMode(), (platform::docking::SelectedMode{0, 0, 1, 0}));
}

// --- station list ---

TEST_F(PndrDataTest, OneHundredStationsRefuseANewOneWithTip9) {
    Connected();
    // 100 is the limit: a new station is refused at 100, before the library is asked, and allowed
    // at 99.
    Stations(100);
    EXPECT_EQ(data.OnNewPndrStation(1), 0);
    EXPECT_EQ(Tips(), (std::vector<uint32_t>{9}));
    EXPECT_EQ(calls.Count("PndrCreateNewStation 1"), 0u);
    Stations(99);
    data.OnPndrConnect(0, 0);  // count unknown again
    notices.clear();
    // This succeeds although the disconnect cleared Ready, so creating a station is not tied to
    // that flag.
    EXPECT_EQ(data.OnNewPndrStation(2), 1);
    EXPECT_EQ(calls.Count("PndrCreateNewStation 2"), 1u);
    EXPECT_TRUE(Tips().empty());
}

// When the count can't be read, the limit can't be judged, and the request goes ahead instead of
// showing tip 9.
TEST_F(PndrDataTest, AnUnknownCountDoesNotReadAsFull) {
    calls.refused.insert("GetPndrStationCount");
    EXPECT_EQ(data.OnNewPndrStation(0), 1);
    EXPECT_TRUE(Tips().empty());
}

// Name and flags come from the same read, so asking for the flags of station 3 after its name
// costs nothing. Station 4 replaces it with a second read.
TEST_F(PndrDataTest, StationReadsAreCachedOneItem) {
    Stations(10);
    EXPECT_EQ(std::u16string(data.GetStationItemName(3)), u"Station D");
    EXPECT_EQ(std::u16string(data.GetStationItemName(3)), u"Station D");
    EXPECT_EQ(calls.itemReads, 1);
    EXPECT_EQ(data.GetStationItemFlags(3), 3);
    EXPECT_EQ(calls.itemReads, 1);
    EXPECT_EQ(data.GetStationItemFlags(4), 4);
    EXPECT_EQ(calls.itemReads, 2);
    // Beyond the count the flags are station 0's.
    EXPECT_EQ(data.GetStationItemFlags(50), 0);
    EXPECT_EQ(data.GetStationItemName(50), nullptr);
    // A station-list message drops the cache.
    data.AnalyzedWndMessage(7, 1, 0);
    // Counted from here, since the calls for station 50 may have added reads of their own.
    const int before = calls.itemReads;
    data.GetStationItemName(0);
    EXPECT_EQ(calls.itemReads, before + 1);
}

TEST_F(PndrDataTest, AClaimedReadAboveTheAskedCountIsCut) {
    Stations(10);
    // If the claimed 7 were believed, stations 2 to 8 would count as held after a read of station
    // 2 alone.
    calls.claimRead = 7;
    EXPECT_EQ(std::u16string(data.GetStationItemName(2)), u"Station C");
    // Station 3 was not read: it must be read, not taken from a stale buffer.
    EXPECT_EQ(std::u16string(data.GetStationItemName(3)), u"Station D");
    EXPECT_EQ(calls.itemReads, 2);
}

TEST_F(PndrDataTest, NamesOfThirtyOneCharactersStopThere) {
    PndrStation s;
    s.name = std::u16string(31, u'x');
    calls.stations = {s};
    // 31 characters of two bytes fill bytes 0 to 61, which leaves the encoded name without a
    // terminator. The reader has to stop by length.
    auto bytes = s.Encode();
    EXPECT_EQ(bytes[62], 0);  // index follows the name's last character directly
    EXPECT_EQ(std::u16string(data.GetStationItemName(0)).size(), 31u);
}

// --- album art ---

class PndrArtTest : public PndrDataTest {};

TEST_F(PndrArtTest, ArtIsCopiedWithinBothBuffers) {
    struct ArtCase {
        uint32_t width, height;
        size_t blockSize;
        uint32_t reported;
    };
    // A full picture is 200 x 200 x 4 = 160000 bytes. The rows are an exact fit, sizes 0 and 0
    // with a block for 800 x 480, a block of 40000 that holds only part of the picture, and a
    // reported length far above the picture buffer.
    const ArtCase cases[] = {
        {200, 200, 160000, 160000},
        {0, 0, 800u * 480 * 4, 160000},
        {100, 100, 40000, 160000},
        {200, 200, 160000, 5000000},
    };
    int n = 0;
    for (const ArtCase& c : cases) {
        SCOPED_TRACE(n);
        // Each row gets its own block name, so a block of one size is never opened again with
        // another.
        const std::u16string name = u"pndr_art_" + std::u16string(1, static_cast<char16_t>(u'a' + n++));
        calls.artLength = c.reported;
        // The block as another holder keeps it, with a mark past the picture.
        platform::uiengine::NamedSharedMemory viewer;
        // Opened before drawing and kept open, so that the block outlives the client's own use of
        // it and can be inspected afterwards.
        ASSERT_NE(viewer.Open(name, c.blockSize), platform::uiengine::NamedSharedMemory::Result::Failed);
        std::memset(viewer.Data(), 0x11, viewer.Size());
        ASSERT_EQ(data.DrawAblumArt(name.c_str(), c.width, c.height), 1);
        const size_t art = std::min<size_t>(160000, c.blockSize);
        // Samples the copied range instead of testing every byte; its last byte is checked on its
        // own below, as the step can jump over it.
        for (size_t i = 0; i < art; i += 997) ASSERT_EQ(viewer.Data()[i], 0x5A) << i;
        EXPECT_EQ(viewer.Data()[art - 1], 0x5A);
        if (c.blockSize > art) {
            EXPECT_EQ(viewer.Data()[art], 0x11);
        }
        EXPECT_LE(data.GetAlbumArtLength(), 160000u);
        // The stored length is limited by the picture buffer and not by the block: with the 40000
        // byte block it is still 160000.
        EXPECT_EQ(data.GetAlbumArtLength(), std::min<uint32_t>(c.reported, 160000));
    }
}

// Width may be at most 800 and height at most 480, so each is tried one above its limit with the
// other valid.
TEST_F(PndrArtTest, RefusedSizesAndReads) {
    EXPECT_EQ(data.DrawAblumArt(u"", 200, 200), 0);
    EXPECT_EQ(data.DrawAblumArt(nullptr, 200, 200), 0);
    EXPECT_EQ(data.DrawAblumArt(u"pndr_art_x", 801, 200), 0);
    EXPECT_EQ(data.DrawAblumArt(u"pndr_art_x", 200, 481), 0);
    calls.refused.insert("GetPndrAlbumArtDatas");
    EXPECT_EQ(data.DrawAblumArt(u"pndr_art_x", 200, 200), 0);
}

// A missing window or a count of 7 is refused. With 10 the library receives consecutive ids, from
// 0x821B to 0x8222.
TEST_F(PndrDataTest, RegistrationHandsOverEightIds) {
    EXPECT_EQ(data.PndrMessageRegistor(reinterpret_cast<platform::win::WindowHandle>(1), 0x821B, 7), 0);
    EXPECT_EQ(data.PndrMessageRegistor(nullptr, 0x821B, 10), 0);
    EXPECT_EQ(data.PndrMessageRegistor(reinterpret_cast<platform::win::WindowHandle>(1), 0x821B, 10), 1);
    for (uint32_t i = 0; i < 8; ++i) EXPECT_EQ(calls.initialized.ids[i], 0x821B + i);
}

// An invalid value changes nothing: after state 6 is refused, state 5 remains, and flags 9 and -1
// read as not set.
TEST_F(PndrDataTest, FlagsAndStatesOutsideTheirRangesAreIgnored) {
    data.SetPndrStatusFlag(9, true);
    EXPECT_FALSE(data.GetPndrStatusFlag(9));
    data.SetPndrStatusFlag(-1, true);
    EXPECT_FALSE(data.GetPndrStatusFlag(-1));
    data.SetPndrUIState(5);
    data.SetPndrUIState(6);
    EXPECT_EQ(data.GetPndrUIState(), 5);
}

}  // namespace
