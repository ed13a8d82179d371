// CBTData against the recording fake of the Bluetooth library (every entry point, or all but one) and
// against a folder without a library: forwarding, the two records, the callbacks, the view requests
// and the line sequences on the fake clock.
#include "protocol/bt/bt_data.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "platform/bluetooth/fake_bluetooth_controls.h"
#include "platform/board/board.h"
#include "platform/board/board_test_controls.h"
#include "platform/ini/ini_file.h"
#include "platform/os/device_path.h"
#include "platform/os/fake_clock.h"
#include "platform/os/program_folder.h"
#include "platform/os/utf16.h"
#include "protocol/store/data_manager.h"
#include "protocol/uart.h"
#include "tests/support/pseudo_terminal.h"
#include "tests/support/temp_device_root.h"

namespace {

using Bytes = std::vector<uint8_t>;
using Controls = platform::bluetooth::FakeBluetoothControls;

// The board lines as they were set, with the fake clock's time of each.
struct LineStep {
    uint32_t tick;
    uint32_t line;
    uint32_t level;
    bool operator==(const LineStep&) const = default;
};
// RecordBoard, SetUp and Steps each take this lock around g_steps. It is not recursive, so none of
// them may call into the board while holding it: the resulting log line would come back through
// RecordBoard on the same thread and hang.
std::mutex g_stepsMutex;
std::vector<LineStep> g_steps;
void RecordBoard(const char* text) {
    unsigned line = 0, level = 0;
    if (std::sscanf(text, "Board: SetGPIOOutput(0x%x, %u)", &line, &level) != 2) return;
    std::lock_guard lock(g_stepsMutex);
    g_steps.push_back({platform::os::TickCount(), line, level});
}
// GoogleTest finds this operator when a comparison of step lists fails, and prints the steps
// readably. std::hex stays in force on a stream, so std::dec has to come back before the level and
// whatever is printed later.
std::ostream& operator<<(std::ostream& os, const LineStep& s) {
    return os << "{" << s.tick << ", 0x" << std::hex << s.line << std::dec << ", " << s.level << "}";
}

// Two lower-case digits per byte with no separators, so byte k of a record starts at character 2k.
// The record tests use this to cut and measure in bytes times two. Zero bytes give an empty
// string.
std::string Hex(const uint8_t* p, size_t n) {
    std::string s;
    char b[4];
    for (size_t i = 0; i < n; ++i) {
        std::snprintf(b, sizeof b, "%02x", p[i]);
        s += b;
    }
    return s;
}
// The journal writes pointer arguments as text, so comparing with this form shows that a forwarder
// hands over the caller's own address and not that of a copy.
std::string Ptr(const void* p) {
    char b[32];
    std::snprintf(b, sizeof b, "%p", p);
    return b;
}

class BtDataTest : public ::testing::Test {
protected:
    // The sink goes in after the board reset, and the list is cleared last, so a test starts with
    // no steps. The lock is taken only after both board calls, because RecordBoard takes it too.
    void SetUp() override {
        platform::board::ResetBoard();
        platform::board::SetLogSink(RecordBoard);
        std::lock_guard lock(g_stepsMutex);
        g_steps.clear();
    }
    // These settings are process-wide and would leak into the next test. The sink is removed
    // before the reset so that the reset is not recorded. Each CBTData is local to a test body and
    // is therefore already destroyed at this point.
    void TearDown() override {
        platform::board::SetLogSink(nullptr);
        platform::board::ResetBoard();
        platform::os::SetProgramFolder("");
        platform::os::ClearPortPaths();
    }
    static std::string VariantFolder(const std::string& variant) {
        // An earlier UseVariant leaves the program folder pointing at a variant. Without this step
        // ProgramFolder() would answer that folder, and the next variant would be looked for
        // beneath it.
        platform::os::SetProgramFolder("");
        return platform::os::ProgramFolder() + "fake_bluetooth/" + variant + "/";
    }
    // Loads the variant (its journal outlives each face), clears it and points the face at it.
    void UseVariant(const std::string& variant, bool answer = true, int number = 0,
                    const char16_t* text = u"fake") {
        const std::string folder = VariantFolder(variant);
        // An ASSERT in a helper leaves only the helper, so after a failed load the test body still
        // goes on, with the failure recorded.
        ASSERT_TRUE(m_fake.Load(folder + "Bluetooth.so")) << folder;
        m_fake.FakeBluetoothReset(answer, number, text);
        // A CBTData looks for Bluetooth.so in the program folder when it is constructed, so
        // UseVariant has to run before the face is created. A face that already exists keeps the
        // library it found.
        platform::os::SetProgramFolder(folder);
    }
    // One line per library call since the last FakeBluetoothReset, each ended by a newline.
    // Comparing the whole text therefore also shows that no further call was made.
    std::string Journal() const { return m_fake.FakeBluetoothJournal(); }
    // Answers the bytes the fake kept for the named entry point as hex, or an empty string when it
    // holds none, so a record that was never sent fails the comparison instead of crashing.
    std::string Record(const char* name) const {
        uint32_t size = 0;
        const uint8_t* p = m_fake.FakeBluetoothRecord(name, &size);
        return p ? Hex(p, size) : "";
    }
    static std::vector<LineStep> Steps() {
        // The list is returned as a copy made under the lock, so the caller compares it without
        // holding the mutex.
        std::lock_guard lock(g_stepsMutex);
        return g_steps;
    }
    void WriteIni(const char* path, const std::string& text) { m_root.Write(path, text); }

    struct Root : test_support::TempDeviceRoot {
        void Write(const char* devicePath, const std::string& text) {
            const auto host = platform::os::ResolveDevicePath(std::string_view(devicePath));
            ASSERT_TRUE(host);
            // fopen creates the file but not the folders above it, and a fresh temporary root need
            // not have them.
            std::filesystem::create_directories(std::filesystem::path(*host).parent_path());
            // Mode "w" empties an existing file, so writing an empty text removes the keys that
            // the previous case of a loop left behind.
            FILE* f = std::fopen(host->c_str(), "w");
            ASSERT_NE(f, nullptr);
            std::fputs(text.c_str(), f);
            std::fclose(f);
        }
    };
    // As a member, the temporary root exists before SetUp and lasts until after TearDown, so
    // device paths resolve for the whole test.
    Root m_root;
    Controls m_fake;
};

// Returns as soon as something arrives and otherwise waits the full time. A timeout (0) and an
// error (-1) both count as not readable, so a check for silence always costs the whole wait.
bool Readable(int fd, int ms) {
    pollfd p{fd, POLLIN, 0};
    return poll(&p, 1, ms) > 0;
}

TEST_F(BtDataTest, WithoutTheLibraryEveryAnswerIsTheFailureValueAndNothingIsSent) {
    PseudoTerminal pty;
    ASSERT_TRUE(pty.Ok());
    // The name has to be mapped before PortInit, which opens the port through it. The terminal's
    // master end then shows every byte the face might send.
    platform::os::SetPortPath("COM5:", pty.SlavePath());
    CUart port(nullptr);
    port.PortInit(kPortBluetooth);
    ASSERT_TRUE(port.IsOpen());
    platform::os::SetProgramFolder(m_root.RootPath() + "/");  // a folder without Bluetooth.so
    CBTData bt(&port, nullptr, nullptr);
    // Has is asked for each index from 0 to kCount - 1, so the calls below are known to run with
    // no entry point at all.
    for (size_t i = 0; i < CBTData::kCount; ++i) EXPECT_FALSE(bt.Has(static_cast<CBTData::Index>(i))) << i;
    EXPECT_EQ(platform::os::ToUtf8(bt.GetSoftwareVer()), "0");
    EXPECT_EQ(platform::os::ToUtf8(bt.GetPBInfo(0, 0, 0, 255)), "0");
    EXPECT_FALSE(bt.GetBluetoothFlag(43));
    EXPECT_FALSE(bt.SendA2DPConnect(true));
    EXPECT_FALSE(bt.SendA2DPConnect(false));
    EXPECT_EQ(bt.GetCurrentPairedID(), 0);
    EXPECT_EQ(bt.GetMePBDownLoadNum(), 0);
    // -1 differs from the failure value 0, so the check after the call tells an untouched out
    // value from one set to zero.
    int total = -1;
    EXPECT_FALSE(bt.GetPBTotal(0, &total));
    EXPECT_EQ(total, -1);
    bt.ResetData(0);
    // The face keeps module type 0 here; with a library present it becomes 2, as the record test
    // checks.
    EXPECT_EQ(bt.m_byModuleType, 0);
    // One wait after all the calls covers them together: a byte sent by any of them would still be
    // waiting in the terminal.
    EXPECT_FALSE(Readable(pty.Master(), 200));
}

TEST_F(BtDataTest, AMissingNameFailsOnlyItsOwnForwarder) {
    // Each round loads a library that lacks exactly one name, so the loops check every pairing of
    // missing name and index. The test needs kNames and Index in the same order: a swapped pair
    // would put the gap at the wrong index.
    for (size_t missing = 0; missing < CBTData::kCount; ++missing) {
        UseVariant(std::string("no_") + CBTData::kNames[missing]);
        CBTData bt(nullptr, nullptr, nullptr);
        for (size_t i = 0; i < CBTData::kCount; ++i)
            ASSERT_EQ(bt.Has(static_cast<CBTData::Index>(i)), i != missing)
                << CBTData::kNames[missing] << " " << i;
    }
    // Forwarders by hand for a few gaps: the gap answers its failure value and is not called.
    struct Gap {
        // The entry point left out of the library, which also picks the variant folder "no_" plus
        // this name. It need not match the face's method: SendConnectDeviceCmd calls
        // SendDeviceConnectCmd.
        const char* name;
        std::function<bool(CBTData&)> failed;
        // The single journal line expected after both calls. It belongs to the second forwarder,
        // so the first one must have called nothing.
        const char* other;
        std::function<bool(CBTData&)> forwarded;
    };
    // The third row shows a dependency inside the face. SendA2DPConnect first reads flag 43, and
    // without GetBluetoothFlag that counts as not connected. Disconnecting then has nothing to do
    // and answers false, while connecting goes ahead and journals only "SendDeviceConnectCmd 3 0",
    // with no flag read before it.
    const Gap gaps[] = {
        {"GetSoftwareVer", [](CBTData& b) { return platform::os::ToUtf8(b.GetSoftwareVer()) == "0"; },
         "GetBluetoothFlag 6", [](CBTData& b) { return b.GetBluetoothFlag(6); }},
        {"SendDeviceConnectCmd", [](CBTData& b) { return !b.SendConnectDeviceCmd(1, 0); }, "SendHangUpKey",
         [](CBTData& b) { return b.SendHangup(); }},
        {"GetBluetoothFlag", [](CBTData& b) { return !b.SendA2DPConnect(false); }, "SendDeviceConnectCmd 3 0",
         [](CBTData& b) { return b.SendA2DPConnect(true); }},
        {"GetMePBDownLoadNum", [](CBTData& b) { return b.GetMePBDownLoadNum() == 0; }, "GetA2DPPlayerID",
         [](CBTData& b) { return b.GetA2DPPlayerID() == 9; }},
    };
    for (const Gap& g : gaps) {
        UseVariant(std::string("no_") + g.name, true, 9, u"nine");
        CBTData bt(nullptr, nullptr, nullptr);
        // Constructing the face already journals the callback registration and the settings
        // record. This second reset drops those lines, so the exact comparison below sees only the
        // two calls.
        m_fake.FakeBluetoothReset(true, 9, u"nine");
        EXPECT_TRUE(g.failed(bt)) << g.name;
        EXPECT_TRUE(g.forwarded(bt)) << g.name;
        EXPECT_EQ(Journal(), std::string(g.other) + "\n") << g.name;
    }
}

TEST_F(BtDataTest, ForwardersPassArgumentsAndAnswersUnchanged) {
    UseVariant("all");
    CBTData bt(nullptr, nullptr, nullptr);
    const uint8_t digits[] = {'0', '1', '2'};
    // b: a bool answer, o: a bool answer and the out value, n: a number, t: a text.
    struct Row {
        char form;
        // The journal text expected for the call: the library's own name and its arguments, where
        // "&" stands for an out pointer.
        std::string line;
        std::function<std::string(CBTData&)> call;  // the answer and any out value, as text
    };
    const auto B = [](bool b) { return std::string(b ? "true" : "false"); };
    const auto T = [](const char16_t* t) { return platform::os::ToUtf8(t); };
    // The arguments are chosen so that damage shows. 0x123456789ABCDEF needs 57 bits, so a 32-bit
    // parameter would cut it; -5 checks the sign; and '#' must arrive as 35. The out values start
    // at 0 or -9, which are neither of the numbers the fake writes.
    const std::vector<Row> rows = {
        {'b', "SetBluetoothFlag 33 1", [&](CBTData& b) { return B(b.SetBluetoothFlag(33, true)); }},
        {'b', "GetBluetoothFlag 45", [&](CBTData& b) { return B(b.GetBluetoothFlag(45)); }},
        {'o', "GetStatusIndCode &",
         [&](CBTData& b) {
             uint8_t code = 0;
             const bool ok = b.GetStatusIndCode(&code);
             return B(ok) + " " + std::to_string(code);
         }},
        {'t', "GetSoftwareVer", [&](CBTData& b) { return T(b.GetSoftwareVer()); }},
        {'b', "CtrlBTPower 1", [&](CBTData& b) { return B(b.BTPowerControl(true)); }},
        {'b', "InitBTCustomSetting 81985529216486895 -5",
         [&](CBTData& b) { return B(b.InitCustomSettings(0x123456789ABCDEF, -5)); }},
        {'b', "SendDeviceConnectCmd 1 4", [&](CBTData& b) { return B(b.SendConnectDeviceCmd(1, 4)); }},
        {'t', "GetPairListInfo 1 4", [&](CBTData& b) { return T(b.GetPairedListInfo(1, 4)); }},
        {'n', "GetCurrentPairedID", [&](CBTData& b) { return std::to_string(b.GetCurrentPairedID()); }},
        {'o', "GetCallState &",
         [&](CBTData& b) {
             int state = -9;
             const bool ok = b.GetCallState(&state);
             return B(ok) + " " + std::to_string(state);
         }},
        {'b', "SendNumberToDial " + Ptr(digits) + " 3",
         [&](CBTData& b) { return B(b.SendNumberToDial(digits, 3)); }},
        {'t', "GetPhoneBookListInfo 3 1 1999 255",
         [&](CBTData& b) { return T(b.GetPBInfo(3, 1, 1999, 255)); }},
        {'o', "GetPhoneBookTotal 4 &",
         [&](CBTData& b) {
             int total = -9;
             const bool ok = b.GetPBTotal(4, &total);
             return B(ok) + " " + std::to_string(total);
         }},
        {'t', "GetA2DPPlayerInfo 2", [&](CBTData& b) { return T(b.GetA2dpPlayerInfo(2)); }},
        {'n', "GetA2DPPlayerID", [&](CBTData& b) { return std::to_string(b.GetA2DPPlayerID()); }},
        {'b', "SendExtDialCmd 35", [&](CBTData& b) { return B(b.SendExtDial('#')); }},
        {'b', "ParseBTData " + Ptr(digits) + " 2", [&](CBTData& b) { return B(b.ParseRxData(digits, 2)); }},
    };
    struct Answers {
        bool answer;
        int number;
        const char16_t* text;
    };
    // Two settings with nothing in common rule out a fixed answer. 200 also tests the byte-sized
    // values, since read as a signed byte it would become -56. In the second round the out value
    // is still expected although the call answers false.
    for (const Answers& a : {Answers{true, 7, u"seven"}, Answers{false, 200, u"two hundred"}}) {
        for (const Row& r : rows) {
            // Resetting for each row empties the journal, so the comparison holds exactly one call
            // and does not depend on the order of the rows.
            m_fake.FakeBluetoothReset(a.answer, a.number, a.text);
            const std::string got = r.call(bt);
            EXPECT_EQ(Journal(), r.line + "\n");
            // Every answer comes from the fake's settings, never from the face.
            const std::string n = std::to_string(a.number);
            const std::string b = a.answer ? "true" : "false";
            const std::string want = r.form == 'b'   ? b
                                     : r.form == 'o' ? b + " " + n
                                     : r.form == 'n' ? n
                                                     : platform::os::ToUtf8(a.text);
            EXPECT_EQ(got, want) << r.line;
        }
    }
}

// The settings record with the given PIN, pass code and log setting, laid out by hand.
std::string GoldenSettings(const char* pin, const char* passCode, bool log) {
    // Numbers are little-endian: "18000100" is 0x10018, "1b000200" is 0x2001B and "17000100" is
    // 0x10017, the same three lines that the power test watches. This first block is 48 bytes
    // long, so the pass code follows at byte 48.
    std::string s =
        "02000000"
        "00000000"
        "18000100"
        "1b000200"
        "17000100"
        "0000"
        "43004f004d0035003a00000000000000000000000000"  // "COM5:" in 11 characters
        "00000000";
    // Exactly four characters are copied, without a terminator, so the caller must give at least
    // four.
    for (int i = 0; i < 4; ++i) s += Hex(reinterpret_cast<const uint8_t*>(passCode + i), 1);
    s += "0000";
    std::string path;
    if (log)
        for (const char* c = "\\Storage Card\\Bluetooth.log"; *c; ++c)
            path += Hex(reinterpret_cast<const uint8_t*>(c), 1) + "00";
    // The path field is a fixed 522 bytes, that is 261 two-byte characters. The 27-character log
    // path fills 54 of them and zeros fill the rest. With logging off the whole field is zero.
    path.resize(522 * 2, '0');
    s += path;
    // Byte 576 starts here: 48 bytes of fixed fields, 4 of pass code, 2 of zeros and 522 of path.
    // The 16 bytes from here to the end are also what ResetBTSetting receives on its own.
    s += "01000000"
         "04";
    for (int i = 0; i < 4; ++i) s += Hex(reinterpret_cast<const uint8_t*>(pin + i), 1);
    s += "00"
         "0000"
         "05000000";
    return s;
}

TEST_F(BtDataTest, TheRecordsCarryPinPassCodeAndLogPathFromTheSettings) {
    struct Case {
        const char* systemIni;
        const char* debugIni;
        const char* pin;
        const char* passCode;
        bool log;
    };
    // In these cases a code is taken only if it is exactly four digits; otherwise the built-in one
    // stays. 12a4 contains a letter, 12345 is too long, 999 is too short and "12 4" contains a
    // blank. The log path appears only with BluetoothLog=1; 0 and a missing key both leave it out.
    const Case cases[] = {
        {"", "", "7261", "5824", false},
        {"[Bluetooth]\nPairingPin=0042\nPassCode=9137\n", "[Debug]\nBluetoothLog=1\n", "0042", "9137", true},
        {"[Bluetooth]\nPairingPin=12a4\nPassCode=12345\n", "[Debug]\nBluetoothLog=0\n", "7261", "5824",
         false},
        {"[Bluetooth]\nPairingPin=999\nPassCode=12 4\n", "", "7261", "5824", false},
    };
    for (const Case& c : cases) {
        // Both files are written before the face exists, because its constructor reads the
        // settings and sends the record at once.
        WriteIni("\\FlashDisk\\TK58\\system.ini", c.systemIni);
        WriteIni("\\FlashDisk\\TK58\\debug.ini", c.debugIni);
        UseVariant("all");
        CBTData bt(nullptr, nullptr, nullptr);
        const std::string golden = GoldenSettings(c.pin, c.passCode, c.log);
        // Checks the hand-made text itself, so a miscounted digit is reported here and not as a
        // difference in the face's record.
        ASSERT_EQ(golden.size(), 592u * 2);
        EXPECT_EQ(Record("InitBTSetting"), golden) << c.systemIni;
        EXPECT_EQ(bt.m_byModuleType, 2);
        EXPECT_EQ(bt.GetBluetoothModule(), 2);
        EXPECT_EQ(bt.GetPBSyncMode(), 0);
        // The order of the start: callbacks first, then the record.
        const std::string journal = Journal();
        EXPECT_EQ(journal.substr(0, journal.find('\n')), "RegisterBtCBFunc callbacks");
        EXPECT_NE(journal.find("\nInitBTSetting "), std::string::npos);

        // Clears the journal of the start, so that the next check shows that arguments 1 and 7
        // send nothing. Of the values tried, only 0 reaches the library.
        m_fake.FakeBluetoothReset(true, 0, u"");
        bt.ResetData(1);
        bt.ResetData(7);
        EXPECT_EQ(Journal(), "");
        bt.ResetData(0);
        // rfind from position 0 is a prefix test: it gives 0 if the journal begins with this name
        // and npos otherwise.
        EXPECT_EQ(Journal().rfind("ResetBTSetting ", 0), 0u);
        // Skips 576 bytes, two digits each, and leaves the 16-byte tail that starts after the log
        // path.
        EXPECT_EQ(Record("ResetBTSetting"), golden.substr(576 * 2)) << c.systemIni;
    }
}

TEST_F(BtDataTest, PagesAboveEighteenAreRefused) {
    platform::os::SetProgramFolder(m_root.RootPath() + "/");
    CBTData bt(nullptr, nullptr, nullptr);
    for (int page : {0, 1, 12, 18, 19, 200, 255}) {
        // 18 is the last page accepted and 19 the first refused; 255 is the largest value the
        // parameter can carry.
        const bool ok = page < 19;
        EXPECT_EQ(bt.SetViewType(static_cast<uint8_t>(page)), ok) << page;
        EXPECT_EQ(bt.SetPrevViewType(static_cast<uint8_t>(page)), ok) << page;
        if (ok) {
            EXPECT_EQ(bt.GetViewType(), page);
            EXPECT_EQ(bt.GetPrevViewType(), page);
        }
    }
    // 19, 200 and 255 came after 18 in the loop, so the page still being 18 shows that a refusal
    // leaves the old value in place.
    EXPECT_EQ(bt.GetViewType(), 18);
}

TEST_F(BtDataTest, ViewRequestsMapKindsToPages) {
    UseVariant("all");
    CBTData bt(nullptr, nullptr, nullptr);
    // Pages run from 0 to 18, so -1 cannot be mistaken for one.
    constexpr int kRefused = -1;
    struct Case {
        uint32_t kind;
        bool sync;
        uint8_t current;
        int page;  // kRefused: no change, no flag 9
    };
    // Most kinds lead to one page from anywhere, and 0, 1, 16 and 255 all lead to page 0. Three
    // depend on the page shown: kind 3 needs sync and page 11, kind 5 needs page 12, and kind 4
    // needs page 12 only while sync is on, so it goes from 11 to 13 without sync but is refused
    // with it. A request for the page already shown is refused too.
    const Case cases[] = {
        {1, false, 4, 0},
        {1, true, 4, 0},
        {0, false, 4, 0},
        {16, true, 4, 0},
        {255, false, 4, 0},
        {2, false, 0, 2},
        {8, true, 0, 2},
        {10, false, 0, 2},
        {7, true, 0, 3},
        {7, false, 0, 3},
        {9, false, 0, 10},
        {9, true, 0, 10},
        {11, false, 0, 8},
        {11, true, 0, 8},
        {12, false, 0, 5},
        {12, true, 0, 5},
        {13, false, 0, 6},
        {13, true, 0, 6},
        {14, false, 0, 9},
        {14, true, 0, 9},
        {15, false, 0, 7},
        {15, true, 0, 7},
        {3, true, 11, 12},
        {3, true, 10, kRefused},
        {3, false, 11, kRefused},
        {4, true, 12, 13},
        {4, true, 11, kRefused},
        {4, false, 11, 13},
        {4, false, 0, 13},
        {5, true, 12, 18},
        {5, false, 12, 18},
        {5, false, 11, kRefused},
        {5, true, 0, kRefused},
        {6, false, 3, 14},
        {6, true, 3, 14},
        // The page already shown.
        {2, false, 2, kRefused},
        {1, true, 0, kRefused},
        {6, false, 14, kRefused},
        {4, false, 13, kRefused},
    };
    for (const Case& c : cases) {
        bt.m_byPBSyncMode = c.sync ? 1 : 0;
        // The current page decides some of the answers, so it is set for each case and not
        // inherited from the one before. The previous page gets a fixed 14 to show below that the
        // callback leaves it alone.
        ASSERT_TRUE(bt.SetViewType(c.current));
        ASSERT_TRUE(bt.SetPrevViewType(14));
        m_fake.FakeBluetoothReset(true, 0, u"");
        const bool taken = m_fake.FakeBluetoothCallback(8, c.kind, 0);
        const std::string where = "kind " + std::to_string(c.kind) + " sync " + std::to_string(c.sync) +
                                  " from " + std::to_string(c.current);
        EXPECT_EQ(taken, c.page != kRefused) << where;
        // A refused request must keep the starting page and raise no flag; a taken one changes the
        // page and raises flag 9 exactly once.
        EXPECT_EQ(bt.GetViewType(), c.page == kRefused ? c.current : c.page) << where;
        EXPECT_EQ(Journal(), c.page == kRefused ? "" : "SetBluetoothFlag 9 1\n") << where;
        EXPECT_EQ(bt.GetPrevViewType(), 14) << where;
    }
}

TEST_F(BtDataTest, PowerControlDrivesTheLinesWithAResetPulse) {
    UseVariant("all");
    CBTData bt(nullptr, nullptr, nullptr);
    platform::os::ScopedFakeClock clock(1000);
    // Sleeping moves the fake clock instead of blocking, so the waits of the sequence show up as
    // exact differences between the recorded ticks.
    clock->SetSleepAdvances(true);
    m_fake.FakeBluetoothReset(true, 0, u"");
    ASSERT_TRUE(m_fake.FakeBluetoothCallback(4, 1, 0));  // the library asks for power
    // 0x2001B is already high when 0x10018 goes high, is set high once more, and drops 500 ms
    // later, from tick 1000 to 1500. Setting the same level again still counts as a step.
    EXPECT_EQ(Steps(), (std::vector<LineStep>{{1000, 0x10017, 0},
                                              {1000, 0x2001B, 1},
                                              {1000, 0x10018, 1},
                                              {1000, 0x2001B, 1},
                                              {1500, 0x2001B, 0}}));
    EXPECT_EQ(Journal(), "SetBluetoothFlag 2 1\n");
    EXPECT_EQ(bt.GetPowerFlag(), 1);

    g_steps.clear();
    m_fake.FakeBluetoothReset(true, 0, u"");
    EXPECT_TRUE(bt.BTPowerCtrl(false));
    // Switching off has no pulse and no wait: 0x2001B stays high, and all three steps carry tick
    // 1500, where power-up left the clock.
    EXPECT_EQ(Steps(), (std::vector<LineStep>{{1500, 0x10017, 0}, {1500, 0x2001B, 1}, {1500, 0x10018, 0}}));
    EXPECT_EQ(Journal(),
              "SetBluetoothFlag 1 0\nSetBluetoothFlag 3 0\nSetBluetoothFlag 4 0\nSetBluetoothFlag 2 0\n");
    EXPECT_EQ(bt.GetPowerFlag(), 0);
    // Kept apart from the library's own power entry point.
    EXPECT_EQ(Journal().find("CtrlBTPower"), std::string::npos);

    // A line the board refuses makes the answer false, as SetBtGpio's is.
    for (uint32_t line : {0x10017u, 0x2001Bu, 0x10018u}) {
        // One line fails at a time, so each of the three is shown to make the answer false on its
        // own although the other two succeed. It is restored before the next round, and the checks
        // after the loop need it working again.
        platform::board::SetGpioFails(line, true);
        EXPECT_FALSE(bt.BTPowerCtrl(true)) << std::hex << line;
        EXPECT_FALSE(bt.SetBtGpio(line, 1)) << std::hex << line;
        platform::board::SetGpioFails(line, false);
    }
    EXPECT_TRUE(bt.SetBtGpio(0x10017, 1));
    EXPECT_EQ(platform::board::GpioLevel(0x10017), 1u);
}

TEST_F(BtDataTest, TheControlLineSequenceStepsEveryHundredMilliseconds) {
    UseVariant("all");
    CBTData bt(nullptr, nullptr, nullptr);
    platform::os::ScopedFakeClock clock(50);
    clock->SetSleepAdvances(true);
    EXPECT_TRUE(m_fake.FakeBluetoothCallback(6, 0, 0));
    // Five steps with four waits of 100 ms between them take the clock from 50 to 450. 0x10017
    // starts and ends low and is high only from 250 to 450.
    EXPECT_EQ(
        Steps(),
        (std::vector<LineStep>{
            {50, 0x10017, 0}, {150, 0x2001B, 1}, {250, 0x10017, 1}, {350, 0x2001B, 0}, {450, 0x10017, 0}}));
}

TEST_F(BtDataTest, MicrophoneGoesThroughTheLibraryOnlyForModuleTypeTwo) {
    UseVariant("all");
    CBTData bt(nullptr, nullptr, nullptr);
    for (bool on : {true, false}) {
        m_fake.FakeBluetoothReset(true, 0, u"");
        // The type is set by hand because the face starts with 2 here; the other branch would
        // otherwise not be reached.
        bt.m_byModuleType = 2;
        EXPECT_TRUE(bt.SetBTMicSetting(on));
        EXPECT_EQ(Journal(), std::string("SetMicrophoneSetting ") + (on ? "1" : "0") + "\n");
        bt.m_byModuleType = 1;
        EXPECT_TRUE(bt.SetBTMicSetting(on));
        // With type 1 the switch is a board line, so its level is checked, and the answer follows
        // the board: when the line is refused, the result is false.
        EXPECT_EQ(platform::board::GpioLevel(0x20019), on ? 1u : 0u);
        platform::board::SetGpioFails(0x20019, true);
        EXPECT_FALSE(bt.SetBTMicSetting(on));
        platform::board::SetGpioFails(0x20019, false);
    }
}

TEST_F(BtDataTest, A2dpConnectFollowsFlag43) {
    UseVariant("all");
    CBTData bt(nullptr, nullptr, nullptr);
    struct Case {
        bool connected;
        bool connect;
        const char* call;  // nullptr: nothing but the flag read
    };
    // A command goes out only if it would change the state. Asking for the state already there
    // sends nothing and answers false, even when the library would have said true.
    const Case cases[] = {{false, true, "SendDeviceConnectCmd 3 0"},
                          {true, false, "SendDeviceDisconnectCmd 3 0"},
                          {true, true, nullptr},
                          {false, false, nullptr}};
    for (const Case& c : cases) {
        for (bool answer : {true, false}) {
            m_fake.FakeBluetoothReset(answer, 0, u"");
            // Gives the flag read an answer of its own, so the connection state and the success of
            // the command vary independently. With one shared answer, a connect that fails while
            // disconnected and one that succeeds could not both be tested.
            m_fake.FakeBluetoothAnswer("GetBluetoothFlag", c.connected);
            const bool result = bt.SendA2DPConnect(c.connect);
            EXPECT_EQ(result, c.call && answer);
            EXPECT_EQ(Journal(),
                      std::string("GetBluetoothFlag 43\n") + (c.call ? std::string(c.call) + "\n" : ""));
        }
    }
}

TEST_F(BtDataTest, CallbacksReachStorePortAndReport) {
    // The store finds its library through the program folder, so it is created before UseVariant
    // points that folder at the fake. The store and the port are also declared before the face and
    // therefore outlive it.
    platform::os::SetProgramFolder(TK58_BIN_DIR);
    CDataManager store;  // the real store library, in the temporary root
    PseudoTerminal pty;
    ASSERT_TRUE(pty.Ok());
    platform::os::SetPortPath("COM5:", pty.SlavePath());
    CUart port(nullptr);
    port.PortInit(kPortBluetooth);
    UseVariant("all");
    CBTData bt(&port, nullptr, &store);

    // Block 6 takes at most its 1024 bytes.
    EXPECT_TRUE(m_fake.FakeBluetoothCallback(1, 1024, 0));
    EXPECT_FALSE(m_fake.FakeBluetoothCallback(1, 1025, 0));
    EXPECT_TRUE(m_fake.FakeBluetoothCallback(2, 1024, 0));
    EXPECT_FALSE(m_fake.FakeBluetoothCallback(2, 4096, 0));
    Bytes block(1024);
    ASSERT_TRUE(store.LoadData(6, 8204, 1024, block.data()));
    EXPECT_EQ(block[0], '0');
    // The fake fills its buffers with the digits 0 to 9 repeated, so byte 1023 is '3', from 1023 %
    // 10. The block still holds this after the two oversized requests, which were refused as a
    // whole.
    EXPECT_EQ(block[1023], '3');

    // Bytes out on the port as given.
    EXPECT_TRUE(m_fake.FakeBluetoothCallback(3, 12, 0));
    EXPECT_EQ(pty.ReadMaster(12), (Bytes{'0', '1', '2', '3', '4', '5', '6', '7', '8', '9', '0', '1'}));
    bt.DetachPort();
    // The port is still open, but once detached the face must not use it: the callback answers
    // false and the terminal stays silent.
    EXPECT_FALSE(m_fake.FakeBluetoothCallback(3, 4, 0));
    EXPECT_FALSE(Readable(pty.Master(), 100));

    // No protocol object: the key request cannot go.
    EXPECT_FALSE(m_fake.FakeBluetoothCallback(5, 3, 0));

    // The report's words are there once flag 26 is raised.
    m_fake.FakeBluetoothReset(true, 0, u"");
    EXPECT_TRUE(m_fake.FakeBluetoothCallback(7, 0x11223344, 77));
    EXPECT_EQ(Journal(), "SetBluetoothFlag 26 1\n");
    // The callback's two arguments come back separately, the first through UpdateReportA and the
    // second through UpdateReportB.
    EXPECT_EQ(bt.UpdateReportA(), 0x11223344u);
    EXPECT_EQ(bt.UpdateReportB(), 77u);
}

TEST_F(BtDataTest, CallbacksAfterTheFaceIsGoneReachNothing) {
    // The fixture's own handle keeps the library loaded after the face in the inner block is
    // destroyed, so its callbacks can still be triggered. They must then answer false and not
    // reach into the dead object.
    UseVariant("all");
    { CBTData bt(nullptr, nullptr, nullptr); }
    for (int which = 1; which <= 8; ++which)
        if (which != 6) {
            EXPECT_FALSE(m_fake.FakeBluetoothCallback(which, 4, 0)) << which;
        }
}

}  // namespace
