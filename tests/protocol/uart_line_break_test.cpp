// Line break on the satellite-radio port: the port is closed, and its read thread opens it again as
// the same type while the MCU reports the satellite tuner present.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <thread>

#include "platform/os/fake_clock.h"
#include "platform/serial/fake_serial_device.h"
#include "protocol/library_entry.h"
#include "protocol/mcu/protocol.h"
#include "protocol/system_data.h"
#include "protocol/uart.h"

namespace {

using platform::serial::FakeSerialDevice;

bool WaitFor(const std::function<bool()>& condition) {
    for (int i = 0; i < 5000; ++i) {
        if (condition()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return condition();
}

class UartLineBreakTest : public ::testing::Test {
protected:
    void SetUp() override {
        ProtocolLibraryAttach();  // a root whose ports all have in-memory devices
        ASSERT_NE(pSystemData, nullptr);
        ASSERT_NE(pSystemData->m_pXmUart, nullptr);
        ASSERT_NE(pSystemData->m_pProtocol, nullptr);
    }
    void TearDown() override { Dll_Exit(); }

    void SetTunerPresent(bool present) {
        CProtocol& protocol = *pSystemData->m_pProtocol;
        protocol.Lock(true);
        if (present)
            protocol.m_SysSettings.dwDeviceStatus |= kDevSxmPresent;
        else
            protocol.m_SysSettings.dwDeviceStatus &= ~kDevSxmPresent;
        protocol.Lock(false);
    }
    // The device of a port: the one that port opened.
    std::shared_ptr<FakeSerialDevice> DeviceOf(CUart& port, uint8_t type) {
        port.PortInit(type);
        for (size_t i = 0; i < m_devices.Count(); ++i)
            if (m_devices.Device(i)->IsOpen()) return m_devices.Device(i);
        return nullptr;
    }

    platform::serial::FakeSerialDeviceFactory m_devices;
};

TEST_F(UartLineBreakTest, SatellitePortReopensWhileTheTunerIsPresent) {
    for (uint8_t type : {8, 9}) {
        SCOPED_TRACE(int{type});
        ProtocolLibraryAttach();
        SetTunerPresent(true);
        CUart& xm = *pSystemData->m_pXmUart;
        auto dev = DeviceOf(xm, type);
        ASSERT_NE(dev, nullptr);
        ASSERT_TRUE(WaitFor([&] { return dev->Waiting(); }));
        dev->InjectBreak();
        ASSERT_TRUE(WaitFor([&] { return dev->OpenCount() == 2 && xm.IsOpen(); }));
        EXPECT_EQ(xm.GetPortType(), type);

        // The suspended type stays recorded: a port found closed is opened again.
        xm.ClosePort();
        EXPECT_TRUE(WaitFor([&] { return dev->OpenCount() == 3 && xm.IsOpen(); }));
        Dll_Exit();
    }
}

TEST_F(UartLineBreakTest, SatellitePortStaysClosedWhileTheTunerIsAbsent) {
    platform::os::ScopedFakeClock clock;
    clock->SetSleepAdvances(true);  // the read thread's naps run at once and move the clock
    SetTunerPresent(false);
    CUart& xm = *pSystemData->m_pXmUart;
    auto dev = DeviceOf(xm, kPortSxm);
    ASSERT_NE(dev, nullptr);
    ASSERT_TRUE(WaitFor([&] { return dev->Waiting(); }));
    dev->InjectBreak();
    ASSERT_TRUE(WaitFor([&] { return !xm.IsOpen(); }));
    const uint32_t start = clock->TickCount();
    ASSERT_TRUE(WaitFor([&] { return clock->TickCount() - start >= 2000; }));  // twenty looks
    EXPECT_FALSE(xm.IsOpen());
    EXPECT_EQ(dev->OpenCount(), 1);

    SetTunerPresent(true);
    EXPECT_TRUE(WaitFor([&] { return xm.IsOpen(); }));
    EXPECT_EQ(xm.GetPortType(), kPortSxm);
    Dll_Exit();  // ends the read thread while the fake clock is still installed
}

// Destroying the port while its thread is about to open it again leaves the device closed.
TEST_F(UartLineBreakTest, DestructionNeverLeavesTheSatellitePortOpen) {
    for (int round = 0; round < 10; ++round) {
        SCOPED_TRACE(round);
        ProtocolLibraryAttach();
        SetTunerPresent(true);
        CUart& xm = *pSystemData->m_pXmUart;
        auto dev = DeviceOf(xm, kPortSxm);
        ASSERT_NE(dev, nullptr);
        ASSERT_TRUE(WaitFor([&] { return dev->Waiting(); }));
        dev->InjectBreak();
        ASSERT_TRUE(WaitFor([&] { return dev->OpenCount() == 2; }));
        xm.ClosePort();
        std::this_thread::sleep_for(std::chrono::milliseconds(round * 10));
        Dll_Exit();
        EXPECT_FALSE(dev->IsOpen()) << dev->OpenCount();
    }
}

TEST_F(UartLineBreakTest, BreakOnOtherPortTypesChangesNothing) {
    SetTunerPresent(true);
    for (uint8_t type : {kPortBluetooth, kPortDab, kPortHdRadio, kPortMcu}) {
        SCOPED_TRACE(int{type});
        CUart& xm = *pSystemData->m_pXmUart;
        xm.ClosePort();
        auto dev = DeviceOf(xm, type);
        ASSERT_NE(dev, nullptr);
        ASSERT_TRUE(WaitFor([&] { return dev->Waiting(); }));
        const int opens = dev->OpenCount();
        const int delivered = dev->EventsDelivered();
        dev->InjectBreak();
        // The thread took the break and waits again: nothing was closed.
        ASSERT_TRUE(WaitFor([&] { return dev->EventsDelivered() > delivered && dev->Waiting(); }));
        EXPECT_TRUE(xm.IsOpen());
        EXPECT_EQ(dev->OpenCount(), opens);
    }
}

TEST_F(UartLineBreakTest, WithoutRootABreakIsIgnored) {
    Dll_Exit();
    CUart port(nullptr);
    port.PortInit(kPortSxm);
    auto dev = m_devices.Last();
    ASSERT_TRUE(WaitFor([&] { return dev->Waiting(); }));
    dev->InjectBreak();
    ASSERT_TRUE(WaitFor([&] { return dev->EventsDelivered() == 1 && dev->Waiting(); }));
    EXPECT_TRUE(port.IsOpen());
}

}  // namespace
