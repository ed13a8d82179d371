// The serial port over a real pseudo-terminal: every byte value passes both ways unchanged through
// the termios device and the port object.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <thread>
#include <vector>

#include "platform/os/device_path.h"
#include "protocol/my_queue.h"
#include "protocol/uart.h"
#include "tests/support/pseudo_terminal.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Runs a CUart over the slave side of a pseudo-terminal while the test plays the far end on the
// master side. The fixture maps the device name COM7: to the slave path before a test opens its
// port, and removes the mapping afterwards. Bytes written to the master are reassembled by the
// port and come out as queue slots. Bytes passed to TxFrameData are read back from the master.
// Both directions are compared byte for byte, so a line setting that translates or swallows a
// control character fails the test.
class UartPtyTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_pty.Ok());
        platform::os::SetPortPath("COM7:", m_pty.SlavePath());
    }
    void TearDown() override { platform::os::ClearPortPaths(); }

    Bytes ReadMaster(size_t count) { return m_pty.ReadMaster(count); }
    void WriteMaster(const Bytes& bytes) { ASSERT_TRUE(m_pty.WriteMaster(bytes)); }

    PseudoTerminal m_pty;
};

// The check byte brings the sum from LEN onward to zero modulo 256, with 5A A5 left out. For 03 81
// 00 the sum is 84, so the check byte is 7C.
Bytes McuFrame(uint8_t cmd, const Bytes& data) {
    Bytes f = {0x5A, 0xA5, static_cast<uint8_t>(data.size() + 2), cmd};
    f.insert(f.end(), data.begin(), data.end());
    uint8_t sum = 0;
    for (size_t i = 2; i < f.size(); ++i) sum = static_cast<uint8_t>(sum + f[i]);
    f.push_back(static_cast<uint8_t>(-sum));
    return f;
}

TEST_F(UartPtyTest, AllByteValuesPassBothWays) {
    CMyQueue queue(30, kQueueSlotSize);
    CUart uart(&queue);
    uart.PortInit(kPortMcu);
    ASSERT_TRUE(uart.IsOpen());

    // Received: two frames whose data holds every value 0..255 (CR, LF, XON, XOFF, ^C, ^D, DEL, FF).
    Bytes first(253), second(3);
    // LEN is one byte and counts CMD, data and check byte, so a frame holds at most 255 - 2 = 253
    // data bytes. The values 253 to 255 go into the second frame.
    for (int v = 0; v < 256; ++v) (v < 253 ? first[v] : second[v - 253]) = static_cast<uint8_t>(v);
    Bytes stream = McuFrame(0x91, first);
    const Bytes tail = McuFrame(0x92, second);
    stream.insert(stream.end(), tail.begin(), tail.end());
    WriteMaster(stream);

    std::vector<Bytes> slots;
    for (int i = 0; i < 5000 && slots.size() < 2; ++i) {
        uint8_t slot[kQueueSlotSize];
        if (queue.QueueOutCopy(slot, sizeof slot))
            slots.emplace_back(slot, slot + kQueueSlotSize);
        else
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_EQ(slots.size(), 2u);
    EXPECT_EQ(slots[0][1], 255);
    EXPECT_EQ(slots[0][2], 0x91);
    EXPECT_EQ(Bytes(slots[0].begin() + 3, slots[0].begin() + 3 + 253), first);
    EXPECT_EQ(slots[1][2], 0x92);
    EXPECT_EQ(Bytes(slots[1].begin() + 3, slots[1].begin() + 6), second);

    // Sent: all 256 values as given, then an MCU frame completed with its check byte.
    Bytes all(256);
    for (int v = 0; v < 256; ++v) all[v] = static_cast<uint8_t>(v);
    Bytes out = all;
    // The kind passed here decides how the frame is completed, not the type the port was opened
    // as, so these bytes leave without a check byte.
    ASSERT_EQ(uart.TxFrameData(out.data(), 256, kPortBluetooth), 1);
    EXPECT_EQ(ReadMaster(256), all);

    // The sixth byte is room for the check byte the port adds: 03 + 0D + 0A = 1A, and 100 - 1A =
    // E6.
    uint8_t frame[6] = {0x5A, 0xA5, 0x03, 0x0D, 0x0A};
    ASSERT_EQ(uart.TxFrameData(frame, 5, kPortMcu), 1);
    EXPECT_EQ(ReadMaster(6), (Bytes{0x5A, 0xA5, 0x03, 0x0D, 0x0A, 0xE6}));
}

TEST_F(UartPtyTest, ReopenAndRateChangeKeepTheLineWorking) {
    CMyQueue queue(30, kQueueSlotSize);
    CUart uart(&queue);
    uart.PortInit(kPortMcu);
    ASSERT_TRUE(uart.IsOpen());
    uart.ChangRate(57600);
    EXPECT_EQ(uart.GetBaudRate(), 57600u);
    uart.ClosePort();
    EXPECT_FALSE(uart.IsOpen());
    uart.PortInit(kPortMcu);  // the same device again: the exclusive claim was released
    ASSERT_TRUE(uart.IsOpen());

    WriteMaster({0x5A, 0xA5, 0x03, 0x81, 0x00, 0x7C});
    bool got = false;
    for (int i = 0; i < 5000 && !got; ++i) {
        got = !queue.IsQueueEmpty();
        if (!got) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_TRUE(got);
}

}  // namespace
