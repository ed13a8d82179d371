#pragma once
// Test fixture of the tuner view: the library attached afresh on a temporary device root (no tick
// runs, so the MCU send queue keeps every request for the test to read), start-up data marked
// complete so that key requests go out, and a RadioView whose messages and beeps go to a recording
// host.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "protocol/library_entry.h"
#include "protocol/mcu/protocol.h"
#include "protocol/my_queue.h"
#include "protocol/radio/radio_data.h"
#include "protocol/system_data.h"
#include "tests/support/temp_device_root.h"
#include "tests/views/radio/fake_radio_view_host.h"
#include "views/radio/radio_view.h"

// A request of the MCU send queue: its command and data bytes.
struct McuRequest {
    uint8_t cmd;
    std::vector<uint8_t> data;
};

// A key request (command 12): code and 32-bit value.
struct KeyRequest {
    uint32_t code;
    uint32_t value;
    bool operator==(const KeyRequest&) const = default;
};
inline std::ostream& operator<<(std::ostream& os, const KeyRequest& k) {
    return os << "key(" << k.code << ", " << k.value << ")";
}

class RadioViewFixture : public ::testing::Test {
protected:
    void SetUp() override {
        m_device.emplace("radio");
        ProtocolLibraryAttach();
        ASSERT_NE(pSystemData, nullptr);
        ASSERT_NE(pSystemData->m_pProtocol, nullptr);
        ASSERT_NE(pSystemData->m_pRadioData, nullptr);
        ASSERT_NE(pSystemData->m_pMcuTxQueue, nullptr);
        Settings().dwSysStatus |= kSysStartupDone;
        g_bRadioKeyHeld = 0;
        m_view = std::make_unique<RadioView>(&m_host);
    }

    void TearDown() override {
        m_view.reset();
        Dll_Exit();
        m_device.reset();
    }

    CRadioData& Radio() { return *pSystemData->m_pRadioData; }
    CProtocol& Protocol() { return *pSystemData->m_pProtocol; }
    SYSTEM_SETTINGS& Settings() { return pSystemData->m_pProtocol->m_SysSettings; }
    RadioView& View() { return *m_view; }

    // Tunes the model as the MCU would have reported it: band, its current frequency word and preset.
    void Tune(uint8_t band, uint16_t word, uint8_t preset = 0) {
        Radio().m_byBand = band;
        if (band < kRadioBandCount) Radio().m_awFreqList[band][0] = word;
        Radio().m_byPreset = preset;
    }
    // RDS on or off, as the status report sets both the switch bit and the radio type.
    void SetRds(bool on) {
        Radio().m_byRadioType = on ? 1 : 0;
        Radio().m_byRdsSwitch =
            on ? (Radio().m_byRdsSwitch | kRdsSwitchRdsOn) : (Radio().m_byRdsSwitch & ~kRdsSwitchRdsOn);
    }
    void SetPs(const std::u16string& ps) {
        std::fill(std::begin(Radio().m_szPS), std::end(Radio().m_szPS), u'\0');
        std::copy(ps.begin(), ps.end(), Radio().m_szPS);
    }

    // Every request queued since the last call, oldest first.
    std::vector<McuRequest> TakeRequests() {
        std::vector<McuRequest> requests;
        uint8_t slot[kMcuSlotSize];
        uint32_t length = 0;
        while (pSystemData->m_pMcuTxQueue->QueueOutCopy(slot, sizeof slot, &length)) {
            // Byte 0 the command, byte 1 the bytes to send, then 5A A5 LEN CMD DATA.
            const uint8_t len = slot[kTxSlotFrame + 2];
            requests.push_back({slot[kTxSlotCmd], std::vector<uint8_t>(slot + kTxSlotFrame + 4,
                                                                       slot + kTxSlotFrame + 4 + (len - 2))});
        }
        return requests;
    }
    std::vector<KeyRequest> TakeKeyRequests() {
        std::vector<KeyRequest> keys;
        for (const McuRequest& r : TakeRequests()) {
            EXPECT_EQ(r.cmd, 12) << "a request that is not a key request";
            if (r.cmd != 12 || r.data.size() != 5) continue;
            keys.push_back({r.data[0], uint32_t(r.data[1]) | uint32_t(r.data[2]) << 8 |
                                           uint32_t(r.data[3]) << 16 | uint32_t(r.data[4]) << 24});
        }
        return keys;
    }

    std::optional<test_support::TempDeviceRoot> m_device;
    FakeRadioViewHost m_host;
    std::unique_ptr<RadioView> m_view;
};
