// End to end: the library's MCU link on a pseudo-terminal against the simulated MCU, with the
// protocol tick on its own thread every 10 ms as the program runs it.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <array>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/os/clock.h"
#include "platform/os/device_path.h"
#include "platform/os/worker_thread.h"
#include "protocol/mcu/protocol.h"
#include "protocol/mcu/protocol_drv.h"
#include "protocol/my_queue.h"
#include "protocol/system_data.h"
#include "protocol/uart.h"
#include "tests/protocol/sim_mcu_process.h"
#include "tests/support/own_root_object.h"
#include "tests/support/temp_device_root.h"

namespace {

using namespace std::chrono_literals;

// Polls cond every 5 ms until it holds or the time is up (generous: the suite also runs under the
// sanitizers).
bool WaitFor(const std::function<bool()>& cond, std::chrono::milliseconds limit = 10s) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!cond()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(5ms);
    }
    return true;
}

class ProtocolSimTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_dir = m_device.emplace("sim").Path();
        m_sim = std::make_unique<SimMcuProcess>(std::string(TK58_SOURCE_DIR) + "/sim/mcu/sim_mcu.py",
                                                m_dir + "/sim.sock");
        ASSERT_TRUE(m_sim->Ok()) << "the simulated MCU did not start";
        platform::os::ClearPortPaths();
        platform::os::SetPortPath("COM7:", m_sim->Pty());
        m_root = test_support::OwnRootObject();
        ASSERT_NE(m_root->m_pProtocol, nullptr);
        m_root->InitData();
        ASSERT_TRUE(m_root->m_pMcuUart->IsOpen());
        CProtocolDrv* drv = m_root->m_pProtocolDrv;
        m_tick.Start([drv](std::stop_token stop) {
            while (!stop.stop_requested()) {
                drv->CustTaskDetect();
                platform::os::Sleep(10);
            }
        });
    }

    void TearDown() override {
        m_tick.Stop();
        test_support::DropRootObject(m_root);
        m_sim.reset();
        platform::os::ClearPortPaths();
        m_device.reset();
    }

    template <typename T>
    T Read(const std::function<T(const SYSTEM_SETTINGS&)>& get) {
        CProtocol& p = *m_root->m_pProtocol;
        p.Lock(true);
        T value = get(p.m_SysSettings);
        p.Lock(false);
        return value;
    }

    std::optional<test_support::TempDeviceRoot> m_device;
    std::string m_dir;
    std::unique_ptr<SimMcuProcess> m_sim;
    std::unique_ptr<CSystemData> m_root;
    platform::os::WorkerThread m_tick;
};

TEST_F(ProtocolSimTest, StartUpThenAKeyEachWay) {
    CProtocol& p = *m_root->m_pProtocol;
    m_root->m_pProtocolDrv->SystemStart();
    ASSERT_TRUE(WaitFor([&] {
        return Read<bool>([](const SYSTEM_SETTINGS& s) { return (s.dwSysStatus & kSysStartupDone) != 0; });
    })) << m_sim->Control("frames 40");

    // The block holds what the simulator sent: init, key table, settings, versions, device status
    // and the audio groups.
    p.Lock(true);
    const SYSTEM_SETTINGS s = p.m_SysSettings;
    p.Lock(false);
    EXPECT_EQ(s.Audio.byAspChipType, 1);
    EXPECT_EQ(s.SwcKeyTable.abyData[0], 1) << "entry 0 learned";
    EXPECT_EQ(s.SwcKeyTable.abyData[1], 21) << "with key 21";
    EXPECT_EQ(s.wOsdLanguage, 'e' * 256 + 'n');
    EXPECT_EQ(s.byRatingLevel, 8);
    EXPECT_EQ(s.byRadioArea, 1);
    EXPECT_EQ(s.byTaVolume, 20);
    EXPECT_EQ(s.byVideoBrightness, 128);
    EXPECT_EQ(s.byDimmerDay, 10);
    EXPECT_EQ(s.byDimmerNight, 4);
    EXPECT_EQ(s.wYear, 2024);
    EXPECT_EQ(s.byMonth, 5);
    EXPECT_EQ(s.byDay, 17);
    EXPECT_EQ(s.byWeekDay, 5);
    EXPECT_STREQ(s.szMcuText1, "MCU1.02");
    EXPECT_STREQ(s.szMcuText2, "SIM MCU 2024-05");
    EXPECT_NE(s.dwDeviceStatus & kDevAccOn, 0u);
    EXPECT_EQ(s.Audio.byVolume, 15);
    EXPECT_EQ(s.Audio.byMaxVolume, 40);
    EXPECT_EQ(s.Audio.byVolume3, 10);
    EXPECT_NE(s.dwSysStatus & kSysVolumeAnswer, 0u);

    // The device status report closes the exchange; then the line is quiet.
    ASSERT_TRUE(WaitFor([&] { return m_sim->Control("frames 40").find("cmd 3 [") != std::string::npos; }));
    ASSERT_EQ(m_sim->Control("clear"), "ok\n");

    // A key request goes out byte for byte: 5A A5 07 0C A4 04 03 02 01 and its checksum, which the
    // simulator's own reader checked.
    EXPECT_EQ(p.TxMcuKeyReq(164, 0x01020304), 1);
    std::string frames;
    ASSERT_TRUE(WaitFor([&] {
        frames = m_sim->Control("frames");
        return frames.find("cmd 12") != std::string::npos;
    }));
    std::this_thread::sleep_for(50ms);  // a resend would show up now
    frames = m_sim->Control("frames");
    EXPECT_NE(frames.find("cmd 12 [a4 04 03 02 01]\nok 1\n"), std::string::npos) << frames;
    EXPECT_EQ(frames.find("BAD"), std::string::npos) << frames;

    // A key report from the simulator arrives as a key event.
    while (!m_root->m_pEventQueue->IsQueueEmpty()) m_root->m_pEventQueue->QueueRemove();
    ASSERT_EQ(m_sim->Control("key 20 1 5 3"), "ok\n");
    std::array<uint8_t, kMcuSlotSize> event{};
    ASSERT_TRUE(
        WaitFor([&] { return m_root->m_pEventQueue->QueueOutCopy(event.data(), event.size()) != 0; }));
    std::array<uint8_t, kMcuSlotSize> want{};
    want[0] = kKeyInputEvent;
    want[1] = 20;
    want[2] = 1;
    want[3] = 5;
    want[7] = 3;
    EXPECT_EQ(event, want);
}

// "cmd/group" of every well-formed frame in a "frames" listing ("9/2" for the audio request of group
// 2), resends folded into one.
std::vector<std::string> Exchange(const std::string& frames) {
    std::vector<std::string> order;
    std::istringstream in(frames);
    std::string line;
    while (std::getline(in, line)) {
        const size_t at = line.find(" cmd ");
        if (line.rfind("frame ", 0) != 0 || at == std::string::npos) continue;
        if (line.find("BAD") != std::string::npos) continue;
        std::istringstream words(line.substr(at + 5));
        std::string cmd, first;
        words >> cmd >> first;
        std::string entry = cmd;
        if (cmd == "9" || cmd == "24") entry += "/" + std::to_string(std::stoi(first.substr(1), nullptr, 16));
        if (order.empty() || order.back() != entry) order.push_back(entry);
    }
    return order;
}

TEST_F(ProtocolSimTest, SettingAndKeyRequestsWaitForTheStartUpData) {
    CProtocol& p = *m_root->m_pProtocol;
    // The MCU holds its answers, so the requests below are made while the exchange has only begun.
    ASSERT_EQ(m_sim->Control("silence"), "ok\n");
    m_root->m_pProtocolDrv->SystemStart();
    ASSERT_TRUE(WaitFor([&] { return m_sim->Control("frames 5").find("cmd 0 [") != std::string::npos; }));
    p.Lock(true);
    p.m_SysSettings.byTaVolume = 25;
    p.m_SysSettings.dwVideoOptions |= 1;
    p.Lock(false);
    EXPECT_EQ(p.TxMcuSetSettingReq(6, 0), 0);
    EXPECT_EQ(p.TxMcuKeyReq(164, 1), 0);
    p.SetVideoWideScreen(true);
    ASSERT_EQ(m_sim->Control("resume"), "ok\n");

    ASSERT_TRUE(WaitFor([&] { return m_sim->Control("frames 60").find("cmd 3 [") != std::string::npos; }))
        << m_sim->Control("frames 60");
    // The exchange in its order (the simulator has processor type 1, so group 3 is asked too), and
    // nothing built from the empty block in between.
    const std::vector<std::string> want = {"0", "34", "25", "23", "1", "2", "9/0", "9/2", "9/3", "3"};
    EXPECT_EQ(Exchange(m_sim->Control("frames 60")), want) << m_sim->Control("frames 60");

    // Once the settings are in, a setting goes out, carrying what the MCU keeps (its group 6 is
    // 0C 14 00), not what was set before they came.
    ASSERT_EQ(m_sim->Control("clear"), "ok\n");
    EXPECT_EQ(p.TxMcuSetSettingReq(6, 0), 1);
    std::string frames;
    ASSERT_TRUE(WaitFor([&] {
        frames = m_sim->Control("frames");
        return frames.find("cmd 24 [") != std::string::npos;
    }));
    EXPECT_NE(frames.find("cmd 24 [06 0c 14 00]"), std::string::npos) << frames;
}

}  // namespace
