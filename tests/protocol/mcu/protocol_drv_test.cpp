/*
 * Runs the MCU link tick by tick against fake serial ports and checks which frame leaves in which
 * tick. Requests pass from the Tx calls into a queue, and the tick sends one, holds back the rest
 * while an answer is due, and hands received frames to the handlers. The scenarios cover resends
 * and release, the MCU's own reports, the gate that lets only upgrade frames out, the whole
 * start-up exchange and the queues of the other modules that the same tick serves. An answer
 * carries the number of its command plus 128, which the scenarios rely on throughout.
 */
#include "protocol/mcu/protocol_drv.h"

#include <gtest/gtest.h>

#include <functional>
#include <utility>

#include "protocol/uart.h"
#include "tests/protocol/mcu/protocol_fixture.h"

namespace {

// A frame from the MCU placed on the time line of one Run call.
struct Answer {
    int tick;  // received before this tick runs
    uint8_t id;
    Bytes data;
};
using Sends = std::vector<std::pair<int, uint8_t>>;  // (tick, command id) of every frame written

class ProtocolDrvTest : public ProtocolTest {
protected:
    // Feeds the answers due, runs the tick, then records what was written. An answer is thus
    // available to the tick it is listed for. Ticks count from 0 in each call, so after several
    // calls the numbers are relative to the latest one.
    Sends Run(int ticks, const std::vector<Answer>& answers = {}) {
        Sends sends;
        for (int t = 0; t < ticks; ++t) {
            for (const Answer& a : answers) {
                if (a.tick == t) Receive(a.id, a.data);
            }
            Tick();
            for (uint8_t cmd : SentCommands()) sends.emplace_back(t, cmd);
        }
        return sends;
    }
};

// One scenario: the requests queued up front, the answers arriving later and the complete list of
// frames expected on the line.
struct ScheduleCase {
    const char* name;
    std::function<void(CProtocol&)> queue;
    int ticks;
    std::vector<Answer> answers;
    Sends sends;
};

TEST_F(ProtocolDrvTest, SendsAndResendsOnTheFixedSchedule) {
    // A frame without its answer is repeated 11 ticks after the first send and every 51 ticks
    // after that: 0, 11, 62, 113, 164. The counting starts anew for each request.
    const ScheduleCase cases[] = {
        {"unanswered key request",
         [](CProtocol& p) { p.TxMcuKeyReq(1, 0); },
         200,
         {},
         {{0, 12}, {11, 12}, {62, 12}, {113, 12}, {164, 12}}},
        {"answer releases, next request in the following tick",
         [](CProtocol& p) {
             // The answer at tick 30 is used up by that tick, so the source request leaves at 31
             // and, unanswered, is repeated at 31 + 11 = 42.
             p.TxMcuKeyReq(1, 0);
             p.TxMcuSourceReq(5, 0);
         },
         90,
         {{30, 140, {1}}},
         {{0, 12}, {11, 12}, {31, 6}, {42, 6}}},
        {"requests without answer go one per tick",
         [](CProtocol& p) {
             // None of these three expects an answer, so nothing blocks the queue and each tick
             // sends one.
             p.TxMcuSourceStartRep(0);
             p.TxMcuSwcSetMode(1, 2);
             p.TxMcuSourceStartRep(1);
         },
         10,
         {},
         {{0, 5}, {1, 36}, {2, 5}}},
        {"device status report gives up after twelve sends",
         [](CProtocol& p) {
             // The twelfth send is at 11 + 10 * 51 = 521. The next request then leaves at 522
             // without another waiting period, so an MCU that ignores the report cannot block the
             // queue for good.
             p.TxMpuDeviceStatusRep();
             p.TxMcuSourceStartRep(0);
         },
         600,
         {},
         {{0, 3},
          {11, 3},
          {62, 3},
          {113, 3},
          {164, 3},
          {215, 3},
          {266, 3},
          {317, 3},
          {368, 3},
          {419, 3},
          {470, 3},
          {521, 3},
          {522, 5}}},
        {"other requests never give up",
         [](CProtocol& p) { p.TxMcuVersionReq(); },
         700,
         {},
         {{0, 23},
          {11, 23},
          {62, 23},
          {113, 23},
          {164, 23},
          {215, 23},
          {266, 23},
          {317, 23},
          {368, 23},
          {419, 23},
          {470, 23},
          {521, 23},
          {572, 23},
          {623, 23},
          {674, 23}}},
        {"audio answer for another group keeps the request waiting",
         [](CProtocol& p) {
             // Audio answers share one id, so the group in the first data byte has to match as
             // well. Group 0 at tick 5 leaves the request waiting and it is repeated at 11; group
             // 3 at tick 20 frees the link for tick 21.
             p.TxMcuAudioReq(3);
             p.TxMcuSourceStartRep(0);
         },
         30,
         {{5, 137, {0}}, {20, 137, {3}}},
         {{0, 9}, {11, 9}, {21, 5}}},
        {"upgrade answer for another block is ignored",
         [](CProtocol& p) {
             const uint8_t image[4] = {1, 2, 3, 4};
             // The answer repeats the block number, high byte first. 0x0103 does not confirm block
             // 0x0102; were it accepted, the upgrade would go on although this block was never
             // confirmed.
             p.TxMcuUPGDataReq(0x0102, image, 4);
             p.TxMcuSourceStartRep(0);
         },
         30,
         {{5, 149, {0x01, 0x03}}, {15, 149, {0x01, 0x02}}},
         {{0, 21}, {11, 21}, {16, 5}}},
        {"a frame that answers nothing is dropped",
         [](CProtocol& p) {
             // 140 and 129 answer commands 12 and 1, while command 23 waits for 151. The request
             // is therefore still repeated at 11 and the source start behind it stays queued.
             p.TxMcuVersionReq();
             p.TxMcuSourceStartRep(0);
         },
         15,
         {{3, 140, {}}, {4, 129, {}}},
         {{0, 23}, {11, 23}}},
    };
    for (const ScheduleCase& c : cases) {
        SCOPED_TRACE(c.name);
        StartupDone();
        c.queue(P());
        EXPECT_EQ(Run(c.ticks, c.answers), c.sends);
        // Leave the link idle for the next case.
        DropRequests();
        // Answers whatever command is still open, for instance 23 with 151. The queue was emptied
        // first because this release would otherwise let a leftover request out, such as the
        // source start of the last case.
        Receive(static_cast<uint8_t>(Drv().CurrentCommand() + 128), {3, 1, 2});
        Tick();
        // Throws away anything written during the clean-up, so it is not counted as a send of the
        // next case.
        Sent();
    }
}

TEST_F(ProtocolDrvTest, SentFrameIsTheRequestWithItsChecksum) {
    StartupDone();
    // The value goes out low byte first, 0x01020304 as 04 03 02 01. The count 7 covers the
    // command, five data bytes and the checksum.
    P().TxMcuKeyReq(164, 0x01020304);
    Tick();
    const std::vector<Bytes> sent = Sent();
    // Fatal, since the next line reads the first element.
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0], WithChecksum({0x5A, 0xA5, 0x07, 0x0C, 0xA4, 0x04, 0x03, 0x02, 0x01}));
    EXPECT_TRUE(Drv().IsWaiting());
}

// A request goes out as its frame, is sent again until its own answer arrives (an answer to another
// command does not do), and the link is free after the answer.
TEST_F(ProtocolDrvTest, RequestsWaitForTheirOwnAnswer) {
    struct Case {
        const char* name;
        std::function<void(CProtocol&)> queue;
        Bytes frame;  // without checksum
        uint8_t answer;
        Bytes answerData;
    };
    const Case cases[] = {
        // clang-format off
        {"device", [](CProtocol& p) { p.TxMcuDeviceReq(); }, {0x5A, 0xA5, 0x02, 0x02}, 130, {}},
        {"source", [](CProtocol& p) { p.TxMcuSourceReq(5, 0); }, {0x5A, 0xA5, 0x04, 0x06, 0x05, 0x00}, 134,
         {5, 0}},
        {"key", [](CProtocol& p) { p.TxMcuKeyReq(3, 0); }, {0x5A, 0xA5, 0x07, 0x0C, 0x03, 0, 0, 0, 0}, 140, {}},
        {"version", [](CProtocol& p) { p.TxMcuVersionReq(); }, {0x5A, 0xA5, 0x02, 0x17}, 151, {}},
        {"debug", [](CProtocol& p) { p.TxMcuDebugReq(1, 5, 6); }, {0x5A, 0xA5, 0x06, 0x1B, 1, 0, 5, 6}, 155, {}},
        {"steering-wheel table", [](CProtocol& p) { p.TxMcuSwcReq(); }, {0x5A, 0xA5, 0x02, 0x22}, 162, {}},
        // clang-format on
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StartupDone();
        c.queue(P());
        Tick();
        EXPECT_EQ(Sent(), std::vector<Bytes>{WithChecksum(c.frame)});
        EXPECT_TRUE(Drv().IsWaiting());
        // No row waits for 136, so it serves as the wrong answer; the alternative 140 only keeps
        // that true should such a row be added.
        Receive(c.answer == 136 ? 140 : 136);  // the answer to a request that was not sent
        // The first send was one tick ago on the schedule's tick 0, so these eleven ticks end
        // exactly on the resend.
        Tick(11);
        EXPECT_EQ(Sent(), std::vector<Bytes>{WithChecksum(c.frame)}) << "sent again";
        Receive(c.answer, c.answerData);
        Tick();
        EXPECT_FALSE(Drv().IsWaiting());
        // Longer than the 51 ticks between resends, so a request that was not really released
        // would show up.
        Tick(60);
        EXPECT_TRUE(Sent().empty());
        // Some handlers, such as the one for the source answer, leave an event behind. Flushing
        // keeps them from piling up over the cases.
        m_root->m_pEventQueue->QueueFlush();
    }
}

// A frame that wants no answer leaves the link free: the next one goes out in the following tick.
TEST_F(ProtocolDrvTest, FramesWithoutAnswerGoOutOnce) {
    struct Case {
        const char* name;
        std::function<void(CProtocol&)> queue;
        Bytes frame;
    };
    const Case cases[] = {
        // clang-format off
        {"source start", [](CProtocol& p) { p.TxMcuSourceStartRep(7); }, {0x5A, 0xA5, 0x03, 0x05, 0x07}},
        {"steering-wheel mode", [](CProtocol& p) { p.TxMcuSwcSetMode(1, 4); }, {0x5A, 0xA5, 0x04, 0x24, 1, 4}},
        // clang-format on
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StartupDone();
        c.queue(P());
        // An ordinary request queued behind the frame shows when the link is free again.
        P().TxMcuVersionReq();
        Tick();
        EXPECT_EQ(Sent(), std::vector<Bytes>{WithChecksum(c.frame)});
        EXPECT_FALSE(Drv().IsWaiting());
        Tick();
        EXPECT_EQ(SentCommands(), std::vector<uint8_t>{23});
        // Releases the version request, so that the silence afterwards speaks for both frames.
        Receive(151);
        Tick(60);
        EXPECT_TRUE(Sent().empty()) << "sent once only";
    }
}

// The MCU's own reports reach their handlers whether or not a request waits, and release nothing.
TEST_F(ProtocolDrvTest, ReportsReachTheirHandlersAtAnyTime) {
    struct Case {
        const char* name;
        uint8_t id;
        Bytes data;
        std::function<bool()> handled;
    };
    // The checks look up the block through this when they run, so they stay valid after the
    // fixture is rebuilt below. The key check asks NoEvent first and takes an event only if there
    // is one.
    const Case cases[] = {
        {"source", 135, {7, 2}, [this] { return S().byFrontSource == 7 && S().byRearSource == 2; }},
        {"auto dimmer", 161, {9}, [this] { return S().byAutoDimLevel == 9; }},
        {"steering wheel", 165, {4}, [this] { return S().bySwcEvent == 4; }},
        {"key", 141, {0, 20}, [this] { return !NoEvent() && TakeEvent()[1] == 20; }},
    };
    for (bool waiting : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << c.name << (waiting ? " while a request waits" : ""));
            // Rebuilds the whole fixture for each combination. Without it, the values from the
            // first round, such as front source 7, would already satisfy the checks of the second.
            TearDown();
            SetUp();
            StartupDone();
            if (waiting) {
                P().TxMcuVersionReq();
                Tick();
                ASSERT_TRUE(Drv().IsWaiting());
            }
            Receive(c.id, c.data);
            Tick();
            EXPECT_TRUE(c.handled());
            // A report must neither release a waiting request nor make an idle link wait.
            EXPECT_EQ(Drv().IsWaiting(), waiting);
        }
    }
}

TEST_F(ProtocolDrvTest, ReportsAreAcceptedWhileARequestWaits) {
    StartupDone();
    P().TxMcuVersionReq();
    Tick();
    // The key report arrives between a request and its answer: its event has to appear at once,
    // not after the release.
    Receive(141, {0, 20});
    Tick();
    EXPECT_EQ(TakeEvent()[1], 20);
    EXPECT_TRUE(Drv().IsWaiting());
}

TEST_F(ProtocolDrvTest, AnswerToAnotherRequestIsDropped) {
    StartupDone();
    P().TxMcuVersionReq();
    Tick();
    Receive(134, {5, 0});  // answers command 6, which was not sent
    Tick();
    // The frame is well formed and has a handler, but it must not get there: neither the block nor
    // the event queue may change.
    EXPECT_EQ(S().byFrontSource, 0);
    EXPECT_TRUE(NoEvent());
}

TEST_F(ProtocolDrvTest, LateAnswerToTheLastRequestIsStillHandled) {
    P().TxMcuSourceReq(5, 0);
    Tick();
    Receive(134, {5, 0});
    Tick();
    EXPECT_FALSE(Drv().IsWaiting());
    // Removes the event of the first answer, so the check at the end sees the one of the repeated
    // answer.
    TakeEvent();
    // Answers are matched against the last command sent, not against the waiting state. That is
    // why this frame is handled although nothing waits, while one for another command is dropped.
    Receive(134, {7, 1});  // repeated after the release
    Tick();
    EXPECT_EQ(S().byFrontSource, 7);
    EXPECT_EQ(TakeEvent()[1], 7);
}

TEST_F(ProtocolDrvTest, ReportsThatChangeNothingChangeNothing) {
    const SYSTEM_SETTINGS before = S();
    Receive(139, {1, 2, 3});
    Receive(146, {1, 2, 3});
    // Two ticks, because one tick takes only one received frame.
    Tick(2);
    EXPECT_EQ(std::memcmp(&before, &S(), sizeof before), 0);
    EXPECT_TRUE(NoEvent());
    EXPECT_TRUE(NoRequest());
}

TEST_F(ProtocolDrvTest, DebugReportFillsTheFactoryDebugBlock) {
    // The same part 2 that the handler tests feed in directly, here coming through the serial port
    // and the dispatch by id.
    Receive(156, {2, 0x11, 0x22});
    Tick();
    EXPECT_EQ(S().McuDebug.abyData[14], 0x11);
    EXPECT_EQ(S().McuDebug.abyData[15], 0x22);
    EXPECT_NE(S().McuDebug.dwFlags & kDebugNewData, 0u);
}

TEST_F(ProtocolDrvTest, OneReceivedFramePerTick) {
    // Both frames are there before the first tick, so the value after each tick shows that they
    // are taken one by one and in order of arrival.
    Receive(165, {1});
    Receive(165, {2});
    Tick();
    EXPECT_EQ(S().bySwcEvent, 1);
    Tick();
    EXPECT_EQ(S().bySwcEvent, 2);
}

// ---------------------------------------------------------------------------------------------
// Upgrade gate

TEST_F(ProtocolDrvTest, GateLetsOnlyUpgradeFramesPass) {
    StartupDone();
    // Set by hand, so that the gate is tested apart from the key that normally arms it.
    S().dwMpuStatus |= kMpuUpgradeOnly;
    P().TxMcuKeyReq(5, 0);
    const uint8_t image[2] = {9, 9};
    P().TxMcuUPGDataReq(7, image, 2);
    P().TxMcuUPGCheckSumReq(0x55);
    // Tick 0 is spent on discarding the key request, tick 1 sends block 7 and the checksum request
    // then waits for its answer.
    EXPECT_EQ(Run(3), (Sends{{1, 21}}));
    // The key request was discarded, not kept: only the checksum request is left.
    EXPECT_EQ(m_root->m_pMcuTxQueue->GetQueueFreeSize(), m_root->m_pMcuTxQueue->GetQueueSize() - 1);
    // Block 7 as two bytes, high byte first. The first tick uses the answer, the second sends the
    // checksum request.
    Receive(149, {0, 7});
    EXPECT_EQ(Run(2), (Sends{{1, 22}}));
}

TEST_F(ProtocolDrvTest, GateIsArmedByTheUpgradeKeyFrameItself) {
    StartupDone();
    // A request is on the line and waiting when the upgrade key is asked for.
    P().TxMcuVersionReq();
    EXPECT_EQ(Run(1), (Sends{{0, 23}}));
    // Asking for key 162 only marks the upgrade as requested. The gate must not close yet, because
    // the key frame itself is not an upgrade frame and would be discarded.
    P().TxMcuKeyReq(162, 0);
    EXPECT_NE(S().dwMpuStatus & kMpuUpgradeRequested, 0u);
    // Its resend goes out while the upgrade is requested; the gate stays open for the key.
    EXPECT_EQ(Run(11), (Sends{{10, 23}}));
    EXPECT_EQ(S().dwMpuStatus & kMpuUpgradeOnly, 0u);
    Receive(151, {});
    Tick();
    EXPECT_EQ(Run(1), (Sends{{0, 12}}));
    // The gate closes when the key frame is written, not when it is queued and not when it is
    // answered.
    EXPECT_NE(S().dwMpuStatus & kMpuUpgradeOnly, 0u);
    // From now on only upgrade frames pass.
    Receive(140, {162});
    Tick();
    P().TxMcuSourceReq(1, 0);
    P().TxMcuUPGStartReq();
    // The source request is discarded in tick 0, so the upgrade start leaves in tick 1.
    EXPECT_EQ(Run(3), (Sends{{1, 20}}));
}

TEST_F(ProtocolDrvTest, KeyFrameSentFirstArmsTheGate) {
    StartupDone();
    P().TxMcuKeyReq(162, 0);
    P().TxMcuSourceReq(1, 0);
    EXPECT_EQ(Run(1), (Sends{{0, 12}}));
    EXPECT_NE(S().dwMpuStatus & kMpuUpgradeOnly, 0u);
    Receive(140, {162});
    // The source request was queued before the gate closed, but the check is made at sending time,
    // so it is discarded all the same.
    EXPECT_EQ(Run(3), Sends{});
}

TEST_F(ProtocolDrvTest, UpgradeKeyWithValueOneDoesNotArmTheGate) {
    StartupDone();
    P().TxMcuKeyReq(162, 0);
    P().TxMcuKeyReq(162, 1);  // withdraws the request before the first frame goes out
    // Both key requests are still queued and the first one is sent. Whether its frame arms the
    // gate depends on the requested bit at that moment, and the second call has already taken it
    // back.
    EXPECT_EQ(Run(1), (Sends{{0, 12}}));
    EXPECT_EQ(S().dwMpuStatus & kMpuUpgradeOnly, 0u);
}

TEST_F(ProtocolDrvTest, LeaveUpgradeKeyClearsBothBits) {
    StartupDone();
    S().dwMpuStatus |= kMpuUpgradeRequested | kMpuUpgradeOnly;
    P().TxMcuKeyReq(163, 0);
    // Checked before any tick: the bits are cleared by the call itself. They have to be, since a
    // closed gate would discard the very key that ends the upgrade.
    EXPECT_EQ(S().dwMpuStatus & (kMpuUpgradeRequested | kMpuUpgradeOnly), 0u);
    EXPECT_EQ(Run(1), (Sends{{0, 12}}));
}

// ---------------------------------------------------------------------------------------------
// Start-up exchange

// Answers every request the way an MCU would, with a given processor type.
Bytes AnswerFor(const Bytes& frame, uint8_t chip) {
    // Byte 3 of a frame is the command and byte 4 its first data byte.
    const uint8_t cmd = frame[3];
    switch (cmd) {
        case 0:
            // The two init values, the rear source and the processor type, in the order the init
            // handler reads them.
            return {7, 0x21, 2, chip};
        case 9:
            // Repeats the group that was asked for, without which the driver would keep waiting
            // for it.
            return {frame[4]};
        case 25: {
            Bytes settings(57, 0);
            // A real language code, so that the substitution for a missing one does not come into
            // play.
            settings[29] = 'd';
            settings[30] = 'e';
            return settings;
        }
        case 34: {
            Bytes table(33);
            for (size_t i = 0; i < table.size(); ++i) table[i] = static_cast<uint8_t>(i + 1);
            return table;
        }
        default:
            // For the remaining commands the id alone is enough to release the request.
            return {};
    }
}

TEST_F(ProtocolDrvTest, StartUpExchangeRunsInOrderAndCompletes) {
    for (uint8_t chip : {0, 1, 2}) {
        SCOPED_TRACE(int(chip));
        // The previous type left the bit set, and the loop below would otherwise end before its
        // first tick.
        S().dwSysStatus &= ~kSysStartupDone;
        Drv().SystemStart();
        std::vector<Bytes> order;
        // The limit of 50 ticks turns a stalled exchange into a failed comparison instead of an
        // endless loop.
        for (int t = 0; t < 50 && (S().dwSysStatus & kSysStartupDone) == 0; ++t) {
            Tick();
            for (const Bytes& f : Sent()) {
                // A frame without data is five bytes long, and its byte 4 is then the checksum.
                // Such a frame is recorded with 0 so that the list does not depend on checksums.
                order.push_back({f[3], f.size() > 5 ? f[4] : uint8_t{0}});
                Receive(static_cast<uint8_t>(f[3] + 128), AnswerFor(f, chip));
            }
        }
        // Drain what follows the start-up bit.
        for (int t = 0; t < 20; ++t) {
            Tick();
            for (const Bytes& f : Sent()) {
                order.push_back({f[3], f.size() > 5 ? f[4] : uint8_t{0}});
                Receive(static_cast<uint8_t>(f[3] + 128), AnswerFor(f, chip));
            }
        }
        // Commands 0 and 34 come first; the rest is what the init answer queues. That answer also
        // brings the processor type, which decides about group 3.
        std::vector<Bytes> want = {{0, 0}, {34, 0}, {25, 0}, {23, 0}, {1, 0}, {2, 0}, {9, 0}, {9, 2}};
        if (chip != 0) want.push_back({9, 3});
        want.push_back({3, 0x01});
        EXPECT_EQ(order, want);
        EXPECT_NE(S().dwSysStatus & kSysStartupDone, 0u);
        EXPECT_EQ(S().Audio.byAspChipType, chip);
        EXPECT_EQ(S().byMcuInitInfo, 7);
        EXPECT_EQ(P().m_byMcuInitInfo2, 0x21);
        EXPECT_EQ(S().byRearSource, 2);
        EXPECT_EQ(S().wOsdLanguage, 'd' * 256 + 'e');
        EXPECT_EQ(S().SwcKeyTable.abyData[0], 1);
        EXPECT_EQ(S().SwcKeyTable.abyData[32], 33);
        // The exchange must end with a free link, as the next type starts from it.
        EXPECT_FALSE(Drv().IsWaiting());
        while (!NoEvent()) TakeEvent();
    }
}

// ---------------------------------------------------------------------------------------------
// Other links served by the tick

TEST_F(ProtocolDrvTest, ModuleBlocksGoOutOnePerTick) {
    std::shared_ptr<platform::serial::FakeSerialDevice> bt;
    for (size_t i = 0; i < m_devices->Count(); ++i) {
        // The Bluetooth device is found by its port name among the open ones, since the order in
        // which ports are created is not relied upon.
        if (m_devices->Device(i)->IsOpen() && m_devices->Device(i)->PortName() == "COM5:")
            bt = m_devices->Device(i);
    }
    ASSERT_NE(bt, nullptr);
    const uint8_t a[] = {1, 2, 3};
    const uint8_t b[] = {4, 5};
    P().TxBTData(a, sizeof a);
    P().TxBTData(b, sizeof b);
    // A short block is only queued by the call; the write belongs to the tick.
    EXPECT_TRUE(bt->TakeWritten().empty());
    Tick();
    EXPECT_EQ(bt->TakeWritten(), (Bytes{1, 2, 3}));
    Tick();
    EXPECT_EQ(bt->TakeWritten(), (Bytes{4, 5}));
    Tick();
    EXPECT_TRUE(bt->TakeWritten().empty());
}

TEST_F(ProtocolDrvTest, LongOrUrgentModuleBlocksGoOutAtOnce) {
    // The test opens this port itself, so that the search below finds an open device for it.
    m_root->m_pXmUart->PortInit(kPortSxm);
    std::shared_ptr<platform::serial::FakeSerialDevice> xm, bt;
    for (size_t i = 0; i < m_devices->Count(); ++i) {
        auto d = m_devices->Device(i);
        if (!d->IsOpen()) continue;
        if (d->PortName() == "COM1:") xm = d;
        if (d->PortName() == "COM5:") bt = d;
    }
    ASSERT_NE(xm, nullptr);
    ASSERT_NE(bt, nullptr);
    const uint8_t now[] = {7, 8};
    // The last argument asks for an immediate write. The same block with 0 waits for the next
    // tick, as shown right after.
    P().TxXmData(now, sizeof now, 1);
    EXPECT_EQ(xm->TakeWritten(), (Bytes{7, 8}));
    P().TxXmData(now, sizeof now, 0);
    EXPECT_TRUE(xm->TakeWritten().empty());
    Tick();
    EXPECT_EQ(xm->TakeWritten(), (Bytes{7, 8}));
    // A block whose count would not fit the slot's count byte is not queued but written.
    const Bytes big(300, 0x5C);
    P().TxBTData(big.data(), static_cast<uint32_t>(big.size()));
    EXPECT_EQ(bt->TakeWritten(), big);
    EXPECT_TRUE(m_root->m_pBTTxQueue->IsQueueEmpty());
    // A null pointer or a length of zero must not leave an empty slot in the queue.
    P().TxBTData(nullptr, 4);
    P().TxBTData(big.data(), 0);
    EXPECT_TRUE(m_root->m_pBTTxQueue->IsQueueEmpty());
}

TEST_F(ProtocolDrvTest, DvbtRepliesAreTakenOnePerTick) {
    Slot slot{};
    slot[0] = 1;
    ASSERT_TRUE(m_root->m_pDvbtRxQueue->QueueIn(slot.data()));
    ASSERT_TRUE(m_root->m_pDvbtRxQueue->QueueIn(slot.data()));
    Tick();
    // One of the two replies is still queued after the first tick, hence one slot less than the
    // full size.
    EXPECT_EQ(m_root->m_pDvbtRxQueue->GetQueueFreeSize(), m_root->m_pDvbtRxQueue->GetQueueSize() - 1);
    Tick();
    EXPECT_TRUE(m_root->m_pDvbtRxQueue->IsQueueEmpty());
}

TEST_F(ProtocolDrvTest, UpgradeCommandsAreTwentyToTwentyTwo) {
    // The counter is an int because a uint8_t would wrap from 255 to 0 and the loop would never
    // end. Checking all values covers both neighbours, 19 and 23; the gate depends on this range.
    for (int cmd = 0; cmd < 256; ++cmd) {
        EXPECT_EQ(CProtocolDrv::IsMcuUpgradeCmd(static_cast<uint8_t>(cmd)), cmd >= 20 && cmd <= 22) << cmd;
    }
}

}  // namespace
