// The disc view's UI state: UIStateChange's four rules, DeriveUIState from the catalogue and the
// play status, and GetUIState under a latched region error.
#include <string>

#include "tests/views/disc/mpeg_view_fixture.h"

namespace {

using Msgs = std::vector<DiscMessage>;

// Needs no set-up of its own. The rows of a table run on one view after another, so each loop
// first resets the fields that an earlier row may have changed.
class MpegViewStateTest : public MpegViewFixture {};

TEST_F(MpegViewStateTest, UIStateChangeSendsDefersOrReplacesTheState) {
    // The request is state and sub; the fields up to playing describe the situation it meets, and
    // sent, uiState and deferred are the expected outcome.
    struct Case {
        const char* name;
        uint8_t state, sub;
        bool regionError = false;
        uint8_t defaultView = 1;
        bool touchBit = false;  // CMPEG status bit 0x20
        bool discPresent = false;
        uint16_t playing = 4;  // d.avi, a video
        Msgs sent;
        uint8_t uiState;  // afterwards
        uint8_t deferred = 0;
    };
    // clang-format off
    const Case cases[] = {
        {"a region error turns every state into 4 (14)", 3, 2, true, 1, true, false, 4, {{5400, 4, 14}}, 4},
        {"a region error keeps state 4 itself", 4, 11, true, 1, false, false, 4, {{5400, 4, 11}}, 0},
        {"the region error is the disc's only", 3, 2, true, 3, true, false, 4, {{5400, 3, 2}}, 0},
        {"state 4 with sub 1 and a disc present is idle", 4, 1, false, 1, false, true, 4, {{5400, 0, 0}}, 0},
        {"state 4 with sub 1 without a disc", 4, 1, false, 1, false, false, 4, {{5400, 4, 1}}, 0},
        {"state 3 equal to the derived state waits a tick", 3, 2, false, 1, false, false, 4, {}, 3, 1},
        {"state 2 derived as 3 sends the derived state", 2, 1, false, 1, false, false, 4, {{5400, 3, 1}}, 3},
        {"state 3 with bit 0x20 goes out as asked", 3, 2, false, 1, true, false, 4, {{5400, 3, 2}}, 0},
        {"state 5 goes out as asked", 5, 0, false, 1, false, false, 1, {{5400, 5, 0}}, 0},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LoadSmall();
        // The playing file decides the derived state that UIStateChange compares with the request.
        // d.avi derives as 3, so with bit 0x20 clear a request for 3 waits a tick, while a request
        // for 2 is sent as 3 with its own sub-code 1.
        Play(c.playing);
        Bit(M().m_dwStatusFlags, kMpegTouchActive, c.touchBit);
        SetDiscPresent(c.discPresent);
        m_host.defaultView = c.defaultView;
        V().m_bRegionError = c.regionError;
        // Starting from 0 shows whether the call stores a state. Where a state such as 5 was sent
        // and 0 is expected afterwards, the call has sent it without storing it.
        V().m_byUIState = 0;
        V().m_bStateDeferred = 0;
        m_host.Clear();

        V().UIStateChange(c.state, c.sub);

        EXPECT_EQ(m_host.messages, c.sent);
        EXPECT_EQ(V().m_byUIState, c.uiState);
        EXPECT_EQ(V().m_bStateDeferred, c.deferred);
    }
}

TEST_F(MpegViewStateTest, DeriveUIStateFollowsTheErrorTheCatalogueAndThePlayingFile) {
    // Fields up to viewId are the input, the last line is the expected outcome. entries counts
    // sub-folders and files together, and fileNo is a row among them: file 2, b.wma, comes after
    // "Live" and a.mp3 in "Rock" and is row 2.
    struct Case {
        const char* name;
        uint32_t status;
        uint8_t error = 0;
        bool discPresent = false;
        uint8_t media = 2;
        uint16_t playing = 1;
        uint8_t playState = 2;
        uint8_t viewId = 1;
        uint8_t state, listType, subCode, folder, folders, entries, fileNo;
    };
    constexpr uint32_t kReady = kMpegCatalogueReady;
    // clang-format off
    const Case cases[] = {
        {"a decoder error is state 4 with its status", kReady | kMpegDisplayCode, 3, false, 2, 1, 2, 1,
         4, 0, 3, 0, 0, 0, 0},
        {"error 1 with a disc present is idle", kReady | kMpegDisplayCode, 1, true, 2, 1, 2, 1, 0, 0, 0, 0, 0, 0, 0},
        {"no catalogue yet", 0, 0, false, 2, 1, 2, 1, 0, 0, 0, 0, 0, 0, 0},
        {"not on a disc screen", kReady, 0, false, 2, 1, 2, 5, 0, 0, 0, 0, 0, 0, 0},
        {"a DVD has no catalogue: video", kReady, 0, false, 1, 1, 2, 1, 3, 0, 0, 0, 0, 0, 0},
        {"an audio file playing: its folder's list", kReady, 0, false, 2, 2, 2, 3, 1, 0, 0, 1, 1, 3, 2},
        {"a picture playing", kReady, 0, false, 2, 3, 2, 4, 2, 1, 0, 1, 0, 1, 0},
        {"a video playing", kReady, 0, false, 7, 5, 2, 1, 3, 2, 0, 2, 0, 2, 1},
        {"a stopped video is the list", kReady, 0, false, 6, 4, 4, 1, 1, 2, 0, 2, 0, 2, 0},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LoadSmall(c.media);
        Play(c.playing, c.playState);
        // Assigned after LoadSmall and as a whole, so a row can take away the ready bit although a
        // catalogue was loaded.
        M().m_dwStatusFlags = c.status;
        M().m_byErrorStatus = c.error;
        // All four events are pending before the call. A derivation that gets through clears three
        // of them and keeps the play-state event for the poll to report.
        M().m_dwEventFlags = kMpegEventId3 | kMpegEventListData | kMpegEventTime | kMpegEventPlayState;
        SetDiscPresent(c.discPresent);
        m_host.viewId = c.viewId;
        V().m_byListType = V().m_bySubCode = 0;
        // Zeroed so that a row in which nothing is derived shows zeros and not the folder of the
        // row before.
        V().m_wCurFolder = V().m_wFolderCount = V().m_wFileCount = V().m_wCurFileNo = 0;

        V().DeriveUIState();

        EXPECT_EQ(V().m_byUIState, c.state);
        EXPECT_EQ(V().m_byListType, c.listType);
        EXPECT_EQ(V().m_bySubCode, c.subCode);
        EXPECT_EQ(V().m_wCurFolder, c.folder);
        EXPECT_EQ(V().m_wFolderCount, c.folders);
        EXPECT_EQ(V().m_wFileCount, c.entries);
        EXPECT_EQ(V().m_wCurFileNo, c.fileNo);
        EXPECT_EQ(V().m_wFocus, c.fileNo);
        const bool discScreen = c.viewId == 1 || c.viewId == 3 || c.viewId == 4;
        // The events are cleared only when the catalogue is ready, no error is shown and a disc
        // screen is open. An early end leaves them pending, so no change is lost while the view
        // waits.
        const bool cleared = (c.status & kMpegCatalogueReady) && !(c.status & kMpegDisplayCode) && discScreen;
        EXPECT_EQ(M().m_dwEventFlags,
                  cleared ? kMpegEventPlayState
                          : kMpegEventId3 | kMpegEventListData | kMpegEventTime | kMpegEventPlayState);
        EXPECT_TRUE(m_host.messages.empty()) << "deriving sends nothing";
    }
}

TEST_F(MpegViewStateTest, TheDerivedListStartKeepsTheFocusVisible) {
    std::vector<CatalogueFile> files;
    // Twenty files in the root and no sub-folder, so the file number equals the row in the list.
    for (int i = 0; i < 20; ++i) files.push_back({0, 2, u"t" + std::u16string(1, char16_t(u'a' + i))});
    Load({{0xFFFF, u"/"}}, files);
    Play(5);
    V().DeriveUIState();
    EXPECT_EQ(V().m_wCurFileNo, 5);
    EXPECT_EQ(V().m_wListStart, 4) << "the focused entry counted from 1 starts the window";
    Play(19);
    V().DeriveUIState();
    // The start is limited to 20 - 6 = 14, so rows 14 to 19 fill the window and the last file is
    // still visible.
    EXPECT_EQ(V().m_wListStart, 14) << "the last window of six rows";
}

TEST_F(MpegViewStateTest, GetUIStateAnswersARegionErrorAsFourOnTheDiscOnly) {
    struct Case {
        uint8_t state;
        uint8_t defaultView;
        bool regionError;
        uint8_t answer;
    };
    // The latch changes state 3 alone, and only with default view 1: states 2 and 5 pass through,
    // and so does state 3 with default view 3.
    for (const Case& c : {Case{3, 1, true, 4}, Case{2, 1, true, 2}, Case{5, 1, true, 5}, Case{3, 3, true, 3},
                          Case{3, 1, false, 3}}) {
        SCOPED_TRACE(testing::Message() << int(c.state) << " on " << int(c.defaultView));
        V().m_byUIState = c.state;
        V().m_bRegionError = c.regionError;
        m_host.defaultView = c.defaultView;
        EXPECT_EQ(V().GetUIState(), c.answer);
        // The getter writes its answer back, so calling it can change the state that later code
        // reads.
        EXPECT_EQ(V().m_byUIState, c.answer) << "the answer is stored";
    }
}

TEST_F(MpegViewStateTest, RefreshMiniWinFlagsTheSourcesKind) {
    // Source 1 refreshes window kind 5, sources 3 and 4 share kind 2, and source 5 refreshes
    // nothing.
    for (auto [source, kinds] :
         {std::pair<uint8_t, std::vector<uint32_t>>{1, {5}}, {3, {2}}, {4, {2}}, {5, {}}}) {
        m_host.Clear();
        m_host.defaultView = source;
        V().RefreshMiniWin();
        EXPECT_EQ(m_host.refreshes, kinds) << int(source);
    }
}

TEST_F(MpegViewStateTest, ReadOutsReadTheDecoder) {
    LoadSmall(6);
    M().m_byMenuState = 1;
    M().m_byPlayMode = 0x13;
    M().m_byPlayState = 7;
    M().m_byPlaySubState = 3;
    EXPECT_EQ(V().GetCurMediaType(), 6);
    EXPECT_EQ(V().GetMenuState(), 1);
    EXPECT_EQ(V().GetPlayMode(), 0x13);
    // The play state is in the upper 16 bits and the sub-state in the lower, so 7 and 3 give
    // 0x70003. A caller has to shift before comparing with a plain play state.
    EXPECT_EQ(V().GetPlayState(), 7u << 16 | 3u);
}

}  // namespace
