// The simulated Bluetooth module below its entry points: the line events as a table, the phone book
// and its letter search, range checks, block 6, the module log and the timing on the fake clock.
#include "platform/bluetooth/bt_module.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/os/device_path.h"
#include "platform/os/fake_clock.h"
#include "platform/os/utf16.h"
#include "tests/support/temp_device_root.h"

namespace {

using platform::bluetooth::BtModule;
namespace bt = platform::bluetooth;

// What the module handed to the host.
struct Host {
    // The module calls back from its own thread as well as from the test's, so the recording
    // callbacks take this lock.
    std::mutex mutex;
    std::string sent;
    std::vector<int> power;
    std::vector<uint8_t> saved;
    // The block HostLoad hands out. Left empty it makes the load fail, which gives a module with
    // no paired devices.
    std::vector<uint8_t> toLoad;
    std::vector<std::pair<uint32_t, uint32_t>> reports;
};
// The callbacks carry no context argument, so every module in these tests shares this one record
// and SetUp has to clear it between tests.
Host g_host;

bool HostSave(uint32_t length, const uint8_t* buffer) {
    std::lock_guard lock(g_host.mutex);
    g_host.saved.assign(buffer, buffer + length);
    return true;
}
bool HostLoad(uint32_t length, uint8_t* buffer) {
    std::lock_guard lock(g_host.mutex);
    if (g_host.toLoad.size() != length) return false;
    std::copy(g_host.toLoad.begin(), g_host.toLoad.end(), buffer);
    return true;
}
bool HostSend(const uint8_t* bytes, uint32_t count) {
    std::lock_guard lock(g_host.mutex);
    g_host.sent.append(reinterpret_cast<const char*>(bytes), count);
    return true;
}
bool HostPower(bool on) {
    std::lock_guard lock(g_host.mutex);
    g_host.power.push_back(on);
    return true;
}
bool HostKey(uint32_t) {
    return true;
}
bool HostLines() {
    return true;
}
bool HostReport(uint32_t a, uint32_t b) {
    std::lock_guard lock(g_host.mutex);
    g_host.reports.emplace_back(a, b);
    return true;
}
bool HostView(uint32_t) {
    return true;
}

std::string Utf8(const char16_t* text) {
    return platform::os::ToUtf8(text);
}

// Waits (real time, bounded) for a condition the module's thread makes true.
bool Eventually(const std::function<bool()>& condition) {
    // At most 400 waits of 5 ms, about two seconds of real time. The fake clock does not move
    // here, so a test advances it beforehand.
    for (int i = 0; i < 400; ++i) {
        if (condition()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return condition();
}

// Builds the settings record with zeros wherever nothing is set. The path is written from byte 54
// as UTF-16 with the low byte first; only low bytes are filled, so it must consist of characters
// below 256, and more than 261 of them would reach byte 576. The PIN digits that pairing sends
// start at 581.
std::vector<uint8_t> Record(const std::u16string& logPath = u"") {
    std::vector<uint8_t> r(kBtSettingsRecordSize, 0);
    r[0] = 2;
    for (size_t i = 0; i < logPath.size(); ++i) r[54 + 2 * i] = static_cast<uint8_t>(logPath[i]);
    r[576] = 1;
    r[580] = 4;
    const char pin[] = "4321";
    for (int i = 0; i < 4; ++i) r[581 + i] = static_cast<uint8_t>(pin[i]);
    return r;
}

class BtModuleTest : public ::testing::Test {
protected:
    void SetUp() override {
        {
            std::lock_guard lock(g_host.mutex);
            g_host.sent.clear();
            g_host.power.clear();
            g_host.saved.clear();
            g_host.toLoad.clear();
            g_host.reports.clear();
        }
        m_module.RegisterBtCBFunc(HostSave, HostLoad, HostSend, HostPower, HostKey, HostLines, HostReport,
                                  HostView);
    }
    // Brings m_module up: settings first, then power, then the boot time on the fake clock. Flag 1
    // is raised by the module's thread, hence the wait in real time. The commands sent while
    // booting are thrown away, so a test sees only its own in TakeSent.
    void Start(const std::u16string& logPath = u"") {
        std::vector<uint8_t> record = Record(logPath);
        ASSERT_TRUE(m_module.InitBTSetting(record.data()));
        ASSERT_TRUE(m_module.CtrlBTPower(true));
        m_clock->Advance(BtModule::kBootMs);
        ASSERT_TRUE(Eventually([&] { return m_module.GetBluetoothFlag(1); }));
        TakeSent();
    }
    // Adds the line feed that completes a line and gives it to m_module only; a test with a second
    // module calls ParseBTData on that one itself.
    void Feed(const std::string& text) {
        const std::string wire = text + "\n";
        m_module.ParseBTData(reinterpret_cast<const uint8_t*>(wire.data()),
                             static_cast<uint32_t>(wire.size()));
    }
    void Connect() {
        // The device has to be paired first, since CONNECTED with an unknown address is ignored.
        Feed("PAIRED 00:11:22:33:44:55|Anna's phone");
        Feed("CONNECTED 1|00:11:22:33:44:55");
        ASSERT_TRUE(m_module.GetBluetoothFlag(33));
        TakeSent();
    }
    // Swapping under the lock means a command sent meanwhile lands either in this result or in the
    // next, never in both and never lost.
    std::string TakeSent() {
        std::lock_guard lock(g_host.mutex);
        std::string s;
        s.swap(g_host.sent);
        return s;
    }
    // Packs the call into one string: the state, then s and the number of each status present,
    // then the current number. A waiting call beside an active one reads "0 s0 s5 5551234"; with
    // no call it is "6 " with nothing after the space. A state that was never written shows as -1.
    std::string CallStateText() {
        int state = -1;
        m_module.GetCallState(&state);
        std::string s = std::to_string(state);
        for (uint8_t st = 0; st <= 5; ++st)
            if (m_module.IsCallStatus(st)) s += " s" + std::to_string(st);
        return s + " " + Utf8(m_module.GetCurrentCallInfo(1));
    }

    // Members are destroyed in reverse order, so the module goes first, while the fake clock and
    // the temporary root it runs on still exist. Keep m_module last.
    platform::os::ScopedFakeClock m_clock{1000};
    test_support::TempDeviceRoot m_root;
    BtModule m_module;
};

TEST_F(BtModuleTest, PowerUpRaisesFlagsOneAndSixOnceTheModuleIsUp) {
    std::vector<uint8_t> record = Record();
    ASSERT_TRUE(m_module.InitBTSetting(record.data()));
    EXPECT_TRUE(m_module.GetBluetoothFlag(29));  // the paired list was read (empty)
    EXPECT_TRUE(m_module.GetBluetoothFlag(30));
    ASSERT_TRUE(m_module.CtrlBTPower(true));
    EXPECT_EQ(g_host.power, std::vector<int>{1});
    // One millisecond before the end of the boot time. Nothing can be waited for when a flag must
    // stay down, so a short real sleep gives the module's thread the chance to raise it too early.
    m_clock->Advance(BtModule::kBootMs - 1);
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    EXPECT_FALSE(m_module.GetBluetoothFlag(1));
    EXPECT_FALSE(m_module.SendDeviceInquiry(true));  // not up yet
    m_clock->Advance(1);
    ASSERT_TRUE(Eventually([&] { return m_module.GetBluetoothFlag(1) && m_module.GetBluetoothFlag(6); }));
    EXPECT_EQ(TakeSent(), "VER?\n");
    Feed("VER BT-SIM 2.1");
    EXPECT_EQ(Utf8(m_module.GetSoftwareVer()), "BT-SIM 2.1");

    // Power off clears both flags before the call returns, so no wait is needed here, unlike after
    // power on.
    ASSERT_TRUE(m_module.CtrlBTPower(false));
    EXPECT_FALSE(m_module.GetBluetoothFlag(1));
    EXPECT_FALSE(m_module.GetBluetoothFlag(6));
    EXPECT_EQ(g_host.power, (std::vector<int>{1, 0}));
}

// One line in (after the set-up lines); the state that must follow.
TEST_F(BtModuleTest, LineEventsChangeFlagsListsAndCalls) {
    Start();
    struct Case {
        const char* name;
        std::vector<std::string> setup;
        std::string line;
        std::function<void(BtModule&)> check;
    };
    const std::vector<Case> cases = {
        {"inquiry results",
         {},
         "FOUND AA:BB|Car kit",
         [](BtModule& m) {
             uint8_t n = 0;
             m.GetInquiryDeviceTotal(&n);
             EXPECT_EQ(n, 1);
             EXPECT_EQ(Utf8(m.GetInquiryDeviceInfo(0, 0)), "Car kit");
             // Here the device index comes first and the item second; GetPairListInfo takes them
             // the other way round.
             EXPECT_EQ(Utf8(m.GetInquiryDeviceInfo(0, 1)), "AA:BB");
         }},
        {"duplicate found once",
         {"FOUND AA:BB|Car kit"},
         "FOUND AA:BB|Car kit",
         [](BtModule& m) {
             uint8_t n = 0;
             m.GetInquiryDeviceTotal(&n);
             EXPECT_EQ(n, 1);
         }},
        {"bad address ignored",
         {},
         "FOUND ../etc|x",
         [](BtModule& m) {
             // Starts at 9 so that a getter that writes nothing cannot pass for an empty list.
             uint8_t n = 9;
             m.GetInquiryDeviceTotal(&n);
             EXPECT_EQ(n, 0);
         }},
        {"paired goes first",
         {"PAIRED 01|One"},
         "PAIRED 02|Two",
         [](BtModule& m) {
             uint8_t n = 0;
             m.GetPairedListTotal(&n);
             EXPECT_EQ(n, 2);
             EXPECT_EQ(Utf8(m.GetPairListInfo(0, 0)), "Two");
             // Flag 30 stands for an empty paired list: set after InitBTSetting found none, down
             // once a device is paired.
             EXPECT_FALSE(m.GetBluetoothFlag(30));
         }},
        {"a sixth pairing drops the oldest",
         {"PAIRED 01|1", "PAIRED 02|2", "PAIRED 03|3", "PAIRED 04|4", "PAIRED 05|5"},
         "PAIRED 06|6",
         [](BtModule& m) {
             uint8_t n = 0;
             m.GetPairedListTotal(&n);
             EXPECT_EQ(n, 5);
             EXPECT_EQ(Utf8(m.GetPairListInfo(0, 0)), "6");
             // Newest first, the list is now 6, 5, 4, 3, 2, so index 4 holds 2 and 1 is gone.
             EXPECT_EQ(Utf8(m.GetPairListInfo(0, 4)), "2");
         }},
        {"connect",
         {"PAIRED 01|One"},
         "CONNECTED 1|01",
         [](BtModule& m) {
             EXPECT_TRUE(m.GetBluetoothFlag(33));
             EXPECT_TRUE(m.GetBluetoothFlag(34));
             EXPECT_TRUE(m.GetBTProfileState(1));
             EXPECT_EQ(Utf8(m.GetCurrentDeviceName()), "One");
         }},
        {"connect of an unknown device ignored",
         {},
         "CONNECTED 1|77",
         [](BtModule& m) { EXPECT_FALSE(m.GetBluetoothFlag(33)); }},
        {"a2dp",
         {"PAIRED 01|One"},
         "CONNECTED 3|01",
         [](BtModule& m) {
             uint8_t s = 0;
             m.GetA2DPStatus(&s);
             EXPECT_EQ(s, 1);
             EXPECT_TRUE(m.GetBluetoothFlag(43));
         }},
        {"link loss",
         {"PAIRED 01|One", "CONNECTED 1|01", "CONNECTED 3|01", "RING 123|Bob"},
         "LINKLOST 01",
         [](BtModule& m) {
             // One lost link takes down both profiles and the ringing call. The call ends in state
             // 6 and, never answered, raises flag 40 as a missed call does.
             EXPECT_FALSE(m.GetBluetoothFlag(33));
             EXPECT_FALSE(m.GetBluetoothFlag(43));
             EXPECT_TRUE(m.GetBluetoothFlag(40));
             int s = 0;
             m.GetCallState(&s);
             EXPECT_EQ(s, 6);
         }},
        {"ssp request",
         {},
         "SSP CC:DD|Tablet|482913",
         [](BtModule& m) {
             EXPECT_TRUE(m.GetBluetoothFlag(23));
             EXPECT_EQ(Utf8(m.GetSSPNumerict()), "482913");
             EXPECT_EQ(Utf8(m.GetIncomingPairName()), "Tablet");
         }},
        {"ssp with a bad number ignored",
         {},
         "SSP CC:DD|Tablet|48x913",
         [](BtModule& m) { EXPECT_EQ(Utf8(m.GetSSPNumerict()), "0"); }},
        {"track",
         {},
         "TRACK Song|Singer|Record",
         [](BtModule& m) {
             EXPECT_EQ(Utf8(m.GetA2DPPlayerInfo(0)), "Song");
             EXPECT_EQ(Utf8(m.GetA2DPPlayerInfo(2)), "Record");
             EXPECT_EQ(m.GetA2DPPlayerID(), 1);
         }},
        {"play state",
         {},
         "PLAYSTATE 2",
         [](BtModule& m) {
             uint8_t s = 0;
             m.GetA2DPPlayState(&s);
             EXPECT_EQ(s, 2);
         }},
        {"play state out of range ignored",
         {"PLAYSTATE 1"},
         "PLAYSTATE 9",
         [](BtModule& m) {
             uint8_t s = 0;
             m.GetA2DPPlayState(&s);
             EXPECT_EQ(s, 1);
         }},
        {"battery",
         {},
         "BATTERY 4",
         [](BtModule& m) {
             uint8_t v = 0;
             m.GetBluetoothDevInfo(1, &v);
             EXPECT_EQ(v, 4);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh module for each case, so no list or call carries over. It is neither powered nor
        // given callbacks: ParseBTData alone changes the state, and on the calling thread, so the
        // check can follow at once.
        BtModule m;
        std::vector<uint8_t> record = Record();
        m.InitBTSetting(record.data());
        for (const std::string& s : c.setup) {
            // Set-up lines end in CR LF and the tested line in LF alone; both endings have to
            // work.
            const std::string w = s + "\r\n";
            m.ParseBTData(reinterpret_cast<const uint8_t*>(w.data()), static_cast<uint32_t>(w.size()));
        }
        const std::string w = c.line + "\n";
        m.ParseBTData(reinterpret_cast<const uint8_t*>(w.data()), static_cast<uint32_t>(w.size()));
        c.check(m);
    }
}

TEST_F(BtModuleTest, CallsMoveThroughTheirStates) {
    Start();
    Connect();
    struct Step {
        const char* line;   // from the phone, or "" for none
        const char* state;  // GetCallState, the statuses present, the current number
    };
    // One continuous run of calls in which each row starts from the state the last one left, so
    // rows cannot be moved or dropped alone. WAITING adds status 5 but keeps the first number
    // current; at the next ACTIVE, status 3 for the held call replaces it and the second number
    // becomes current.
    const Step steps[] = {
        {"RING 5551234|Bob", "4 s4 5551234"},
        {"ACTIVE", "0 s0 5551234"},
        {"WAITING 5559876|Eve", "0 s0 s5 5551234"},
        {"ACTIVE", "0 s0 s3 5559876"},  // the second call taken, the first held
        {"HELD", "0 s0 s3 5551234"},    // swapped
        {"ENDED", "0 s0 5559876"},      // the held one comes back
        {"ENDED", "6 "},
        {"OUTGOING 112|", "1 s1 112"},
        {"ALERTING", "2 s2 112"},
        {"ENDED", "6 "},
        {"RING 5550000|Ann", "4 s4 5550000"},
        {"ENDED", "6 "},  // not answered: missed
    };
    for (const Step& s : steps) {
        Feed(s.line);
        EXPECT_EQ(CallStateText(), s.state) << s.line;
    }
    int missed = 0;
    m_module.GetCallMissedCount(&missed);
    // Only the last ring ended without ACTIVE. The outgoing call was not answered either, but does
    // not count as missed.
    EXPECT_EQ(missed, 1);
    EXPECT_TRUE(m_module.GetBluetoothFlag(40));

    // Commands go out only when they fit the call state.
    EXPECT_FALSE(m_module.SendAnswerCmd());
    EXPECT_FALSE(m_module.SendHangUpKey());
    Feed("RING 5551234|Bob");
    EXPECT_TRUE(m_module.SendAnswerCmd());
    EXPECT_FALSE(m_module.SendExtDialCmd('5'));  // not talking yet
    Feed("ACTIVE");
    EXPECT_TRUE(m_module.SendExtDialCmd('#'));
    EXPECT_FALSE(m_module.SendExtDialCmd('x'));
    EXPECT_TRUE(m_module.SendHangUpKey());
    const uint8_t digits[] = {'0', '1', '7', '*'};
    EXPECT_TRUE(m_module.SendNumberToDial(digits, 4));
    EXPECT_FALSE(m_module.SendNumberToDial(digits, 0));
    const uint8_t bad[] = {'1', ';'};
    EXPECT_FALSE(m_module.SendNumberToDial(bad, 2));
    EXPECT_EQ(TakeSent(), "ANSWER\nDTMF #\nHANGUP\nDIAL 017*\n");
}

TEST_F(BtModuleTest, TwoThousandEntriesArriveInAnySplitAndAreSearchedByLetters) {
    Start();
    Connect();
    ASSERT_TRUE(m_module.SendPhoneBookSyncConfirm(0));
    EXPECT_EQ(TakeSent(), "PBSYNC 0\n");
    EXPECT_TRUE(m_module.PhoneBookSyncing());
    std::string stream;
    // Entry i gets the letter i % 26 and two numbers ending in i, of types 1 and 2. For 1999 the
    // remainder is 23, an X, so the entry is "Xname 1999" with 01701999 and 08901999.
    for (int i = 0; i < 2000; ++i) {
        const char first = static_cast<char>('A' + i % 26);
        stream += "PB 0|" + std::string(1, first) + "name " + std::to_string(i) + "|0170" +
                  std::to_string(i) + ":1,0890" + std::to_string(i) + ":2\n";
    }
    stream += "PBEND 0|2000\n";
    // A fixed seed repeats the same cuts on every run. Pieces of 1 to 300 bytes break lines at
    // arbitrary places, so the module has to keep the unfinished end of one piece for the next.
    std::mt19937 random(7);
    for (size_t pos = 0; pos < stream.size();) {
        const size_t n = std::min<size_t>(stream.size() - pos, 1 + random() % 300);
        m_module.ParseBTData(reinterpret_cast<const uint8_t*>(stream.data() + pos), static_cast<uint32_t>(n));
        pos += n;
    }
    int total = 0;
    ASSERT_TRUE(m_module.GetPhoneBookTotal(0, &total));
    EXPECT_EQ(total, 2000);
    EXPECT_TRUE(m_module.PhoneBookIsComplete(0));
    EXPECT_FALSE(m_module.PhoneBookSyncing());
    EXPECT_EQ(m_module.GetMePBDownLoadNum(), 2000);
    EXPECT_EQ(Utf8(m_module.GetPhoneBookListInfo(0, 0, 1999, 255)), "Xname 1999");
    // The last argument picks one of the entry's numbers, counted from 0; 255 picks none in
    // particular and gives the first.
    EXPECT_EQ(Utf8(m_module.GetPhoneBookListInfo(0, 1, 1999, 255)), "01701999");
    EXPECT_EQ(Utf8(m_module.GetPhoneBookListInfo(0, 1, 1999, 1)), "08901999");
    uint8_t count = 0, type = 0;
    ASSERT_TRUE(m_module.GetPBNumbersSize(1234, &count));
    EXPECT_EQ(count, 2);
    ASSERT_TRUE(m_module.GetPBNumbersType(1234, 1, &type));
    EXPECT_EQ(type, 2);
    EXPECT_TRUE(m_module.SendDialCallIndex(3, 1));
    EXPECT_EQ(TakeSent(), "DIAL 08903\n");

    struct Search {
        const char* text;
        int index;  // -1: none
    };
    // The search matches the start of a name without regard to case and gives the first entry that
    // fits: "bNAME 1" also fits Bname 105, yet the answer is 1. No entry is numbered 2000, so the
    // last text finds nothing.
    for (const Search& s : {Search{"A", 0}, Search{"c", 2}, Search{"Zname 25", 25}, Search{"bNAME 1", 1},
                            Search{"Bname 105", 105}, Search{"Q9", -1}, Search{"Aname 2000", -1}}) {
        const std::string t = s.text;
        EXPECT_EQ(m_module.SendPBAlphabeticalSearch(reinterpret_cast<const uint8_t*>(t.data()),
                                                    static_cast<uint8_t>(t.size())),
                  s.index >= 0)
            << t;
        int index = -7;
        EXPECT_EQ(m_module.GetPBListIndex(&index), s.index >= 0) << t;
        if (s.index >= 0) {
            EXPECT_EQ(index, s.index) << t;
        }
    }
    // No name begins with a digit, while all 26 letters do occur, and the argument may be in
    // either case.
    EXPECT_FALSE(m_module.GetAlphaStatus('9'));
    EXPECT_TRUE(m_module.GetAlphaStatus('m'));
    EXPECT_TRUE(m_module.GetAlphaStatus('K'));
}

TEST_F(BtModuleTest, ListFourDownloadsThePhoneBookAndEveryCallList) {
    Start();
    Connect();
    ASSERT_TRUE(m_module.SendPhoneBookSyncConfirm(4));
    // List 4 is asked for together with the other four, so one call sends five requests in
    // ascending order.
    EXPECT_EQ(TakeSent(), "PBSYNC 0\nPBSYNC 1\nPBSYNC 2\nPBSYNC 3\nPBSYNC 4\n");
    Feed("PB 0|Ann|0170:1");
    Feed("PBEND 0|1");
    Feed("PB 3|Bob|123|2024-05-17|10:30");
    Feed("PBEND 3|1");
    int total = 0;
    EXPECT_TRUE(m_module.PhoneBookIsComplete(0));
    EXPECT_TRUE(m_module.GetPhoneBookTotal(0, &total));
    EXPECT_EQ(total, 1);
    EXPECT_TRUE(m_module.PhoneBookIsComplete(3));
    EXPECT_FALSE(m_module.PhoneBookIsComplete(1));
    EXPECT_TRUE(m_module.PhoneBookSyncing());  // lists 1, 2 and 4 still to come
    // The count adds up over the lists: one entry from list 0 and one from list 3.
    EXPECT_EQ(m_module.GetMePBDownLoadNum(), 2);
}

TEST_F(BtModuleTest, IndexesListsAndCountsOutOfRangeGiveTheFailureValue) {
    Start();
    Connect();
    ASSERT_TRUE(m_module.SendPhoneBookSyncConfirm(1));
    Feed("PB 1|Bob|123|2024-05-17|10:30");
    Feed("PBEND 1|1");
    int out = -1;
    uint8_t byte = 0;
    // Proves that the list holds an entry, so the refusals below come from the argument and not
    // from an empty list.
    EXPECT_EQ(Utf8(m_module.GetCallHistoryDateTimeInfo(1, 0, 0)), "2024-05-17");
    // Each row is true when the call is refused: text getters answer "0", the others false.
    // Connect left one paired device and list 1 has one entry with one number, so index 1 is the
    // first one outside in each of them.
    const std::vector<std::pair<std::string, std::function<bool()>>> checks = {
        {"flag 0", [&] { return !m_module.SetBluetoothFlag(0, true) && !m_module.GetBluetoothFlag(0); }},
        {"flag 46", [&] { return !m_module.SetBluetoothFlag(46, true) && !m_module.GetBluetoothFlag(46); }},
        {"list 5", [&] { return !m_module.GetPhoneBookTotal(5, &out) && !m_module.PhoneBookIsComplete(5); }},
        {"list 255 sync", [&] { return !m_module.SendPhoneBookSyncConfirm(255); }},
        {"entry -1", [&] { return Utf8(m_module.GetPhoneBookListInfo(1, 0, -1, 255)) == "0"; }},
        {"entry 1", [&] { return Utf8(m_module.GetPhoneBookListInfo(1, 0, 1, 255)) == "0"; }},
        {"number 1 of one", [&] { return Utf8(m_module.GetPhoneBookListInfo(1, 1, 0, 1)) == "0"; }},
        {"item 2", [&] { return Utf8(m_module.GetPhoneBookListInfo(1, 2, 0, 255)) == "0"; }},
        {"history of the book", [&] { return Utf8(m_module.GetCallHistoryDateTimeInfo(0, 0, 0)) == "0"; }},
        {"history item 2", [&] { return Utf8(m_module.GetCallHistoryDateTimeInfo(1, 0, 2)) == "0"; }},
        {"paired 1", [&] { return Utf8(m_module.GetPairListInfo(0, 1)) == "0"; }},
        {"paired -1", [&] { return Utf8(m_module.GetPairListInfo(0, -1)) == "0"; }},
        {"paired item 2", [&] { return Utf8(m_module.GetPairListInfo(2, 0)) == "0"; }},
        {"found 0", [&] { return Utf8(m_module.GetInquiryDeviceInfo(0, 0)) == "0"; }},
        {"connect device 1", [&] { return !m_module.SendDeviceConnectCmd(1, 1); }},
        {"connect profile 4", [&] { return !m_module.SendDeviceConnectCmd(4, 0); }},
        {"delete 5", [&] { return !m_module.SendDeleteDeivceCmd(5); }},
        {"pair 0", [&] { return !m_module.SendDevicePair(0, 0); }},
        {"icon 5", [&] { return !m_module.SetDeviceIcon(5, 1) && !m_module.GetDeviceIcon(5, &byte); }},
        {"gain 16", [&] { return !m_module.SetMicGainSetting(16) && !m_module.SetMicGainSetting(-1); }},
        {"audio item 4",
         [&] { return !m_module.GetAudioSetting(4, 0, &byte) && !m_module.SetAudioSetting(-1, 0); }},
        {"number size 5", [&] { return !m_module.GetPBNumbersSize(5, &byte); }},
        {"dial index 9", [&] { return !m_module.SendDialCallIndex(9, 255); }},
        {"player item 3", [&] { return Utf8(m_module.GetA2DPPlayerInfo(3)) == "0"; }},
        {"call item 2", [&] { return Utf8(m_module.GetCurrentCallInfo(2)) == "0"; }},
        {"retry -1", [&] { return !m_module.SendRetryConnect(-1) && !m_module.SendRetryConnect(300); }},
        {"null out",
         [&] { return !m_module.GetPhoneBookTotal(0, nullptr) && !m_module.GetCallState(nullptr); }},
        {"search of nothing", [&] { return !m_module.SendPBAlphabeticalSearch(nullptr, 3); }},
        {"pin of letters",
         [&] { return !m_module.SendPINCodeCmd(reinterpret_cast<const uint8_t*>("12a4")); }},
    };
    for (const auto& [name, check] : checks) EXPECT_TRUE(check()) << name;
    EXPECT_EQ(TakeSent(), "PBSYNC 1\n");  // nothing went out for the refused ones
}

TEST_F(BtModuleTest, PairedDevicesAndSettingsComeBackFromBlockSix) {
    Start();
    Feed("PAIRED 01|Phone one");
    Feed("PAIRED 02|Phone two");
    ASSERT_TRUE(m_module.SetAutoConnectSetting(true));
    ASSERT_TRUE(m_module.SetMicGainSetting(11));
    ASSERT_TRUE(m_module.SetDeviceIcon(1, 3));
    std::vector<uint8_t> block;
    {
        std::lock_guard lock(g_host.mutex);
        // Each save overwrites the last one, so this is the block as it stood after the icon was
        // set.
        block = g_host.saved;
    }
    ASSERT_EQ(block.size(), kBtBlockSize);
    {
        std::lock_guard lock(g_host.mutex);
        g_host.toLoad = block;
    }
    BtModule again;
    again.RegisterBtCBFunc(HostSave, HostLoad, HostSend, HostPower, HostKey, HostLines, HostReport, HostView);
    std::vector<uint8_t> record = Record();
    ASSERT_TRUE(again.InitBTSetting(record.data()));
    uint8_t n = 0, icon = 0;
    int gain = 0;
    again.GetPairedListTotal(&n);
    EXPECT_EQ(n, 2);
    EXPECT_EQ(Utf8(again.GetPairListInfo(0, 0)), "Phone two");
    EXPECT_EQ(Utf8(again.GetPairListInfo(1, 1)), "01");
    EXPECT_TRUE(again.GetBluetoothFlag(7));
    again.GetMicGainSetting(&gain);
    EXPECT_EQ(gain, 11);
    again.GetDeviceIcon(1, &icon);
    EXPECT_EQ(icon, 3);

    // Auto-connect at the next start; pairing uses the PIN of the record.
    again.CtrlBTPower(true);
    TakeSent();
    m_clock->Advance(BtModule::kBootMs);
    ASSERT_TRUE(Eventually([&] { return again.GetBluetoothFlag(1); }));
    // Auto-connect follows the version request and takes the device at index 0, the one paired
    // last, on profile 1.
    EXPECT_EQ(TakeSent(), "VER?\nCONNECT 1|02\n");
    Feed("FOUND 03|New");  // to the first module: unrelated
    const std::string found = "FOUND 03|New\n";
    again.ParseBTData(reinterpret_cast<const uint8_t*>(found.data()), static_cast<uint32_t>(found.size()));
    ASSERT_TRUE(again.SendDevicePair(0, 0));
    // The address comes from the found device and 4321 from bytes 581 to 584 of the record.
    EXPECT_EQ(TakeSent(), "PAIR 03|4321\n");

    // A block of someone else's making is not read as devices.
    std::vector<uint8_t> junk(kBtBlockSize, 0xFF);
    {
        std::lock_guard lock(g_host.mutex);
        g_host.toLoad = junk;
    }
    BtModule third;
    third.RegisterBtCBFunc(HostSave, HostLoad, HostSend, HostPower, HostKey, HostLines, HostReport, HostView);
    ASSERT_TRUE(third.InitBTSetting(record.data()));
    third.GetPairedListTotal(&n);
    EXPECT_EQ(n, 0);
    EXPECT_TRUE(third.GetBluetoothFlag(30));
}

TEST_F(BtModuleTest, TheLogMasksNumbersAndNamesAndIsKeptOnlyWhenAsked) {
    Start(u"\\Storage Card\\Bluetooth.log");
    Connect();
    Feed("RING 015551234|Bobby Tables");
    const auto host = platform::os::ResolveDevicePath(std::string_view("\\Storage Card\\Bluetooth.log"));
    ASSERT_TRUE(host);
    // The module is still running, so the line must have reached the file by the time Feed
    // returns.
    std::ifstream file(*host);
    std::stringstream text;
    text << file.rdbuf();
    // Masking keeps the length and the last two characters: nine digits become seven stars and 34,
    // the 12-character name ten stars and es.
    EXPECT_NE(text.str().find("rx RING *******34|**********es\n"), std::string::npos) << text.str();
    EXPECT_EQ(text.str().find("5551234"), std::string::npos);
    EXPECT_EQ(text.str().find("Anna"), std::string::npos);

    // Its record has no log path. The file is compared with its earlier text, so a line added by
    // this module would show.
    BtModule quiet;
    std::vector<uint8_t> record = Record();
    quiet.InitBTSetting(record.data());
    const std::string line = "RING 0123|Someone\n";
    quiet.ParseBTData(reinterpret_cast<const uint8_t*>(line.data()), static_cast<uint32_t>(line.size()));
    std::ifstream again(*host);
    std::stringstream after;
    after << again.rdbuf();
    EXPECT_EQ(after.str(), text.str());
}

TEST_F(BtModuleTest, AnUpdateReportsItsStepsAndEndsWithDoneOrFailed) {
    using Report = std::pair<uint32_t, uint32_t>;
    struct Case {
        const char* name;
        std::string image;  // "\Storage Card\BT.bin"; the boot loader and flasher hold bytes
        std::vector<Report> last;
        size_t count;
    };
    const Case cases[] = {
        {"image", "firmware", {{2, 100}, {3, 5}, {3, BtModule::kUpgradeDone}}, 13},
        {"empty image", "", {{1, 3 | 3u << 16}, {3, 4}, {3, BtModule::kUpgradeFailed}}, 8},
    };
    Start();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const char* file : {"bootloader.bin", "flasher.bin"}) {
            std::filesystem::create_directories(m_root.PathOf("Storage Card"));
            std::ofstream(m_root.PathOf(std::string("Storage Card/") + file)) << "code";
        }
        // Truncating matters for the second case: its empty image has to replace the eight bytes
        // of the first.
        std::ofstream(m_root.PathOf("Storage Card/BT.bin"), std::ios::trunc) << c.image;
        {
            std::lock_guard lock(g_host.mutex);
            g_host.reports.clear();
        }
        ASSERT_TRUE(m_module.StartUpgradeBT());
        EXPECT_TRUE(m_module.GetBluetoothFlag(5));
        EXPECT_FALSE(m_module.StartUpgradeBT());
        // One step of the clock gives one report, and the next step is taken only after it
        // arrived; running the clock further ahead would leave open which step a report belongs
        // to.
        for (size_t step = 1; step <= c.count; ++step) {
            m_clock->Advance(BtModule::kUpgradeStepMs);
            ASSERT_TRUE(Eventually([&] {
                std::lock_guard lock(g_host.mutex);
                return g_host.reports.size() == step;
            })) << step;
            // The module runs until its last report was taken.
            EXPECT_TRUE(m_module.GetBluetoothFlag(5)) << step;
        }
        // Flag 5 drops one step after the final report, and the count below shows that this step
        // adds no report.
        m_clock->Advance(BtModule::kUpgradeStepMs);
        EXPECT_TRUE(Eventually([&] { return !m_module.GetBluetoothFlag(5); }));
        std::lock_guard lock(g_host.mutex);
        EXPECT_EQ(g_host.reports.size(), c.count);
        EXPECT_EQ(g_host.reports.front(), (Report{3, 1}));
        const std::vector<Report> last(g_host.reports.end() - static_cast<long>(c.last.size()),
                                       g_host.reports.end());
        EXPECT_EQ(last, c.last);
    }
}

TEST_F(BtModuleTest, AnUpdateReportWaitsUntilTheHostTookTheLastOne) {
    Start();
    ASSERT_TRUE(m_module.StartUpgradeBT());
    m_clock->Advance(BtModule::kUpgradeStepMs);
    ASSERT_TRUE(Eventually([&] {
        std::lock_guard lock(g_host.mutex);
        return g_host.reports.size() == 1;
    }));
    m_module.SetBluetoothFlag(26, true);  // the host has not read it yet
    // Three steps pass with flag 26 up, and the module holds its next report back all that time.
    for (int i = 0; i < 3; ++i) m_clock->Advance(BtModule::kUpgradeStepMs);
    m_module.SetBluetoothFlag(26, false);
    m_clock->Advance(BtModule::kUpgradeStepMs);
    ASSERT_TRUE(Eventually([&] {
        std::lock_guard lock(g_host.mutex);
        return g_host.reports.size() == 2;
    }));
    std::lock_guard lock(g_host.mutex);
    // The value packs two halves, 1 in the low 16 bits and 3 in the high ones: 0x00030001.
    EXPECT_EQ(g_host.reports[1], (std::pair<uint32_t, uint32_t>{1, 1 | 3u << 16}));
}

TEST(BtLineReaderTest, LinesAreCutAtLineFeedsAndOverlongOnesDropped) {
    bt::BtLineReader reader;
    // The CR is stripped, and FOU has no line feed yet, so it stays in the reader until the next
    // piece completes it.
    const std::string a = "VER 1\r\nFOU";
    EXPECT_EQ(reader.Feed(reinterpret_cast<const uint8_t*>(a.data()), a.size()),
              std::vector<std::string>{"VER 1"});
    // Completes FOUND, then brings an empty line and 2000 characters without a break, both of
    // which yield nothing. The line after the overlong one is read normally, because its line feed
    // ends the dropping.
    const std::string b = "ND 01|x\n\n" + std::string(2000, 'y') + "\nPBEND 0|0\n";
    EXPECT_EQ(reader.Feed(reinterpret_cast<const uint8_t*>(b.data()), b.size()),
              (std::vector<std::string>{"FOUND 01|x", "PBEND 0|0"}));
    const bt::BtLine line = bt::ParseBtLine("PB 0|Ann||x");
    EXPECT_EQ(line.word, "PB");
    EXPECT_EQ(line.fields, (std::vector<std::string>{"0", "Ann", "", "x"}));
    // The separator and the line feed inside an argument become blanks, so a value cannot add a
    // field or start another command. The result has no line feed of its own.
    EXPECT_EQ(bt::BtCommand("DIAL", {"12|3\n"}), "DIAL 12 3 ");
}

}  // namespace
