// The disc view's life cycle (enter, open, close, exit, audio hand-over) and the layout's buttons
// (UIKeyAction).
#include <atomic>
#include <thread>

#include "platform/os/fake_clock.h"
#include "tests/views/disc/fake_sleep_clock.h"
#include "tests/views/disc/mpeg_view_fixture.h"

namespace {

using Msgs = std::vector<DiscMessage>;

// Runs the life-cycle tests on the small catalogue, so each case starts with the same folders and
// files and only has to set the view and decoder state it depends on.
class MpegViewLifeTest : public MpegViewFixture {
protected:
    void SetUp() override {
        // The base set-up comes first and the catalogue is loaded on top of it; a test that needs
        // a playing file calls Play itself.
        MpegViewFixture::SetUp();
        LoadSmall();
    }
};

TEST_F(MpegViewLifeTest, EnteringSetsTheViewUpFromScratch) {
    // From here to the call everything ViewEnter must reset gets a value it may not keep. A field
    // left at its default would pass even if ViewEnter never touched it.
    Play(1);
    V().m_byUIState = 0;
    V().m_bPreview = V().m_bSelectHold = V().m_bStateDeferred = V().m_bListRequested = V().m_bTimeStep = 1;
    V().m_wSelectedFile = 3;
    V().m_bTimeReports = 0;
    V().m_VideoFlags[6] = 1;
    M().m_dwEventFlags = kMpegEventPlayState | kMpegEventPlayMode | kMpegEventTime;
    M().m_dwAuxFlags = 9;
    M().m_bPlayNotice = M().m_byDiscNotice = M().m_bMiniWinRefresh = 1;
    M().m_szID3[2][0] = u'x';
    V().ViewEnter();
    // The five flags were each set to 1, so a sum of 0 shows in one check that all of them were
    // cleared.
    EXPECT_EQ(
        V().m_bPreview + V().m_bSelectHold + V().m_bStateDeferred + V().m_bListRequested + V().m_bTimeStep,
        0);
    EXPECT_EQ(V().m_wSelectedFile, 0xFFFF);
    EXPECT_EQ(V().m_bTimeReports, 1);
    EXPECT_EQ(V().m_bShown, 1);
    EXPECT_EQ(V().m_bErrorKeyArmed, 1u);
    EXPECT_EQ(V().GetVideoFlag(6), 0);
    EXPECT_EQ(M().m_dwEventFlags, 0u) << "play state and mode cleared here, the rest by the derive";
    EXPECT_EQ(M().m_dwAuxFlags + M().m_bPlayNotice + M().m_byDiscNotice + M().m_bMiniWinRefresh, 0u);
    EXPECT_EQ(M().m_szID3[2][0], 0);
    // State 0 was set above and file 1 is audio, so entering works out the list state, 1, by
    // itself. The empty message list below shows that the layout is not told at this point.
    EXPECT_EQ(V().m_byUIState, 1) << "derived, without a message";
    EXPECT_EQ(m_host.messages, Msgs{});
}

// OpenView reports the state with 5400 and adds 5411 only once the catalogue is ready. Key 17 goes
// out in just one row: previous view 94 with play state 3. Coming back from view 15 while playing
// sends no key.
TEST_F(MpegViewLifeTest, OpenViewSendsTheStateAndTheCatalogue) {
    struct Case {
        const char* name;
        bool ready;
        uint8_t state;
        uint8_t previous;
        uint8_t playState;
        Msgs sent;
        uint32_t key;
    };
    for (const Case& c :
         {Case{"nothing yet", false, 0, 5, 2, {{5400, 0, 0}}, 0},
          Case{"the audio screen", true, 5, 5, 2, {{5400, 5, 0}, {5411, 1, 0}}, 0},
          Case{"back from display off, paused", true, 5, 94, 3, {{5400, 5, 0}, {5411, 1, 0}}, 17},
          Case{"back from the telephone, playing", true, 5, 15, 2, {{5400, 5, 0}, {5411, 1, 0}}, 0}}) {
        SCOPED_TRACE(c.name);
        Bit(M().m_dwStatusFlags, kMpegCatalogueReady, c.ready);
        M().m_byPlayState = c.playState;
        V().m_byUIState = c.state;
        m_host.prevDefaultView = c.previous;
        m_host.Clear();
        // Drops a key left by the previous row; otherwise the paused row's 17 could be taken for
        // the key of the row after it.
        TakeKey();
        V().OpenView();
        EXPECT_EQ(m_host.messages, c.sent);
        EXPECT_EQ(TakeKeyCode(), c.key);
    }
}

TEST_F(MpegViewLifeTest, CloseViewEndsWindingAndViewExitResetsTheState) {
    // Play state 6 is a winding state, so closing sends key 17 with a key beep. With play state 2
    // further down, the same call sends nothing.
    M().m_byPlayState = 6;
    V().m_byUIState = 3;
    V().CloseView();
    EXPECT_EQ(TakeKeyCode(), 17u);
    EXPECT_EQ(m_host.beeps, std::vector<uint8_t>{0});
    M().m_byPlayState = 2;
    V().CloseView();
    EXPECT_EQ(TakeKeyCode(), 0u);

    // The rear source decides whether leaving clears kSysMpegState1: 0 and 3 clear it, 1 keeps it.
    // The view's own state returns to 0 in all three cases.
    for (auto [rear, cleared] : {std::pair<uint8_t, bool>{0, true}, {3, true}, {1, false}}) {
        S().byRearSource = rear;
        S().dwSysStatus |= kSysMpegState1;
        V().m_byUIState = 3;
        V().ViewExit();
        EXPECT_EQ((S().dwSysStatus & kSysMpegState1) == 0, cleared) << int(rear);
        EXPECT_EQ(V().m_byUIState, 0);
    }
}

TEST_F(MpegViewLifeTest, AudioOffPausesAndResumesByPlayState) {
    // With ctrl 1, play state 2 needs one key 17, states 3 and 4 need none, and the winding states
    // 6 and 7 need two. With ctrl 0, states 3, 4 and 6 get one key and state 2 none. Ctrl 2 does
    // nothing. With the menu state at 1, media types 1 and 3 send no key, while type 6 still does.
    struct Case {
        uint32_t ctrl;
        uint8_t playState;
        uint8_t media;
        uint8_t menu;
        std::vector<uint32_t> keys;
    };
    // clang-format off
    const Case cases[] = {
        {1, 2, 2, 0, {17}}, {1, 3, 2, 0, {}}, {1, 4, 2, 0, {}}, {1, 6, 2, 0, {17, 17}}, {1, 7, 2, 0, {17, 17}},
        {0, 3, 2, 0, {17}}, {0, 4, 2, 0, {17}}, {0, 6, 2, 0, {17}}, {0, 2, 2, 0, {}},
        {1, 2, 1, 1, {}}, {0, 3, 3, 1, {}}, {1, 2, 6, 1, {17}}, {2, 2, 2, 0, {}},
    };
    // clang-format on
    FakeSleepClock clock(&M());
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "ctrl " << c.ctrl << " play " << int(c.playState) << " media " << int(c.media));
        M().m_byPlayState = c.playState;
        M().m_byMediaType = c.media;
        M().m_byMenuState = c.menu;
        V().m_byUIState = 5;
        // The clock outlives the single case, so its recorded waits are emptied before each call.
        clock.waits.clear();
        TakeKey();
        EXPECT_EQ(V().AudioOffProc(c.ctrl), 0);
        std::vector<uint32_t> keys;
        // The request word holds one key at a time, so a key sent before a wait is read from the
        // clock's record and the last one from the word. Play state 6 gives 17 from the wait and
        // 17 from the word, which makes {17, 17}; play state 2 has no wait and gives {17}.
        for (const auto& w : clock.waits) keys.push_back(uint32_t(w.key));
        if (uint32_t k = TakeKeyCode()) keys.push_back(k);
        EXPECT_EQ(keys, c.keys);
        if (c.keys.size() == 2) {
            // Two keys need exactly one pause of 1500 ms between them, with the first 17 already
            // sent when the pause begins.
            EXPECT_EQ(clock.waits, (std::vector<FakeSleepClock::Wait>{{1500, 17}}));
        }
    }
}

TEST_F(MpegViewLifeTest, TheWindWaitHoldsNoLock) {
    // This clock moves only through Advance, so the waiting thread stays in its pause while the
    // locks are tried.
    platform::os::ScopedFakeClock clock;
    M().m_byPlayState = 6;
    V().m_byUIState = 5;
    // Written by the worker and read by the test's loop without a lock, hence atomic.
    std::atomic<bool> done{false};
    std::thread main([&] {
        V().AudioOffProc(1);
        done = true;
    });
    // The request word as the decoder link would read it, under the catalogue's lock.
    auto pending = [this] {
        // Taking the lock is part of the check: if the worker slept while holding it, this call
        // would block, because nobody would advance the clock. The low byte holds the kind of
        // request, 3 for a key.
        platform::os::LockGuard guard(M().m_csLock);
        return M().m_dwUserRequest & 0xFF;
    };
    // The first key goes out before the wait.
    for (int i = 0; i < 5000 && pending() != 3; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    bool cataloguePassed = false;
    bool protocolPassed = false;
    {
        platform::os::LockGuard guard(M().m_csLock);
        ASSERT_EQ(M().m_dwUserRequest & 0xFF, 3u);
        // Takes the first key as the link would. With the word at 0, a later 3 can only be the
        // second key.
        M().m_dwUserRequest = 0;
        cataloguePassed = true;
    }
    // TryEnter returns at once, so a lock held through the wait shows up as a failed expectation
    // and not as a hang. Leave is called only when the lock was obtained.
    if (pSystemData->m_pProtocol->m_csLock.TryEnter()) {
        protocolPassed = true;
        pSystemData->m_pProtocol->m_csLock.Leave();
    }
    EXPECT_TRUE(cataloguePassed);
    EXPECT_TRUE(protocolPassed);
    uint32_t advanced = 0;
    while (!done) {
        // Before 1.5 s have passed the second key cannot be out; after that the waiting thread may
        // send it at any moment before it reports done.
        if (advanced < 1500) {
            EXPECT_EQ(pending(), 0u) << "the second key only after the wait";
        }
        // Fifteen steps of 100 ms reach the 1500 ms of the wait. The short real sleep after each
        // step lets the worker run, since fake time alone does not schedule it.
        clock->Advance(100);
        advanced += 100;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        ASSERT_LT(advanced, 1000000u);
    }
    // The join comes before the last key is read, so the worker can no longer write to the request
    // word.
    main.join();
    EXPECT_GE(advanced, 1500u);
    EXPECT_EQ(TakeKeyCode(), 17u);
}

TEST_F(MpegViewLifeTest, UIKeyActionButtons) {
    // Each row gives the action, its value, the view state, and then the expected key, messages,
    // beeps and answer. Value 0xFFFFFFFF silences the beep but not the key. An action that does
    // nothing in the current state still beeps and answers 1; only going up at the root answers 0
    // with the error beep.
    struct Case {
        const char* name;
        uint32_t action;
        uint32_t value;
        uint8_t state;
        uint32_t key;
        Msgs sent;
        std::vector<uint8_t> beeps;
        BOOL answer;
    };
    const std::vector<uint8_t> key{0}, error{1}, none{};
    // clang-format off
    const Case cases[] = {
        {"play in the list", 0, 0, 1, 17, {}, key, 1},
        {"play on the video", 1, 0, 3, 17, {}, key, 1},
        {"play on the picture is refused but beeps", 0, 0, 2, 0, {}, key, 1},
        {"previous", 2, 0, 5, 21, {{5410, 1, 0}}, key, 1},
        {"next", 3, 0, 5, 20, {{5410, 0, 0}}, key, 1},
        {"forward", 4, 0, 5, 22, {}, key, 1},
        {"rewind", 5, 0, 5, 23, {}, key, 1},
        {"stop", 6, 0, 0, 19, {}, key, 1},
        {"repeat", 10, 0, 5, 27, {}, key, 1},
        {"audio", 9, 0, 5, 29, {}, key, 1},
        {"7 without winding", 7, 0, 5, 30, {}, key, 1},
        {"stop without a beep", 6, 0xFFFFFFFF, 5, 19, {}, none, 1},
        {"up at the root", 11, 0, 1, 0, {}, error, 0},
        {"up from the audio screen goes back to the list", 11, 0, 5, 0, {{5400, 1, 0}}, key, 1},
        {"an action without a row", 16, 0, 5, 0, {}, key, 1},
        {"subtitle on the video", 19, 0, 3, 54, {}, key, 1},
        {"angle in the list does nothing", 20, 0, 1, 0, {}, key, 1},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Play(1);
        M().m_dwStatusFlags |= kMpegTouchActive;
        V().m_byUIState = c.state;
        // Starts each row at the root, which the row that goes up from the list relies on.
        V().m_wCurFolder = 0;
        m_host.Clear();
        TakeKey();
        EXPECT_EQ(V().UIKeyAction(c.action, c.value), c.answer);
        EXPECT_EQ(TakeKeyCode(), c.key);
        EXPECT_EQ(m_host.messages, c.sent);
        EXPECT_EQ(m_host.beeps, c.beeps);
    }
}

// While winding, action 7 first sends 17, waits 1500 ms and only then sends its own key 30.
// Without winding, as in the table above, 30 goes out directly.
TEST_F(MpegViewLifeTest, UIKeyActionSevenPlaysThenWaitsWhileWinding) {
    FakeSleepClock clock(&M());
    M().m_byPlayState = 8;
    EXPECT_EQ(V().UIKeyAction(7, 0), 1);
    EXPECT_EQ(clock.waits, (std::vector<FakeSleepClock::Wait>{{1500, 17}}));
    EXPECT_EQ(TakeKeyCode(), 30u);
}

TEST_F(MpegViewLifeTest, TheKeypadMenuBitFollowsActionsEightAndEleven) {
    EXPECT_EQ(V().UIKeyAction(8, 0), 1);
    EXPECT_NE(S().dwMpuStatus & kMpuKeyPadMenu, 0u);
    m_host.Clear();
    // At the root, action 11 would normally be refused. It answers 1 here because the keypad menu
    // is open and is closed in place of going up a folder.
    EXPECT_EQ(V().UIKeyAction(11, 0xFFFFFFFF), 1);
    EXPECT_EQ(S().dwMpuStatus & kMpuKeyPadMenu, 0u);
    EXPECT_EQ(m_host.beeps, std::vector<uint8_t>{}) << "ends the keypad menu without a beep";
}

TEST_F(MpegViewLifeTest, ChoosingAnEntryHoldsTheSelectionAndPlaysTheFile) {
    Play(0);
    V().m_byUIState = 1;
    V().SetFolder(1, 0);  // "Rock": "Live", then a.mp3 and b.wma
    ASSERT_EQ(V().m_wFolderCount, 1);
    // Entry 0 is the sub-folder, so entry 2 is the second file, b.wma, which is file 2 of the
    // catalogue and the last number in the key.
    EXPECT_EQ(V().UIKeyAction(13, 2), 1);
    EXPECT_EQ(TakeKey(), (DecoderKey{241, 1, 2}));
    EXPECT_EQ(V().m_bSelectHold, 1);
    EXPECT_EQ(V().m_bSelectPending, 1);
    EXPECT_EQ(V().m_wSelectedFile, 2);

    // Cleared by hand so that the refused choice below can be seen to leave it alone.
    V().m_bSelectPending = 0;
    m_host.Clear();
    EXPECT_EQ(V().UIKeyAction(13, 3), 0) << "no such entry";
    EXPECT_EQ(TakeKey(), std::nullopt);
    EXPECT_EQ(V().m_bSelectPending, 0);
    EXPECT_EQ(m_host.beeps, std::vector<uint8_t>{1});

    EXPECT_EQ(V().UIKeyAction(13, 0), 1) << "the sub-folder";
    EXPECT_EQ(V().m_wCurFolder, 3);
}

TEST_F(MpegViewLifeTest, StepFolderAndRootAndUp) {
    Play(1);
    V().m_byUIState = 1;
    V().m_byListType = 0;
    V().SetFolder(1, 0);
    EXPECT_EQ(V().UIKeyAction(15, 1), 1);
    EXPECT_EQ(TakeKey(), (DecoderKey{241, 1, 6})) << "the next folder with audio is \"Live\"";
    EXPECT_EQ(V().m_wCurFolder, 3);
    m_host.Clear();
    EXPECT_EQ(V().UIKeyAction(11, 0), 1);
    EXPECT_EQ(V().m_wCurFolder, 1);
    // The message carries the folder's sub-folder count and its total: one sub-folder plus two
    // files makes 3 entries.
    EXPECT_EQ(m_host.Of(kMpegMsgFolder), (Msgs{{5401, 1, 3}}));
    EXPECT_EQ(V().UIKeyAction(12, 0), 1);
    EXPECT_EQ(V().m_wCurFolder, 0);
    EXPECT_EQ(V().UIKeyAction(15, 1), 1);
    EXPECT_EQ(TakeKey(), (DecoderKey{241, 1, 1}));
    V().SetFolder(3, 0);
    EXPECT_EQ(V().UIKeyAction(15, 1), 1) << "no next folder: nothing";
    EXPECT_EQ(TakeKey(), std::nullopt);
}

TEST_F(MpegViewLifeTest, ShowingThePlayingFolderEntersTheAudioScreen) {
    Play(2);
    V().m_byUIState = 1;
    V().m_byLastListType = 2;
    V().SetFolder(0, 0);
    // The playing folder must be worked out again from file 2, which lies in folder 1 as its
    // second file; that gives position 1 of 2.
    M().m_wPlayFolder = 0;  // stale
    M().m_dwEventFlags = kMpegEventId3 | kMpegEventListData | kMpegEventTime | kMpegEventPlayState;
    EXPECT_EQ(V().UIKeyAction(14, 5), 1);
    EXPECT_EQ(V().m_byUIState, 5);
    EXPECT_EQ(V().m_wCurFolder, 1);
    EXPECT_EQ(M().m_wPlayFolder, 1);
    EXPECT_EQ(V().m_wCurFileNo, 1);
    EXPECT_EQ(V().m_wFileCount, 2);
    EXPECT_EQ(V().m_byLastListType, 0);
    // Entering the audio screen drops the pending ID3, list and time events but keeps the
    // play-state event for the next update.
    EXPECT_EQ(M().m_dwEventFlags, kMpegEventPlayState);
    EXPECT_EQ(m_host.messages, (Msgs{{5400, 5, 0}}));
    EXPECT_EQ(m_host.beeps, std::vector<uint8_t>{0});
}

}  // namespace
