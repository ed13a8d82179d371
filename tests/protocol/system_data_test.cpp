/*
 * Checks CSystemData, the root object that Attach() hands to each test, against a temporary device
 * root and a simulated board. Configuration files have to be written before Attach(), because the
 * settings are read then. The later tests call the object and look at the effects outside it:
 * levels of the two line-switch outputs, open ports and their rates, records in the event queue,
 * and the text of the log file. SharedLineTest adds a port that two receivers share, and
 * WriteLogTest switches logging on through the configuration file.
 */
#include "protocol/system_data.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstring>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/board/board.h"
#include "platform/board/board_test_controls.h"
#include "platform/os/fake_clock.h"
#include "protocol/my_queue.h"
#include "protocol/radio/radio_data.h"
#include "protocol/uart.h"
#include "tests/protocol/device_root_fixture.h"

namespace board = platform::board;

namespace {

// The two outputs that steer the shared serial line, named for the order in which SerialPortSw
// sets them.
constexpr uint32_t kFirst = 0x20003;
constexpr uint32_t kSecond = 0x10019;

// Board journal with the tick of each entry, for the tests that look at the order of the outputs.
std::mutex g_journalMutex;
std::vector<std::pair<std::string, uint32_t>> g_journal;
// Installed as the board's log sink. The lock covers the appending only; tests read and clear
// g_journal without it, when no board call is running.
void Journal(const char* text) {
    std::lock_guard lock(g_journalMutex);
    g_journal.emplace_back(text, platform::os::TickCount());
}

class SystemDataTest : public DeviceRootTest {
protected:
    void SetUp() override {
        DeviceRootTest::SetUp();
        // The journal is global, so entries of an earlier test would otherwise be counted in this
        // one.
        g_journal.clear();
    }
};

TEST_F(SystemDataTest, ReadsTheConfigurationFiles) {
    // 7 characters of folder and 300 of name make 307, more than the 259 the path field can hold
    // beside its terminator.
    const std::string longPath = "\\SDMMC\\" + std::string(300, 'a');
    struct Case {
        const char* name;
        const char* debugIni;   // nullptr: no file
        const char* systemIni;  // nullptr: no file
        int32_t logEnable;
        std::u16string logPath;
        // These settings keep only the low 8 bits of the number in the file: 300 - 256 = 44, 260 -
        // 256 = 4, and -1 becomes 255.
        uint8_t module, area, navi;
    } cases[] = {
        {"no files", nullptr, nullptr, 0, u"\\SDMMC\\AppLog.txt", 0, 0, 0},
        {"both files", "[Debug]\nLogEnable=1\nLogPath=\\Data\\my.log\n", "[CustomerModel]\nModule=3\nArea=1\nNavi=2\n",
         1, u"\\Data\\my.log", 3, 1, 2},
        {"low 8 bits", nullptr, "[CustomerModel]\nModule=300\nArea=260\nNavi=-1\n", 0, u"\\SDMMC\\AppLog.txt", 44, 4,
         255},
        {"debug without keys", "[Other]\nLogEnable=1\n", nullptr, 0, u"\\SDMMC\\AppLog.txt", 0, 0, 0},
    };
    for (const Case& c : cases) {
        // Removes the files of the case before, so that a nullptr in the table really means a
        // missing file.
        std::system(("rm -rf '" + m_root + "/FlashDisk'").c_str());
        if (c.debugIni) WriteDeviceFile("FlashDisk/TK58/debug.ini", c.debugIni);
        if (c.systemIni) WriteDeviceFile("FlashDisk/TK58/system.ini", c.systemIni);
        const CSystemData& sd = Attach();
        EXPECT_EQ(sd.m_logEnable, c.logEnable) << c.name;
        EXPECT_EQ(std::u16string(sd.m_logPath), c.logPath) << c.name;
        EXPECT_EQ(sd.m_byModule, c.module) << c.name;
        EXPECT_EQ(sd.m_byArea, c.area) << c.name;
        EXPECT_EQ(sd.m_byNavi, c.navi) << c.name;
        // Holds for the case with LogEnable=1 too: attaching reads the settings but does not open
        // the log.
        EXPECT_EQ(sd.m_logFile, nullptr) << c.name;
    }
    // A path longer than the field keeps what fits, terminated.
    WriteDeviceFile("FlashDisk/TK58/debug.ini", "[Debug]\nLogPath=" + longPath + "\n");
    const CSystemData& sd = Attach();
    EXPECT_EQ(std::u16string(sd.m_logPath).size(), 259u);
    EXPECT_EQ(sd.m_logPath[259], u'\0');
}

TEST_F(SystemDataTest, GetSectionKeyStringClampsTheSizeTo260) {
    WriteDeviceFile("FlashDisk/TK58/system.ini", "[S]\nK=" + std::string(400, 'x') + "\n");
    CSystemData& sd = Attach();
    std::vector<char16_t> buffer(512, u'#');
    // The caller claims 512, but the size is cut to 260: 259 characters are copied and counted,
    // the zero goes to index 259, and index 260 keeps its '#'.
    EXPECT_EQ(sd.GetSectionKeyString(u"S", u"K", u"", buffer.data(), 512, u"\\FlashDisk\\TK58\\system.ini"), 259u);
    EXPECT_EQ(buffer[259], u'\0');
    EXPECT_EQ(buffer[260], u'#');
    EXPECT_TRUE(sd.SetSectionKeyValue(u"S", u"N", -12, u"\\FlashDisk\\TK58\\system.ini"));
    // Written as S and N, read as s and n: section and key names are matched without regard to
    // case.
    EXPECT_EQ(sd.GetSectionKeyValue(u"s", u"n", 0, u"\\FlashDisk\\TK58\\system.ini"), -12);
    EXPECT_TRUE(sd.SetSectionKeyString(u"S", u"T", u"v", u"\\FlashDisk\\TK58\\system.ini"));
    EXPECT_EQ(sd.GetSectionKeyString(u"S", u"T", u"", buffer.data(), 8, u"\\FlashDisk\\TK58\\system.ini"), 1u);
}

TEST_F(SystemDataTest, CreatesTheQueuesAndPortsClosed) {
    const CSystemData& sd = Attach();
    struct Case {
        const char* name;
        CMyQueue* CSystemData::*queue;
        uint32_t slots;
    } queues[] = {
        {"MCU rx", &CSystemData::m_pMcuRxQueue, 30},   {"MCU tx", &CSystemData::m_pMcuTxQueue, 20},
        {"event", &CSystemData::m_pEventQueue, 10},    {"MPEG rx", &CSystemData::m_pMpegRxQueue, 30},
        {"DVB-T rx", &CSystemData::m_pDvbtRxQueue, 80}, {"BT tx", &CSystemData::m_pBTTxQueue, 20},
        {"XM tx", &CSystemData::m_pXmTxQueue, 20},
    };
    // One byte longer than a slot, so that the refused length below still lies within the buffer.
    std::vector<uint8_t> record(kQueueSlotSize + 1, 0x5A);
    for (const Case& c : queues) {
        CMyQueue* q = sd.*c.queue;
        ASSERT_NE(q, nullptr) << c.name;
        EXPECT_EQ(q->GetQueueSize(), c.slots) << c.name;
        // QueueIn takes the length by pointer, so each attempt needs a variable of its own.
        uint32_t tooLong = kQueueSlotSize + 1;
        EXPECT_FALSE(q->QueueIn(record.data(), &tooLong)) << c.name;
        uint32_t whole = kQueueSlotSize;
        EXPECT_TRUE(q->QueueIn(record.data(), &whole)) << c.name;
        q->QueueFlush();
    }
    CUart* CSystemData::*ports[] = {&CSystemData::m_pMcuUart,  &CSystemData::m_pMpegUart, &CSystemData::m_pBTUart,
                                    &CSystemData::m_pXmUart,   &CSystemData::m_pDABUart,  &CSystemData::m_pPublicUart,
                                    &CSystemData::m_pDvbtUart};
    // A set keeps equal pointers once, so seven entries prove that no two members share a port
    // object.
    std::set<CUart*> distinct;
    for (auto port : ports) {
        ASSERT_NE(sd.*port, nullptr);
        EXPECT_FALSE((sd.*port)->IsOpen());
        distinct.insert(sd.*port);
    }
    EXPECT_EQ(distinct.size(), 7u);
    EXPECT_EQ(sd.m_pReserved, nullptr);
}

TEST_F(SystemDataTest, SerialPortSwSetsTheLineSwitchByTable) {
    CSystemData& sd = Attach();
    struct Case {
        // Channel 6 sets both outputs low, 7 and 20 raise only the first, 8 only the second. Every
        // other channel here, -1 included, sets both high, and the call still answers true.
        int channel;
        uint32_t first, second;
    } cases[] = {{6, 0, 0}, {7, 1, 0}, {20, 1, 0}, {8, 0, 1}, {-1, 1, 1}, {0, 1, 1}, {15, 1, 1}, {9, 1, 1}};
    for (const Case& c : cases) {
        // Forgets the levels, so those read below were set by this call and not by the channel
        // before.
        board::ResetBoard();
        EXPECT_TRUE(sd.SerialPortSw(c.channel)) << c.channel;
        EXPECT_EQ(board::GpioLevel(kFirst), c.first) << c.channel;
        EXPECT_EQ(board::GpioLevel(kSecond), c.second) << c.channel;
    }
}

TEST_F(SystemDataTest, SerialPortSwSetsTheSecondOutputOneMillisecondAfterTheFirst) {
    CSystemData& sd = Attach();
    platform::os::ScopedFakeClock clock(5000);
    // Sleeping moves the fake clock forward, so the pause between the two outputs shows as tick
    // 5001 after 5000.
    clock->SetSleepAdvances(true);
    // Installed after Attach(), so the journal holds only what SerialPortSw itself does.
    board::SetLogSink(&Journal);
    EXPECT_TRUE(sd.SerialPortSw(8));
    ASSERT_EQ(g_journal.size(), 2u);
    EXPECT_EQ(g_journal[0], std::make_pair(std::string("Board: SetGPIOOutput(0x20003, 0)\r\n"), 5000u));
    EXPECT_EQ(g_journal[1], std::make_pair(std::string("Board: SetGPIOOutput(0x10019, 1)\r\n"), 5001u));
}

TEST_F(SystemDataTest, SerialPortSwFailsWhenEitherOutputFails) {
    CSystemData& sd = Attach();
    board::SetGpioFails(kFirst, true);
    EXPECT_FALSE(sd.SerialPortSw(6));
    EXPECT_FALSE(board::GpioLevel(kSecond).has_value());  // not set after the first failed
    board::ResetBoard();
    board::SetGpioFails(kSecond, true);
    EXPECT_FALSE(sd.SerialPortSw(6));
    // The first output was already set when the second failed, and it stays that way: a failed
    // switch is not rolled back.
    EXPECT_EQ(board::GpioLevel(kFirst), 0u);
}

// Maps a single port name, which the HD radio port and the DVB-T port both open. That is why one
// has to be closed before the other may take the line.
class SharedLineTest : public SystemDataTest {
protected:
    void SetUp() override {
        SystemDataTest::SetUp();
        MapPorts({"COM9:"});
        m_sd = &Attach();
    }
    CUart& Hd() { return *m_sd->m_pPublicUart; }
    CUart& Dvbt() { return *m_sd->m_pDvbtUart; }
    CSystemData* m_sd = nullptr;
};

// Channel 8 opens the DVB-T port at 115200 with the outputs at 0 and 1. Channel 6 then closes it,
// opens the HD radio port at 19200 and sets both outputs to 0.
TEST_F(SharedLineTest, HdRadioTakesTheLineFromTv) {
    ASSERT_TRUE(m_sd->InitSerialPortChannel(8));
    ASSERT_TRUE(Dvbt().IsOpen());
    EXPECT_EQ(Dvbt().GetPortType(), kPortDvbt);
    EXPECT_EQ(Dvbt().GetBaudRate(), 115200u);
    EXPECT_EQ(board::GpioLevel(kFirst), 0u);
    EXPECT_EQ(board::GpioLevel(kSecond), 1u);

    EXPECT_TRUE(m_sd->InitSerialPortChannel(6));
    EXPECT_FALSE(Dvbt().IsOpen());
    ASSERT_TRUE(Hd().IsOpen());
    EXPECT_EQ(Hd().GetPortType(), kPortHdRadio);
    EXPECT_EQ(Hd().GetBaudRate(), 19200u);
    EXPECT_EQ(board::GpioLevel(kFirst), 0u);
    EXPECT_EQ(board::GpioLevel(kSecond), 0u);

    // A second call only sets the outputs again: were the port re-opened, it would now fail to open.
    platform::os::ClearPortPaths();
    // Clears the levels as well, so the zeros checked below must come from the second call.
    board::ResetBoard();
    EXPECT_TRUE(m_sd->InitSerialPortChannel(6));
    EXPECT_TRUE(Hd().IsOpen());
    EXPECT_EQ(board::GpioLevel(kFirst), 0u);
    EXPECT_EQ(board::GpioLevel(kSecond), 0u);
}

TEST_F(SharedLineTest, OffSetsBothOutputsAndClosesWhicheverPortIsOpen) {
    for (int channel : {6, 8}) {
        ASSERT_TRUE(m_sd->InitSerialPortChannel(channel));
        ASSERT_TRUE(Hd().IsOpen() || Dvbt().IsOpen()) << channel;
        // Channel -1 answers false although it does its work, so the result cannot be used to tell
        // whether the line was switched off.
        EXPECT_FALSE(m_sd->InitSerialPortChannel(-1)) << channel;
        EXPECT_FALSE(Hd().IsOpen()) << channel;
        EXPECT_FALSE(Dvbt().IsOpen()) << channel;
        EXPECT_EQ(board::GpioLevel(kFirst), 1u) << channel;
        EXPECT_EQ(board::GpioLevel(kSecond), 1u) << channel;
    }
}

TEST_F(SharedLineTest, OtherChannelsAndMissingPortsDoNothing) {
    // SerialPortSw has settings of its own for 7 and 20, but InitSerialPortChannel must not reach
    // it for them: the outputs still have no level at all.
    for (int channel : {0, 7, 15, 20, -2}) {
        EXPECT_FALSE(m_sd->InitSerialPortChannel(channel)) << channel;
        EXPECT_FALSE(board::GpioLevel(kFirst).has_value()) << channel;
        EXPECT_FALSE(Hd().IsOpen() || Dvbt().IsOpen()) << channel;
    }
    // Takes the port away for a moment to show that a missing port stops the call before the
    // outputs are touched. The checks are EXPECT, not ASSERT, so the line that puts the pointer
    // back is always reached.
    CUart* hd = std::exchange(m_sd->m_pPublicUart, nullptr);
    EXPECT_FALSE(m_sd->InitSerialPortChannel(6));
    EXPECT_FALSE(board::GpioLevel(kFirst).has_value());
    m_sd->m_pPublicUart = hd;
}

TEST_F(SharedLineTest, ThePortOpensEvenWhenTheSwitchFails) {
    board::SetCallFails("SetGPIOOutput", true);
    // The result reports the switch, not the port: false can come back with the port open.
    EXPECT_FALSE(m_sd->InitSerialPortChannel(6));
    EXPECT_TRUE(Hd().IsOpen());
}

TEST_F(SystemDataTest, ChangeBaudRateActsOnTheSatelliteAndBluetoothPortsOnly) {
    MapPorts({"COM5:", "COM1:"});
    CSystemData& sd = Attach();
    sd.m_pBTUart->PortInit(kPortBluetooth);
    sd.m_pXmUart->PortInit(kPortSxm);
    ASSERT_TRUE(sd.m_pBTUart->IsOpen());
    ASSERT_TRUE(sd.m_pXmUart->IsOpen());
    // Includes the neighbours of the two ids that count, 7 and 15, and values at both ends. The
    // ports must keep the rates PortInit gave them, 115200 and 57600.
    for (int id : {-1, 0, 6, 8, 14, 16, 255}) {
        sd.ChangeBaudRate(id, 9600);
        EXPECT_EQ(sd.m_pBTUart->GetBaudRate(), 115200u) << id;
        EXPECT_EQ(sd.m_pXmUart->GetBaudRate(), 57600u) << id;
    }
    // Each of the two changes is followed by a look at the other port, which must keep its rate.
    sd.ChangeBaudRate(7, 19200);
    EXPECT_EQ(sd.m_pXmUart->GetBaudRate(), 19200u);
    EXPECT_EQ(sd.m_pBTUart->GetBaudRate(), 115200u);
    sd.ChangeBaudRate(15, 9600);
    EXPECT_EQ(sd.m_pBTUart->GetBaudRate(), 9600u);
    EXPECT_EQ(sd.m_pXmUart->GetBaudRate(), 19200u);
}

TEST_F(SystemDataTest, SystemDataResetQueuesOneResetEventCarryingTheMode) {
    CSystemData& sd = Attach();
    for (uint8_t mode : {0, 1, 255}) {
        sd.SystemDataReset(mode);
        uint8_t event[kQueueSlotSize];
        // Filled with 0xEE so that the zeros checked below must come from the queued record and
        // not from a clean buffer.
        std::memset(event, 0xEE, sizeof event);
        uint32_t length = 0;
        ASSERT_TRUE(sd.m_pEventQueue->QueueOutCopy(event, sizeof event, &length)) << int(mode);
        // The event fills a whole slot: byte 0 is 2, byte 1 the mode as given, even 255, and the
        // rest is zero.
        EXPECT_EQ(length, kQueueSlotSize);
        EXPECT_EQ(event[0], 2);
        EXPECT_EQ(event[1], mode);
        for (size_t i = 2; i < kQueueSlotSize; ++i) ASSERT_EQ(event[i], 0) << i;
        EXPECT_TRUE(sd.m_pEventQueue->IsQueueEmpty()) << int(mode);
    }
}

TEST_F(SystemDataTest, SystemDataResetHandsTheModeToTheTuner) {
    CSystemData& sd = Attach();
    ASSERT_NE(sd.m_pRadioData, nullptr);
    // Marks one preset name as stored, so that clearing it is visible from outside the tuner.
    sd.m_pRadioData->m_PresetNames[0][0].byStored = 1;
    sd.SystemDataReset(0);  // the tuner clears its preset names in modes 1 and 2 only
    EXPECT_EQ(sd.m_pRadioData->m_PresetNames[0][0].byStored, 1);
    sd.SystemDataReset(1);
    EXPECT_EQ(sd.m_pRadioData->m_PresetNames[0][0].byStored, 0);
}

// --- WriteLog ---

class WriteLogTest : public SystemDataTest {
protected:
    // The settings must be on disk before Attach() reads them. The .keep file is there to create
    // the SDMMC folder, since WriteLog does not create a missing one.
    void EnableLog(const std::string& path = "\\SDMMC\\AppLog.txt") {
        WriteDeviceFile("FlashDisk/TK58/debug.ini", "[Debug]\nLogEnable=1\nLogPath=" + path + "\n");
        WriteDeviceFile("SDMMC/.keep", "");
        Attach();
    }
};

TEST_F(WriteLogTest, AppendsTheTextExactlyAsGiven) {
    EnableLog();
    // Holds format signs on purpose. Passed as an argument to "%s" they must reach the file
    // unchanged and not be expanded a second time.
    const char* outside = "100% \"odd\" %s %n text";
    CSystemData::WriteLog("CSystemData::Test() %d\r\n", 7);
    CSystemData::WriteLog("%s", outside);
    // The letter e is written as \x65 because a plain e after \x9F would be read as one more hex
    // digit. The bytes of the UTF-8 text must arrive as they are.
    CSystemData::WriteLog("Gr\xC3\xBC\xC3\x9F\x65 %s\r\n", "\xE6\x97\xA5");
    EXPECT_EQ(ReadDeviceFile("SDMMC/AppLog.txt"),
              std::string("CSystemData::Test() 7\r\n") + outside + "Gr\xC3\xBC\xC3\x9F\x65 \xE6\x97\xA5\r\n");
}

TEST_F(WriteLogTest, WritesNothingWhenOffOrWithoutRootOrFolder) {
    // The folder exists, so the missing log below is due to LogEnable=0 and not to the folder.
    WriteDeviceFile("SDMMC/.keep", "");
    WriteDeviceFile("FlashDisk/TK58/debug.ini", "[Debug]\nLogEnable=0\n");
    Attach();
    CSystemData::WriteLog("off\r\n");
    EXPECT_FALSE(DeviceFileExists("SDMMC/AppLog.txt"));

    EnableLog();
    // Logging was on until the root object went away. WriteLog is static and can still be called
    // then, and must do nothing.
    Dll_Exit();
    CSystemData::WriteLog("no root\r\n");
    EXPECT_FALSE(DeviceFileExists("SDMMC/AppLog.txt"));

    EnableLog("\\Missing\\AppLog.txt");
    CSystemData::WriteLog("no folder\r\n");
    EXPECT_FALSE(DeviceFileExists("Missing"));
}

TEST_F(WriteLogTest, LinesFromManyThreadsAreNeitherLostNorMixed) {
    EnableLog();
    constexpr int kThreads = 8;
    constexpr int kLines = 150;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([t] {
            for (int i = 0; i < kLines; ++i) {
                // Some lines are longer than a stream buffer.
                const std::string pad(i % 10 == 0 ? 6000 : 40, static_cast<char>('a' + t));
                CSystemData::WriteLog("T%d L%d %s\r\n", t, i, pad.c_str());
            }
        });
    for (auto& th : threads) th.join();

    const std::string log = ReadDeviceFile("SDMMC/AppLog.txt");
    std::set<std::pair<int, int>> seen;
    size_t start = 0;
    // Walks the file from line end to line end; the + 2 steps over the CR and LF.
    for (size_t end; (end = log.find("\r\n", start)) != std::string::npos; start = end + 2) {
        const std::string line = log.substr(start, end - start);
        int t = -1, i = -1, n = 0;
        // %n stores how many characters were read so far and does not count in the result, so
        // success is 2 and n is where the padding starts.
        ASSERT_EQ(std::sscanf(line.c_str(), "T%d L%d %n", &t, &i, &n), 2) << line.substr(0, 40);
        const std::string pad(i % 10 == 0 ? 6000 : 40, static_cast<char>('a' + t));
        ASSERT_EQ(line.substr(static_cast<size_t>(n)), pad) << "mixed line T" << t << " L" << i;
        // emplace reports false for a pair already present, which would be a line written twice.
        EXPECT_TRUE(seen.emplace(t, i).second);
    }
    // Nothing may follow the last line end, or a piece of a line would have gone unchecked.
    EXPECT_EQ(start, log.size());
    // 8 threads with 150 lines each make 1200 different pairs; fewer would mean lost lines.
    EXPECT_EQ(seen.size(), static_cast<size_t>(kThreads * kLines));
}

}  // namespace
