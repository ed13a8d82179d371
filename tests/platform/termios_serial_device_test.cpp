/*
 * Drives the termios serial device against a pseudo terminal: the device opens the slave side
 * under the name "COM7:", while the tests play the far end through the master descriptor. A
 * typical test opens the device, sets the rate and event mask, moves bytes or raises events, and
 * checks what the wait, read or write reports. Waits that something else has to end run on a
 * second thread through std::async. The fake device and its factory are tested here too, because
 * callers get either kind from the same creation function.
 */
#include "platform/serial/termios_serial_device.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <future>
#include <thread>
#include <vector>

#include "platform/os/device_path.h"
#include "platform/serial/fake_serial_device.h"
#include "tests/support/pseudo_terminal.h"

namespace {

using Bytes = std::vector<uint8_t>;
using platform::serial::TermiosSerialDevice;
namespace serial = platform::serial;

class TermiosSerialDeviceTest : public ::testing::Test {
protected:
    // The ASSERT stops the test body from running when no pseudo terminal could be made.
    void SetUp() override {
        ASSERT_TRUE(m_pty.Ok());
        m_master = m_pty.Master();
        m_slave = m_pty.SlavePath();
        platform::os::SetPortPath("COM7:", m_slave);
    }
    // Port paths are set through free functions and outlive the fixture, so the extra names a test
    // maps, such as "COM1:", must go as well.
    void TearDown() override { platform::os::ClearPortPaths(); }
    // The first step that fails ends the chain. The mask belongs to it because a wait with an
    // empty mask fails at once.
    bool OpenConfigured(TermiosSerialDevice& dev) {
        return dev.Open("COM7:") && dev.Configure(115200) && dev.SetEventMask(serial::kEventRxChar);
    }
    Bytes ReadMaster(size_t count) { return m_pty.ReadMaster(count); }
    // Reads from the device until count bytes came or five seconds passed.
    Bytes ReadDevice(TermiosSerialDevice& dev, size_t count) {
        Bytes out;
        // Turns that read count towards the 500 as well. The result may be shorter than count
        // after a time-out, or longer, as one read takes up to 300 bytes.
        for (int i = 0; i < 500 && out.size() < count; ++i) {
            if (dev.BytesWaiting() == 0) {
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
                continue;
            }
            uint8_t buf[300];
            const int n = dev.Read(buf, sizeof buf);
            if (n > 0) out.insert(out.end(), buf, buf + n);
        }
        return out;
    }

    PseudoTerminal m_pty{true};
    int m_master = -1;
    std::string m_slave;
};

TEST_F(TermiosSerialDeviceTest, OpenRefusals) {
    TermiosSerialDevice dev;
    EXPECT_FALSE(dev.Open("COM5:"));  // unmapped: an absent device
    platform::os::SetPortPath("COM1:", "/nonexistent/tty");
    EXPECT_FALSE(dev.Open("COM1:"));
    platform::os::SetPortPath("COM6:", "/dev/null");  // exists, but is no terminal
    EXPECT_FALSE(dev.Open("COM6:"));
    EXPECT_FALSE(dev.IsOpen());
    EXPECT_FALSE(dev.Configure(115200));
    EXPECT_FALSE(dev.Purge());
    // Starts at 1 so that the 0 below proves the failed wait cleared it.
    uint32_t events = 1;
    EXPECT_FALSE(dev.WaitEvent(&events));
    EXPECT_EQ(events, 0u);

    ASSERT_TRUE(dev.Open("COM7:"));
    EXPECT_FALSE(dev.Open("COM7:"));     // already open
    EXPECT_FALSE(dev.Configure(12345));  // no such rate
    for (uint32_t baud : {9600u, 19200u, 57600u, 115200u}) EXPECT_TRUE(dev.Configure(baud)) << baud;
}

// A wait with a time-out on a quiet line ends without events; bytes that arrive end it with theirs.
TEST_F(TermiosSerialDeviceTest, TimedWaitEndsWithoutEventsOnAQuietLine) {
    TermiosSerialDevice dev;
    ASSERT_TRUE(OpenConfigured(dev));
    ASSERT_TRUE(dev.Purge());
    uint32_t events = 1;
    // A time-out is a success with no events; false is kept for a wait that could not be made, as
    // after Close below.
    EXPECT_TRUE(dev.WaitEventFor(&events, 20));
    EXPECT_EQ(events, 0u);
    const uint8_t byte = 0x5A;
    ASSERT_EQ(write(m_master, &byte, 1), 1);
    // The 5000 ms are just an upper bound, since the byte already sent ends the wait.
    EXPECT_TRUE(dev.WaitEventFor(&events, 5000));
    EXPECT_EQ(events, serial::kEventRxChar);
    dev.Close();
    EXPECT_FALSE(dev.WaitEventFor(&events, 20));
}

// The fake must keep the same contract as the real device. The byte is pushed before the wait
// begins, so its event has to be held until someone asks.
TEST(FakeSerialDeviceTest, TimedWaitEndsWithoutEventsUntilBytesCome) {
    serial::FakeSerialDevice dev;
    ASSERT_TRUE(dev.Open("COM7:"));
    ASSERT_TRUE(dev.SetEventMask(serial::kEventRxChar));
    uint32_t events = 1;
    EXPECT_TRUE(dev.WaitEventFor(&events, 10));
    EXPECT_EQ(events, 0u);
    dev.PushReceived({0x01});
    EXPECT_TRUE(dev.WaitEventFor(&events, 5000));
    EXPECT_EQ(events, serial::kEventRxChar);
}

// Sends all 256 values because a terminal that is not raw changes some of them: it may turn 0x0D
// into 0x0A, take 0x03 as an interrupt, or swallow 0x11 and 0x13 as flow control.
TEST_F(TermiosSerialDeviceTest, RawLinePassesEveryByteBothWays) {
    TermiosSerialDevice dev;
    ASSERT_TRUE(OpenConfigured(dev));
    ASSERT_TRUE(dev.Purge());
    Bytes all(256);
    for (int v = 0; v < 256; ++v) all[v] = static_cast<uint8_t>(v);

    ASSERT_EQ(write(m_master, all.data(), all.size()), 256);
    uint32_t events = 0;
    // The wait may end when part of the bytes is there; ReadDevice gathers the rest.
    ASSERT_TRUE(dev.WaitEvent(&events));
    EXPECT_EQ(events, serial::kEventRxChar);
    EXPECT_EQ(ReadDevice(dev, 256), all);

    uint32_t written = 0;
    ASSERT_TRUE(dev.Write(all.data(), 256, &written));
    EXPECT_EQ(written, 256u);
    EXPECT_EQ(ReadMaster(256), all);
}

TEST_F(TermiosSerialDeviceTest, CloseAndMaskChangeEndAWaitAtOnce) {
    struct Case {
        const char* name;
        void (*end)(TermiosSerialDevice&);
    } cases[] = {
        {"close", [](TermiosSerialDevice& d) { d.Close(); }},
        {"mask", [](TermiosSerialDevice& d) { d.SetEventMask(0); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TermiosSerialDevice dev;
        ASSERT_TRUE(OpenConfigured(dev));
        // Declared after dev, so the future is destroyed first. Its destructor blocks until the
        // task ends, which keeps dev alive for as long as the task uses it.
        auto wait = std::async(std::launch::async, [&] {
            uint32_t events = 0;
            return dev.WaitEvent(&events);
        });
        // Still running after 50 ms: the wait did not end by itself, so what follows is the work
        // of c.end.
        EXPECT_EQ(wait.wait_for(std::chrono::milliseconds(50)), std::future_status::timeout);
        c.end(dev);
        ASSERT_EQ(wait.wait_for(std::chrono::seconds(5)), std::future_status::ready);
        EXPECT_FALSE(wait.get());
    }
}

// No mask was set after Open, so no event could ever end the wait; it has to fail instead of
// blocking.
TEST_F(TermiosSerialDeviceTest, EmptyMaskFailsAtOnce) {
    TermiosSerialDevice dev;
    ASSERT_TRUE(dev.Open("COM7:"));
    uint32_t events = 0;
    EXPECT_FALSE(dev.WaitEvent(&events));
}

TEST_F(TermiosSerialDeviceTest, RaisedLineEventsReportedWhenMasked) {
    TermiosSerialDevice dev;
    ASSERT_TRUE(dev.Open("COM7:"));
    ASSERT_TRUE(dev.SetEventMask(serial::kEventRxChar | serial::kEventBreak));
    // Raised before anyone waits, so the break must stay pending until the wait below collects it.
    dev.RaiseLineEvents(serial::kEventBreak | serial::kEventRing);
    uint32_t events = 0;
    ASSERT_TRUE(dev.WaitEvent(&events));
    EXPECT_EQ(events, serial::kEventBreak);  // ring is not in the mask

    // Raised while someone waits.
    auto wait = std::async(std::launch::async, [&] {
        // A failed wait gives 0, which cannot be mistaken for the break event.
        uint32_t e = 0;
        return dev.WaitEvent(&e) ? e : 0u;
    });
    // This may run before the other thread has reached its wait. Either order works, because
    // raised events stay pending.
    dev.RaiseLineEvents(serial::kEventBreak);
    ASSERT_EQ(wait.wait_for(std::chrono::seconds(5)), std::future_status::ready);
    EXPECT_EQ(wait.get(), serial::kEventBreak);
}

TEST_F(TermiosSerialDeviceTest, PurgeDropsReceivedBytes) {
    TermiosSerialDevice dev;
    ASSERT_TRUE(OpenConfigured(dev));
    const uint8_t bytes[4] = {1, 2, 3, 4};
    ASSERT_EQ(write(m_master, bytes, 4), 4);
    uint32_t events = 0;
    ASSERT_TRUE(dev.WaitEvent(&events));
    // The wait can end at the first byte. Without this loop of up to 500 pauses of 1 ms, a late
    // byte could arrive after the purge and spoil the zero count.
    for (int i = 0; i < 500 && dev.BytesWaiting() < 4; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_EQ(dev.BytesWaiting(), 4u);
    EXPECT_TRUE(dev.Purge());
    EXPECT_EQ(dev.BytesWaiting(), 0u);
    uint8_t b = 0;
    EXPECT_EQ(dev.Read(&b, 1), 0);
}

TEST_F(TermiosSerialDeviceTest, WriteGivesUpAfterItsTimeOut) {
    TermiosSerialDevice dev;
    ASSERT_TRUE(OpenConfigured(dev));
    serial::CommTimeouts t;
    // Gives the whole write 20 ms, far too little for 1048576 bytes that nobody takes.
    t.writeTotalConstant = 20;
    ASSERT_TRUE(dev.SetTimeouts(t));
    // Nobody reads the other side: the line's buffer fills and the write stops short.
    Bytes big(1 << 20, 0x55);
    uint32_t written = 0;
    // Even a failed write reports how many bytes went out.
    EXPECT_FALSE(dev.Write(big.data(), static_cast<uint32_t>(big.size()), &written));
    EXPECT_LT(written, big.size());
}

TEST_F(TermiosSerialDeviceTest, ClaimIsExclusiveAndReleasedOnClose) {
    TermiosSerialDevice dev;
    ASSERT_TRUE(dev.Open("COM7:"));
    // Opens the file permissions to everyone, so a refusal in the child comes from the claim and
    // not from the file mode.
    ASSERT_EQ(chmod(m_slave.c_str(), 0666), 0);
    // Another process (without the privilege that ignores the claim) cannot open the line.
    auto otherCanOpen = [&] {
        const pid_t pid = fork();
        if (pid == 0) {
            // A root child drops to an unprivileged user first. Its exit code tells the outcomes
            // apart: 0 opened, 1 refused, 3 could not drop root; the parent adds 4 for a child
            // that did not exit normally.
            if (geteuid() == 0 && setuid(65534) != 0) _exit(3);
            const int fd = open(m_slave.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
            // _exit skips the exit handlers and stdio buffers the child copied from the test
            // program.
            _exit(fd >= 0 ? 0 : 1);
        }
        int status = 0;
        waitpid(pid, &status, 0);
        return WIFEXITED(status) ? WEXITSTATUS(status) : 4;
    };
    EXPECT_EQ(otherCanOpen(), 1);
    dev.Close();
    EXPECT_EQ(otherCanOpen(), 0);
    EXPECT_TRUE(dev.Open("COM7:"));
}

TEST(SerialDeviceFactoryTest, RealByDefaultFakesWhileInstalled) {
    EXPECT_NE(dynamic_cast<TermiosSerialDevice*>(serial::CreateSerialDevice().get()), nullptr);
    {
        // While this object lives, new devices are its fakes, numbered in order of creation; once
        // the scope ends, real ones are made again.
        serial::FakeSerialDeviceFactory fakes;
        auto a = serial::CreateSerialDevice();
        auto b = serial::CreateSerialDevice();
        EXPECT_EQ(fakes.Count(), 2u);
        EXPECT_EQ(a.get(), fakes.Device(0).get());
        EXPECT_EQ(b.get(), fakes.Last().get());
    }
    EXPECT_NE(dynamic_cast<TermiosSerialDevice*>(serial::CreateSerialDevice().get()), nullptr);
}

}  // namespace
