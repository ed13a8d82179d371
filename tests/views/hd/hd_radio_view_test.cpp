// HdRadioView against the simulated HD Radio library: the command table with the scan states it
// clears, the keys with the long-press counter, the flags turned into messages in their order,
// opening and closing the screen.
#include "views/hd/hd_radio_view.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "app/ui/key_globals.h"
#include "app/ui/ui.h"
#include "platform/os/fake_clock.h"
#include "platform/os/program_folder.h"
#include "platform/tagging/tag_file_manage.h"
#include "protocol/hd/hd_data.h"
#include "protocol/library_entry.h"
#include "protocol/mcu/protocol.h"
#include "protocol/my_queue.h"
#include "protocol/system_data.h"
#include "tests/support/hd_radio_controls.h"
#include "tests/support/temp_device_root.h"
#include "tests/views/hd/fake_hd_radio_view_host.h"

namespace {

// Shared by SetProgramFolder and the library controls, which must agree on the folder.
const std::string kBin = std::string(TK58_BIN_DIR) + "/";

// One key request as decoded from a transmit queue slot: a one-byte code and a 32-bit value.
struct KeyRequest {
    uint32_t code;
    uint32_t value;
    bool operator==(const KeyRequest&) const = default;
};

// Drives an HdRadioView directly, without a UI around it. Its effects are seen in three places:
// the library's journal, the fake host's records and the transmit queue to the MCU.
class HdRadioViewTest : public ::testing::Test {
protected:
    void SetUp() override {
        platform::os::SetProgramFolder(kBin);
        ASSERT_TRUE(m_controls.Ok());
        m_controls.Reset();
        platform::tagging::CloseHDTaggingFile();
        ProtocolLibraryAttach();
        ASSERT_NE(pSystemData, nullptr);
        ASSERT_NE(pSystemData->m_pHDData, nullptr);
        ASSERT_TRUE(pSystemData->m_pHDData->Loaded());
        // The bit is ORed in so that the other status bits stay as the attach left them.
        pSystemData->m_pProtocol->m_SysSettings.dwSysStatus |= kSysStartupDone;
        // The long-press counter is a global, so a value left by another test would change how a
        // key release is taken.
        g_KeyRepeatCount = 0;
        m_view = std::make_unique<HdRadioView>(&m_host);
        // Attaching and building the view may have queued requests; taking them here, like the
        // journal reset below, leaves a test with its own traffic only.
        TakeKeyRequests();
        m_controls.Reset();
    }
    void TearDown() override {
        // The view is destroyed while the library's data still exists.
        m_view.reset();
        Dll_Exit();
        m_controls.Reset();
        platform::tagging::CloseHDTaggingFile();
        platform::os::SetProgramFolder("");
    }

    CHDData& Hd() { return *pSystemData->m_pHDData; }
    // Empties the transmit queue and returns the key requests in the order they were queued. Slots
    // with other commands are taken out and dropped too, so a second call returns only what was
    // queued since.
    std::vector<KeyRequest> TakeKeyRequests() {
        std::vector<KeyRequest> keys;
        uint8_t slot[kMcuSlotSize];
        while (pSystemData->m_pMcuTxQueue->QueueOutCopy(slot, sizeof slot)) {
            const uint8_t* d = slot + kTxSlotFrame + 4;
            // Command 12 is the one whose payload has the code and value layout decoded below.
            if (slot[kTxSlotCmd] != 12) continue;
            // The code is the first byte and the value the next four, lowest byte first: 184, 1,
            // 0, 0, 0 reads as code 184 with value 1. The casts come before the shifts so that the
            // top byte is not shifted into the sign of an int.
            keys.push_back(
                {d[0], uint32_t(d[1]) | uint32_t(d[2]) << 8 | uint32_t(d[3]) << 16 | uint32_t(d[4]) << 24});
        }
        return keys;
    }
    // The journal's lines that tell the library something (its getters left out, but the seek query).
    std::vector<std::string> Calls() {
        // rfind with position 0 is a prefix test. "GetHDRadioFreqList 0 0 -> 8810" is dropped,
        // while "GetHDRadioSeekScanStatus -> 0" stays because its place after a command matters to
        // the tests.
        std::vector<std::string> lines;
        for (const std::string& line : m_controls.Lines())
            if (line.rfind("Get", 0) != 0 || line.rfind("GetHDRadioSeekScanStatus", 0) == 0)
                lines.push_back(line);
        return lines;
    }
    // Flag numbers start at 1 and include kHdFlagCount itself.
    void ClearFlags() {
        for (uint8_t f = 1; f <= kHdFlagCount; ++f) Hd().SetHDRadioFlag(f, 0);
    }
    // Waits (in real time) for the library's thread to act on the advanced clock.
    template <typename Done>
    void WaitFor(Done done) {
        // Gives up after 5000 sleeps of a millisecond, about five seconds or somewhat more. The
        // ASSERT that follows leaves this helper only; the calling test goes on with its next
        // line.
        for (int i = 0; i < 5000 && !done(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        ASSERT_TRUE(done());
    }

    // The library's timed steps wait for the test's clock.
    platform::os::ScopedFakeClock m_clock;
    test_support::TempDeviceRoot m_device{"hd-view"};
    test_support::HdRadioControls m_controls{kBin};
    FakeHdRadioViewHost m_host;
    // Last member, so it would also be destroyed before the host it was given.
    std::unique_ptr<HdRadioView> m_view;
};

// Code and value the library gets for each command with p1 = 3 (-1: nothing sent), and whether it
// is one of the rows that reset the view's seek state while a seek runs.
struct CommandCase {
    uint8_t index;
    // Signed, because -1 marks a command that sends nothing.
    int code;
    uint32_t value;
    bool seekRow;
};
// With p1 = 3 the table shows how the value is made: indexes 7 and 8 send p1 - 1, a preset index
// of 2, indexes 9, 12 and 15 send 3 unchanged, and the other commands that send a code send 0.
constexpr CommandCase kCommandCases[] = {
    {0, 2, 0, true},    {1, 3, 0, true},    {2, 4, 0, true},    {3, 5, 0, true},    {4, 6, 0, true},
    {5, 12, 0, false},  {6, -1, 0, false},  {7, 8, 2, false},   {8, 9, 2, false},   {9, 7, 3, true},
    {10, 10, 0, true},  {11, 11, 0, true},  {12, 15, 3, false}, {13, 18, 0, true},  {14, 19, 0, false},
    {15, 16, 3, true},  {16, 20, 0, true},  {17, 21, 0, false}, {18, -1, 0, false}, {23, -1, 0, false},
    {28, -1, 0, false}, {29, 17, 0, false}, {30, 14, 0, false}, {31, 22, 0, false}, {32, 25, 0, false},
    {33, -1, 0, false}, {40, -1, 0, false},
};

TEST_F(HdRadioViewTest, EachCommandClearsTheOtherScansSendsItsCodeBeepsAndAnswersOne) {
    // The table runs twice, once with the library at rest and once with a seek under way, since
    // the rows marked seekRow act on the answer to the seek query.
    for (bool seekFirst : {false, true}) {
        for (const CommandCase& c : kCommandCases) {
            SCOPED_TRACE(testing::Message()
                         << "index " << int(c.index) << (seekFirst ? " while seeking" : ""));
            Hd().HDRadioKeyProc(2, 0, 0);  // a band change ends whatever runs
            // Code 3 is what command 1 sends to start a seek; here it goes in past the view, so
            // the view's own calls are not mixed with it.
            if (seekFirst) Hd().HDRadioKeyProc(3, 0, 0);
            m_controls.Reset();
            m_host.Clear();
            // The second parameter is 7 on purpose: the last number in the expected key lines is
            // still 0, so it does not reach the library.
            EXPECT_EQ(m_view->HdRadioKeyProc(c.index, 3, 7), 1);
            std::vector<std::string> expected;
            // A command leaves alone the state that belongs to itself: 13 the preset scan, 15 the
            // programme type seek, 16 the auto store. Index 15 with p1 = 3 thus gives the preset
            // and auto store resets and then "HDRadioUserKeyProc 16 3 0".
            if (c.index != 13) expected.push_back("SetHDRadioPresetScanState 0");
            if (c.index != 15) expected.push_back("SetHDRadioPTYSeekState 0");
            if (c.index != 16) expected.push_back("SetHDRadioAutoStoreSeekState 0");
            if (c.code >= 0)
                expected.push_back("HDRadioUserKeyProc " + std::to_string(c.code) + " " +
                                   std::to_string(c.value) + " 0");
            std::vector<std::string> calls = Calls();
            if (c.seekRow) {
                // The seek query follows the command; a running seek gets the view's state 0.
                ASSERT_GT(calls.size(), expected.size());
                // The answer in this line depends on what the command has just done to the seek,
                // so the line is taken from the journal and only its beginning is checked.
                const std::string query = calls[expected.size()];
                ASSERT_EQ(query.rfind("GetHDRadioSeekScanStatus -> ", 0), 0u) << query;
                expected.push_back(query);
                if (query != "GetHDRadioSeekScanStatus -> 0")
                    expected.push_back("SetHDRadioSeekScanStatus 0");
            }
            EXPECT_EQ(calls, expected);
            // Beep 0 goes with a command that was sent; an index that sends nothing stays silent
            // but still answers 1.
            EXPECT_EQ(m_host.beeps, c.code >= 0 ? std::vector<uint8_t>{0} : std::vector<uint8_t>{});
        }
    }
    // A seek asked for while none runs is still running after the command: its state is reset.
    Hd().HDRadioKeyProc(2, 0, 0);
    m_controls.Reset();
    m_view->HdRadioKeyProc(1, 0, 0);
    EXPECT_TRUE(m_controls.HasLine("SetHDRadioSeekScanStatus 0"));
}

TEST_F(HdRadioViewTest, APresetCommandWithoutItsNumberGivesOnlyTheErrorBeep) {
    struct Case {
        uint8_t index;
        uint32_t p1;
        std::vector<std::string> key;
        std::vector<uint8_t> beeps;
    };
    // A preset number counts from one, so 0 means that none was given: beep 1 and no key. Number 1
    // sends index 0 and number 6 sends index 5.
    const Case cases[] = {
        {7, 0, {}, {1}},
        {8, 0, {}, {1}},
        {7, 1, {"HDRadioUserKeyProc 8 0 0"}, {0}},
        {8, 6, {"HDRadioUserKeyProc 9 5 0"}, {0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.index) << " " << c.p1);
        m_controls.Reset();
        m_host.Clear();
        EXPECT_EQ(m_view->HdRadioKeyProc(c.index, c.p1, 0), 1);
        // The resets of the other scans are filtered out here, since this test is about the key
        // line alone.
        std::vector<std::string> keys;
        for (const std::string& line : Calls())
            if (line.rfind("HDRadioUserKeyProc", 0) == 0) keys.push_back(line);
        EXPECT_EQ(keys, c.key);
        EXPECT_EQ(m_host.beeps, c.beeps);
    }
}

TEST_F(HdRadioViewTest, KeysSendOnShortReleaseOrOnTheFirstHoldStepAndEveryPressAndReleaseIsReported) {
    struct Case {
        KeyCode key;
        std::string shortKey;  // what a short press sends
        std::string holdKey;   // what a hold sends
    };
    // Keys 20 and 21 have separate codes for a tap and a hold. Keys 33 and 38 send code 8 on a tap
    // and 9 on a hold, with the key's distance from 33 as value: 38 gives 5.
    const Case cases[] = {
        {20, "HDRadioUserKeyProc 23 0 0", "HDRadioUserKeyProc 5 0 0"},
        {21, "HDRadioUserKeyProc 24 0 0", "HDRadioUserKeyProc 6 0 0"},
        {33, "HDRadioUserKeyProc 8 0 0", "HDRadioUserKeyProc 9 0 0"},
        {38, "HDRadioUserKeyProc 8 5 0", "HDRadioUserKeyProc 9 5 0"},
    };
    // Returns the key lines since the last call, because it resets the journal after reading. The
    // order of the calls in the test is therefore part of the check.
    auto keyLines = [&] {
        std::vector<std::string> keys;
        for (const std::string& line : Calls())
            if (line.rfind("HDRadioUserKeyProc", 0) == 0) keys.push_back(line);
        m_controls.Reset();
        return keys;
    };
    using Keys = std::vector<std::string>;
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.key));
        // A short press: 9127 (key, 1), 9127 (key, 2) and the command on the release.
        m_controls.Reset();
        m_host.Clear();
        g_KeyRepeatCount = 0;
        EXPECT_EQ(m_view->KeyHandle(c.key, kKeyPress), 1);
        // Nothing may go out on the press, as it is not yet known whether a tap or a hold will
        // follow.
        EXPECT_EQ(keyLines(), Keys{});
        EXPECT_EQ(m_view->KeyHandle(c.key, kKeyRelease), 1);
        EXPECT_EQ(keyLines(), Keys{c.shortKey});
        EXPECT_EQ(m_host.messages, (std::vector<HdMessage>{{kHdMsgKey, c.key, 1}, {kHdMsgKey, c.key, 2}}));
        EXPECT_EQ(m_host.beeps, std::vector<uint8_t>{0});
        // A hold: the command once at the first hold step, nothing on the release.
        m_host.Clear();
        g_KeyRepeatCount = 0;
        m_view->KeyHandle(c.key, kKeyPress);
        // A count of 1 marks the first hold step. The view raises it to 2, and that higher count
        // is what keeps the later step and the release from sending again.
        g_KeyRepeatCount = 1;
        EXPECT_EQ(m_view->KeyHandle(c.key, kKeyHeldHalfSecond), 1);
        EXPECT_EQ(g_KeyRepeatCount, 2);
        EXPECT_EQ(keyLines(), Keys{c.holdKey});
        EXPECT_EQ(m_view->KeyHandle(c.key, kKeyHeldHalfSecond), 1);  // a later step
        EXPECT_EQ(m_view->KeyHandle(c.key, kKeyRelease), 1);
        EXPECT_EQ(keyLines(), Keys{});
        EXPECT_EQ(m_host.beeps, std::vector<uint8_t>{0});
        // The report covers press and release; the two hold steps in between add no message.
        EXPECT_EQ(m_host.Ids(), (std::vector<uint32_t>{kHdMsgKey, kHdMsgKey}));
    }
    // Band and tag keys act on the press only; other keys only report.
    struct PressCase {
        KeyCode key;
        Keys onPress;
    };
    for (const PressCase& c : {PressCase{62, {"HDRadioUserKeyProc 2 0 0"}},
                               PressCase{67, {"HDRadioUserKeyProc 14 0 0"}}, PressCase{50, {}}}) {
        SCOPED_TRACE(int(c.key));
        m_controls.Reset();
        m_host.Clear();
        g_KeyRepeatCount = 0;
        EXPECT_EQ(m_view->KeyHandle(c.key, kKeyPress), 1);
        EXPECT_EQ(keyLines(), c.onPress);
        EXPECT_EQ(m_view->KeyHandle(c.key, kKeyRelease), 1);
        EXPECT_EQ(keyLines(), Keys{});
        // One beep for each command sent: one for keys 62 and 67, none for key 50.
        EXPECT_EQ(m_host.beeps.size(), c.onPress.size());
        EXPECT_EQ(m_host.Ids(), (std::vector<uint32_t>{kHdMsgKey, kHdMsgKey}));
    }
    // Leaves the global counter at rest for the tests that follow.
    g_KeyRepeatCount = 0;
}

TEST_F(HdRadioViewTest, EveryFlagRaisedAtOnceGivesItsMessagesInOrderAndClearsThem) {
    struct Case {
        std::string band;
        uint32_t bandNumber;
        uint32_t amValue;
    };
    // The second and third fields are the band number expected in message 9101 and the value
    // expected in key request 184: FM2 gives 1 and 0, AM gives 3 and 1.
    for (const Case& c : {Case{"band fm2\n", 1, 0}, Case{"band am\n", 3, 1}}) {
        SCOPED_TRACE(c.band);
        Hd().ParseRxData(reinterpret_cast<const uint8_t*>(c.band.data()),
                         static_cast<uint32_t>(c.band.size()));
        for (uint8_t f = 1; f <= kHdFlagCount; ++f) Hd().SetHDRadioFlag(f, 1);
        m_host.Clear();
        TakeKeyRequests();
        m_view->UpdateView();
        // The order is the one in which the view works through its flags, not a numeric one: 9122
        // comes before 9121, and 9128, 9132 and 9133 before 9129.
        const std::vector<uint32_t> order = {9101, 9102, 9103, 9104, 9106, 9108, 9109, 9110, 9111,
                                             9112, 9113, 9114, 9115, 9116, 9117, 9118, 9119, 9120,
                                             9122, 9121, 9128, 9132, 9133, 9129, 9130, 9131};
        EXPECT_EQ(m_host.Ids(), order);
        EXPECT_EQ(m_host.messages[0], (HdMessage{9101, c.bandNumber, 0}));
        EXPECT_EQ(m_host.messages[1], (HdMessage{9102, Hd().GetHDCurrfreq(), 0}));
        EXPECT_EQ(m_host.refreshes, 4);
        EXPECT_EQ(m_host.tagCopies, 1);
        // Request 184 depends on the band, while 181 goes out twice, first with 1 and then with 0,
        // and the MCU gets them in that order.
        EXPECT_EQ(TakeKeyRequests(), (std::vector<KeyRequest>{{184, c.amValue}, {181, 1}, {181, 0}}));
        for (uint8_t f = 1; f <= kHdFlagCount; ++f) EXPECT_EQ(Hd().GetHDRadioFlag(f), 0) << int(f);
        // Nothing raised: nothing sent.
        m_host.Clear();
        // A second update with no flag raised proves that the first one consumed them and that
        // nothing is repeated.
        m_view->UpdateView();
        EXPECT_TRUE(m_host.messages.empty());
        EXPECT_TRUE(TakeKeyRequests().empty());
    }
}

TEST_F(HdRadioViewTest, ASeekEndsWithTheNewFrequencyOnTheLayout) {
    // Flags raised during set-up are lowered, so the messages found below come from the seek.
    ClearFlags();
    m_view->HdRadioKeyProc(1, 0, 0);
    EXPECT_NE(Hd().GetHdSeekingStatusValue(), 0);
    // Moves the fake clock on so that the library's seek falls due. Its thread then needs some
    // real time to notice, hence the wait that follows.
    m_clock->Advance(10000);
    WaitFor([&] { return Hd().GetHdSeekingStatusValue() == 0; });
    m_host.Clear();
    m_view->UpdateView();
    EXPECT_EQ(Hd().GetHDCurrfreq(), 9190u);
    const std::vector<HdMessage>& m = m_host.messages;
    // Looks for the two messages instead of comparing the whole list, because other flags may be
    // raised along the way.
    EXPECT_NE(std::find(m.begin(), m.end(), HdMessage{9102, 9190, 0}), m.end());
    EXPECT_NE(std::find(m.begin(), m.end(), HdMessage{9130, 0, 0}), m.end());  // the seek ended
}

TEST_F(HdRadioViewTest, OpeningSendsSevenMessagesThenTheBuildInValueAndClosingTheInitValue) {
    m_view->OpenView();
    EXPECT_EQ(m_host.Ids(), (std::vector<uint32_t>{9103, 9109, 9110, 9112, 9113, 9116, 9118}));
    // The message carries the preset counted from one, so the library's index 0 is sent as 1.
    EXPECT_EQ(m_host.messages[0], (HdMessage{9103, uint32_t(Hd().GetHDCurrPreset() + 1), 0}));
    EXPECT_EQ(Calls(), std::vector<std::string>{"SetHDRadioBuildInValue 0"});
    // Both ways of leaving the screen must tell the library the same thing, so they run through
    // the same check by member pointer.
    for (auto leave : {&HdRadioView::CloseView, &HdRadioView::ViewExit}) {
        m_controls.Reset();
        (m_view.get()->*leave)();
        EXPECT_EQ(Calls(), std::vector<std::string>{"SetInitDoneValue 0"});
    }
}

TEST_F(HdRadioViewTest, WithoutARootCommandsOnlyBeepAndOpeningSendsZeros) {
    // Takes the library's data away while the view lives on, so the calls below have nothing to
    // read from or send to.
    Dll_Exit();
    EXPECT_EQ(m_view->HdRadioKeyProc(1, 0, 0), 1);
    EXPECT_EQ(m_view->HdRadioKeyProc(7, 0, 0), 1);
    // The beep is chosen without the library: command 1 gives 0, and command 7 without a preset
    // number gives 1.
    EXPECT_EQ(m_host.beeps, (std::vector<uint8_t>{0, 1}));
    m_host.Clear();
    m_view->OpenView();
    for (const HdMessage& m : m_host.messages) EXPECT_EQ(m.a, 0u) << m.id;
    EXPECT_EQ(m_view->GetCurrPresetNo(), 0);
    EXPECT_EQ(m_controls.Journal(), "");
    // Attaches again because TearDown() calls Dll_Exit() once more.
    ProtocolLibraryAttach();
}

}  // namespace

namespace {

TEST(HdRadioViewTable, TheUiManagerMakesTheHdRadioViewInItsSlot) {
    // The temporary view lives until the end of the full expression, so the raw pointer is still
    // valid when it is compared.
    EXPECT_NE(dynamic_cast<HdRadioView*>(UI::MakeProgramView(ViewKind::HdRadio).get()), nullptr);
    EXPECT_EQ(dynamic_cast<HdRadioView*>(UI::MakeProgramView(ViewKind::Dab).get()), nullptr);
}

}  // namespace
