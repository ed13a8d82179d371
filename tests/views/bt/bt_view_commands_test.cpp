// The command executor as a table: code, arguments, flags and the library's answers in; calls, page,
// messages, MCU frames, beep and answer out.
#include <algorithm>
#include <string>
#include <vector>

#include "tests/views/bt/bt_view_fixture.h"

namespace {

// Lies outside the uint8_t beep values, so it can't be mistaken for beep 0; the loop turns it into
// an empty beep list.
constexpr int kNoBeep = -1;
constexpr uint32_t kKeyFrame = 12;
constexpr uint32_t kSettingFrame = 24;

// One row of the table: code to yes plus pageBefore are set up before the call, the remaining
// fields are compared after it. Beep and answer are separate results: a refused 1001 beeps 1 and
// still answers 1, while a refused 1002 beeps 1 and answers 0.
struct CommandCase {
    uint16_t code;
    uint32_t a, b;
    // Bluetooth flags switched on before the call.
    std::vector<int> flags;
    std::vector<std::string> yes;  // bool entry points (or whole call lines) that answer true
    uint8_t pageBefore;
    // Expected library calls in order, without the queries, which the loop filters out. "%p"
    // stands for a pointer argument that isn't null.
    std::vector<std::string> calls;
    uint8_t pageAfter;
    std::vector<BTMessage> messages;
    std::vector<McuFrame> frames;
    int beep;
    BOOL answer;
};

TEST_F(BTViewTest, EveryCommandRunsItsRowBeepsAndAnswers) {
    // Rows of one code differ in the condition that decides the outcome. With 1000 and argument 1,
    // CtrlBTPower is called either way, but only when it answers true do page 2, SetPowerOnSetting
    // and a setting frame follow; otherwise the page becomes 1. For 1027 the page before the call
    // decides: 16 leads to 4, 4 to 3, 7 to 2, and 3 stays with beep 1. Codes 999 and 1053 lie just
    // outside the range 1000 to 1052 and expect no effect, no beep and answer 1.
    const std::vector<CommandCase> cases = {
        {1000, 0, 0, {}, {}, 3, {}, 1, {{7100, 1, 0}}, {}, 0, 1},
        {1000, 1, 0, {}, {}, 3, {"CtrlBTPower 1"}, 1, {{7100, 1, 0}}, {}, 0, 1},
        {1000,
         1,
         0,
         {},
         {"CtrlBTPower"},
         3,
         {"CtrlBTPower 1", "SetPowerOnSetting 1"},
         2,
         {{7100, 2, 0}},
         {{kSettingFrame, 1, 0}},
         0,
         1},
        {1001, 1, 0, {6, 43}, {}, 2, {}, 10, {{7108, 0, 0}, {7100, 10, 0}}, {}, 0, 1},
        {1001, 0, 0, {6}, {}, 3, {}, 2, {{7108, 0, 0}, {7100, 2, 0}}, {}, 0, 1},
        {1001, 1, 0, {}, {}, 3, {}, 3, {}, {}, 1, 1},
        {1002,
         1,
         0,
         {},
         {"GetPairedListTotal", "SendDeviceConnectCmd"},
         2,
         {"SendDeviceConnectCmd 1 0", "SetStatusIndCode 135"},
         2,
         {},
         {},
         0,
         1},
        {1002, 1, 0, {35}, {"GetPairedListTotal"}, 2, {}, 2, {}, {}, 1, 0},
        {1002, 1, 0, {}, {}, 2, {}, 2, {}, {}, 1, 0},  // no paired phone
        {1002, 0, 0, {}, {"GetPairedListTotal"}, 2, {"SendRetryConnect 0"}, 2, {}, {}, 0, 1},
        {1003, 0, 0, {}, {"SendDeleteDeivceCmd"}, 2, {"SendDeleteDeivceCmd 0"}, 2, {}, {}, 0, 1},
        {1003, 0, 0, {}, {}, 2, {"SendDeleteDeivceCmd 0"}, 2, {}, {}, 1, 1},
        {1004, 3, 0, {}, {"SendDeivceSelected"}, 2, {"SendDeivceSelected 3"}, 2, {}, {}, 0, 1},
        {1005, 0, 0, {33}, {}, 3, {"ResetMissedCallCnt"}, 4, {{7100, 4, 0}}, {}, 0, 1},
        {1005, 4, 0, {33}, {}, 3, {}, 3, {}, {}, 1, 1},
        {1005, 1, 0, {}, {}, 3, {}, 3, {}, {}, 1, 1},
        {1006, 0, 0, {}, {"SendDeviceDisconnectCmd"}, 3, {"SendDeviceDisconnectCmd 1 0"}, 3, {}, {}, 0, 1},
        {1007,
         0,
         0,
         {33},
         {"IsCallActive", "SendAudioTransferCmd"},
         3,
         {"SendAudioTransferCmd 1"},
         3,
         {},
         {},
         0,
         1},
        {1007, 0, 0, {33}, {}, 3, {}, 3, {}, {}, 1, 1},
        {1008, 0, 0, {33, 37}, {"IsCallActive", "SendMicMuteCmd"}, 3, {"SendMicMuteCmd 1"}, 3, {}, {}, 0, 1},
        {1008, 0, 0, {33}, {"IsCallActive"}, 3, {}, 3, {}, {}, 1, 1},
        {1009, 0, 0, {}, {"SendSwapCmd"}, 3, {"SendSwapCmd"}, 3, {}, {}, 0, 1},
        {1010, 0, 0, {33}, {"SendHangUpKey"}, 3, {"SendHangUpKey"}, 3, {}, {}, 0, 1},
        {1010, 0, 0, {}, {"SendHangUpKey"}, 3, {}, 3, {}, {}, 1, 1},
        {1011, 0, 0, {33}, {"IsCallStatus 4", "SendAnswerCmd"}, 3, {"SendAnswerCmd"}, 3, {}, {}, 0, 1},
        {1011, 0, 0, {33}, {"SendReDialCmd"}, 7, {"SendReDialCmd"}, 7, {}, {}, 0, 1},
        {1011, 0, 0, {33}, {"SendReDialCmd"}, 3, {}, 3, {}, {}, 1, 1},
        {1012, 5, 0, {33}, {}, 3, {}, 3, {}, {}, 0, 1},
        {1012, 11, 0, {33}, {"IsCallStatus 0", "SendExtDialCmd"}, 3, {"SendExtDialCmd 35"}, 3, {}, {}, 0, 1},
        {1012, 13, 0, {33}, {}, 3, {}, 3, {}, {}, 1, 1},
        {1012, 2, 1, {}, {}, 3, {}, 3, {}, {}, 0, 1},
        {1012, 27, 1, {}, {}, 3, {}, 3, {}, {}, 1, 1},  // past the alphabet
        {1012, 2, 2, {}, {}, 3, {}, 3, {}, {}, kNoBeep, 1},
        {1013, 0, 0, {}, {}, 3, {}, 3, {}, {}, 0, 1},
        {1014, 0, 1, {}, {}, 3, {}, 3, {}, {}, 0, 1},
        {1015, 0, 0, {}, {}, 3, {"SetPowerOnSetting 1"}, 3, {}, {{kSettingFrame, 1, 0}}, 0, 1},
        {1016, 1, 0, {}, {}, 3, {"SetAutoConnectSetting 1"}, 3, {}, {{kSettingFrame, 1, 0}}, 0, 1},
        {1017, 1, 0, {}, {}, 3, {"SetAutoAnswerSetting 1"}, 3, {}, {{kSettingFrame, 1, 0}}, 0, 1},
        {1018, 2, 0, {}, {"SendMemPINCode"}, 3, {"SendMemPINCode 2"}, 3, {}, {}, 0, 1},
        {1019, 0, 0, {}, {"SendPINCodeClear"}, 3, {"SendPINCodeClear 0"}, 3, {}, {}, 0, 1},
        {1020, 0, 0, {}, {}, 3, {"SendPINCodeClear 1"}, 3, {}, {}, 1, 1},
        {1021, 0, 0, {6}, {"SendPINCodeCmd"}, 3, {"SendPINCodeCmd (nil)"}, 3, {}, {}, 0, 1},
        {1021, 0, 0, {}, {"SendPINCodeCmd"}, 3, {}, 3, {}, {}, 1, 1},
        {1022, 0, 0, {}, {"SendPlayPauseKey"}, 10, {"SendPlayPauseKey"}, 10, {}, {}, 0, 1},
        {1023, 0, 0, {}, {"SendNextKey"}, 10, {"SendNextKey"}, 10, {}, {{kKeyFrame, 167, 1}}, 0, 1},
        {1024, 0, 0, {}, {}, 10, {"SendPreviousKey"}, 10, {}, {{kKeyFrame, 167, 1}}, 1, 1},
        {1025, 0, 0, {}, {"SendStopKey"}, 10, {"SendStopKey"}, 10, {}, {}, 0, 1},
        {1026, 0, 0, {}, {}, 3, {"SendNumberToDial %p 0"}, 3, {}, {}, 1, 1},  // nothing to dial
        {1027, 0, 0, {}, {}, 4, {}, 3, {{7100, 3, 0}}, {}, 0, 1},
        {1027, 0, 0, {}, {}, 16, {}, 4, {{7100, 4, 0}}, {}, 0, 1},
        {1027, 0, 0, {}, {}, 7, {}, 2, {{7100, 2, 0}}, {}, 0, 1},
        {1027, 0, 0, {}, {}, 3, {}, 3, {}, {}, 1, 1},
        {1028, 0, 0, {}, {}, 4, {}, 4, {}, {}, kNoBeep, 1},
        {1029, 0, 0, {}, {}, 4, {}, 4, {}, {}, kNoBeep, 0},
        {1029, 0, 0, {33}, {}, 4, {}, 11, {}, {}, 0, 1},
        {1030, 0, 0, {}, {}, 3, {}, 3, {}, {}, kNoBeep, 1},
        {1031, 0, 0, {}, {}, 3, {}, 3, {}, {}, kNoBeep, 1},
        {1032, 0, 0, {}, {}, 3, {}, 3, {}, {}, kNoBeep, 1},
        {1033, 0, 0, {}, {"SendPhoneBookSyncConfirm"}, 11, {"SendPhoneBookSyncConfirm 4"}, 11, {}, {}, 0, 1},
        {1033, 0, 0, {}, {}, 3, {}, 3, {}, {}, 1, 1},
        {1034, 0, 0, {}, {}, 17, {}, 2, {}, {}, 0, 1},
        {1035, 0, 0, {}, {}, 14, {}, 14, {}, {}, 1, 1},
        {1036, 0, 0, {}, {}, 14, {}, 14, {}, {}, 1, 1},
        {1037, 0, 0, {}, {}, 3, {}, 3, {}, {}, 0, 1},
        {1038, 0, 0, {}, {"SendPhoneBookSyncCancel"}, 12, {"SendPhoneBookSyncCancel"}, 12, {}, {}, 0, 1},
        {1039, 0, 0, {}, {}, 3, {}, 14, {{7100, 14, 0}}, {}, 0, 1},
        {1040, 0, 0, {}, {}, 3, {}, 3, {}, {}, 1, 1},
        {1041, 0, 0, {}, {}, 3, {}, 3, {}, {}, 0, 1},
        {1042, 2, 7, {}, {}, 4, {}, 4, {}, {}, 0, 1},
        {1043, 0, 0, {}, {}, 4, {}, 16, {}, {}, 0, 1},
        {1044, 4, 1, {}, {"SendDialCallIndex"}, 4, {"SendDialCallIndex 4 1"}, 4, {}, {}, 0, 1},
        {1045, 0, 0, {}, {}, 4, {"SendPBAlphabeticalSearch %p 0"}, 4, {}, {}, 1, 1},
        {1046, 0, 0, {}, {}, 3, {"SetMicrophoneSetting 1"}, 3, {}, {{kSettingFrame, 1, 0}}, 0, 1},
        {1047, 0, 0, {}, {"SendDeviceInquiry"}, 2, {"SendDeviceInquiry 1"}, 2, {}, {}, 0, 1},
        {1048, 0, 0, {}, {}, 2, {"SendDeviceInquiry 0"}, 2, {}, {}, 1, 1},
        {1049, 1, 2, {}, {"SendDevicePair"}, 2, {"SendDevicePair 1 2"}, 2, {}, {}, 0, 1},
        {1050, 0, 0, {}, {"SendRefreshDeviceInquiry"}, 2, {"SendRefreshDeviceInquiry"}, 2, {}, {}, 0, 1},
        {1051, 0, 0, {}, {"SendFastForwardKey"}, 10, {"SendFastForwardKey"}, 10, {}, {}, 0, 1},
        {1052, 0, 0, {}, {}, 10, {"SendFastBackKey"}, 10, {}, {}, 1, 1},
        {999, 0, 0, {}, {}, 3, {}, 3, {}, {}, kNoBeep, 1},
        {1053, 0, 0, {}, {}, 3, {}, 3, {}, {}, kNoBeep, 1},
    };
    for (const CommandCase& c : cases) {
        // All rows fail at the same source lines, so the trace names the code and arguments of the
        // row at fault.
        SCOPED_TRACE(testing::Message() << "command " << c.code << " " << c.a << " " << c.b);
        Reset();
        BTResetViewState();
        // Set here and not in the table: every 1001 row starts in view mode 9, including one added
        // later, and all other rows in mode 0.
        g_byBTViewMode = c.code == 1001 ? 9 : 0;
        g_byBTDeviceIndex = 0;
        // Rows 1015 and 1046 pass 0 and expect a setting of 1, measured against a settings word
        // that starts clear.
        Protocol().m_SysSettings.wBTSettings = 0;
        for (const std::string& yes : c.yes) Answer(yes.c_str());
        // The count is 2 in every row, while the bool answer of the same entry point comes from
        // yes. The row for no paired phone therefore differs by leaving the name out of yes, not
        // by a count of 0.
        Number("GetPairedListTotal", 2);
        for (int f : c.flags) Bt().SetBluetoothFlag(f, true);
        Page(c.pageBefore);
        // The same previous page for every row, so differing results of 1027 come from pageBefore
        // alone.
        Bt().SetPrevViewType(0);
        // Setup may itself leave messages, frames and calls. These three steps discard them and
        // must stay between the last setup step and the command, or a row would be charged with
        // effects that aren't its own.
        m_host.Clear();
        TakeFrames();
        Mark();
        const BOOL answer = m_view->OnBluetoothKey(c.code, c.a, c.b);
        // The checks are EXPECT, not ASSERT, so one failing row doesn't hide the results of the
        // rows after it.
        EXPECT_EQ(answer, c.answer);
        std::vector<std::string> calls;
        for (const std::string& line : Calls()) {
            // Keeps calls that act on the library and drops queries such as IsCallStatus or
            // GetPairedListTotal, so a row needn't say how often the view asks. An acting call
            // with another prefix would go unnoticed until it is added here.
            if (line.rfind("CtrlBTPower", 0) == 0 || line.rfind("Send", 0) == 0 ||
                line.rfind("Set", 0) == 0 || line.rfind("Reset", 0) == 0) {
                calls.push_back(line);
            }
        }
        std::vector<std::string> expected;
        for (std::string line : c.calls) {
            // Brings the row to the form the journal lines get below: "SendNumberToDial %p 0"
            // becomes "SendNumberToDial 0 0". Only the first "%p" of a line is replaced.
            if (const size_t at = line.find("%p"); at != std::string::npos) line.replace(at, 2, "0");
            expected.push_back(line);
        }
        // Pointers are the process's own: compare the calls without them.
        for (std::string& line : calls) {
            // A null pointer is journalled as "(nil)", has no " 0x" and stays as it is, which lets
            // row 1021 demand a null argument.
            const size_t at = line.find(" 0x");
            // Cuts from the space before the pointer up to the next space: " 0x55d0 0" becomes " 0
            // 0". If the pointer ends the line, find gives npos and replace stops at the end of
            // the string.
            if (at != std::string::npos) line.replace(at, line.find(' ', at + 1) - at, " 0");
        }
        // Compares whole lists, so a missing, extra or reordered call fails the row.
        EXPECT_EQ(calls, expected);
        EXPECT_EQ(Bt().GetViewType(), c.pageAfter);
        EXPECT_EQ(m_host.messages, c.messages);
        EXPECT_EQ(TakeFrames(), c.frames);
        // A row expects either no beep or exactly one, so a command that beeps twice fails even
        // when both values match.
        const std::vector<uint8_t> beeps =
            c.beep == kNoBeep ? std::vector<uint8_t>{} : std::vector<uint8_t>{static_cast<uint8_t>(c.beep)};
        EXPECT_EQ(m_host.beeps, beeps);
    }
}

}  // namespace
