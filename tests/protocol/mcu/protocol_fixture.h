#pragma once
// Test fixture for the MCU protocol: a fresh device root and a root object whose serial ports are
// in-memory fakes; the MCU port is opened, and the test drives the protocol tick by hand. Frames from
// the MCU are put straight into the MCU receive queue (the port's reassembly is tested on its own);
// frames to the MCU are read from the fake port.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <array>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/board/board.h"
#include "platform/board/board_test_controls.h"
#include "platform/os/device_path.h"
#include "platform/serial/fake_serial_device.h"
#include "protocol/mcu/protocol.h"
#include "protocol/mcu/protocol_drv.h"
#include "protocol/my_queue.h"
#include "protocol/system_data.h"
#include "tests/support/own_root_object.h"
#include "tests/support/temp_device_root.h"

using Bytes = std::vector<uint8_t>;
using Slot = std::array<uint8_t, kMcuSlotSize>;

class ProtocolTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_dir = m_device.emplace("protocol").Path();
        platform::os::ClearPortPaths();
        platform::board::ResetBoard();
        m_devices = std::make_unique<platform::serial::FakeSerialDeviceFactory>();
        m_root = test_support::OwnRootObject();
        ASSERT_NE(m_root->m_pProtocol, nullptr);
        ASSERT_NE(m_root->m_pProtocolDrv, nullptr);
        m_root->InitData();
        for (size_t i = 0; i < m_devices->Count(); ++i) {
            if (m_devices->Device(i)->IsOpen() && m_devices->Device(i)->PortName() == "COM7:") {
                m_mcu = m_devices->Device(i);
            }
        }
        ASSERT_NE(m_mcu, nullptr);
    }

    void TearDown() override {
        test_support::DropRootObject(m_root);
        m_mcu.reset();
        m_devices.reset();
        platform::os::ClearPortPaths();
        platform::board::ResetBoard();
        m_device.reset();
    }

    CProtocol& P() { return *m_root->m_pProtocol; }
    CProtocolDrv& Drv() { return *m_root->m_pProtocolDrv; }
    SYSTEM_SETTINGS& S() { return m_root->m_pProtocol->m_SysSettings; }

    void StartupDone() { S().dwSysStatus |= kSysStartupDone; }

    // The next MCU_TX_SLOT the builders queued: its bytes 0 .. count + 1 (command id, count, frame
    // without checksum). Empty when nothing is queued.
    Bytes TakeRequest() {
        Slot slot{};
        if (!m_root->m_pMcuTxQueue->QueueOutCopy(slot.data(), slot.size())) return {};
        const size_t n = 2u + slot[1];
        for (size_t i = n; i < slot.size(); ++i) EXPECT_EQ(slot[i], 0) << "slot byte " << i;
        return Bytes(slot.begin(), slot.begin() + static_cast<long>(n));
    }
    bool NoRequest() { return m_root->m_pMcuTxQueue->IsQueueEmpty() != 0; }
    void DropRequests() { m_root->m_pMcuTxQueue->QueueFlush(); }

    Slot TakeEvent() {
        Slot event{};
        EXPECT_TRUE(m_root->m_pEventQueue->QueueOutCopy(event.data(), event.size())) << "no event";
        return event;
    }
    bool NoEvent() { return m_root->m_pEventQueue->IsQueueEmpty() != 0; }

    // A received MCU frame as the MCU port queues it: 1, LEN, id, data.
    void Receive(uint8_t id, const Bytes& data = {}) {
        Slot slot{};
        slot[0] = 1;
        slot[1] = static_cast<uint8_t>(data.size() + 2);
        slot[2] = id;
        std::copy(data.begin(), data.end(), slot.begin() + 3);
        ASSERT_TRUE(m_root->m_pMcuRxQueue->QueueIn(slot.data()));
    }
    // A handler's view of a frame: the CMD byte, then the data, zero behind.
    static Slot Frame(uint8_t id, const Bytes& data = {}) {
        Slot f{};
        f[0] = id;
        std::copy(data.begin(), data.end(), f.begin() + 1);
        return f;
    }

    void Tick(int n = 1) {
        for (int i = 0; i < n; ++i) Drv().CustTaskDetect();
    }

    // Frames written on the MCU port since the last call, each split off whole (5A A5 LEN ... CHK).
    std::vector<Bytes> Sent() {
        const Bytes raw = m_mcu->TakeWritten();
        std::vector<Bytes> frames;
        for (size_t i = 0; i + 3 <= raw.size();) {
            EXPECT_EQ(raw[i], 0x5A);
            EXPECT_EQ(raw[i + 1], 0xA5);
            const size_t n = raw[i + 2] + 3u;
            if (i + n > raw.size()) {
                ADD_FAILURE() << "truncated frame";
                break;
            }
            frames.emplace_back(raw.begin() + static_cast<long>(i), raw.begin() + static_cast<long>(i + n));
            i += n;
        }
        return frames;
    }
    // The command ids of the frames written since the last call.
    std::vector<uint8_t> SentCommands() {
        std::vector<uint8_t> ids;
        for (const Bytes& f : Sent()) ids.push_back(f[3]);
        return ids;
    }

    std::optional<test_support::TempDeviceRoot> m_device;
    std::string m_dir;
    std::unique_ptr<platform::serial::FakeSerialDeviceFactory> m_devices;
    std::unique_ptr<CSystemData> m_root;
    std::shared_ptr<platform::serial::FakeSerialDevice> m_mcu;
};

// A whole frame with its checksum, as the MCU receives it.
inline Bytes WithChecksum(Bytes frame) {
    uint8_t sum = 0;
    for (size_t i = 2; i < frame.size(); ++i) sum = static_cast<uint8_t>(sum + frame[i]);
    frame.push_back(static_cast<uint8_t>(-sum));
    return frame;
}
