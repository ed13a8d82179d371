// DabView against the simulated DAB library: the command table, the keys with their long-press
// counter, the flags turned into messages, the TA step and the announcement poll.
#include "views/dab/dab_view.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/ui/key_globals.h"
#include "platform/os/fake_clock.h"
#include "platform/os/program_folder.h"
#include "protocol/dab/dab_data.h"
#include "protocol/library_entry.h"
#include "protocol/mcu/protocol.h"
#include "protocol/my_queue.h"
#include "protocol/system_data.h"
#include "tests/support/dab_radio_controls.h"
#include "tests/support/temp_device_root.h"
#include "tests/views/dab/fake_dab_view_host.h"

namespace {

const std::string kBin = std::string(TK58_BIN_DIR) + "/";

struct KeyRequest {
    uint32_t code;
    uint32_t value;
    bool operator==(const KeyRequest&) const = default;
};

// Runs a real DabView and the real DAB data object on the simulated library. A case sends
// commands, keys or received text in, and reads the library's journal, the MCU queue and the
// recording host. The view is built after the library has attached and destroyed before it exits,
// because it works through pSystemData.
class DabViewTest : public ::testing::Test {
protected:
    void SetUp() override {
        platform::os::SetProgramFolder(kBin);
        ASSERT_TRUE(m_controls.Ok());
        m_controls.Reset();
        ProtocolLibraryAttach();
        ASSERT_NE(pSystemData, nullptr);
        ASSERT_NE(pSystemData->m_pDABData, nullptr);
        ASSERT_TRUE(pSystemData->m_pDABData->Loaded());
        pSystemData->m_pProtocol->m_SysSettings.dwSysStatus |= kSysStartupDone;
        // The repeat counter is a global shared with the UI's key handling, so a hold in an
        // earlier case could otherwise turn a short press into a long one.
        g_KeyRepeatCount = 0;
        m_view = std::make_unique<DabView>(&m_host);
        // A second reset removes from the journal what attaching and building the view called, so
        // Calls() starts with the case's own lines.
        m_controls.Reset();
    }
    void TearDown() override {
        m_view.reset();
        Dll_Exit();
        m_controls.Reset();
        platform::os::SetProgramFolder("");
    }

    CDABData& Dab() { return *pSystemData->m_pDABData; }
    // Hands text to the parser as if the module had sent it; the newline at the end of each line
    // belongs to the text and has to be given.
    void Line(const std::string& text) {
        Dab().ParseRxData(reinterpret_cast<const uint8_t*>(text.data()), static_cast<uint32_t>(text.size()));
    }
    std::vector<KeyRequest> TakeKeyRequests() {
        std::vector<KeyRequest> keys;
        uint8_t slot[kMcuSlotSize];
        while (pSystemData->m_pMcuTxQueue->QueueOutCopy(slot, sizeof slot)) {
            const uint8_t* d = slot + kTxSlotFrame + 4;
            // Other commands are taken off the queue and dropped, so the queue is empty afterwards
            // whatever it held.
            if (slot[kTxSlotCmd] != 12) continue;
            keys.push_back(
                {d[0], uint32_t(d[1]) | uint32_t(d[2]) << 8 | uint32_t(d[3]) << 16 | uint32_t(d[4]) << 24});
        }
        return keys;
    }
    // The journal's lines of calls that change the module (the view's own queries left out).
    std::vector<std::string> Calls(size_t from = 0) {
        std::vector<std::string> lines;
        const std::string journal = m_controls.Journal();
        size_t at = from;
        while (at < journal.size()) {
            // Relies on every journal line ending in a newline, since the next line is read from
            // one past it.
            const size_t end = journal.find('\n', at);
            const std::string line = journal.substr(at, end - at);
            at = end + 1;
            if (line.rfind("GetDABCurrent", 0) != 0 && line.rfind("GetDABFlag", 0) != 0)
                lines.push_back(line);
        }
        return lines;
    }

    // The module's timed steps wait for the test's clock.
    platform::os::ScopedFakeClock m_clock;
    test_support::TempDeviceRoot m_device{"dab-view"};
    test_support::DabRadioControls m_controls{kBin};
    FakeDabViewHost m_host;
    std::unique_ptr<DabView> m_view;
};

// Run in order: each case starts from the state the ones before it left.
TEST_F(DabViewTest, EveryCommandCallsItsEntryPointBeepsAndAnswersItsResult) {
    struct Case {
        uint32_t command, p1, p2;
        std::vector<std::string> calls;
        BOOL answer;
    };
    // The rows build on each other. The second delete of preset 2 fails because the first removed
    // it, and the second stop because no seek is left. Command 1 moves the search mode on by one,
    // and the mode is the number in the channel calls: 0 at first, 1 after one press, 3 after two
    // more. In mode 3 commands 16 and 17 seek where they stepped before, while command 2 still
    // steps.
    const Case cases[] = {
        {0, 0, 0, {"DABBandProc -> 1"}, 1},
        {0, 0, 0, {"DABBandProc -> 1"}, 1},  // without the L band: back to band 0
        {3, 0, 0, {"DABChanUpProc 0 -> 1"}, 1},
        {2, 0, 0, {"DABChanDownProc 0 -> 1"}, 1},
        {4, 0, 0, {"DABServiceScanProc -> 1"}, 1},
        {5, 0, 0, {"DABScanProc 0 1 -> 1"}, 1},
        {6, 2, 0, {"DABPresetMemeryProc 0 2 -> 1"}, 1},
        {7, 2, 0, {"DABPresetLoadProc 0 2 -> 1"}, 1},
        {7, 4, 0, {"DABPresetLoadProc 0 4 -> 0"}, 0},  // nothing stored there
        {8, 2, 0, {"DABPresetDeleteProc 0 2 -> 1"}, 1},
        {8, 2, 0, {"DABPresetDeleteProc 0 2 -> 0"}, 0},
        {9, 0, 0, {"SetDABServiceLinkSetting -> 1"}, 1},
        {10, 0, 0, {}, 1},
        {11, 0, 0, {"SetDABPTYSetting -> 1"}, 1},
        {12, 4, 0, {"DABPTYSeekProc 4 -> 1"}, 1},
        {18, 0, 0, {"DABPTYSeekStop -> 1"}, 1},
        {18, 0, 0, {"DABPTYSeekStop -> 0"}, 0},  // none running
        {13, 0, 0, {"DABAutoStoreProc -> 1"}, 1},
        {14, 1, 2, {"DABServiceDirectEntryProc 1 2 -> 1"}, 1},
        {14, 9, 0, {"DABServiceDirectEntryProc 9 0 -> 0"}, 0},
        {15, 0, 0, {"SetDABLBandSetting -> 1"}, 1},
        {16, 0, 0, {"DABChanDownProc 0 -> 1"}, 1},
        {17, 0, 0, {"DABChanUpProc 0 -> 1"}, 1},
        {19, 1, 77, {"SetDABLinkSNRValue 1 77 -> 1"}, 1},
        {19, 2, 77, {"SetDABLinkSNRValue 2 77 -> 0"}, 0},
        {1, 0, 0, {"DABSearchModeProc -> 1"}, 1},
        {3, 0, 0, {"DABChanUpProc 1 -> 1"}, 1},
        {1, 0, 0, {"DABSearchModeProc -> 1"}, 1},
        {1, 0, 0, {"DABSearchModeProc -> 1"}, 1},
        {16, 0, 0, {"DABSeekDownProc 3 -> 1"}, 1},
        {17, 0, 0, {"DABSeekUpProc 3 -> 1"}, 1},
        {2, 0, 0, {"DABChanDownProc 3 -> 1"}, 1},
        {20, 0, 0, {}, 0},
        {256, 0, 0, {}, 0},  // not command 0
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "command " << c.command << " " << c.p1 << " " << c.p2);
        m_host.Clear();
        TakeKeyRequests();
        // The journal is not reset between rows, as that could disturb the state they hand on; its
        // length marks where this row begins.
        const std::string before = m_controls.Journal();
        EXPECT_EQ(m_view->DabRadioKeyProc(c.command, c.p1, c.p2), c.answer);
        EXPECT_EQ(Calls(before.size()), c.calls);
        // Exactly one beep for each command, 0 when it worked and 1 when it was refused.
        EXPECT_EQ(m_host.beeps, std::vector<uint8_t>{static_cast<uint8_t>(c.answer ? 0 : 1)});
        // Command 10 is the one that asks the MCU and not the library, which is why its row has an
        // answer of 1 and no calls.
        EXPECT_EQ(TakeKeyRequests().empty(), c.command != 10);
    }
}

TEST_F(DabViewTest, WithoutTheLibraryEveryCommandButTheModeKeyGivesTheErrorBeep) {
    // Attaches again from a folder that does not exist: the data object is still made, but without
    // a library behind it. The view from SetUp stays in use.
    Dll_Exit();
    platform::os::SetProgramFolder("/nonexistent/");
    ProtocolLibraryAttach();
    ASSERT_NE(pSystemData->m_pDABData, nullptr);
    ASSERT_FALSE(pSystemData->m_pDABData->Loaded());
    // Set again because the library was attached anew after SetUp had set it.
    pSystemData->m_pProtocol->m_SysSettings.dwSysStatus |= kSysStartupDone;
    // The bound is included, so a number just past the last command is tried too.
    for (uint32_t command = 0; command <= kDabCommandCount; ++command) {
        m_host.Clear();
        const BOOL expected = command == 10 ? 1 : 0;
        EXPECT_EQ(m_view->DabRadioKeyProc(command, 1, 1), expected) << command;
        EXPECT_EQ(m_host.beeps, std::vector<uint8_t>{static_cast<uint8_t>(expected ? 0 : 1)}) << command;
    }
    // The whole loop leaves a single key request, the one of command 10.
    EXPECT_EQ(TakeKeyRequests(), (std::vector<KeyRequest>{{17, 0}}));
    m_host.tunerTa = true;
    m_host.Clear();
    // The tuner's TA setting is on, but with no library to bring in line the step must send
    // nothing.
    m_view->UpdateView();
    EXPECT_TRUE(m_host.messages.empty());
}

// The UI manager's key handling: the counter stands at 2 at the second 500 ms step of a hold.
struct KeyStep {
    KeyState state;
    uint16_t repeat;
};

TEST_F(DabViewTest, ADigitPressedShortRecallsItsPresetOnReleaseAndAHoldStoresItOnce) {
    // Fills the presets, so that there is something to recall, and then moves off the stored
    // channel so that a recall can be noticed.
    ASSERT_TRUE(Dab().AutoStoreProc());
    ASSERT_TRUE(Dab().ChanUpProc(0));

    // Short press of digit 4.
    size_t mark = m_controls.Journal().size();
    for (const KeyStep& s : {KeyStep{kKeyPress, 0}, KeyStep{kKeyRelease, 0}}) {
        // The UI sets the counter before it passes a key on; the view reads it to tell a short
        // press from a hold.
        g_KeyRepeatCount = s.repeat;
        m_view->KeyHandle(36, s.state);
    }
    EXPECT_EQ(m_host.messages, (std::vector<DabMessage>{{9207, 36, 1}, {9207, 36, 2}}));
    // Digit 4 is preset 3 for the library's calls, which count from 0, while GetCurrPreset below
    // counts from 1 and gives 4.
    EXPECT_EQ(Calls(mark), std::vector<std::string>{"DABPresetLoadProc 0 3 -> 1"});
    uint8_t preset = 0;
    ASSERT_TRUE(Dab().GetCurrPreset(&preset));
    EXPECT_EQ(preset, 4);

    // Hold: the counter passes 1, 2 (store), then the view sets it to 3; the release recalls nothing.
    ASSERT_TRUE(Dab().ChanUpProc(0));
    m_host.Clear();
    std::vector<std::vector<std::string>> callsPerStep;
    for (const KeyStep& s :
         {KeyStep{kKeyPress, 0}, KeyStep{kKeyHeldHalfSecond, 1}, KeyStep{kKeyHeldOneSecond, 2},
          KeyStep{kKeyHeldTwoSeconds, 4}, KeyStep{kKeyRelease, 5}}) {
        // The steps marked 4 and 5 are not assigned but counted on from what the view left. If the
        // view set 3 after storing, they give 4 and 5; assigning them would hide a view that
        // forgot to set it.
        if (s.repeat != 4 && s.repeat != 5)
            g_KeyRepeatCount = s.repeat;
        else
            g_KeyRepeatCount = static_cast<uint16_t>(g_KeyRepeatCount + 1);
        const size_t before = m_controls.Journal().size();
        m_view->KeyHandle(36, s.state);
        callsPerStep.push_back(Calls(before));
    }
    // The store belongs to the one-second step, where the counter stands at 2; the steps before
    // and after it must call nothing.
    EXPECT_EQ(callsPerStep[2], std::vector<std::string>{"DABPresetMemeryProc 0 3 -> 1"});
    for (size_t step : {0u, 1u, 3u, 4u}) EXPECT_TRUE(callsPerStep[step].empty()) << step;
    // The hold sends its own message, 9206, and the two-second step adds none, so the layout hears
    // of the hold once.
    EXPECT_EQ(m_host.messages,
              (std::vector<DabMessage>{{9207, 36, 1}, {9206, 36, kKeyHeldOneSecond}, {9207, 36, 2}}));
    EXPECT_EQ(Dab().GetCurrChanInfo(0), std::u16string(u"Sport Live"));  // stored, not recalled
}

TEST_F(DabViewTest, HoldingNextSeeksOnceAndItsReleaseStepsNoChannel) {
    std::vector<std::string> calls;
    for (const KeyStep& s :
         {KeyStep{kKeyPress, 0}, KeyStep{kKeyHeldHalfSecond, 1}, KeyStep{kKeyHeldOneSecond, 2},
          KeyStep{kKeyHeldTwoSeconds, 4}, KeyStep{kKeyRelease, 4}}) {
        // Both steps marked 4 add one to what the view left, so the release comes with a counter
        // already past the hold.
        g_KeyRepeatCount = s.repeat == 4 ? static_cast<uint16_t>(g_KeyRepeatCount + 1) : s.repeat;
        m_view->KeyHandle(20, s.state);
    }
    // One seek for the whole hold: neither the two-second step nor the release adds a call.
    EXPECT_EQ(Calls(), std::vector<std::string>{"DABSeekUpProc 3 -> 1"});
    // Empties the journal as well, so the short releases below are compared alone.
    m_controls.Reset();
    g_KeyRepeatCount = 0;
    EXPECT_EQ(m_view->KeyHandle(21, kKeyRelease), 1);
    EXPECT_EQ(m_view->KeyHandle(22, kKeyRelease), 1);
    // Key 99 is not one of the view's keys, so it is reported as not handled and makes no call.
    EXPECT_EQ(m_view->KeyHandle(99, kKeyRelease), 0);
    EXPECT_EQ(Calls(), (std::vector<std::string>{"DABChanDownProc 1 -> 1", "DABChanUpProc 0 -> 1"}));
    // Keys handled here cause no beep from the view, unlike commands through DabRadioKeyProc.
    EXPECT_TRUE(m_host.beeps.empty());
}

TEST_F(DabViewTest, FlagsBecomeMessagesInOrderAndEachIsClearedOnce) {
    // Four lines arrive in one piece before the view looks, so the case covers several flags
    // waiting together. The 40 of the scan line comes back as the last value of message 9204.
    Line("flag 1\nscan 40\nflag 3\nadvisory 2\n");
    m_view->UpdateView();
    EXPECT_EQ(m_host.messages,
              (std::vector<DabMessage>{{9202, 0, 0}, {9204, 0, 40}, {9205, 0, 0}, {9208, 0, 0}}));
    // Four messages but two refreshes: not every flag asks for one.
    EXPECT_EQ(m_host.refreshes, 2);
    m_host.Clear();
    m_view->UpdateView();
    EXPECT_TRUE(m_host.messages.empty());
}

TEST_F(DabViewTest, TheTaStepBringsTheLibraryInLineWithTheTunerOnce) {
    m_host.tunerTa = true;
    // The first update switches the library's TA on; the next two find both sides equal and send
    // nothing.
    for (int i = 0; i < 3; ++i) m_view->UpdateView();
    EXPECT_EQ(m_host.messages, (std::vector<DabMessage>{{9207, 67, 2}}));
    uint8_t ta = 0;
    ASSERT_TRUE(Dab().GetTASetting(&ta));
    EXPECT_EQ(ta, 1);
    m_host.tunerTa = false;
    m_host.Clear();
    // The way back works the same: two updates, one message.
    m_view->UpdateView();
    m_view->UpdateView();
    EXPECT_EQ(m_host.messages, (std::vector<DabMessage>{{9207, 67, 2}}));
}

TEST_F(DabViewTest, AnAnnouncementGoesToTheMcuAndOnlyAwayFromDabToTheMiniWindow) {
    FakeDabMiniWin mini;
    m_host.miniWin = &mini;
    struct Case {
        uint8_t source;
        const char* line;
        KeyRequest key;
        std::vector<std::vector<uint32_t>> mini;
    };
    // Source 20 tells the MCU of the announcement as source 5 does but leaves the mini window
    // alone. The request is code 179 in both directions, with the value 1 for the start and 4 for
    // the end.
    const Case cases[] = {
        {5, "ta on\n", {179, 1}, {{16, 0, 2, 0}}},
        {5, "ta off\n", {179, 4}, {{0xC105E, 3, 1, 0}}},
        {20, "ta on\n", {179, 1}, {}},
        {20, "ta off\n", {179, 4}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.source) << " " << c.line);
        m_host.defaultView = c.source;
        mini.calls.clear();
        TakeKeyRequests();
        m_view->PollData();
        EXPECT_TRUE(TakeKeyRequests().empty());  // nothing before the flag
        Line(c.line);
        m_view->PollData();
        // A second poll without new text must add no request and no window call, so the
        // comparisons below also show that an announcement is passed on once.
        m_view->PollData();
        EXPECT_EQ(TakeKeyRequests(), std::vector<KeyRequest>{c.key});
        EXPECT_EQ(mini.calls, c.mini);
    }
}

TEST_F(DabViewTest, OpeningPowersTheModuleAndClosesAShownAnnouncementLeavingPowersItDown) {
    FakeDabMiniWin mini;
    // With an announcement already showing, opening the view must close it, by the same window
    // call as the end of an announcement away from DAB.
    mini.showsAnnouncement = 1;
    m_host.miniWin = &mini;
    m_view->OpenView();
    EXPECT_TRUE(Dab().GetDABPowerStatus());
    EXPECT_EQ(mini.calls, (std::vector<std::vector<uint32_t>>{{0xC105E, 3, 1, 0}}));
    m_view->ViewExit();
    // Asked of the data object and not of the view, so it shows that the power state itself
    // changed.
    EXPECT_FALSE(Dab().GetDABPowerStatus());
}

}  // namespace
