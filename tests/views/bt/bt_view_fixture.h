/*
 * Runs a real BTView with a fake module library, a fake clock and a recording host, so that a case
 * sets answers, sends keys or polls, and compares what comes out. Output leaves by three ways:
 * calls to the module land in the fake's journal (Mark, then Calls), key requests and settings in
 * the MCU queue (TakeFrames), and messages and window calls in m_host. SetUp depends on its order:
 * the fake's folder is in place before the library attaches, and the view is built once
 * pSystemData exists. The g_ variables outlive a case, so SetUp clears those it names after
 * building the view.
 */
#pragma once
// The Bluetooth view against the recording fake of the module library (flags kept as the module keeps
// them, answers and numbers set per case) and the real MCU protocol's queue.
#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "platform/bluetooth/fake_bluetooth_controls.h"
#include "platform/os/fake_clock.h"
#include "platform/os/program_folder.h"
#include "protocol/bt/bt_data.h"
#include "protocol/library_entry.h"
#include "protocol/mcu/protocol.h"
#include "protocol/my_queue.h"
#include "protocol/system_data.h"
#include "tests/support/temp_device_root.h"
#include "tests/views/bt/fake_bt_view_host.h"
#include "views/bt/bt_view.h"
#include "views/bt/bt_view_state.h"

struct McuFrame {
    uint32_t cmd;
    uint32_t a;  // key code, or settings group
    uint32_t value;
    bool operator==(const McuFrame&) const = default;
};
inline std::ostream& operator<<(std::ostream& os, const McuFrame& f) {
    return os << "{" << f.cmd << ", " << f.a << ", " << f.value << "}";
}

class BTViewTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Set before ProgramFolder() is read below, so the path to the fake does not depend on the
        // folder an earlier case left.
        platform::os::SetProgramFolder("");
        const std::string folder = platform::os::ProgramFolder() + "fake_bluetooth/all/";
        ASSERT_TRUE(m_fake.Load(folder + "Bluetooth.so")) << folder;
        platform::os::SetProgramFolder(folder);
        // The fake answers true while the library attaches; Reset() below turns the answers to
        // false before the view is built.
        m_fake.FakeBluetoothReset(true, 0, u"fake");
        ProtocolLibraryAttach();
        ASSERT_NE(pSystemData, nullptr);
        ASSERT_NE(pSystemData->m_pBTData, nullptr);
        Reset();
        Protocol().m_SysSettings.dwSysStatus |= kSysStartupDone;
        m_view = std::make_unique<BTView>(&m_host);
        g_byBTViewMode = 0;
        g_byBTDeviceIndex = 0;
        g_byBTPBList = 0;
        g_byBTStatusTimer = 0;
        g_bBTAudioResume = 0;
        // Drains what attaching and building the view queued, so a case's first TakeFrames holds
        // its own frames.
        TakeFrames();
    }
    void TearDown() override {
        // The view goes first because it works through pSystemData, which Dll_Exit takes down.
        m_view.reset();
        Dll_Exit();
        m_fake.FakeBluetoothReset(true, 0, u"fake");
        platform::os::SetProgramFolder("");
    }
    // Every bool answers false and every flag is clear unless a case says otherwise.
    void Reset() {
        // Makes table rows independent of one another, but touches the fake alone: the g_
        // variables, the MCU queue and m_host keep their contents.
        m_fake.FakeBluetoothReset(false, 0, u"");
        m_fake.FakeBluetoothKeepFlags(true);
    }
    CBTData& Bt() { return *pSystemData->m_pBTData; }
    CProtocol& Protocol() { return *pSystemData->m_pProtocol; }
    void Flags(std::initializer_list<int> flags) {
        for (int f : flags) Bt().SetBluetoothFlag(f, true);
    }
    bool Flag(int f) { return Bt().GetBluetoothFlag(f); }
    void Answer(const char* key, bool on = true) { m_fake.FakeBluetoothAnswer(key, on ? 1 : 0); }
    void Number(const char* key, int n) { m_fake.FakeBluetoothNumber(key, n); }
    // The module's call state (as "GetCallState" and "IsCallStatus" answer it).
    void CallState(int state) {
        Answer("GetCallState");
        Number("GetCallState", state);
        // All six states are rewritten, so a later call fully replaces an earlier one:
        // CallState(2) makes "IsCallStatus 2" true and the other five false.
        for (int s = 0; s <= 5; ++s) {
            Answer(("IsCallStatus " + std::to_string(s)).c_str(), s == state);
        }
        Answer("IsCallActive", state == 0);
    }
    void Player(int state) {
        Answer("GetA2DPPlayState");
        Number("GetA2DPPlayState", state);
    }
    void Page(uint8_t page) { Bt().SetViewType(page); }
    uint16_t BTSettings() { return Protocol().m_SysSettings.wBTSettings; }

    // The journal's calls that act (queries, flags and pages left out), from the mark on.
    void Mark() { m_mark = std::string(m_fake.FakeBluetoothJournal()).size(); }
    // Reading does not move the mark, so a second call returns the same lines again.
    std::vector<std::string> Calls() {
        std::vector<std::string> lines;
        // Mark has to follow a Reset, not precede it: substr throws if the mark lies past the end
        // of a journal that has become shorter.
        const std::string journal = std::string(m_fake.FakeBluetoothJournal()).substr(m_mark);
        std::istringstream in(journal);
        std::string line;
        while (std::getline(in, line)) {
            // These are compared as prefixes, so "Get" hides GetCallState and every other call
            // that begins that way.
            static const char* kQueries[] = {"Get", "Is", "PhoneBookIsComplete", "SetBluetoothFlag"};
            bool query = false;
            for (const char* q : kQueries) query = query || line.rfind(q, 0) == 0;
            if (!query) lines.push_back(line);
        }
        return lines;
    }
    // MCU key requests (command 12) and settings groups (command 9) queued since the last call.
    std::vector<McuFrame> TakeFrames() {
        std::vector<McuFrame> frames;
        uint8_t slot[kMcuSlotSize];
        while (pSystemData->m_pMcuTxQueue->QueueOutCopy(slot, sizeof slot)) {
            const uint8_t* d = slot + kTxSlotFrame + 4;
            const uint32_t cmd = slot[kTxSlotCmd];
            if (cmd == 12) {
                // The value is four bytes, lowest first: 2C 01 00 00 gives 300.
                frames.push_back(
                    {cmd, d[0],
                     uint32_t(d[1]) | uint32_t(d[2]) << 8 | uint32_t(d[3]) << 16 | uint32_t(d[4]) << 24});
            } else {
                frames.push_back({cmd, d[0], 0});
            }
        }
        return frames;
    }
    void Polls(int n) {
        // The clock moves before the view polls, so 20 polls make one second and the last of them
        // sees the full second.
        for (int i = 0; i < n; ++i) {
            m_clock->Advance(50);
            m_view->PollData();
        }
    }
    std::vector<BTMessage> MessagesWith(uint32_t id) {
        std::vector<BTMessage> out;
        for (const BTMessage& m : m_host.messages) {
            if (m.id == id) out.push_back(m);
        }
        return out;
    }

    platform::os::ScopedFakeClock m_clock;
    test_support::TempDeviceRoot m_device{"bt-view"};
    platform::bluetooth::FakeBluetoothControls m_fake;
    FakeBTViewHost m_host;
    std::unique_ptr<BTView> m_view;
    size_t m_mark = 0;
};
