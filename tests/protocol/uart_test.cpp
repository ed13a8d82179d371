// The serial port object: port types, opening and closing, sending, the read thread and the rate
// change, over in-memory devices.
#include "protocol/uart.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "platform/serial/fake_serial_device.h"
#include "protocol/my_queue.h"

namespace {

using Bytes = std::vector<uint8_t>;
using platform::serial::FakeSerialDevice;
using platform::serial::FakeSerialDeviceFactory;

// Polls a condition for up to five seconds (never asserts on time itself).
bool WaitFor(const std::function<bool()>& condition) {
    for (int i = 0; i < 5000; ++i) {
        if (condition()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // One last look, so that a condition met during the final sleep still counts.
    return condition();
}

// The process's port read threads, by name: tools such as a sanitizer add threads of their own.
int ThreadCount() {
    int count = 0;
    // Linux lists one directory per thread here, and its comm file holds the thread's name.
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
        std::ifstream comm(task.path() / "comm");
        std::string name;
        // A thread may end between the listing and the read. Its name then cannot be read and it
        // is not counted.
        if (std::getline(comm, name) && name == kUartReadThreadName) ++count;
    }
    return count;
}

const Bytes kAnswer = {0x5A, 0xA5, 0x03, 0x81, 0x00, 0x7C};
// The first four bytes of the slot that kAnswer gives: a leading 1, LEN, CMD and the data byte.
// The header and the check byte are not stored.
const Bytes kAnswerSlot = {0x01, 0x03, 0x81, 0x00};

// Supplies in-memory devices and a 30-slot queue. Each CUart a test constructs takes a new device
// from the factory, and Last() called right after that is the way to reach it. The ports are
// locals of the test bodies, so they are destroyed, and their read threads ended, before the queue
// goes.
class UartTest : public ::testing::Test {
protected:
    FakeSerialDeviceFactory m_devices;
    CMyQueue m_queue{30, kQueueSlotSize};

    // Empties the queue and keeps the first four bytes of each slot, enough for the short frames
    // used here. A shorter record shows the zeros behind it.
    std::vector<Bytes> Slots() {
        std::vector<Bytes> out;
        uint8_t slot[kQueueSlotSize];
        uint32_t len = 0;
        while (m_queue.QueueOutCopy(slot, sizeof slot, &len)) out.emplace_back(slot, slot + 4);
        return out;
    }
};

// The device is created together with the port but not opened; opening is left to PortInit.
TEST_F(UartTest, ConstructedClosed) {
    CUart uart(&m_queue);
    EXPECT_FALSE(uart.IsOpen());
    EXPECT_EQ(uart.GetPortType(), kPortClosed);
    ASSERT_EQ(m_devices.Count(), 1u);
    EXPECT_FALSE(m_devices.Last()->IsOpen());
}

TEST_F(UartTest, PortTypesOpenTheirDeviceAtTheirRate) {
    // The stored member is what GetPortType must return afterwards. It differs from type in the
    // last two rows: 11 and 200 are outside the known types, open COM0: at 19200 baud and are
    // recorded as 0.
    struct Case {
        uint8_t type;
        const char* device;
        uint32_t baud;
        uint8_t stored;
    } cases[] = {
        {0, "COM6:", 115200, 0}, {1, "COM7:", 115200, 1}, {2, "COM5:", 115200, 2},  {3, "COM9:", 9600, 3},
        {4, "COM9:", 9600, 4},   {5, "COM9:", 115200, 5}, {6, "COM1:", 115200, 6},  {7, "COM9:", 19200, 7},
        {8, "COM9:", 9600, 8},   {9, "COM1:", 57600, 9},  {10, "COM1:", 9600, 10},  {11, "COM0:", 19200, 0},
        {200, "COM0:", 19200, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(int{c.type});
        // No bytes are received in this test, so the port can do without a queue.
        CUart uart(nullptr);
        uart.PortInit(c.type);
        auto dev = m_devices.Last();
        EXPECT_TRUE(uart.IsOpen());
        EXPECT_EQ(uart.GetPortType(), c.stored);
        EXPECT_EQ(uart.GetBaudRate(), c.baud);
        EXPECT_EQ(dev->PortName(), c.device);
        EXPECT_EQ(dev->Baud(), c.baud);
        EXPECT_EQ(dev->PurgeCount(), 1);
        EXPECT_EQ(dev->EventMask(), platform::serial::kEventRxChar | platform::serial::kEventCts |
                                        platform::serial::kEventDsr | platform::serial::kEventBreak |
                                        platform::serial::kEventRing);
        const auto t = dev->Timeouts();
        EXPECT_EQ(t.readInterval, 2u);
        EXPECT_EQ(t.readTotalMultiplier, 0u);
        EXPECT_EQ(t.readTotalConstant, 0u);
        EXPECT_EQ(t.writeTotalMultiplier, 2u);
        EXPECT_EQ(t.writeTotalConstant, 500u);
    }
}

// A failed open must leave nothing half done: the type stays closed, no read thread is started and
// sending is refused. The same object must still open once the device allows it.
TEST_F(UartTest, FailedOpenLeavesPortClosedWithoutThread) {
    const int before = ThreadCount();
    CUart uart(&m_queue);
    m_devices.Last()->SetOpenFails(true);
    uart.PortInit(kPortMcu);
    EXPECT_FALSE(uart.IsOpen());
    EXPECT_EQ(uart.GetPortType(), kPortClosed);
    EXPECT_EQ(ThreadCount(), before);
    uint8_t frame[8] = {0x5A, 0xA5, 0x02, 0x00};
    EXPECT_EQ(uart.TxFrameData(frame, 4, 1), 0);

    m_devices.Last()->SetOpenFails(false);
    uart.PortInit(kPortMcu);
    EXPECT_TRUE(uart.IsOpen());
    EXPECT_EQ(ThreadCount(), before + 1);
}

TEST_F(UartTest, UnmappedRealPortStaysClosed) {
    // This has to come before the port is constructed, because the port obtains its device then.
    platform::serial::SetSerialDeviceFactory(nullptr);  // real devices; no port is mapped
    CUart uart(&m_queue);
    uart.PortInit(kPortMcu);
    EXPECT_FALSE(uart.IsOpen());
    EXPECT_EQ(uart.GetPortType(), kPortClosed);
}

TEST_F(UartTest, SameTypeChangesNothingOtherTypeReopensWithOneThread) {
    const int before = ThreadCount();
    CUart uart(&m_queue);
    auto dev = m_devices.Last();
    uart.PortInit(kPortDvbt);
    ASSERT_TRUE(uart.IsOpen());
    EXPECT_EQ(ThreadCount(), before + 1);
    // Asking for the type already open must not touch the device, so both counts stay at 1.
    uart.PortInit(kPortDvbt);
    EXPECT_EQ(dev->OpenCount(), 1);
    EXPECT_EQ(dev->ConfigureCount(), 1);

    // A different type closes and reopens the same device object with new settings, while the read
    // thread is kept. A second thread would compete for the same bytes.
    uart.PortInit(kPortHdRadio);
    EXPECT_EQ(dev->OpenCount(), 2);
    EXPECT_EQ(dev->Baud(), 19200u);
    EXPECT_EQ(uart.GetPortType(), kPortHdRadio);
    EXPECT_EQ(ThreadCount(), before + 1);

    // The one thread serves the port as whatever type it is now.
    uart.PortInit(kPortMcu);
    dev->PushReceived(kAnswer);
    ASSERT_TRUE(WaitFor([&] { return !m_queue.IsQueueEmpty(); }));
    EXPECT_EQ(Slots(), std::vector<Bytes>{kAnswerSlot});
    EXPECT_EQ(ThreadCount(), before + 1);
}

TEST_F(UartTest, ReopenDropsCarriedBytes) {
    CUart uart(&m_queue);
    uart.PortInit(kPortMcu);
    uart.Explain(kAnswer.data(), 3);  // a frame start is carried
    // MPEG is chosen because it takes the same frame format as MCU. Had the carried 5A A5 03
    // survived the reopening, the three bytes below would complete the frame and queue it.
    uart.PortInit(kPortMpeg);
    uart.Explain(kAnswer.data() + 3, 3);
    EXPECT_TRUE(m_queue.IsQueueEmpty());
}

TEST_F(UartTest, ReadThreadQueuesReceivedFramesInOrder) {
    CUart uart(&m_queue);
    uart.PortInit(kPortMcu);
    auto dev = m_devices.Last();
    dev->PushReceived({0x5A, 0xA5, 0x03});
    dev->PushReceived({0x81, 0x00, 0x7C, 0x5A, 0xA5, 0x02, 0x10, 0xEE});
    // Two frames leave 28 of the 30 slots free. The first is cut behind LEN, so the read thread
    // has to join two deliveries.
    ASSERT_TRUE(WaitFor([&] { return m_queue.GetQueueFreeSize() == 28; }));
    EXPECT_EQ(Slots(), (std::vector<Bytes>{kAnswerSlot, {0x01, 0x02, 0x10, 0}}));
}

TEST_F(UartTest, ReadThreadStallsOnFullQueueWithoutLosingFrames) {
    CMyQueue small(2, kQueueSlotSize);
    CUart uart(&small);
    uart.PortInit(kPortMcu);
    auto dev = m_devices.Last();
    for (uint8_t i = 0; i < 5; ++i) {
        // LEN is 02 and the command is i, so the check byte is the negative of 2 + i. For i = 4
        // that is FA.
        const uint8_t sum = static_cast<uint8_t>(0x02 + i);
        dev->PushReceived({0x5A, 0xA5, 0x02, i, static_cast<uint8_t>(-sum)});
    }
    // The queue holds two of the five frames. Each slot taken out lets the stalled read thread go
    // on, and the command byte proves the order.
    for (uint8_t i = 0; i < 5; ++i) {
        uint8_t slot[kQueueSlotSize];
        ASSERT_TRUE(WaitFor([&] { return small.QueueOutCopy(slot, sizeof slot) == 1; })) << int{i};
        EXPECT_EQ(slot[2], i);
    }
}

TEST_F(UartTest, DestructorEndsAThreadStalledOnAFullQueue) {
    CMyQueue small(1, kQueueSlotSize);
    {
        CUart uart(&small);
        uart.PortInit(kPortMcu);
        auto dev = m_devices.Last();
        dev->PushReceived(kAnswer);
        dev->PushReceived(kAnswer);
        // A full queue with nothing pending in the device means the thread has taken the second
        // frame and has no slot for it. The destructor must end that wait, as nobody will empty
        // the queue.
        ASSERT_TRUE(WaitFor([&] { return small.IsQueueFull() && dev->ReceivedPending() == 0; }));
    }  // joins: the stalled read ends when the port is told to stop
    EXPECT_TRUE(small.IsQueueFull());
}

TEST_F(UartTest, ClosePortWakesTheWaitingThreadAndCloses) {
    CUart uart(&m_queue);
    uart.PortInit(kPortBluetooth);
    auto dev = m_devices.Last();
    // The thread has to be waiting inside the device first, or the test would not show that
    // ClosePort wakes it.
    ASSERT_TRUE(WaitFor([&] { return dev->Waiting(); }));
    EXPECT_EQ(uart.ClosePort(), 1);
    EXPECT_FALSE(uart.IsOpen());
    EXPECT_FALSE(dev->IsOpen());
    EXPECT_EQ(uart.GetPortType(), kPortClosed);
    EXPECT_TRUE(WaitFor([&] { return !dev->Waiting(); }));
    uint8_t bytes[3] = {1, 2, 3};
    EXPECT_EQ(uart.TxFrameData(bytes, 3, 2), 0);
    // The refused send must not have reached the device either.
    EXPECT_TRUE(dev->TakeWritten().empty());

    uart.PortInit(kPortBluetooth);  // and it opens again, served by the same thread
    EXPECT_TRUE(uart.IsOpen());
    EXPECT_TRUE(WaitFor([&] { return dev->Waiting(); }));
}

TEST_F(UartTest, ClosingWhileBytesFlowIsSafe) {
    CUart uart(&m_queue);
    uart.PortInit(kPortMcu);
    auto dev = m_devices.Last();
    std::atomic<bool> done{false};
    // Pushes frames without pause, so bytes arrive while the port is closed, opening and open.
    std::thread feeder([&] {
        while (!done) dev->PushReceived(kAnswer);
    });
    for (int i = 0; i < 200; ++i) {
        uart.ClosePort();
        // Both types take the MCU format, so the frames stay valid whichever type is open. The
        // last round, i = 199, leaves the port open as MCU.
        uart.PortInit(i % 2 ? kPortMcu : kPortMpeg);
        uint8_t slot[kQueueSlotSize];
        // Drained in each round so that the 30 slots don't stay full and stall the read thread.
        while (m_queue.QueueOutCopy(slot, sizeof slot)) {
        }
    }
    // Must be set before the join, or the feeder would never leave its loop.
    done = true;
    feeder.join();
    EXPECT_TRUE(uart.IsOpen());
}

// What length covers depends on the kind. For 0 and 1 it leaves out the check byte, which the port
// writes into the spare byte and sends as one more. For 4 it already includes the two check bytes
// and the closing 0A, whose places the port overwrites.
struct TxCase {
    const char* name;
    uint16_t kind;
    Bytes buffer;  // as passed; one spare byte behind for the check byte
    uint16_t length;
    BOOL result;
    Bytes written;
};

void PrintTo(const TxCase& c, std::ostream* os) { *os << c.name; }

// Joins the fixture's devices and queue with a TxCase parameter.
class UartTxTest : public UartTest, public ::testing::WithParamInterface<TxCase> {};

TEST_P(UartTxTest, CompletesByKindAndWrites) {
    const TxCase& c = GetParam();
    CUart uart(&m_queue);
    // The port is open as MCU in all cases, so the result depends on the kind passed and not on
    // the port type.
    uart.PortInit(kPortMcu);
    auto dev = m_devices.Last();
    Bytes buffer = c.buffer;
    // A copy to compare with, since TxFrameData completes the frame inside the caller's buffer.
    const Bytes before = buffer;
    EXPECT_EQ(uart.TxFrameData(buffer.data(), c.length, c.kind), c.result);
    EXPECT_EQ(dev->TakeWritten(), c.written);
    if (!c.result) {
        EXPECT_EQ(buffer, before);  // a refused frame is not touched
    }
}

// In mcu the sum 02 + 00 gives check byte FE. In length16 the three EE bytes are placeholders,
// replaced by 00 33, the sum of 11 and 22, and 0A. Length 3 is the shortest accepted, with one
// payload byte. Kinds 2, 3, 5 and 10 go out as given, while 11 and 255 are refused.
INSTANTIATE_TEST_SUITE_P(
    Kinds, UartTxTest,
    ::testing::Values(
        TxCase{"mcu", 1, {0x5A, 0xA5, 0x02, 0x00, 0x00}, 4, 1, {0x5A, 0xA5, 0x02, 0x00, 0xFE}},
        TxCase{"mpeg", 0, {0x5A, 0xA5, 0x03, 0x81, 0x00, 0x00}, 5, 1, {0x5A, 0xA5, 0x03, 0x81, 0x00, 0x7C}},
        TxCase{"length16", 4, {0x5A, 0xA5, 0x00, 0x04, 0x11, 0x22, 0xEE, 0xEE, 0xEE}, 9, 1,
               {0x5A, 0xA5, 0x00, 0x04, 0x11, 0x22, 0x00, 0x33, 0x0A}},
        TxCase{"length16_shortest", 4, {0x5A, 0xA5, 0x00, 0x03, 0xFF, 0, 0, 0}, 8, 1,
               {0x5A, 0xA5, 0x00, 0x03, 0xFF, 0x00, 0xFF, 0x0A}},
        TxCase{"length16_too_short", 4, {0x5A, 0xA5, 0x00, 0x02, 0, 0, 0}, 7, 0, {}},
        TxCase{"length16_tiny", 4, {0x5A, 0xA5}, 2, 0, {}},
        TxCase{"module_as_given", 2, {0x01, 0x02, 0x03}, 3, 1, {0x01, 0x02, 0x03}},
        TxCase{"kind_3", 3, {0xAA}, 1, 1, {0xAA}},
        TxCase{"kind_10", 10, {0xAA, 0xBB}, 2, 1, {0xAA, 0xBB}},
        TxCase{"dvbt", 5, {0x01, 0x88, 0x11, 0x00, 0x03, 0x00, 0x00}, 7, 1,
               {0x01, 0x88, 0x11, 0x00, 0x03, 0x00, 0x00}},
        TxCase{"unknown_kind", 11, {0x01, 0x02}, 2, 0, {}},
        TxCase{"kind_255", 255, {0x01, 0x02}, 2, 0, {}},
        TxCase{"zero_length", 1, {0x5A, 0xA5}, 0, 0, {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(UartTest, TxFrameDataRefusals) {
    CUart uart(&m_queue);
    uint8_t frame[8] = {0x5A, 0xA5, 0x02, 0x00};
    EXPECT_EQ(uart.TxFrameData(frame, 4, 1), 0);  // never opened
    uart.PortInit(kPortMcu);
    auto dev = m_devices.Last();
    EXPECT_EQ(uart.TxFrameData(nullptr, 4, 1), 0);
    // Four bytes and the check byte make five, and the device takes three. The call reports
    // failure although those three are already on the line.
    dev->SetWriteLimit(3);
    EXPECT_EQ(uart.TxFrameData(frame, 4, 1), 0);  // short write is a failure
    EXPECT_EQ(dev->TakeWritten().size(), 3u);
}

TEST_F(UartTest, CheckSumIsThe16BitSum) {
    Bytes many(600, 0xFF);
    // 600 * 255 = 153000, which wraps to 21928 in 16 bits. A sum kept in eight bits would fail
    // here.
    EXPECT_EQ(CUart::CheckSum(many.data(), 600), static_cast<uint16_t>(600 * 0xFF));
    EXPECT_EQ(CUart::CheckSum(many.data(), 0), 0);
}

TEST_F(UartTest, ChangRateReconfiguresAnOpenPort) {
    CUart uart(&m_queue);
    // A port that was never opened has no rate to change, so the rate stays 0.
    uart.ChangRate(57600);  // never opened: nothing
    EXPECT_EQ(uart.GetBaudRate(), 0u);

    uart.PortInit(kPortMcu);
    auto dev = m_devices.Last();
    // The rate is then changed under a thread that is already waiting in the device, the state a
    // quiet line leaves it in.
    ASSERT_TRUE(WaitFor([&] { return dev->Waiting(); }));
    uart.ChangRate(115200);  // unchanged: nothing
    EXPECT_EQ(dev->ConfigureCount(), 1);

    uart.ChangRate(57600);
    EXPECT_EQ(uart.GetBaudRate(), 57600u);
    EXPECT_EQ(dev->Baud(), 57600u);
    EXPECT_EQ(dev->ConfigureCount(), 2);
    EXPECT_EQ(dev->PurgeCount(), 2);
    // Received-character events must still be enabled after the change, or the read thread would
    // not wake for new bytes.
    EXPECT_NE(dev->EventMask() & platform::serial::kEventRxChar, 0u);
    // The read thread goes on after the pause.
    dev->PushReceived(kAnswer);
    ASSERT_TRUE(WaitFor([&] { return !m_queue.IsQueueEmpty(); }));
    EXPECT_EQ(Slots(), std::vector<Bytes>{kAnswerSlot});
}

// Rate changes while frames arrive and other threads send: nothing freezes, no frame is lost.
TEST_F(UartTest, ChangRateUnderTrafficNeitherDeadlocksNorLoses) {
    // Nobody drains this queue, so it has room for all 600 frames pushed below. A full queue would
    // stall the read thread and look like a deadlock.
    CMyQueue big(2000, kQueueSlotSize);
    CUart uart(&big);
    uart.PortInit(kPortSxm);
    uart.PortInit(kPortMcu);
    auto dev = m_devices.Last();
    std::atomic<bool> done{false};
    std::thread sender([&] {
        uint8_t frame[8] = {0x5A, 0xA5, 0x02, 0x00};
        while (!done) uart.TxFrameData(frame, 4, 1);
    });
    constexpr int kFrames = 500;
    std::thread feeder([&] {
        for (int i = 0; i < kFrames; ++i) dev->PushReceived(kAnswer);
    });
    // Alternates the two rates, so that each call after the first one really reconfigures the
    // device while both threads are running.
    for (int i = 0; i < 200; ++i) uart.ChangRate(i % 2 ? 57600 : 115200);
    feeder.join();
    // Purges during the rate changes drop what the driver held, as on the line: count what arrived.
    const uint32_t queued = 2000 - big.GetQueueFreeSize();
    done = true;
    sender.join();
    EXPECT_LE(queued, static_cast<uint32_t>(kFrames));
    // A frame cut by a purge may leave a header whose length byte is the next frame's 5A: it holds
    // the following bytes until its 93 bytes are in, then the frames behind it come out.
    for (int i = 0; i < 100; ++i) dev->PushReceived(kAnswer);
    // A false header can hold 93 bytes, about 16 frames of six bytes. Asking for 80 of the 100 new
    // frames leaves room for those still held or cut.
    EXPECT_TRUE(WaitFor([&] { return 2000 - big.GetQueueFreeSize() >= queued + 80; }))
        << "queued " << queued << " now " << 2000 - big.GetQueueFreeSize();
}

}  // namespace
