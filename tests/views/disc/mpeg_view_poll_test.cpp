// The disc view's 100 ms poll: its branches by UI state, errors, notices and change bits, and the
// messages each sends.
#include "tests/views/disc/mpeg_view_fixture.h"

namespace {

using Msgs = std::vector<DiscMessage>;

// Each test enters the view with one of the two helpers, sets decoder and view fields directly,
// then ticks. Both helpers clear the recorded host traffic last, so what a test reads was sent by
// its own ticks or calls.
class MpegViewPollTest : public MpegViewFixture {
protected:
    // The view becomes the source before anything is known of the medium, and its screen opens.
    void EnterEmpty() {
        M().FileInit();
        // Zeroed after FileInit, so that no ready, error or touch bit is set when the view enters.
        M().m_dwStatusFlags = 0;
        V().ViewEnter();
        V().OpenView();
        m_host.Clear();
    }
    // The view becomes the source of a ready catalogue, playing file.
    void EnterPlaying(uint16_t file, uint8_t playState = 2, uint8_t media = 2) {
        // Catalogue and play status must be in place before ViewEnter, because a first entry
        // derives the UI state from them: file 3 with play state 4 enters as state 1, the list.
        LoadSmall(media);
        Play(file, playState);
        V().ViewEnter();
        m_host.Clear();
    }
    // One call of UpdateView is one poll tick, so n ticks stand for n times 100 ms without any
    // real waiting.
    void Tick(int n = 1) {
        for (int i = 0; i < n; ++i) V().UpdateView();
    }
    // Keeps the state messages in the order they were sent and drops time, file and list messages,
    // which a tick may send as well.
    Msgs States() const { return m_host.Of(kMpegMsgState); }
};

TEST_F(MpegViewPollTest, NoCatalogueSendsNothing) {
    EnterEmpty();
    Tick(5);
    EXPECT_EQ(m_host.messages, Msgs{});
    EXPECT_EQ(V().m_byUIState, 0);
}

TEST_F(MpegViewPollTest, TheCatalogueReadyOnTheDiscScreenSendsTheDerivedStateOnce) {
    EnterEmpty();
    LoadSmall();
    Play(1);
    Tick();
    // The triple is the message id, the UI state and the list type or sub-code. The second check
    // below runs after three more ticks and still finds one entry, so the state is not sent again.
    EXPECT_EQ(States(), (Msgs{{5400, 5, 0}})) << "an audio file plays: the audio screen";
    EXPECT_EQ(V().m_bShown, 1);
    EXPECT_EQ(m_host.refreshes, std::vector<uint32_t>{5});
    Tick(3);
    EXPECT_EQ(States(), (Msgs{{5400, 5, 0}}));
}

TEST_F(MpegViewPollTest, AwayFromTheDiscScreenNothingIsDerivedUntilTheScreenIsShown) {
    EnterEmpty();
    // Clearing m_bShown and moving to view id 70, which is not one of the disc screens 1, 3 and 4,
    // holds the derivation back although the catalogue is ready.
    V().m_bShown = 0;
    m_host.viewId = 70;
    LoadSmall();
    Play(1);
    Tick(2);
    EXPECT_EQ(States(), Msgs{});
    EXPECT_EQ(V().m_bShown, 0);
    // The view id is all that changes here. The next tick finds the disc screen, sets m_bShown and
    // sends the state it had held back.
    m_host.viewId = 1;
    Tick();
    EXPECT_EQ(V().m_bShown, 1);
    EXPECT_EQ(States(), (Msgs{{5400, 5, 0}}));
}

TEST_F(MpegViewPollTest, ADeferredStateGoesOutOnceOnTheNextTick) {
    EnterEmpty();
    LoadSmall();
    Play(4);  // a video, with CMPEG status bit 0x20 clear
    Tick();
    // The derived state is 3 and bit 0x20 is clear, so UIStateChange sets m_bStateDeferred instead
    // of sending. The second tick sends the message and clears the flag, which keeps later ticks
    // silent.
    EXPECT_EQ(States(), Msgs{});
    EXPECT_EQ(V().m_bStateDeferred, 1);
    Tick();
    EXPECT_EQ(States(), (Msgs{{5400, 3, 2}}));
    EXPECT_EQ(V().m_bStateDeferred, 0);
    Tick(3);
    EXPECT_EQ(States(), (Msgs{{5400, 3, 2}}));
}

TEST_F(MpegViewPollTest, NothingPlayableIsSentOnEveryTick) {
    EnterPlaying(1);
    V().m_byUIState = 5;
    M().m_byDiscNotice = 5;
    Tick(3);
    // Three ticks send three equal messages, unlike a decoder error, which is reported once
    // however long it lasts. The receiver has to accept the repeats.
    EXPECT_EQ(States(), (Msgs{{5400, 4, 10}, {5400, 4, 10}, {5400, 4, 10}}));
    EXPECT_EQ(M().m_byDiscNotice, 0);
}

TEST_F(MpegViewPollTest, ARegionErrorHoldsStateFourUntilTheDiscKeyReportsNoDisc) {
    EnterPlaying(4);
    // With bit 0x20 set UIStateChange does not defer state 3, so the replacement by state 4 below
    // is due to the region error alone.
    M().m_dwStatusFlags |= kMpegTouchActive;
    V().m_byUIState = 3;
    M().m_bRegionError = 1;
    Tick();
    EXPECT_EQ(States(), (Msgs{{5400, 4, 14}}));
    // The decoder's flag is used up by the tick, while the view's own m_bRegionError stays set as
    // the latch. The two share a name but not a lifetime.
    EXPECT_EQ(M().m_bRegionError, 0);
    Tick(3);
    EXPECT_EQ(States(), (Msgs{{5400, 4, 14}})) << "latched: no derive while it lasts";
    // A direct request for state 3 is also turned into 4 with sub-code 14 while the latch is set.
    V().UIStateChange(3, 2);
    EXPECT_EQ(States().back(), (DiscMessage{5400, 4, 14}));
    EXPECT_EQ(V().GetUIState(), 4);

    // Set beforehand so that the check below can see the key handler clear it.
    S().dwSysStatus |= kSysMpegState1;
    m_host.Clear();
    m_host.keyData = 0;
    // Releasing key 31 with key data 0 is the report of no disc. It drops the latch, sends
    // sub-code 11 and sets kMpegDisplayCode, and that error bit is what keeps the following ticks
    // from deriving a state.
    V().KeyHandle(31, kKeyRelease);
    EXPECT_EQ(States(), (Msgs{{5400, 4, 11}}));
    EXPECT_EQ(V().m_bRegionError, 0);
    EXPECT_EQ(V().m_byListType, 0);
    EXPECT_EQ(V().m_bySubCode, kSubNoDisc);
    EXPECT_NE(M().m_dwStatusFlags & kMpegDisplayCode, 0u);
    EXPECT_EQ(S().dwSysStatus & kSysMpegState1, 0u);
    Tick(2);
    EXPECT_EQ(States().size(), 1u) << "state 4 waits while the error bit is set";
}

TEST_F(MpegViewPollTest, ANoDiscStateKeepsItsSubCodeApartFromTheListType) {
    // State 4 (11), then the decoder answers a disc without catalogue: state 3 carries the list type.
    EnterPlaying(1);
    m_host.keyData = 0;
    V().KeyHandle(31, kKeyRelease);
    EXPECT_EQ(States(), (Msgs{{5400, 4, 11}}));
    // Clearing the error bit lets the poll derive again. Media type 1 leads to state 3 without a
    // catalogue, and the touch bit lets that state go out in the same tick.
    M().m_dwStatusFlags &= ~kMpegDisplayCode;
    M().m_dwStatusFlags |= kMpegTouchActive;
    M().m_byMediaType = 1;
    Tick();
    // The second value is list type 0 and not the 11 left from state 4. If the sub-code and the
    // list type shared one field, the old 11 would be sent here.
    EXPECT_EQ(States().back(), (DiscMessage{5400, 3, 0}));
}

TEST_F(MpegViewPollTest, ReEnteringOnlyStopsWinding) {
    // Play states 6 and 7 are the winding ones and queue key 17 on re-entry, while state 2 queues
    // nothing.
    for (uint8_t play : {2, 6, 7}) {
        SCOPED_TRACE(int(play));
        EnterPlaying(1, play);
        // A UI state other than 0 makes the next ViewEnter a re-entry. The event and the cleared
        // time reports are values that a full set-up could change, so finding them untouched shows
        // that it was skipped.
        V().m_byUIState = 5;
        M().m_dwEventFlags = kMpegEventPlayState;
        V().m_bTimeReports = 0;
        V().ViewEnter();
        EXPECT_EQ(TakeKeyCode(), play == 2 ? 0u : 17u);
        EXPECT_EQ(V().m_byUIState, 5);
        EXPECT_EQ(M().m_dwEventFlags, kMpegEventPlayState) << "nothing else is set up again";
        EXPECT_EQ(V().m_bTimeReports, 0);
    }
}

TEST_F(MpegViewPollTest, ParkedPictureAndVideoScreensSendNoTimeOrFile) {
    // Each screen is paired with a file of its own kind: state 3 with the video, file 4, and state
    // 2 with the picture, file 3. The expected result then differs by the parked flag alone.
    struct Case {
        uint8_t state;
        uint16_t file;
        bool parked;
        bool sends;
    };
    for (const Case& c : {Case{3, 4, false, true}, Case{3, 4, true, false}, Case{2, 3, false, true},
                          Case{2, 3, true, false}}) {
        SCOPED_TRACE(testing::Message() << "state " << int(c.state) << (c.parked ? " parked" : ""));
        EnterPlaying(c.file);
        M().m_dwStatusFlags |= kMpegTouchActive;
        V().m_byUIState = c.state;
        SetParked(c.parked);
        M().m_wPlayTime = 12;
        M().m_wTotalTime = 300;
        // The time event leads to the time message and the ID3 event to the file message, so one
        // tick covers both.
        M().m_dwEventFlags = kMpegEventTime | kMpegEventId3;
        m_host.Clear();
        Tick();
        EXPECT_EQ(m_host.Of(kMpegMsgTime).size(), c.sends ? 1u : 0u);
        EXPECT_EQ(m_host.Of(kMpegMsgFile).size(), c.sends ? 1u : 0u);
        if (c.sends) {
            EXPECT_EQ(m_host.Of(kMpegMsgTime)[0], (DiscMessage{5404, 12, 300}));
        }
    }
}

TEST_F(MpegViewPollTest, ErrorStatusOneWithADiscAsksTheMcuOncePerEntry) {
    EnterPlaying(1);
    // The error status counts while this bit is set.
    M().m_dwStatusFlags |= kMpegDisplayCode;
    M().m_byErrorStatus = 1;
    SetDiscPresent(true);
    V().m_byUIState = 5;
    // Empties the MCU queue, so the single pair {172, 0} below comes from the three ticks.
    TakeMcuKeys();
    Tick(3);
    EXPECT_EQ(TakeMcuKeys(), (std::vector<std::pair<uint32_t, uint32_t>>{{172, 0}}));
    EXPECT_EQ(States(), Msgs{});
    // State 0 makes the following ViewEnter a full entry, which allows the MCU request once more.
    // Without it the call would be a re-entry.
    V().m_byUIState = 0;
    V().ViewEnter();
    V().m_byUIState = 5;
    Tick(2);
    EXPECT_EQ(TakeMcuKeys().size(), 1u);
}

TEST_F(MpegViewPollTest, ADecoderErrorIsStateFourThenDerivedOnceItClears) {
    EnterPlaying(1);
    V().m_byUIState = 5;
    M().m_dwStatusFlags |= kMpegDisplayCode;
    M().m_byErrorStatus = 6;
    Tick(3);
    EXPECT_EQ(States(), (Msgs{{5400, 4, 6}}));
    // m_byErrorStatus still holds 6. Clearing the bit is enough to end the error, so the bit
    // decides and not the number.
    M().m_dwStatusFlags &= ~kMpegDisplayCode;
    Tick();
    EXPECT_EQ(States().back(), (DiscMessage{5400, 1, 0})) << "derived again: the list of the playing file";
}

TEST_F(MpegViewPollTest, PlayStateAndModeChangesReachTheLayout) {
    EnterPlaying(3, 4);  // a picture, stopped: the list
    ASSERT_EQ(V().m_byUIState, 1);
    M().m_dwStatusFlags |= kMpegTouchActive;
    M().m_byPlayState = 2;
    M().m_dwEventFlags |= kMpegEventPlayState;
    Tick();
    // The state message goes out before the play state, so the layout changes screen before it is
    // told what is playing there.
    EXPECT_EQ(m_host.messages, (Msgs{{5400, 2, 0}, {5405, 2, 0}}));
    EXPECT_EQ(V().m_byUIState, 2);
    EXPECT_EQ(M().m_dwEventFlags & kMpegEventPlayState, 0u);

    EnterPlaying(1);
    V().m_byUIState = 5;
    // Previous mode 0 and new mode 2 differ, and the tick answers the change with two messages,
    // 5406 first and then 5410.
    M().m_byPrevPlayMode = 0;
    M().m_byPlayMode = 2;
    M().m_dwEventFlags |= kMpegEventPlayMode;
    Tick();
    EXPECT_EQ(m_host.messages, (Msgs{{5406, 2, 0}, {5410, 2, 2}}));
}

TEST_F(MpegViewPollTest, TheTimeReportStepsOnceAndUsesTheDiscTimeWithoutCatalogue) {
    // The three rows show a step from 10 to 11, a step held at the total (200 of 200 stays 200),
    // and media type 4 sending the disc total 2500 in place of the file total 100.
    struct Case {
        uint8_t media;
        bool step;
        uint16_t time, total, discTotal;
        DiscMessage sent;
    };
    for (const Case& c :
         {Case{2, true, 10, 200, 999, {5404, 11, 200}}, Case{2, true, 200, 200, 0, {5404, 200, 200}},
          Case{4, false, 5, 100, 2500, {5404, 5, 2500}}}) {
        SCOPED_TRACE(int(c.media));
        EnterPlaying(1, 2, c.media);
        V().m_byUIState = 5;
        V().m_bTimeStep = c.step;
        M().m_wPlayTime = c.time;
        M().m_wTotalTime = c.total;
        M().m_wDiscTotalTime = c.discTotal;
        M().m_dwEventFlags = kMpegEventTime;
        Tick();
        EXPECT_EQ(m_host.Of(kMpegMsgTime), Msgs{c.sent});
        EXPECT_EQ(V().m_bTimeStep, 0);
    }
    EnterPlaying(1);
    V().m_byUIState = 5;
    V().m_bTimeReports = 0;
    M().m_dwEventFlags = kMpegEventTime;
    Tick();
    EXPECT_EQ(m_host.Of(kMpegMsgTime), Msgs{}) << "time reports off while the progress bar is held";
    // The event is cleared although nothing was sent, so no old time report is left waiting for
    // the moment reports are switched on again.
    EXPECT_EQ(M().m_dwEventFlags & kMpegEventTime, 0u);
}

TEST_F(MpegViewPollTest, TheKeypadMenuOnlyReportsTheFile) {
    EnterPlaying(1);
    V().m_byUIState = 5;
    S().dwMpuStatus |= kMpuKeyPadMenu;
    M().m_bFileInfoChanged = 1;
    // The play-state event is pending too, but with the keypad menu bit set the tick sends the
    // file message alone, built from m_wCurFileNo and m_wFileCount.
    M().m_dwEventFlags = kMpegEventPlayState;
    V().m_wCurFileNo = 4;
    V().m_wFileCount = 9;
    m_host.miniWinShown = 1;
    Tick();
    EXPECT_EQ(m_host.messages, (Msgs{{5403, 4, 9}}));
    EXPECT_EQ(M().m_bFileInfoChanged, 0);
    EXPECT_EQ(m_host.refreshes, std::vector<uint32_t>{5});
}

TEST_F(MpegViewPollTest, ARequestedListPageIsReportedOnceItArrives) {
    EnterPlaying(1);
    V().m_byUIState = 1;
    V().m_bListRequested = 1;
    // An event that would normally send a message. It stays unreported as long as the requested
    // page is outstanding.
    M().m_dwEventFlags = kMpegEventPlayState;
    Tick();
    EXPECT_EQ(m_host.messages, Msgs{}) << "waiting for the page: nothing else this tick";
    M().m_wListPageStart = 0;
    M().m_dwEventFlags |= kMpegEventListData;
    Tick();
    // The values are the number of sub-folders and the number of all entries, so 1 and 3 leave two
    // files.
    EXPECT_EQ(m_host.messages, (Msgs{{5402, 1, 3}})) << "one sub-folder and two files in \"Rock\"";
    EXPECT_EQ(V().m_bListRequested, 0);
    Tick();
    EXPECT_EQ(m_host.Of(kMpegMsgListPage).size(), 1u);
}

TEST_F(MpegViewPollTest, TheAudioListFollowsThePlayingFileIntoItsFolder) {
    EnterPlaying(0);  // the root's file: the list of the root
    V().m_byUIState = 1;
    ASSERT_EQ(V().m_wCurFolder, 0);
    Play(2);  // b.wma in "Rock"
    M().m_dwEventFlags = kMpegEventId3;
    Tick();
    // The folder message comes before the file message, so the layout already has the new folder's
    // counts when the file is named.
    EXPECT_EQ(m_host.messages, (Msgs{{5401, 1, 3}, {5403, 1, 0xFFFFFFFF}}));
    EXPECT_EQ(V().m_wCurFolder, 1);
    EXPECT_EQ(M().m_dwEventFlags, 0u);
}

TEST_F(MpegViewPollTest, TheDecoderPictureComesAndGoesWithBit19) {
    EnterPlaying(4);
    M().m_dwStatusFlags |= kMpegTouchActive;
    V().m_byUIState = 3;
    S().dwSysStatus |= kSysMpegState1;
    Tick();
    // State 6 replaces 3 while the system bit is set and keeps list type 2, so clearing the bit
    // leads back to the video screen.
    EXPECT_EQ(States(), (Msgs{{5400, 6, 2}}));
    S().dwSysStatus &= ~kSysMpegState1;
    Tick();
    EXPECT_EQ(States(), (Msgs{{5400, 6, 2}, {5400, 3, 2}}));
}

TEST_F(MpegViewPollTest, TheSelectionHoldAndThePreviewCountDown) {
    EnterPlaying(1);
    V().m_byUIState = 5;
    V().m_bSelectHold = 1;
    V().m_bPreview = 1;
    // Both countdowns run on the same ticks. The hold ends on tick 32, and 199 - 32 = 167 further
    // ticks bring the total to 199, one short of the preview's end at 200.
    V().m_wPreviewTicks = 200;
    Tick(31);
    EXPECT_EQ(V().m_bSelectHold, 1);
    Tick();
    EXPECT_EQ(V().m_bSelectHold, 0) << "the tick after 31 ends the hold";
    Tick(199 - 32);
    EXPECT_EQ(V().m_bPreview, 1);
    Tick();
    EXPECT_EQ(V().m_bPreview, 0) << "20 s of ticks";
}

}  // namespace
