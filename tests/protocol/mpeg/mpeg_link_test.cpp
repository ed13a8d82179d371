#include "protocol/mpeg/mpeg_link.h"

#include <atomic>
#include <future>
#include <thread>

#include "platform/os/utf16.h"
#include "tests/protocol/mpeg/mpeg_fixture.h"

namespace {

TEST_F(MpegLinkTest, ConnectSendsEachRequestAfterTheAnswerToTheLast) {
    SelectDisc();
    const std::vector<Bytes> expected = {
        {0x5A, 0xA5, 0x03, 0x00, 0x00, 0xFD},
        {0x5A, 0xA5, 0x02, 0x02, 0xFC},
        {0x5A, 0xA5, 0x02, 0x15, 0xE9},
        {0x5A, 0xA5, 0x03, 0x01, 0x1F, 0xDD},
    };
    for (const Bytes& want : expected) {
        std::vector<Bytes> got;
        for (int i = 0; i < 5 && got.empty(); ++i) {
            Tick();
            got = Written();
        }
        ASSERT_EQ(got.size(), 1u);
        EXPECT_EQ(got[0], want);
        // Nothing more goes out while the answer is awaited.
        Tick(20);
        EXPECT_TRUE(Written().empty());
        const uint8_t cmd = want[3];
        if (cmd == 0) Reply(128);
        if (cmd == 2) Reply(130, {1, 1, 1, 0, 0});
        if (cmd == 21) Reply(149, Bytes(41, '7'));
        if (cmd == 1) Reply(129, {0});
    }
    Tick(3);
    EXPECT_NE(M().m_dwStatusFlags & kMpegReady, 0u);
    EXPECT_EQ(M().m_dwLinkMode, kMpegModeCatalogue);
    EXPECT_STREQ(S().szMpegText1, "77777777");
}

TEST_F(MpegLinkTest, ReadsTheCatalogueThenFetchesEveryMissingNameOnce) {
    SelectDisc();
    ASSERT_GT(TickUntil([&] { return CatalogueReady(); }, 200), 0);
    const std::vector<uint8_t> head(m_asked.begin(), m_asked.begin() + 8);
    EXPECT_EQ(head, (std::vector<uint8_t>{0, 2, 21, 1, 9, 11, 15, 17}));
    // Structure as sent: sub-folder ranges, first files, counts by kind.
    EXPECT_EQ(M().FolderField(0, mpeg_record::kFolderFirstSub), 2);
    EXPECT_EQ(M().FolderField(0, mpeg_record::kFolderSubCount), 2);
    EXPECT_EQ(M().FolderField(1, mpeg_record::kFolderFirstSub), 4);
    EXPECT_EQ(M().FolderField(1, mpeg_record::kFolderFirstFile), 2);
    EXPECT_EQ(M().GetFileNum(1, 0), 1);
    EXPECT_EQ(M().GetFileNum(1, 1), 1);
    EXPECT_EQ(M().GetFileNum(2, 2), 1);
    EXPECT_EQ(M().FileParent(4), 3);
    // The first page of the playing folder is named: the root, its audio sub-folder, the file.
    EXPECT_EQ(M().FolderName(0), u"/");
    EXPECT_EQ(M().FolderName(1), u"Rock");
    EXPECT_EQ(M().FileName(0), u"intro.mp3");
    EXPECT_FALSE(M().FolderLoaded(3));
    ASSERT_GT(TickUntil([&] { return NamesComplete(); }, 400), 0);
    for (uint32_t f = 0; f < m_files.size(); ++f)
        EXPECT_EQ(platform::os::ToUtf8(M().FileName(f)), m_files[f].name);
    for (uint32_t f = 0; f < m_folders.size(); ++f)
        EXPECT_EQ(platform::os::ToUtf8(M().FolderName(f)), m_folders[f].name);
    for (const auto& [code, asks] : m_nameAsks) EXPECT_EQ(asks, 1) << "name code " << code;
    EXPECT_EQ(m_nameAsks.size(), m_files.size() + m_folders.size());
    // The texts of the playing file were asked for and stored.
    EXPECT_EQ(std::count(m_asked.begin(), m_asked.end(), 13), 1);
    EXPECT_EQ(std::u16string(M().m_szID3[0]), u"Title");
}

TEST_F(MpegLinkTest, ResendsPastFiftyWaitingTicksAndEveryFiftyOneAfter) {
    SelectDisc();
    m_silent = true;
    std::vector<int> sends;
    for (int t = 1; t <= 200; ++t) {
        Tick();
        for (const Bytes& f : Written()) {
            EXPECT_EQ(f[3], 0);
            sends.push_back(t);
        }
    }
    ASSERT_GE(sends.size(), 3u);
    // Sent on the second tick; waiting starts the tick after; resent after 51 waiting ticks.
    EXPECT_EQ(sends[1] - sends[0], 52);
    EXPECT_EQ(sends[2] - sends[1], 51);
    EXPECT_EQ(M().m_nReplyWait, 1);
}

TEST_F(MpegLinkTest, GoToTimeIsGivenUpOnItsFifthWaitingTickAndSoonerLater) {
    // Ticks from the send until the link stops waiting; answered once it has waited answerAt ticks.
    auto ticksToGiveUp = [&](int answerAt) {
        P().TxMpegGotoTime(3, 90);
        int sentAt = -1;
        for (int t = 1; t <= 80; ++t) {
            Tick();
            for (const Bytes& f : Written()) {
                EXPECT_EQ(f, WithChecksum({0x5A, 0xA5, 0x05, 28, 3, 0, 90}));
                sentAt = t;
            }
            if (sentAt < 0) continue;
            if (answerAt > 0 && L().WaitTicks() == answerAt) {
                Reply(172);
                answerAt = 0;
            }
            if (M().m_nReplyWait == 0) return t - sentAt;
        }
        return -1;
    };
    // Sent, then one tick to start waiting, then five waiting ticks.
    EXPECT_EQ(ticksToGiveUp(0), 6);
    EXPECT_EQ(L().GotoTimeWaits(), 0u);
    Tick(3);
    EXPECT_EQ(ticksToGiveUp(3), 5);  // answered after its third waiting tick: two waits stay counted
    EXPECT_EQ(L().GotoTimeWaits(), 2u);
    Tick(3);
    EXPECT_EQ(ticksToGiveUp(0), 4);
}

TEST_F(MpegLinkTest, NamesRequestIsCappedAt125Codes) {
    m_folders = {{0xFFFF, 0, "/"}};
    m_files.clear();
    for (int i = 0; i < 200; ++i) m_files.push_back({0, 1, "f" + std::to_string(i)});
    SelectDisc();
    ASSERT_GT(TickUntil([&] { return CatalogueReady(); }, 200), 0);
    // A page of 200 entries of the root.
    M().GetList(0, 0, 200, 0);
    M().m_dwStatusFlags |= kMpegNamesComplete;  // keep the idle fetch out of the way
    m_nameAsks.clear();
    bool sawLargest = false;
    for (int i = 0; i < 60 && !sawLargest; ++i) {
        Tick();
        for (const Bytes& f : Serve())
            if (f[3] == 17 && (f[4] << 8 | f[5]) == 125) {
                sawLargest = true;
                EXPECT_EQ(f.size(), 3u + 254u);
            }
    }
    EXPECT_TRUE(sawLargest);
}

TEST_F(MpegLinkTest, RequestThatBuildsNothingEmptiesTheQueue) {
    M().m_dwStatusFlags |= kMpegDisplayCode;
    L().QueueRequest(9);
    L().QueueRequest(11);
    L().QueueRequest(2);
    uint8_t out[300];
    EXPECT_EQ(L().TakeNextRequest(out), 0u);
    EXPECT_EQ(L().QueuedRequests(), 0u);
    EXPECT_EQ(M().m_nReplyWait, 0);
    Tick(5);
    EXPECT_TRUE(Written().empty());
}

TEST_F(MpegLinkTest, AcceptanceOfFramesByTheLastRequest) {
    enum Seen { kUnseen, kAccepted, kDropped };
    struct Case {
        uint8_t request;
        uint8_t id;
        int32_t busyBefore;
        int32_t busyAfter;
        Seen seen;  // for the ids whose parse leaves a mark
    };
    const Case cases[] = {
        {2, 130, 1, 0, kAccepted}, {2, 130, 0, 0, kDropped},   {9, 137, 1, 0, kAccepted},
        {9, 139, 1, 1, kDropped},  {11, 175, 1, 1, kAccepted}, {17, 145, 3, 3, kUnseen},
        {17, 146, 3, 3, kUnseen},  {15, 143, 5, 5, kUnseen},   {15, 144, 0, 0, kUnseen},
        {0, 128, 1, 0, kUnseen},   {5, 133, 1, 0, kUnseen},    {26, 170, 1, 0, kUnseen},
        {27, 171, 1, 0, kUnseen},  {28, 172, 1, 0, kUnseen},   {21, 130, 1, 1, kDropped},
    };
    for (const Case& c : cases) {
        uint8_t out[300];
        L().Reset();
        M().FileInit();
        M().m_dwStatusFlags = 0;
        M().m_byMediaType = 2;
        M().m_wFileCount = 1;
        M().m_wFolderCount = 1;
        M().m_dwLinkMode = kMpegModeIdle;
        L().QueueRequest(c.request, 0x0101);
        ASSERT_GT(L().TakeNextRequest(out), 0u) << int(c.request);
        ASSERT_EQ(L().LastSentCode(), c.request);
        M().m_nReplyWait = c.busyBefore;
        M().m_byZoom = 0;
        M().m_byDiscState = 9;
        M().m_byMediaType = 0x55;
        uint8_t frame[8] = {c.id, 7, 0xFF, 0xFF, 0, 0};
        L().RxData(frame, 6);
        EXPECT_EQ(M().m_nReplyWait, c.busyAfter) << int(c.request) << "/" << int(c.id);
        if (c.seen == kUnseen) continue;
        const bool marked =
            M().m_byDiscState == 7 || M().m_byZoom == 7 || M().m_byMediaType == 7 || M().m_byFileKind == 7;
        EXPECT_EQ(marked, c.seen == kAccepted) << int(c.request) << "/" << int(c.id);
    }
}

TEST_F(MpegLinkTest, CatalogueModeWithoutADiscSourceIsReadyAtOnce) {
    S().byFrontSource = 5;
    M().m_dwStatusFlags |= kMpegReady;
    L().EnterMode(kMpegModeCatalogue, 0);
    EXPECT_TRUE(CatalogueReady());
    EXPECT_EQ(L().QueuedRequests(), 0u);
}

TEST_F(MpegLinkTest, SwitchingToTheSameSourceTwiceDoesNothingTheSecondTime) {
    S().byFrontSource = 1;
    EXPECT_EQ(L().SwitchSource(1), 1);
    const int opens = Decoder()->OpenCount();
    EXPECT_EQ(L().SwitchSource(1), 0);
    EXPECT_EQ(Decoder()->OpenCount(), opens);
    // Once ready, a new source rereads the catalogue instead of reopening the port.
    M().m_dwStatusFlags |= kMpegReady;
    M().m_wFileCount = 3;
    EXPECT_EQ(L().SwitchSource(3), 1);
    EXPECT_EQ(M().m_wFileCount, 0);
    EXPECT_EQ(M().m_dwLinkMode, kMpegModeCatalogue);
    EXPECT_EQ(L().QueuedRequests(), 5u);
}

TEST_F(MpegLinkTest, ListPageWhoseEntriesAllHaveNamesRaisesListDataAtOnce) {
    SelectDisc();
    ASSERT_GT(TickUntil([&] { return NamesComplete(); }, 600), 0);
    M().m_dwEventFlags = 0;
    M().GetList(1, 0, 7, 0);
    std::vector<uint8_t> before = m_asked;
    Tick(4);
    EXPECT_TRUE(Serve().empty());
    EXPECT_NE(M().m_dwEventFlags & kMpegEventListData, 0u);
    EXPECT_EQ(M().m_dwLinkMode, kMpegModeIdle);
}

TEST_F(MpegLinkTest, StructureMaskWithoutAThirtyTwoBitShift) {
    struct Case {
        uint16_t folders, files;
        int32_t mask;
        uint32_t packets;
    };
    const Case cases[] = {
        {0, 0, 1, 1},
        {1, 97, 1, 1},
        {1, 98, 3, 2},
        {10, 3126, -1, 32},                                  // 32 packets: every bit
        {511, 5999, static_cast<int32_t>(0xFFFFFFFFu), 67},  // beyond 32: bit 31 stands for the rest
    };
    for (const Case& c : cases) {
        M().m_byMediaType = 6;
        M().m_dwStatusFlags = 0;
        M().m_wFolderCount = c.folders;
        M().m_wFileCount = c.files;
        uint8_t out[8];
        EXPECT_EQ(L().Codec()->BuildRequest(15, 0, out, sizeof out), 1u);
        EXPECT_EQ(M().m_nReplyWait, c.mask) << c.folders << "+" << c.files;
        EXPECT_EQ(L().Codec()->AwaitedPackets(), c.packets);
    }
}

TEST_F(MpegLinkTest, LargestCatalogueIsMirroredWhole) {
    m_folders = {{0xFFFF, 0, "/"}};
    for (int i = 1; i < 511; ++i)
        m_folders.push_back({static_cast<uint16_t>((i - 1) / 2), 0, "d" + std::to_string(i)});
    m_files.clear();
    for (int i = 0; i < 5999; ++i)
        m_files.push_back(
            {static_cast<uint16_t>(i % 511), static_cast<uint8_t>(1 + i % 7), "f" + std::to_string(i)});
    // Files grouped by folder, as the decoder numbers them.
    std::stable_sort(m_files.begin(), m_files.end(),
                     [](const ScriptedEntry& a, const ScriptedEntry& b) { return a.parent < b.parent; });
    SelectDisc();
    // 68 frames at one a tick take longer than the resend wait: as long as they come, nothing is
    // asked again.
    ASSERT_GT(TickUntil([&] { return CatalogueReady(); }, 150), 0);
    EXPECT_EQ(std::count(m_asked.begin(), m_asked.end(), 15), 1);
    for (const auto& [code, asks] : m_nameAsks) EXPECT_EQ(asks, 1) << "name code " << code;
    uint32_t files = 0;
    for (uint16_t f = 0; f < 511; ++f)
        files += M().GetFileNum(f, 0) + M().GetFileNum(f, 1) + M().GetFileNum(f, 2);
    EXPECT_EQ(files, 5999u);
    EXPECT_EQ(M().FileParent(5998), 510);
    EXPECT_EQ(M().FolderField(0, mpeg_record::kFolderSubCount), 2);
    EXPECT_EQ(M().IsFolderAvail(0, 0), 1);
    // Folder 510 holds only videos, the last run of the catalogue.
    EXPECT_EQ(M().GetFileIndexByNo(510, 0, 0), 0);
    EXPECT_EQ(M().GetFileIndexByNo(510, 2, 0), M().FolderField(510, mpeg_record::kFolderFirstFile) - 1);
    EXPECT_GT(M().GetFileIndexByNo(510, 2, 0), 5980);
}

TEST_F(MpegLinkTest, OutOfOrderPacketRereadsTheCatalogue) {
    SelectDisc();
    ASSERT_GT(TickUntil([&] { return CatalogueReady(); }, 200), 0);
    // A second read of the structure that the decoder answers out of order.
    M().m_wFolderCount = 100;
    M().m_wFileCount = 100;
    m_silent = true;
    L().Reset();
    L().QueueRequest(15);
    uint8_t out[8];
    L().TakeNextRequest(out);
    ASSERT_EQ(M().m_nReplyWait, 7);
    uint8_t frame[4] = {144, 1};
    L().RxData(frame, 2);
    EXPECT_FALSE(CatalogueReady());
    EXPECT_EQ(M().m_wFileCount, 0);
    EXPECT_EQ(M().m_dwLinkMode, kMpegModeCatalogue);
    EXPECT_EQ(L().QueuedRequests(), 5u);
}

TEST_F(MpegLinkTest, DecoderRestartConnectsAgain) {
    SelectDisc();
    ASSERT_GT(TickUntil([&] { return CatalogueReady(); }, 200), 0);
    m_asked.clear();
    Reply(242);
    ASSERT_GT(TickUntil([&] { return CatalogueReady(); }, 200), 0);
    EXPECT_EQ((std::vector<uint8_t>(m_asked.begin(), m_asked.begin() + 4)),
              (std::vector<uint8_t>{0, 2, 21, 1}));
}

TEST_F(MpegLinkTest, PlayRequestOutsideTheCatalogueIsNotEntered) {
    SelectDisc();
    ASSERT_GT(TickUntil([&] { return NamesComplete(); }, 600), 0);
    auto report = [&](uint16_t item) {
        Bytes d = {6};
        for (uint8_t b : Be16(item)) d.push_back(b);
        d.resize(40, 0);
        Reply(140, d);
    };
    // A file far beyond the catalogue is not played from the list.
    report(4000);
    EXPECT_LT(TickUntil([&] { return M().m_dwLinkMode == kMpegModePlay; }, 30), 0);
    EXPECT_EQ(M().m_wCurFileNo, 0);
    report(3);
    ASSERT_GT(TickUntil([&] { return M().m_dwLinkMode == kMpegModePlay; }, 30), 0);
    EXPECT_EQ(M().m_wCurFileNo, 3);
    EXPECT_EQ(M().m_wPlayFolder, 2);
    EXPECT_EQ(M().m_byListPlayType, 2);
    EXPECT_EQ(M().m_byFileKind, 6);
}

TEST_F(MpegLinkTest, StatusReportRepeatsUntilAnswered) {
    S().byFrontSource = 30;  // outside the EQ records
    S().dwMpuStatus |= kMpuMute;
    P().TxMpegDeviceRep();
    std::vector<int> at;
    for (int t = 0; t < 130; ++t) {
        Tick();
        for (const Bytes& f : Written()) {
            EXPECT_EQ(f, WithChecksum({0x5A, 0xA5, 0x04, 0x03, 0x04, 0x00}));
            at.push_back(t);
        }
    }
    EXPECT_EQ(at, (std::vector<int>{0, 64, 128}));
    Reply(131);
    Tick(70);
    EXPECT_TRUE(Written().empty());
    EXPECT_EQ(M().m_wReportPending, 0);
}

TEST_F(MpegLinkTest, IdlePollsTheDeviceStateEvery200RoundsForPicturesAndVideos) {
    SelectDisc();
    ASSERT_GT(TickUntil([&] { return NamesComplete(); }, 600), 0);
    for (uint8_t type : {uint8_t(0), uint8_t(1), uint8_t(2)}) {
        M().m_byListPlayType = type;
        Serve();
        const size_t before = std::count(m_asked.begin(), m_asked.end(), 2);
        TickUntil([] { return false; }, 450);
        const size_t polls = std::count(m_asked.begin(), m_asked.end(), 2) - before;
        EXPECT_EQ(polls, type == 0 ? 0u : 2u) << "list type " << int(type);
    }
}

TEST_F(MpegLinkTest, KeysRefusedWhileTheTelephoneHasTheAudio) {
    struct Case {
        bool telephone;
        uint8_t key;
        uint8_t playState;
        BOOL result;
    };
    const Case cases[] = {
        {true, 17, 1, 0}, {true, 17, 2, 1}, {true, 20, 2, 0},  {true, 23, 1, 0},  {true, 30, 1, 0},
        {true, 19, 1, 1}, {true, 24, 1, 1}, {false, 17, 1, 1}, {false, 20, 1, 1}, {false, 30, 0, 1},
    };
    for (const Case& c : cases) {
        S().dwMpuStatus = c.telephone ? kMpuTelAudio : 0;
        M().m_byPlayState = c.playState;
        M().m_dwUserRequest = 0;
        EXPECT_EQ(M().KeyControl(c.key, 1, 2), c.result) << int(c.key) << " tel " << c.telephone;
        EXPECT_EQ(M().m_dwUserRequest, c.result ? kMpegModeKey : 0u);
    }
    // A key taken becomes request 5 with the key word, high byte first.
    M().m_dwUserRequest = 0;
    SelectDisc();
    ASSERT_GT(TickUntil([&] { return NamesComplete(); }, 600), 0);
    S().dwMpuStatus = 0;
    M().KeyControl(19, 0x01, 0x0203);
    bool sent = false;
    for (int i = 0; i < 20 && !sent; ++i) {
        Tick();
        for (const Bytes& f : Serve())
            if (f[3] == 5) {
                EXPECT_EQ(f, WithChecksum({0x5A, 0xA5, 0x06, 5, 19, 0x01, 0x02, 0x03}));
                sent = true;
            }
    }
    EXPECT_TRUE(sent);
}

// The source answer hands the source to the link after leaving the protocol's lock: a thread that
// holds the catalogue's lock can still take the protocol's while the source switch waits for it.
// The tick calls every MCU handler under the protocol's lock; the source report's switch of the decoder
// link must wait for the catalogue's lock (held here) without holding the protocol's.
TEST_F(MpegLinkTest, SourceAnswerNeverHoldsTheProtocolLockIntoTheCatalogue) {
    Receive(135, {1, 0});
    M().m_csLock.Enter();
    auto tick = std::async(std::launch::async, [&] { Drv().CustTaskDetect(); });
    bool took = false;
    for (int i = 0; i < 2000 && !took; ++i) {
        if (P().m_csLock.TryEnter()) {
            took = S().byFrontSource == 1;  // the report was handled and its lock left
            P().m_csLock.Leave();
        }
        if (!took) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    M().m_csLock.Leave();
    tick.wait();
    EXPECT_TRUE(took);
    EXPECT_EQ(M().m_bySwitchSource, 1);
}

}  // namespace
