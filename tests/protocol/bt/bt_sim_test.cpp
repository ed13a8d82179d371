// libProtocol with the real Bluetooth.so against the simulated phones (sim/bt/sim_bt.py) over a
// pseudo-terminal: power-up, inquiry, pairing, connection, an incoming call answered and ended by the
// far side, and the phone-book download.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "platform/os/device_path.h"
#include "platform/os/program_folder.h"
#include "platform/os/utf16.h"
#include "protocol/bt/bt_data.h"
#include "protocol/system_data.h"
#include "protocol/uart.h"
#include "tests/protocol/sim_mcu_process.h"
#include "tests/support/own_root_object.h"
#include "tests/support/temp_device_root.h"

namespace {

using namespace std::chrono_literals;

// The condition is tested before the deadline, so one that already holds returns at once. It runs
// again every 5 ms and must tolerate being repeated; values it captures by reference keep the last
// result. The steady clock is unaffected by changes to the system time.
bool WaitFor(const std::function<bool()>& cond, std::chrono::milliseconds limit = 10s) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!cond()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(5ms);
    }
    return true;
}

class BtSimTest : public ::testing::Test {
protected:
    void SetUp() override {
        const std::string dir = m_device.emplace("btsim").Path();
        m_sim = std::make_unique<SimMcuProcess>(std::string(TK58_SOURCE_DIR) + "/sim/bt/sim_bt.py",
                                                dir + "/bt.sock");
        ASSERT_TRUE(m_sim->Ok()) << "the simulated phones did not start";
        platform::os::ClearPortPaths();
        // The port name and the program folder have to be set before the root object is created
        // and InitData runs, because those steps load the library and open the port.
        platform::os::SetPortPath("COM5:", m_sim->Pty());
        platform::os::SetProgramFolder(TK58_BIN_DIR);  // the real Bluetooth.so
        m_root = test_support::OwnRootObject();
        ASSERT_NE(m_root->m_pBTData, nullptr);
        m_root->InitData();
        ASSERT_TRUE(m_root->m_pBTUart->IsOpen());
        // Borrowed from the root object, which owns it, so it is valid only until TearDown drops
        // the root.
        m_bt = m_root->m_pBTData;
        ASSERT_TRUE(m_bt->Has(CBTData::kParseBTData));
    }
    void TearDown() override {
        // The root goes first, while the simulated phones still hold the other end of its port,
        // and the device folder with the control socket goes last.
        test_support::DropRootObject(m_root);
        m_sim.reset();
        platform::os::ClearPortPaths();
        platform::os::SetProgramFolder("");
        m_device.reset();
    }
    bool SimSaw(const std::string& line) {
        // The newline is part of the search, so "ANSWER" does not match a longer line that merely
        // begins with it. The wait is needed because the command travels through the terminal to
        // another process.
        return WaitFor(
            [&] { return m_sim->Control("lines 200").find("line " + line + "\n") != std::string::npos; });
    }

    std::optional<test_support::TempDeviceRoot> m_device;
    std::unique_ptr<SimMcuProcess> m_sim;
    std::unique_ptr<CSystemData> m_root;
    CBTData* m_bt = nullptr;
};

TEST_F(BtSimTest, PairConnectTakeACallAndDownloadThePhoneBook) {
    ASSERT_TRUE(m_bt->BTPowerControl(true));
    ASSERT_TRUE(WaitFor([&] { return m_bt->GetBluetoothFlag(1) && m_bt->GetBluetoothFlag(6); }));
    // The flag is set when the library calls back into the face to switch power, so this shows
    // that the callbacks work with the real library as well.
    EXPECT_EQ(m_bt->GetPowerFlag(), 1);  // the library drove the host's lines
    ASSERT_TRUE(WaitFor([&] { return platform::os::ToUtf8(m_bt->GetSoftwareVer()) == "SIMBT 1.0"; }));

    ASSERT_TRUE(m_bt->SendDeviceInquiryCmd(true));
    uint8_t found = 0;
    // The inquiry is over when flag 32 has dropped, but that flag alone could also be seen low
    // before the search starts, so the count of two is required as well.
    ASSERT_TRUE(WaitFor(
        [&] { return !m_bt->GetBluetoothFlag(32) && m_bt->GetInquiryDevTotal(&found) && found == 2; }));
    EXPECT_EQ(platform::os::ToUtf8(m_bt->GetInquiryDevInfo(0, 0)), "Anna's phone");

    ASSERT_TRUE(m_bt->SendDevicePair(0, 0));
    uint8_t paired = 0;
    // Pairing finishes in the background. Connecting comes next and names entry 0 of the paired
    // list, so that entry has to exist first.
    ASSERT_TRUE(WaitFor([&] { return m_bt->GetPairedListTotal(&paired) && paired == 1; }));
    ASSERT_TRUE(m_bt->SendConnectDeviceCmd(1, 0));
    ASSERT_TRUE(WaitFor([&] { return m_bt->GetBluetoothFlag(33); }));
    EXPECT_EQ(platform::os::ToUtf8(m_bt->GetCurrDevName()), "Anna's phone");

    // The control channel's reply must begin with "ok"; rfind from position 0 finds it only there.
    EXPECT_NE(m_sim->Control("ring +4930123456 Ben Example").rfind("ok", 0), std::string::npos);
    ASSERT_TRUE(WaitFor([&] { return m_bt->IsCallStatus(4); }));
    EXPECT_EQ(platform::os::ToUtf8(m_bt->GetCurrCallInfo(1)), "+4930123456");
    EXPECT_EQ(platform::os::ToUtf8(m_bt->GetCurrCallInfo(0)), "Ben Example");
    ASSERT_TRUE(m_bt->SendAnswer());
    EXPECT_TRUE(SimSaw("ANSWER"));
    ASSERT_TRUE(WaitFor([&] { return m_bt->IsCallActive(); }));
    m_sim->Control("hangup");
    // The far side ends the call, so the test sends no hang-up itself and waits for the state to
    // reach 6.
    ASSERT_TRUE(WaitFor([&] {
        int state = 0;
        return m_bt->GetCallState(&state) && state == 6;
    }));
    EXPECT_TRUE(m_bt->GetBluetoothFlag(40));

    // The simulated phone gets its 2000 entries before the download is confirmed, so the transfer
    // finds the full book.
    m_sim->Control("book 2000");
    ASSERT_TRUE(m_bt->PBSyncConfirm(0));
    int total = 0;
    // Completion and the full count are both required. Entries count from zero, so 1999 below is
    // the last of the 2000 and shows that the end of the book arrived. On a timeout, the total
    // last seen is printed.
    ASSERT_TRUE(WaitFor([&] {
        return m_bt->IsPBCompleted(0) && m_bt->GetPBTotal(0, &total) && total == 2000;
    })) << total;
    EXPECT_EQ(platform::os::ToUtf8(m_bt->GetPBInfo(0, 0, 1999, 255)), "Xenia Contact 1999");
    uint8_t numbers = 0;
    ASSERT_TRUE(m_bt->GetPBNumberSize(21, &numbers));  // 21: divisible by 3 and 7
    EXPECT_EQ(numbers, 3);
    const uint8_t letters[] = {'z', 'o'};
    ASSERT_TRUE(m_bt->PBSearchByAlpha(letters, 2));
    int index = -1;
    ASSERT_TRUE(m_bt->GetRetIndexBySearch(&index));
    EXPECT_EQ(index, 25);
}

TEST_F(BtSimTest, LinkLossDropsTheConnection) {
    ASSERT_TRUE(m_bt->BTPowerControl(true));
    ASSERT_TRUE(WaitFor([&] { return m_bt->GetBluetoothFlag(1); }));
    ASSERT_TRUE(m_bt->SendDeviceInquiryCmd(true));
    uint8_t found = 0;
    ASSERT_TRUE(WaitFor([&] { return m_bt->GetInquiryDevTotal(&found) && found == 2; }));
    // The second phone pairs by a number it shows.
    ASSERT_TRUE(m_bt->SendDevicePair(1, 0));
    // The confirmation may go out only once the phone's number has arrived, so the test waits for
    // the text before answering.
    ASSERT_TRUE(WaitFor([&] { return platform::os::ToUtf8(m_bt->GetSSPNumerict()) == "482913"; }));
    ASSERT_TRUE(m_bt->SendIncomingPairCommand(1, 0));
    uint8_t paired = 0;
    ASSERT_TRUE(WaitFor([&] { return m_bt->GetPairedListTotal(&paired) && paired == 1; }));
    ASSERT_TRUE(m_bt->SendConnectDeviceCmd(1, 0));
    // SendA2DPConnect reads flag 43 first and sends only while it is down, so this needs a phone
    // whose audio is not connected yet. The wait below then covers both links.
    ASSERT_TRUE(m_bt->SendA2DPConnect(true));
    ASSERT_TRUE(WaitFor([&] { return m_bt->GetBluetoothFlag(33) && m_bt->GetBluetoothFlag(43); }));
    m_sim->Control("track Song|Singer|Record");
    // The fields of the track count from zero, so 1 picks the second of the three, "Singer".
    ASSERT_TRUE(WaitFor([&] { return platform::os::ToUtf8(m_bt->GetA2dpPlayerInfo(1)) == "Singer"; }));
    m_sim->Control("linklost");
    // Losing the link has to lower both flags without any disconnect command from this side.
    ASSERT_TRUE(WaitFor([&] { return !m_bt->GetBluetoothFlag(33) && !m_bt->GetBluetoothFlag(43); }));
}

}  // namespace
