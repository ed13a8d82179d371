/*
 * Runs the script object "UI" through engine console lines and checks three things: the text
 * answer, the requests left in the MCU queue and the state afterwards. Call() sends a line and
 * returns "ok" with a number, or "fail" when the arguments do not fit. TakeRequests() empties the
 * MCU queue into readable lines, while the fixture's Take() does the same for the journal. The
 * global methods are mostly covered by a table of cases that one test runs in order, restoring the
 * settings and manager fields before each; the remaining tests cover sequences, argument counts
 * and a missing manager.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/script/script_object_registry.h"
#include "platform/os/fake_clock.h"
#include "tests/app/ui/ui_fixture.h"

namespace {

using platform::uiengine::UIEngine;
using ::testing::ElementsAre;

// The script object "UI" as the layout calls it: through the engine, by name and console arguments.
class UIScriptTest : public ui_test::UITest {
protected:
    void SetUp() override {
        UITest::SetUp();
        // The script objects have to be registered before any "call" line can reach them; the
        // assertion stops the test here if "UI" is not among them.
        ScriptObjectRegistry::Instance().RegisterAll();
        ASSERT_TRUE(ScriptObjectRegistry::Instance().IsRegistered(u"UI"));
        Take();
    }
    void TearDown() override {
        // Unregisters while the fixture is still up, the reverse of the order in SetUp.
        ScriptObjectRegistry::Instance().UnregisterAll();
        UITest::TearDown();
    }
    static std::string Call(const std::string& line) {
        const std::optional<std::string> answer = UIEngine::Instance().ExecuteLine("call " + line);
        // An empty result gets its own text, so it cannot be mistaken for "ok" or "fail" in a
        // comparison.
        return answer.value_or("(no answer)");
    }

    // The MCU requests queued since the last look: "mcu CMD" and, for key requests (12), their data
    // bytes.
    ui_test::Lines TakeRequests() {
        ui_test::Lines out;
        uint8_t slot[kQueueSlotSize];
        // Reading goes on until the queue reports nothing left, so each look starts from an empty
        // queue and a second look sees only newer requests.
        while (m_root->m_pMcuTxQueue->QueueOutCopy(slot, sizeof slot)) {
            std::string line = "mcu " + std::to_string(slot[0]);
            if (slot[0] == kKeyRequest) {
                // For a key request with a code and a 32-bit value LEN is 7, which leaves 5 data
                // bytes in slots 6 to 10. Key(165, 1) is therefore read back as "mcu 12 165 1 0 0
                // 0".
                const unsigned dataBytes = slot[4] - 2u;  // LEN counts itself and CMD
                for (unsigned i = 0; i < dataBytes; ++i) line += " " + std::to_string(slot[6 + i]);
            }
            out.push_back(line);
        }
        return out;
    }

    static constexpr uint8_t kKeyRequest = 12;
};

// The UI manager on the tuner, the MCU's start-up data complete (key requests go out), and one case
// per behaviour of the global script methods: the state before, the call, its answer, the MCU
// requests it queued and the state after.
class UIGlobalMethodsTest : public UIScriptTest {
protected:
    void SetUp() override {
        UIScriptTest::SetUp();
        // These bits are set before the view opens and become part of the starting state that the
        // case table restores; without them the key requests expected below would not go out.
        Settings().dwSysStatus |= kSysStartupDone | kSysMonitorOn;
        Open(5);
        // Opening the view may queue requests of its own, which must not be counted as a method's.
        TakeRequests();
    }
};

// One row of the table. The runner calls given without a check, so a row with nothing to prepare
// uses Nothing, while then may be null when the answer and requests say enough. An empty requests
// list is a claim as well: the call must queue nothing.
struct MethodCase {
    const char* call;
    std::function<void(SYSTEM_SETTINGS&, UI&)> given;
    const char* answer;
    std::vector<std::string> requests;
    std::function<void(const SYSTEM_SETTINGS&, const UI&)> then;
};

// Key request 12: code, then the 32-bit value.
std::string Key(unsigned code, unsigned value) {
    // The value goes out low byte first and the upper three bytes are written as zeros, so this
    // text only fits values up to 255.
    return "mcu 12 " + std::to_string(code) + " " + std::to_string(value) + " 0 0 0";
}

void Nothing(SYSTEM_SETTINGS&, UI&) {}

// Answers are the console's text for the returned number. GetCurTime packs the time as hour * 256
// + minute: 23:59 gives 23 * 256 + 59 = 5947. With dwTimeFlags 1 another 65536 is added, so 13:07
// gives 65536 + 3328 + 7 = 68871. Arguments are cut to the method's type: TxBeep 256 sends 0
// because only the low byte is kept, and SetShortCutMode 3.9 stores 3. SetWideScreen 256 still
// switches the option on, so there any nonzero value, not just the low byte, counts.
const MethodCase kMethodCases[] = {
    {"TxBeep 1", Nothing, "ok 1", {Key(165, 1)}, nullptr},
    {"TxBeep 256", Nothing, "ok 1", {Key(165, 0)}, nullptr},  // a byte
    {"TxBeep 0", [](SYSTEM_SETTINGS&, UI&) { g_bBeepGate = 0; }, "ok 1", {}, nullptr},
    {"TxBeep", Nothing, "fail", {}, nullptr},
    {"TxMute",
     Nothing,
     "ok 1",
     {Key(165, 0), "mcu 3"},
     [](const SYSTEM_SETTINGS& s, const UI&) { EXPECT_NE(s.dwMpuStatus & kMpuMute, 0u); }},
    {"TxMute 1",
     Nothing,
     "fail",
     {},
     [](const SYSTEM_SETTINGS& s, const UI&) { EXPECT_EQ(s.dwMpuStatus & kMpuMute, 0u); }},
    {"GetSystemMute", Nothing, "ok 1", {}, nullptr},
    {"GetSystemMute", [](SYSTEM_SETTINGS& s, UI&) { s.Audio.byMute = 1; }, "ok 0", {}, nullptr},
    {"GetSystemVolume", [](SYSTEM_SETTINGS& s, UI&) { s.Audio.byVolume = 23; }, "ok 23", {}, nullptr},
    {"GetMuteState", Nothing, "ok 0", {}, nullptr},
    {"GetMuteState", [](SYSTEM_SETTINGS& s, UI&) { s.dwMpuStatus |= kMpuMute; }, "ok 1", {}, nullptr},
    {"IsNoVideoSignal", Nothing, "ok 0", {}, nullptr},  // the tuner has no picture to miss
    {"IsNoVideoSignal", [](SYSTEM_SETTINGS&, UI& ui) { ui.DefaultView = 12; }, "ok 1", {}, nullptr},
    {"IsNoVideoSignal",
     [](SYSTEM_SETTINGS& s, UI& ui) { ui.DefaultView = 12, s.dwDeviceStatus |= 1u << 12; },
     "ok 0",
     {},
     nullptr},
    {"IsNoVideoSignal",
     [](SYSTEM_SETTINGS& s, UI& ui) { ui.DefaultView = 13, s.dwDeviceStatus |= 1u << 12; },
     "ok 1",
     {},
     nullptr},
    {"IsNoVideoSignal",
     [](SYSTEM_SETTINGS& s, UI& ui) { ui.DefaultView = 14, s.dwDeviceStatus |= 1u << 16; },
     "ok 0",
     {},
     nullptr},
    // While the camera is wanted only its own picture counts.
    {"IsNoVideoSignal",
     [](SYSTEM_SETTINGS& s, UI&) { s.dwSysStatus |= kSysCameraShown; },
     "ok 1",
     {},
     nullptr},
    {"IsNoVideoSignal",
     [](SYSTEM_SETTINGS& s, UI& ui) {
         // Bit 13 alone is enough here. Without the camera, source 12 looks at bit 12, as the rows
         // above show, and would report a missing signal.
         ui.DefaultView = 12, s.dwSysStatus |= kSysCameraShown, s.dwDeviceStatus |= 1u << 13;
     },
     "ok 0",
     {},
     nullptr},
    {"IsUSBMediaByMpu", Nothing, "ok 0", {}, nullptr},
    {"IsMonitorOff", Nothing, "ok 0", {}, nullptr},
    {"IsMonitorOff", [](SYSTEM_SETTINGS& s, UI&) { s.dwSysStatus &= ~kSysMonitorOn; }, "ok 1", {}, nullptr},
    {"GetCurTime",
     [](SYSTEM_SETTINGS& s, UI&) { s.byHour = 13, s.byMinute = 7, s.dwTimeFlags = 1; },
     "ok 68871",
     {},
     nullptr},
    {"GetCurTime",
     [](SYSTEM_SETTINGS& s, UI&) { s.byHour = 23, s.byMinute = 59, s.dwTimeFlags = 2; },
     "ok 5947",
     {},
     nullptr},
    {"SetShortCutMode 3",
     Nothing,
     "ok 1",
     {},
     [](const SYSTEM_SETTINGS&, const UI& ui) { EXPECT_EQ(ui.ShortCutMode, 3); }},
    {"SetShortCutMode 3.9",
     Nothing,
     "ok 1",
     {},
     [](const SYSTEM_SETTINGS&, const UI& ui) { EXPECT_EQ(ui.ShortCutMode, 3); }},
    {"SetShortCutMode",
     Nothing,
     "fail",
     {},
     [](const SYSTEM_SETTINGS&, const UI& ui) { EXPECT_EQ(ui.ShortCutMode, 0); }},
    {"GetWideScreen", Nothing, "ok 0", {}, nullptr},
    {"GetWideScreen", [](SYSTEM_SETTINGS& s, UI&) { s.dwVideoOptions |= 1; }, "ok 1", {}, nullptr},
    // The new setting goes to the MCU as settings group 7.
    {"SetWideScreen 1",
     Nothing,
     "ok 0",
     {"mcu 24"},
     [](const SYSTEM_SETTINGS& s, const UI&) { EXPECT_EQ(s.dwVideoOptions & 1, 1u); }},
    {"SetWideScreen 256",
     Nothing,
     "ok 0",
     {"mcu 24"},
     [](const SYSTEM_SETTINGS& s, const UI&) { EXPECT_EQ(s.dwVideoOptions & 1, 1u); }},
    {"SetWideScreen 0",
     [](SYSTEM_SETTINGS& s, UI&) { s.dwVideoOptions |= 1; },
     "ok 0",
     {"mcu 24"},
     [](const SYSTEM_SETTINGS& s, const UI&) { EXPECT_EQ(s.dwVideoOptions & 1, 0u); }},
    {"IsNaviForground", Nothing, "ok 0", {}, nullptr},
    {"IsNaviForground", [](SYSTEM_SETTINGS& s, UI&) { s.dwSysStatus |= kSysNaviOnTop; }, "ok 1", {}, nullptr},
    // A manual camera that still waits for its picture only loses its state.
    {"CameraExit",
     [](SYSTEM_SETTINGS& s, UI&) { s.dwSysStatus |= kSysCameraManual | kSysCameraShown; },
     "ok 0",
     {"mcu 3"},
     [](const SYSTEM_SETTINGS& s, const UI&) {
         // Both bits go and the MCU is told, yet the answer is 0 because no camera picture was up.
         EXPECT_EQ(s.dwSysStatus & (kSysCameraManual | kSysCameraShown), 0u);
     }},
    {"CameraExit",
     [](SYSTEM_SETTINGS& s, UI&) { s.dwSysStatus |= kSysCameraPicture | kSysCameraManual; },
     "ok 1",
     {"mcu 3"},
     [](const SYSTEM_SETTINGS& s, const UI&) {
         // With the picture up the same call answers 1, and the picture bit is cleared along with
         // the manual one.
         EXPECT_EQ(s.dwSysStatus & (kSysCameraPicture | kSysCameraManual), 0u);
     }},
    // Back from a full-screen view to the setup screen it was opened from.
    {"ExitMpuView",
     [](SYSTEM_SETTINGS&, UI& ui) { ui.ReturnViewID = 71; },
     "ok 1",
     {"mcu 3"},
     [](const SYSTEM_SETTINGS&, const UI& ui) { EXPECT_EQ(ui.ViewID, 71); }},
    {"ExitMpuView",
     [](SYSTEM_SETTINGS&, UI& ui) { ui.ReturnViewID = 5; },
     "ok 1",
     {},
     [](const SYSTEM_SETTINGS&, const UI& ui) { EXPECT_EQ(ui.ViewID, 5); }},
};

TEST_F(UIGlobalMethodsTest, EachMethodAnswersAndActsAsTheLayoutExpects) {
    // Taken after SetUp, so the start-up and monitor bits are part of what each case begins with.
    const SYSTEM_SETTINGS start = Settings();
    for (const MethodCase& c : kMethodCases) {
        SCOPED_TRACE(c.call);
        Settings() = start;
        // These fields and the beep gate live outside the settings, so the assignment above does
        // not reset them; a value left by one case would change the next.
        Ui().DefaultView = 5;
        Ui().ShortCutMode = 0;
        Ui().ReturnViewID = 0;
        g_bBeepGate = 1;
        c.given(Settings(), Ui());
        EXPECT_EQ(Call(c.call), c.answer);
        // Requests are read before the state check and before any reopening below, so the list
        // holds only what the call itself queued.
        EXPECT_EQ(TakeRequests(), c.requests);
        if (c.then) c.then(Settings(), Ui());
        // ExitMpuView can leave view 71 on screen; the cases that follow expect view 5 again.
        if (Ui().ViewID != 5) Open(5);
        Take();
    }
}

TEST_F(UIGlobalMethodsTest, TxBeepWithTheGateClosedSendsNothingButAnswers) {
    // The gate is closed while a view handles a key that the dispatcher answers itself.
    g_bBeepGate = 0;
    // A closed gate is not an error for the script: both forms still answer 1, and only the queue
    // shows that nothing was sent.
    EXPECT_EQ(Call("TxBeep 0"), "ok 1");
    EXPECT_EQ(Call("TxBeep 1"), "ok 1");
    EXPECT_TRUE(TakeRequests().empty());
    g_bBeepGate = 1;
    EXPECT_EQ(Call("TxBeep 1"), "ok 1");
    EXPECT_EQ(TakeRequests(), (ui_test::Lines{Key(165, 1)}));
}

TEST_F(UIGlobalMethodsTest, TxMuteTwiceRestoresTheMuteAndReportsTwice) {
    for (const bool muted : {false, true}) {
        // Sets or clears just the mute bit, so the toggle is tried from both starting states with
        // the other status bits unchanged.
        Settings().dwMpuStatus = (Settings().dwMpuStatus & ~kMpuMute) | (muted ? kMpuMute : 0);
        EXPECT_EQ(Call("TxMute"), "ok 1");
        EXPECT_EQ(Call("GetMuteState"), muted ? "ok 0" : "ok 1");
        EXPECT_EQ(Call("TxMute"), "ok 1");
        EXPECT_EQ(Call("GetMuteState"), muted ? "ok 1" : "ok 0");
        // Each toggle queues the same pair, a key request 165 with value 0 and then command 3,
        // whichever way the mute went.
        EXPECT_EQ(TakeRequests(), (ui_test::Lines{Key(165, 0), "mcu 3", Key(165, 0), "mcu 3"})) << muted;
    }
}

TEST_F(UIGlobalMethodsTest, GetTickCountAnswersTheSystemTickCount) {
    platform::os::ScopedFakeClock clock(0xFFFFFFF0u);
    EXPECT_EQ(Call("GetTickCount"), "ok -16");  // an integer value: the console shows it signed
    // 0xFFFFFFF0 + 0x20 passes 2^32 and leaves 0x10, hence 16.
    clock->Advance(0x20);
    EXPECT_EQ(Call("GetTickCount"), "ok 16");
    EXPECT_EQ(Call("GetTickCount 1"), "fail");
}

TEST_F(UIGlobalMethodsTest, TheMethodsAreTheObjectsTwentyTwoInTheirOrder) {
    const char16_t* const expected[] = {
        u"RegisteMsgElement", u"SetSystemData",    u"GetSystemData",
        u"SetViewByID",       u"TxBeep",           u"TxMute",
        u"CameraExit",        u"GetDefaultUIView", u"GetViewID",
        u"GetSystemMute",     u"GetSystemVolume",  u"GetMuteState",
        u"IsNoVideoSignal",   u"ExitMpuView",      u"IsUSBMediaByMpu",
        u"IsMonitorOff",      u"GetCurTime",       u"SetShortCutMode",
        u"GetTickCount",      u"GetWideScreen",    u"SetWideScreen",
        u"IsNaviForground",
    };
    ScriptObject* ui = nullptr;
    for (ScriptObject* object : ScriptObjectRegistry::Instance().Objects()) {
        if (platform::os::StrCmp(object->Name(), u"UI") == 0) ui = object;
    }
    ASSERT_NE(ui, nullptr);
    const auto registrars = ui->Table().Registrars();
    // Must be an assertion: with a different count the loop below could index past the expected
    // names.
    ASSERT_EQ(registrars.size(), std::size(expected));
    for (size_t i = 0; i < registrars.size(); ++i) {
        // Converted to strings so that the text is compared; comparing the char16_t pointers would
        // compare addresses.
        EXPECT_EQ(platform::os::ToUtf8(registrars[i].method.name), platform::os::ToUtf8(expected[i])) << i;
    }
}

// StartMsgOK is not one of the names in the table checked above, yet it is called in the same way.
// It takes no argument, and a refused call queues nothing.
TEST_F(UIGlobalMethodsTest, StartMsgOKTellsTheMcu) {
    EXPECT_EQ(Call("StartMsgOK"), "ok 1");
    EXPECT_EQ(TakeRequests(), (ui_test::Lines{Key(163, 0)}));
    EXPECT_EQ(Call("StartMsgOK 0"), "fail");
    EXPECT_TRUE(TakeRequests().empty());
}

TEST_F(UIScriptTest, RegisteMsgElementBindsAndUnbindsAnElement) {
    EXPECT_EQ(Call("RegisteMsgElement 7100 @phone"), "ok 1");
    // The message is sent from the C++ side, which shows that the script and the program share one
    // set of bindings.
    EXPECT_EQ(UI::ViewSendMessage(7100, 1, 2, 3), 1);
    EXPECT_THAT(Take(), ElementsAre("msg @phone 7100 1 2 3"));

    EXPECT_EQ(Call("RegisteMsgElement 7100 0"), "ok 1");  // not an element: the binding goes
    EXPECT_EQ(UI::ViewSendMessage(7100, 1, 2, 3), 0);
    // Exactly two arguments are accepted; one or three fail.
    EXPECT_EQ(Call("RegisteMsgElement 7100"), "fail");
    EXPECT_EQ(Call("RegisteMsgElement 7100 @a @b"), "fail");
    EXPECT_TRUE(Take().empty());
}

TEST_F(UIScriptTest, SystemDataRoundTrips) {
    EXPECT_EQ(Call("GetSystemData 5"), "ok 0");
    // The value keeps all its 32 bits, so -1 comes back as -1, and the key 2^31 higher holds its
    // own value.
    EXPECT_EQ(Call("SetSystemData 5 -1"), "ok 1");
    EXPECT_EQ(Call("SetSystemData 0x80000005 42"), "ok 1");
    EXPECT_EQ(Call("GetSystemData 5"), "ok -1");
    EXPECT_EQ(Call("GetSystemData 0x80000005"), "ok 42");
    // Reads key 3, where nothing is stored yet.
    EXPECT_EQ(Call("GetSystemData 3.9"), "ok 0");
    EXPECT_EQ(Call("SetSystemData 3.9 8"), "ok 1");  // the key truncates to 3
    EXPECT_EQ(Call("GetSystemData 3"), "ok 8");
    EXPECT_EQ(Call("GetSystemData"), "fail");
    EXPECT_EQ(Call("SetSystemData 1"), "fail");
}

TEST_F(UIScriptTest, SetViewByIDAndTheScreenQueries) {
    Open(5);
    // A refused id answers 0, leaves view 5 on screen and journals nothing.
    EXPECT_EQ(Call("SetViewByID 17"), "ok 0");
    EXPECT_EQ(Call("SetViewByID 273"), "ok 0");  // a byte: 17 again
    EXPECT_EQ(Call("GetViewID"), "ok 5");
    EXPECT_TRUE(Take().empty());

    EXPECT_EQ(Call("SetViewByID 71"), "ok 1");
    EXPECT_THAT(Take(), ElementsAre("report 3"));
    EXPECT_EQ(Call("GetViewID"), "ok 71");
    // Opening 71 changes the current view but not the default one, so the two queries now differ.
    EXPECT_EQ(Call("GetDefaultUIView"), "ok 5");
    EXPECT_EQ(Call("SetViewByID 64"), "ok 1");
    // The id asked for and the view that results need not match: 64 ends in view 12.
    EXPECT_EQ(Call("GetViewID"), "ok 12");
    EXPECT_EQ(Call("GetViewID 1"), "fail");
    EXPECT_EQ(Call("SetViewByID"), "fail");
}

TEST_F(UIScriptTest, WithoutTheManagerTheScreenMethodsAnswerZero) {
    Open(5);
    // The view is opened first, so the zeros come from the missing manager and not from an empty
    // screen. The calls still count as answered, "ok 0" rather than "fail".
    g_pUI = nullptr;
    EXPECT_EQ(Call("GetViewID"), "ok 0");
    EXPECT_EQ(Call("GetDefaultUIView"), "ok 0");
    EXPECT_EQ(Call("SetViewByID 71"), "ok 0");
    EXPECT_TRUE(Take().empty());
}

}  // namespace
