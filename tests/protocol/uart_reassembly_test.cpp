// Frame reassembly of the serial port: MCU frames, length-16 frames and DVB-T frames, fed batch by
// batch as the read thread hands them over.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <random>
#include <vector>

#include "platform/os/fake_clock.h"
#include "platform/serial/fake_serial_device.h"
#include "protocol/my_queue.h"
#include "protocol/uart.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Hands byte batches straight to CUart::Explain on the test's own thread and compares the queued
// slots with the records expected. Opening the port with a type selects the frame format that
// Explain looks for, and bytes of an unfinished frame are carried from one batch to the next. The
// cases cover cuts, noise, bad checks and false headers, first from tables and then with random
// streams. The stale-header tests move a fake clock and call ExpireCarried, which gives up carried
// bytes that have waited too long and returns how long the rest may still wait.
class Port {
public:
    // Nothing drains the queue while a test feeds the port, so slots must be at least the number
    // of frames the test expects to be accepted.
    explicit Port(uint8_t type, uint32_t slots = 64) : m_queue(slots, kQueueSlotSize), m_uart(&m_queue) {
        m_uart.PortInit(type);
    }
    void Feed(const Bytes& batch) { m_uart.Explain(batch.data(), static_cast<uint32_t>(batch.size())); }
    // Every queued slot, each cut behind its last non-zero byte after checking the rest is zero.
    std::vector<Bytes> Slots() {
        std::vector<Bytes> out;
        uint8_t slot[kQueueSlotSize];
        uint32_t len = 0;
        // Whole slots are returned, so comparing them with SlotOf also checks that the bytes
        // behind the record are zero.
        while (m_queue.QueueOutCopy(slot, sizeof slot, &len)) {
            EXPECT_EQ(len, kQueueSlotSize);
            out.emplace_back(slot, slot + len);
        }
        return out;
    }
    CUart& Uart() { return m_uart; }

private:
    // The order of these members matters. The factory must exist before the port, which gets its
    // device on construction, and the port is destroyed before the queue it writes to.
    platform::serial::FakeSerialDeviceFactory m_devices;
    CMyQueue m_queue;
    CUart m_uart;
};

// Pads a record with zeros to the full slot size. The record must not be longer than a slot, as
// the copy has no bound of its own.
Bytes SlotOf(const Bytes& record) {
    Bytes slot(kQueueSlotSize, 0);
    std::copy(record.begin(), record.end(), slot.begin());
    return slot;
}

Bytes Concat(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

// An MCU frame: 5A A5 LEN CMD DATA CHK.
Bytes McuFrame(uint8_t cmd, const Bytes& data) {
    Bytes f = {0x5A, 0xA5, static_cast<uint8_t>(data.size() + 2), cmd};
    f.insert(f.end(), data.begin(), data.end());
    uint8_t sum = 0;
    // The sum starts at LEN, index 2, and leaves out the 5A A5 header.
    for (size_t i = 2; i < f.size(); ++i) sum = static_cast<uint8_t>(sum + f[i]);
    f.push_back(static_cast<uint8_t>(-sum));
    return f;
}
// The queued form of an MCU frame: a leading 1, then LEN, CMD and the data. The header and check
// byte are gone, but LEN keeps its value from the line and so still counts the check byte.
Bytes McuSlot(uint8_t cmd, const Bytes& data) {
    Bytes r = {1, static_cast<uint8_t>(data.size() + 2), cmd};
    r.insert(r.end(), data.begin(), data.end());
    return r;
}

// The 16-bit length, high byte first, is the payload size plus 2. The check is the 16-bit sum of
// the payload alone, also high byte first, and 0A ends the frame. Payload 11 22 gives length 00 04
// and check 00 33, nine bytes in all.
Bytes Length16Frame(const Bytes& payload) {
    const size_t e = payload.size() + 2;
    Bytes f = {0x5A, 0xA5, static_cast<uint8_t>(e >> 8), static_cast<uint8_t>(e)};
    f.insert(f.end(), payload.begin(), payload.end());
    uint16_t sum = 0;
    for (uint8_t b : payload) sum = static_cast<uint16_t>(sum + b);
    f.push_back(static_cast<uint8_t>(sum >> 8));
    f.push_back(static_cast<uint8_t>(sum));
    f.push_back(0x0A);
    return f;
}

// Each entry of batches is one Explain call, so the places where a stream is cut are part of the
// case. An empty slots list means that nothing may be queued.
struct Case {
    const char* name;
    uint8_t type;
    std::vector<Bytes> batches;
    std::vector<Bytes> slots;  // records, zero behind
};

// GoogleTest finds this overload by argument lookup and prints the case name instead of the raw
// bytes of the struct.
void PrintTo(const Case& c, std::ostream* os) {
    *os << c.name;
}

class ReassemblyTest : public ::testing::TestWithParam<Case> {};

TEST_P(ReassemblyTest, QueuesTheAcceptedFrames) {
    const Case& c = GetParam();
    platform::os::ScopedFakeClock clock;  // however slowly the batches come, no carry times out
    Port port(c.type);
    for (const auto& b : c.batches) port.Feed(b);
    const auto got = port.Slots();
    // Must stop the test on a mismatch, since the loop below indexes both lists with the same
    // counter.
    ASSERT_EQ(got.size(), c.slots.size());
    for (size_t i = 0; i < got.size(); ++i) EXPECT_EQ(got[i], SlotOf(c.slots[i])) << "slot " << i;
}

// Check by hand: 03 + 81 + 00 + 7C = 100, which is zero in one byte. In kShort, 02 + 10 + EE = 100
// as well.
const Bytes kAnswer = {0x5A, 0xA5, 0x03, 0x81, 0x00, 0x7C};
const Bytes kAnswerSlot = {0x01, 0x03, 0x81, 0x00};
const Bytes kShort = {0x5A, 0xA5, 0x02, 0x10, 0xEE};
const Bytes kShortSlot = {0x01, 0x02, 0x10};
// The fourth byte counts the data bytes, here one (05), and 03 00 00 closes the frame, so a frame
// is the data plus 7 bytes. Its slot is a leading 1 followed by the whole frame unchanged.
const Bytes kDvbt = {0x01, 0x88, 0x11, 0x01, 0x05, 0x03, 0x00, 0x00};
const Bytes kL16 = {0x5A, 0xA5, 0x00, 0x04, 0x11, 0x22, 0x00, 0x33, 0x0A};
// The slot's second byte is the low byte of the length field minus 1: 00 04 becomes 03.
const Bytes kL16Slot = {0x01, 0x03, 0x11, 0x22};

// In rejected_frame_hides_real_one the false LEN 09 covers 01, the six bytes of kAnswer and two
// zeros. The sum from LEN is 209, not zero in its low byte, so the frame is refused and the search
// must resume just behind the false header to find kAnswer. In header_inside_data the outer frame
// is good and is consumed whole, so the 5A A5 07 within it starts nothing. A lone 5A at the end of
// a batch has to be carried, because A5 may open the next one.
INSTANTIATE_TEST_SUITE_P(
    McuFrames, ReassemblyTest,
    ::testing::Values(
        Case{"answer", 1, {kAnswer}, {kAnswerSlot}},
        Case{"bad_checksum", 1, {{0x5A, 0xA5, 0x03, 0x81, 0x00, 0x7D}}, {}},
        Case{"split_after_len", 1, {{0x5A, 0xA5, 0x03}, {0x81, 0x00, 0x7C}}, {kAnswerSlot}},
        Case{"split_inside_header", 1, {{0x20, 0x30, 0x5A}, {0xA5, 0x03, 0x81, 0x00, 0x7C}}, {kAnswerSlot}},
        Case{"split_every_byte", 1, {{0x5A}, {0xA5}, {0x03}, {0x81}, {0x00}, {0x7C}}, {kAnswerSlot}},
        Case{"header_ends_batch",
             1,
             {{0x01, 0x02, 0x03, 0x5A, 0xA5}, {0x03, 0x81, 0x00, 0x7C}},
             {kAnswerSlot}},
        Case{"two_in_one", 1, {Concat({kAnswer, kShort})}, {kAnswerSlot, kShortSlot}},
        Case{"second_completes_later",
             1,
             {Concat({kAnswer, {0x5A, 0xA5, 0x02}}), {0x10, 0xEE}},
             {kAnswerSlot, kShortSlot}},
        Case{"trailing_5a_after_frame",
             1,
             {Concat({kAnswer, {0x5A}}), {0xA5, 0x02, 0x10, 0xEE}},
             {kAnswerSlot, kShortSlot}},
        Case{"garbage_between",
             1,
             {Concat({{0x11, 0x22}, kAnswer, {0x33, 0xA5, 0x44}, kShort, {0x55}})},
             {kAnswerSlot, kShortSlot}},
        Case{"len_zero_never", 1, {{0x5A, 0xA5, 0x00, 0x00}, kShort}, {kShortSlot}},
        Case{"len_zero_then_frame", 1, {Concat({{0x5A, 0xA5, 0x00}, kShort})}, {kShortSlot}},
        Case{"header_inside_data",
             1,
             {McuFrame(0x04, {0x5A, 0xA5, 0x07})},
             {McuSlot(0x04, {0x5A, 0xA5, 0x07})}},
        Case{"rejected_frame_hides_real_one",
             1,
             {Concat({{0x5A, 0xA5, 0x09, 0x01}, kAnswer, {0, 0, 0, 0}})},
             {kAnswerSlot}},
        Case{"mpeg_port_same_format", 0, {kAnswer}, {kAnswerSlot}},
        Case{"other_type_stored_as_0", 11, {kAnswer}, {kAnswerSlot}},
        Case{"longest_frame", 1, {McuFrame(0x42, Bytes(253, 0xC3))}, {McuSlot(0x42, Bytes(253, 0xC3))}}),
    [](const auto& info) { return std::string(info.param.name); });

// In too_short_length the check 00 00 and the closing 0A would fit an empty payload, so it is the
// length of 2 that has the frame refused. In mcu_frame_not_taken the bytes 03 81 read as a length
// of 897, far more than the batches hold.
INSTANTIATE_TEST_SUITE_P(
    Length16Frames, ReassemblyTest,
    ::testing::Values(
        Case{"frame", 4, {kL16}, {kL16Slot}},
        Case{"bad_check", 4, {{0x5A, 0xA5, 0x00, 0x04, 0x11, 0x22, 0x00, 0x34, 0x0A}}, {}},
        Case{"too_short_length", 4, {{0x5A, 0xA5, 0x00, 0x02, 0x00, 0x00, 0x0A, 0x00}}, {}},
        Case{
            "short_batch_carried", 4, {{0x5A, 0xA5, 0x00, 0x04, 0x11, 0x22, 0x00}, {0x33, 0x0A}}, {kL16Slot}},
        Case{"length_field_not_yet_there",
             4,
             {{0x09, 0x08, 0x07, 0x06, 0x05, 0x5A, 0xA5, 0x00}, {0x04, 0x11, 0x22, 0x00, 0x33, 0x0A}},
             {kL16Slot}},
        Case{"one_payload_byte", 4, {Length16Frame({0x99})}, {{0x01, 0x02, 0x99}}},
        Case{"two_in_one", 4, {Concat({kL16, Length16Frame({7, 8, 9})})}, {kL16Slot, {0x01, 0x04, 7, 8, 9}}},
        Case{"mcu_frame_not_taken", 4, {kAnswer, {0, 0, 0}}, {}}),
    [](const auto& info) { return std::string(info.param.name); });

// A final 01 must be carried like a final 5A on an MCU port, since 88 may follow in the next
// batch. The bad_trailer case differs from kDvbt only in its 04 where 03 is expected.
INSTANTIATE_TEST_SUITE_P(
    DvbtFrames, ReassemblyTest,
    ::testing::Values(
        Case{"frame", 5, {kDvbt}, {Concat({{0x01}, kDvbt})}},
        Case{"no_data",
             5,
             {{0x01, 0x88, 0x22, 0x00, 0x03, 0x00, 0x00}},
             {{0x01, 0x01, 0x88, 0x22, 0x00, 0x03, 0x00, 0x00}}},
        Case{"bad_trailer", 5, {{0x01, 0x88, 0x11, 0x01, 0x05, 0x04, 0x00, 0x00}}, {}},
        Case{"trailing_01_kept",
             5,
             {{0x33, 0x01}, {0x88, 0x11, 0x01, 0x05, 0x03, 0x00, 0x00}},
             {Concat({{0x01}, kDvbt})}},
        Case{"split", 5, {{0x01, 0x88, 0x11}, {0x01, 0x05, 0x03}, {0x00, 0x00}}, {Concat({{0x01}, kDvbt})}},
        Case{"two_in_one", 5, {Concat({kDvbt, kDvbt})}, {Concat({{0x01}, kDvbt}), Concat({{0x01}, kDvbt})}}),
    [](const auto& info) { return std::string(info.param.name); });

// Ports of these types queue nothing from Explain, even for a frame that an MCU port accepts.
INSTANTIATE_TEST_SUITE_P(DroppedTypes, ReassemblyTest,
                         ::testing::Values(Case{"type3", 3, {kAnswer}, {}}, Case{"type8", 8, {kAnswer}, {}},
                                           Case{"type10", 10, {kAnswer}, {}},
                                           Case{"bluetooth", 2, {kAnswer}, {}}, Case{"dab", 6, {kAnswer}, {}},
                                           Case{"hd_radio", 7, {kAnswer}, {}},
                                           Case{"satellite", 9, {kAnswer}, {}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ReassemblyEdgeTest, ClosedPortTakesNothing) {
    Port port(1);
    port.Uart().ClosePort();
    port.Feed(kAnswer);
    EXPECT_TRUE(port.Slots().empty());
}

TEST(ReassemblyEdgeTest, Length16PayloadKeptUpTo519Bytes) {
    Bytes payload(600);
    for (size_t i = 0; i < payload.size(); ++i) payload[i] = static_cast<uint8_t>(i * 7 + 1);
    Port port(4);
    port.Feed(Length16Frame(payload));
    const auto got = port.Slots();
    ASSERT_EQ(got.size(), 1u);
    // The length byte is cut to eight bits: 602 - 1 = 601 is 259 in hex, so 59 is stored. Two
    // leading bytes and 519 of the 600 payload bytes fill the slot, and the rest of the payload is
    // dropped.
    Bytes want = {0x01, static_cast<uint8_t>(602 - 1)};
    want.insert(want.end(), payload.begin(), payload.begin() + 519);
    EXPECT_EQ(got[0], want);
}

// Carried bytes that would overflow the 4096-byte buffer give way to the new batch.
TEST(ReassemblyEdgeTest, CarriedBytesDroppedWhenTheBufferWouldOverflow) {
    // Four bytes are carried and the next batch holds 2 + fill. With fill 4090 the total is
    // exactly 4096 and the frame completes. With 4091 it is 4097, so the carried start is dropped
    // and the frame is lost with it.
    struct Sub {
        size_t fill;
        size_t slots;
    } subs[] = {{4096 - 4 - 2, 1}, {4096 - 4 - 1, 0}};
    for (const auto& sub : subs) {
        SCOPED_TRACE(sub.fill);
        Port port(1);
        port.Feed({0x5A, 0xA5, 0x03, 0x81});  // carried
        Bytes rest = {0x00, 0x7C};
        rest.resize(2 + sub.fill, 0x00);
        port.Feed(rest);
        EXPECT_EQ(port.Slots().size(), sub.slots);
    }
}

// More headers in one batch than any fixed position table: ordinary frames all come out.
TEST(ReassemblyEdgeTest, ManyFramesInOneBatch) {
    Port port(1, 400);
    Bytes batch;
    for (int i = 0; i < 300; ++i) {
        // The command holds the low byte of i and the data its high byte, so all 300 frames differ
        // and a swapped or repeated one shows. Frame 299 has command 2B and data 01.
        const auto f = McuFrame(static_cast<uint8_t>(i), {static_cast<uint8_t>(i >> 8)});
        batch.insert(batch.end(), f.begin(), f.end());
    }
    // Each frame is 6 bytes long, so the batch is 1800 bytes.
    ASSERT_LE(batch.size(), 2048u);
    port.Feed(batch);
    const auto got = port.Slots();
    ASSERT_EQ(got.size(), 300u);
    for (int i = 0; i < 300; ++i)
        EXPECT_EQ(got[i], SlotOf(McuSlot(static_cast<uint8_t>(i), {static_cast<uint8_t>(i >> 8)})));
}

// A batch of nothing but headers neither overruns anything nor invents frames.
TEST(ReassemblyEdgeTest, BatchOfHeadersOnly) {
    // Each repeated header supplies the length of the one before it. Type 1 reads LEN 5A and sees
    // 93-byte frames whose sum is not zero. Type 4 reads a length of 5AA5, more than the buffer
    // can hold. Type 5 reads 88 as 136 data bytes and finds no 03 00 00 where the frame should
    // close.
    for (uint8_t type : {1, 4, 5}) {
        SCOPED_TRACE(type);
        Port port(type);
        const uint8_t h0 = type == 5 ? 0x01 : 0x5A;
        const uint8_t h1 = type == 5 ? 0x88 : 0xA5;
        Bytes batch;
        for (int i = 0; i < 1024; ++i) batch.insert(batch.end(), {h0, h1});
        port.Feed(batch);
        // The second batch meets whatever the first one left carried.
        port.Feed(batch);
        EXPECT_TRUE(port.Slots().empty());
    }
}

// Random valid frames with garbage (no 5A) between them, cut at random points into batches: every
// frame comes out once and in order.
TEST(ReassemblyPropertyTest, EveryFrameOnceAndInOrder) {
    // The fixed seed makes a failing round repeatable.
    std::mt19937 rng(20240611);
    auto byte = [&](int lo, int hi) {
        return static_cast<uint8_t>(std::uniform_int_distribution<>(lo, hi)(rng));
    };
    for (int round = 0; round < 200; ++round) {
        SCOPED_TRACE(round);
        std::vector<Bytes> frames;
        Bytes stream;
        const int count = std::uniform_int_distribution<>(1, 40)(rng);
        for (int i = 0; i < count; ++i) {
            const int garbage = std::uniform_int_distribution<>(0, 6)(rng);
            for (int g = 0; g < garbage; ++g) {
                uint8_t b = byte(0, 255);
                // A 5A followed by A5 in the garbage would be a false header and could hold back
                // the real frames behind it.
                if (b == 0x5A) b = 0x5B;
                stream.push_back(b);
            }
            // Every fourth round allows data up to the longest frame. The others stay short, so
            // that batches often hold several frames.
            Bytes data(std::uniform_int_distribution<>(0, round % 4 == 0 ? 253 : 24)(rng));
            for (auto& d : data) d = byte(0, 255);  // data may hold 5A A5
            const uint8_t cmd = byte(0, 255);
            const auto f = McuFrame(cmd, data);
            stream.insert(stream.end(), f.begin(), f.end());
            frames.push_back(SlotOf(McuSlot(cmd, data)));
        }
        platform::os::ScopedFakeClock clock;
        // Room for every frame at once, as the slots are taken out after the last batch.
        Port port(1, static_cast<uint32_t>(frames.size()) + 1);
        size_t at = 0;
        while (at < stream.size()) {
            const size_t n =
                std::min<size_t>(stream.size() - at, std::uniform_int_distribution<>(1, 300)(rng));
            port.Feed(Bytes(stream.begin() + at, stream.begin() + at + n));
            at += n;
        }
        const auto got = port.Slots();
        ASSERT_EQ(got.size(), frames.size());
        for (size_t i = 0; i < got.size(); ++i) ASSERT_EQ(got[i], frames[i]) << "frame " << i;
    }
}

// The time a partial frame may wait: its missing bytes at the port's rate (ten bits a byte, rounded
// up to whole milliseconds) and a margin of 5 ms.
uint32_t Allowance(uint32_t missing, uint32_t baud) {
    // Adding baud - 1 before the division rounds up. With 254 bytes missing at 115200 baud,
    // 2540000 / 115200 is just over 22, so 23 ms and the margin make 28 ms.
    return (missing * 10 * 1000 + baud - 1) / baud + 5;
}

// The noise must be a valid start for its port type, and length must be the size that start
// announces, since the tests work out the missing bytes from the two.
struct StaleCase {
    const char* name;
    uint8_t type;
    uint32_t baud;
    Bytes cut;        // noise that looks like the start of a long frame
    uint32_t length;  // of the frame the noise announces
    Bytes frame;      // a good frame behind it
    Bytes slot;
};

std::vector<StaleCase> StaleCases() {
    // The announced sizes follow from the length fields: LEN + 3 for MCU and MPEG frames (FF gives
    // 258), the 16-bit length + 5 (0100 gives 261), and the data count + 7 for DVB-T (F0 gives
    // 247).
    return {
        {"mcu", 1, 115200, {0x5A, 0xA5, 0xFF, 0x12}, 258, kAnswer, kAnswerSlot},
        {"mcu_header_only", 1, 115200, {0x5A, 0xA5}, 0x5A + 3, kShort, kShortSlot},  // LEN is the next 5A
        {"mpeg", 0, 115200, {0x5A, 0xA5, 0xC8, 0x00, 0x01}, 203, kAnswer, kAnswerSlot},
        {"length16", 4, 9600, {0x5A, 0xA5, 0x01, 0x00, 0x11}, 261, kL16, kL16Slot},
        {"dvbt", 5, 115200, {0x01, 0x88, 0x11, 0xF0, 0x00}, 247, kDvbt, Concat({{0x01}, kDvbt})},
    };
}

// A header of noise whose frame never comes is given up once it has waited out its missing bytes:
// on an idle line the frame written right behind it comes out then, not after LEN more bytes.
TEST(ReassemblyStaleHeaderTest, IdleLineGivesTheHeaderUpWhenItsBytesAreDue) {
    for (const StaleCase& c : StaleCases()) {
        SCOPED_TRACE(c.name);
        platform::os::ScopedFakeClock clock(1000);
        Port port(c.type);
        ASSERT_EQ(port.Uart().GetBaudRate(), c.baud);
        // With nothing carried there is no deadline, so the caller may wait without limit.
        EXPECT_EQ(port.Uart().ExpireCarried(), platform::serial::SerialDevice::kWaitForever);
        port.Feed(c.cut);
        port.Feed(c.frame);  // swallowed into the frame the noise announced
        const uint32_t allowance = Allowance(c.length - static_cast<uint32_t>(c.cut.size()), c.baud);
        clock->Advance(allowance);
        // The header is still kept when exactly the allowance has passed. It goes one millisecond
        // later, which is why 1 and not 0 is returned here.
        EXPECT_EQ(port.Uart().ExpireCarried(), 1u) << "due in the next millisecond";
        EXPECT_TRUE(port.Slots().empty());
        clock->Advance(1);
        // This call drops the false header and searches the carried bytes behind it again. The
        // good frame found there uses them up, so no deadline remains.
        EXPECT_EQ(port.Uart().ExpireCarried(), platform::serial::SerialDevice::kWaitForever);
        EXPECT_EQ(port.Slots(), std::vector<Bytes>{SlotOf(c.slot)});
    }
}

// A batch that comes after the time ran out gives the header up at once.
TEST(ReassemblyStaleHeaderTest, LateBatchGivesTheHeaderUp) {
    for (const StaleCase& c : StaleCases()) {
        SCOPED_TRACE(c.name);
        platform::os::ScopedFakeClock clock(1000);
        Port port(c.type);
        port.Feed(c.cut);
        clock->Advance(Allowance(c.length - static_cast<uint32_t>(c.cut.size()), c.baud) + 1);
        // The expired header has to go before the new bytes are joined to it. Otherwise it would
        // swallow the first frame, and two slots would not come out.
        port.Feed(Concat({c.frame, c.frame}));
        EXPECT_EQ(port.Slots(), (std::vector<Bytes>{SlotOf(c.slot), SlotOf(c.slot)}));
    }
}

// A frame that keeps coming at the line's rate is never given up, however long it is.
TEST(ReassemblyStaleHeaderTest, FrameArrivingInTimeIsKept) {
    platform::os::ScopedFakeClock clock(1000);
    Port port(1);
    const Bytes frame = McuFrame(0x42, Bytes(253, 0xC3));
    // The frame is 258 bytes long and four are fed first, leaving 254 missing and an allowance of
    // 28 ms.
    const uint32_t allowance = Allowance(static_cast<uint32_t>(frame.size()) - 4, 115200);
    port.Feed(Bytes(frame.begin(), frame.begin() + 4));
    EXPECT_EQ(port.Uart().ExpireCarried(), allowance + 1);
    // The remaining 254 bytes come in six batches 3 ms apart. That is 18 ms in all, within the 28
    // ms allowed.
    for (size_t at = 4; at < frame.size(); at += 50) {
        clock->Advance(3);
        EXPECT_GT(port.Uart().ExpireCarried(), 0u);
        port.Feed(Bytes(frame.begin() + at, frame.begin() + std::min(frame.size(), at + 50)));
    }
    EXPECT_EQ(port.Slots(), std::vector<Bytes>{SlotOf(McuSlot(0x42, Bytes(253, 0xC3)))});
    EXPECT_EQ(port.Uart().ExpireCarried(), platform::serial::SerialDevice::kWaitForever);
}

}  // namespace
