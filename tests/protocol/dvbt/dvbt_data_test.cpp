// The DVB-T module client over an in-memory port and the fake clock: the paced sender and its frame
// forms, the reply parser with its lists, retries and restart, stepping, languages, countries and zones.
#include "protocol/dvbt/dvbt_data.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/os/fake_clock.h"
#include "platform/serial/fake_serial_device.h"
#include "protocol/library_entry.h"
#include "protocol/system_data.h"
#include "protocol/uart.h"
#include "tests/support/temp_device_root.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Drives one CDVBTData by hand: commands and replies fill its send queue, Main lets frames out at
// its own pace, and the fake device behind m_port collects them. Replies go straight into RxData,
// so no read thread takes part, and time moves only when a test advances the clock. Tests
// therefore queue or reply first and then drain, and a drain also clears the way for the next
// check. Member order matters: clock and device factory stand before the port, and the port before
// the client that holds its address.
class DvbtDataTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Opening the port creates the fake device, so Last can only be asked afterwards.
        m_port.PortInit(kPortDvbt);
        m_dev = m_devices.Last();
        ASSERT_TRUE(m_port.IsOpen());
    }

    // Runs Main calls times and returns the frames that left, one per sending call.
    std::vector<Bytes> Drain(int calls = 400) {
        // With one frame per four calls, the default 400 calls leave room for 100 frames, more
        // than the 40 the queue holds, so a default drain empties it. Calls that send nothing add
        // no entry.
        std::vector<Bytes> frames;
        for (int i = 0; i < calls; ++i) {
            m_data.Main();
            Bytes written = m_dev->TakeWritten();
            if (!written.empty()) frames.push_back(written);
        }
        return frames;
    }
    // The codes of the frames that left (byte 2 of each).
    std::vector<int> DrainCodes() {
        std::vector<int> codes;
        // at throws on a frame of fewer than three bytes, where [] would read past its end.
        for (const Bytes& f : Drain()) codes.push_back(f.at(2));
        return codes;
    }
    // Hands one reply to the parser in a heap buffer that ends right after its data, as the tick does.
    void Reply(uint8_t code, const Bytes& data) {
        // The exact size lets a memory checker catch a parser that reads beyond the data. The
        // count handed to RxData leaves out the two bytes for code and length, and data must stay
        // within 255 bytes to fit it.
        auto buffer = std::make_unique<uint8_t[]>(data.size() + 2);
        buffer[0] = code;
        buffer[1] = static_cast<uint8_t>(data.size());
        std::copy(data.begin(), data.end(), buffer.get() + 2);
        m_data.RxData(buffer.get(), static_cast<uint8_t>(data.size()));
    }
    // Characters go out high byte first, so "Hi" starts 00 48 00 69. The field is 32 bytes:
    // shorter names are padded with zeros, and one of 16 characters fills it without any
    // terminator.
    static Bytes Name(const std::u16string& name) {
        Bytes out;
        for (char16_t c : name) {
            out.push_back(static_cast<uint8_t>(c >> 8));
            out.push_back(static_cast<uint8_t>(c));
        }
        out.resize(32, 0);
        return out;
    }
    // A list entry: d0, d1, the channel number, the name; n = 36.
    static Bytes Entry(uint8_t d0, uint8_t d1, uint16_t channel, const std::u16string& name) {
        // Channel 101 becomes 00 65. Four bytes of header and 32 of name give the 36 that mark a
        // full entry.
        Bytes out = {d0, d1, static_cast<uint8_t>(channel >> 8), static_cast<uint8_t>(channel)};
        Bytes n = Name(name);
        out.insert(out.end(), n.begin(), n.end());
        return out;
    }
    // A new client starts with several flags already up, so a test that waits for one to rise has
    // to lower them first.
    void ClearFlags() {
        for (uint8_t n = 0; n < kDvbtFlagCount; ++n) m_data.SetDvbtFlag(n, 0);
    }

    platform::os::ScopedFakeClock m_clock{1000};
    platform::serial::FakeSerialDeviceFactory m_devices;
    CUart m_port{nullptr};
    std::shared_ptr<platform::serial::FakeSerialDevice> m_dev;
    CDVBTData m_data{&m_port};
};

TEST_F(DvbtDataTest, CommandsLeaveInTheirFrameForms) {
    // Frames read 01, 89 for a request or 88 for a setting, the code, the number of data bytes,
    // the data high byte first, then 03 00 00. Setting 64 with length 2 and value 0x1234 thus
    // leaves as 01 88 40 02 12 34 03 00 00. Two rows differ: request 113 sends the low byte of its
    // length argument, A7 of 0x1A7, and the touch point 400, 480 leaves as 7F FF.
    struct Case {
        const char* what;
        std::function<void(CDVBTData&)> queue;
        Bytes frame;  // empty: nothing leaves
    } cases[] = {
        {"request with data byte", [](CDVBTData& d) { d.Send_DVBT_Cmd(0x89, 85, 1, 0); },
         {0x01, 0x89, 0x55, 0x01, 0x01, 0x03, 0x00, 0x00}},
        {"plain request", [](CDVBTData& d) { d.CheckSignalStatus(); }, {0x01, 0x89, 0x11, 0x00, 0x03, 0x00, 0x00}},
        {"request 113 takes its byte from len", [](CDVBTData& d) { d.SendCommand(0x89, 113, 0x1A7, 0); },
         {0x01, 0x89, 0x71, 0x01, 0xA7, 0x03, 0x00, 0x00}},
        {"zone", [](CDVBTData& d) { EXPECT_EQ(d.SetZoneTime(2, 1, 0), 1); },
         {0x01, 0x88, 0x39, 0x02, 0x01, 0x02, 0x03, 0x00, 0x00}},
        {"zone out of range", [](CDVBTData& d) { EXPECT_EQ(d.SetZoneTime(49, 1, 1), 0); }, {}},
        {"zone sign out of range", [](CDVBTData& d) { EXPECT_EQ(d.SetZoneTime(4, 2, 0), 0); }, {}},
        {"one-byte setting", [](CDVBTData& d) { d.ChannelCtr(1, 0); }, {0x01, 0x88, 0x21, 0x01, 0x01, 0x03, 0x00, 0x00}},
        {"two-byte setting", [](CDVBTData& d) { d.Send_DVBT_Cmd(0x88, 64, 2, 0x1234); },
         {0x01, 0x88, 0x40, 0x02, 0x12, 0x34, 0x03, 0x00, 0x00}},
        {"setting without data", [](CDVBTData& d) { d.ScanCtr(7); }, {0x01, 0x88, 0x65, 0x00, 0x03, 0x00, 0x00}},
        {"touch point", [](CDVBTData& d) { d.Send_DVBT_Cmd(0x88, 2, 400, 480); },
         {0x01, 0x88, 0x02, 0x02, 0x7F, 0xFF, 0x03, 0x00, 0x00}},
        {"code 255 is discarded", [](CDVBTData& d) { d.Send_DVBT_Cmd(0x88, 255, 0, 0); }, {}},
        {"setting longer than two bytes has no form", [](CDVBTData& d) { d.Send_DVBT_Cmd(0x88, 32, 3, 1); }, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.queue(m_data);
        // Eight calls span two sending turns, enough to show a second frame that should not be
        // there.
        const std::vector<Bytes> frames = Drain(8);
        if (c.frame.empty()) {
            EXPECT_TRUE(frames.empty());
        } else {
            ASSERT_EQ(frames.size(), 1u);
            EXPECT_EQ(frames[0], c.frame);
        }
    }
}

TEST_F(DvbtDataTest, StartUpRequestsLeaveInOrderOnePerFourCalls) {
    m_data.DvbtDataInit(1);
    std::vector<int> sendingCalls;
    // Main is called here directly instead of through Drain, because the number of the call on
    // which each frame left is part of the check.
    std::vector<Bytes> frames;
    for (int call = 0; call < 60; ++call) {
        m_data.Main();
        Bytes written = m_dev->TakeWritten();
        if (written.empty()) continue;
        sendingCalls.push_back(call);
        frames.push_back(written);
    }
    ASSERT_EQ(frames.size(), 13u);
    std::vector<int> codes;
    for (size_t i = 0; i < frames.size(); ++i) {
        // The first frame leaves on call 0, the next on call 4 and the thirteenth on call 48. The
        // loop runs on to 60, so a fourteenth on call 52 would be counted.
        EXPECT_EQ(sendingCalls[i], static_cast<int>(4 * i));
        codes.push_back(frames[i][2]);
    }
    EXPECT_EQ(codes, (std::vector<int>{17, 85, 86, 20, 23, 32, 55, 48, 49, 22, 112, 24, 35}));
    // Two frames are checked in full: the list request 85 carries a data byte 01, and the last one
    // is a setting (88), not a request.
    EXPECT_EQ(frames[1], (Bytes{0x01, 0x89, 0x55, 0x01, 0x01, 0x03, 0x00, 0x00}));
    EXPECT_EQ(frames[12], (Bytes{0x01, 0x88, 0x23, 0x01, 0x1F, 0x03, 0x00, 0x00}));
}

TEST_F(DvbtDataTest, InitStatusComesThreeSecondsAfterInit) {
    // The status is a static member shared by all clients. It is set to 1 beforehand, so the 0
    // after Init proves that Init cleared it.
    CDVBTData::m_bInitStatus = 1;
    EXPECT_EQ(m_data.Init(), 1);
    EXPECT_EQ(m_data.GetInitStatus(), 0);
    // One millisecond short of the limit even a call of Main leaves the status at 0. At 3000 it
    // changes with the clock alone, without another Main.
    m_clock->Advance(2999);
    m_data.Main();
    EXPECT_EQ(m_data.GetInitStatus(), 0);
    m_clock->Advance(1);
    EXPECT_EQ(m_data.GetInitStatus(), 1);
    // Without the timer the status is left alone.
    m_data.SetInitStatus(0);
    m_data.DvbtDataInit(0);
    m_clock->Advance(5000);
    EXPECT_EQ(m_data.GetInitStatus(), 0);
}

TEST_F(DvbtDataTest, AFullQueueDropsCommands) {
    // Nothing is sent in between, so 45 commands meet a queue for 40. Drain offers 100 sending
    // turns, so the 40 is the limit of the queue and not of the drain.
    for (int i = 0; i < 45; ++i) m_data.Send_DVBT_Cmd(0x88, 33, 1, i);
    EXPECT_EQ(Drain().size(), 40u);
}

// Each reply with the data it reads, and the same reply one byte short, which changes nothing.
TEST_F(DvbtDataTest, RepliesStoreWhatTheyCarryAndShortOnesAreIgnored) {
    // For a new row pick data whose expected value differs from what a fresh client shows, or the
    // full reply proves nothing.
    struct Case {
        uint8_t code;
        Bytes data;
        // One wide integer type lets numbers, flags and text comparisons share the table; a text
        // row returns whether the text matched.
        std::function<int64_t(CDVBTData&)> observe;
        // Not always the raw bytes: reply 105 with 09 02 gives 2 * 257 = 0x0202, the second byte
        // in both halves, and audio language code 149 reads back as text number 3147.
        int64_t expected;
    } cases[] = {
        {20, Name(u"BBC ONE"), [](CDVBTData& d) { return std::u16string(d.GetDvbtCurrChannelName(0)) == u"BBC ONE"; }, 1},
        {22, {5}, [](CDVBTData& d) { return d.m_byEPGStatus.load(); }, 5},
        {32, {0x01, 0x02}, [](CDVBTData& d) { return d.m_dwCurChannelNo; }, 0x0102},
        {33, {0x00, 0x2A}, [](CDVBTData& d) { return d.GetDvbtCurrChannelNum(); }, 42},
        {48, {0x00, 149}, [](CDVBTData& d) { return d.GetDvbtAudioLang(); }, 3147},
        {49, {0x01, 0x91}, [](CDVBTData& d) { return d.GetDvbtSubLang(); }, 3150},
        {53, {0xFF}, [](CDVBTData& d) { return d.GetDvbtScreenRatio(); }, 1},
        {55, {0x00, 80}, [](CDVBTData& d) { return d.GetDvbtCountryVal(); }, 1},
        {56, {0x00, 136}, [](CDVBTData& d) { return d.GetDvbtMenuLang(); }, 2},
        {57, {1, 6}, [](CDVBTData& d) { return d.GetCurrentZone().halfHours; }, 6},
        {64, {0xFF, 0xFF}, [](CDVBTData& d) { return d.m_dwDeleteReply; }, 0xFFFF},
        {80, {0x00, 0x07}, [](CDVBTData& d) { return d.m_dwFavAddReply; }, 7},
        {83, {0x00, 0x08}, [](CDVBTData& d) { return d.m_dwFavRemoveReply; }, 8},
        {87, {0xFF}, [](CDVBTData& d) { return d.GetDvbtCurrSearchMode(); }, 0x11},
        {105, {9, 2}, [](CDVBTData& d) { return d.m_dwCurChannelNo; }, 2 * 257},
        {112, {4}, [](CDVBTData& d) { return d.GetDvbtTotalTPNum(); }, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int{c.code});
        // A new client per row, so no earlier reply can supply the value. The Reply helper is tied
        // to m_data, which is why the buffers are built here.
        CDVBTData fresh(&m_port);
        const int64_t before = c.observe(fresh);
        // A reply of one byte becomes an empty one, so the case without data is covered too.
        Bytes shortData(c.data.begin(), c.data.end() - 1);
        {
            auto buffer = std::make_unique<uint8_t[]>(shortData.size() + 2);
            buffer[0] = c.code;
            buffer[1] = static_cast<uint8_t>(shortData.size());
            std::copy(shortData.begin(), shortData.end(), buffer.get() + 2);
            fresh.RxData(buffer.get(), static_cast<uint8_t>(shortData.size()));
        }
        EXPECT_EQ(c.observe(fresh), before) << "short reply";
        // The same client gets the full reply next, which shows that the short one did not leave
        // the parser stuck.
        auto buffer = std::make_unique<uint8_t[]>(c.data.size() + 2);
        buffer[0] = c.code;
        buffer[1] = static_cast<uint8_t>(c.data.size());
        std::copy(c.data.begin(), c.data.end(), buffer.get() + 2);
        fresh.RxData(buffer.get(), static_cast<uint8_t>(c.data.size()));
        EXPECT_EQ(c.observe(fresh), c.expected);
    }
}

TEST_F(DvbtDataTest, ChannelRepliesAskForNameAndProgramme) {
    Reply(32, {});  // no channel number: the channel stays, the follow-ups still go
    EXPECT_EQ(m_data.m_dwCurChannelNo, 0);
    Reply(32, {0x00, 0x05});
    EXPECT_EQ(m_data.m_dwCurChannelNo, 5);
    // Both replies queue a name request (20) and a programme request (23), the one without a
    // channel number included.
    EXPECT_EQ(DrainCodes(), (std::vector<int>{20, 23, 20, 23}));
}

TEST_F(DvbtDataTest, SignalChangesRaiseTheDisplayFlagOnce) {
    ClearFlags();
    Reply(17, {0x00});  // no signal while the picture is shown: display goes to 0
    EXPECT_EQ(m_data.m_byDisplayStatus, 0);
    EXPECT_EQ(m_data.GetDvbtFlag(5), 1);
    // A flag stays up until it is lowered, so it is cleared before each reply to see whether that
    // reply raises it.
    m_data.SetDvbtFlag(5, 0);
    Reply(17, {0x02});
    EXPECT_EQ(m_data.GetSignalStatus(), 1);
    EXPECT_EQ(m_data.m_byDisplayStatus, 2);
    EXPECT_EQ(m_data.GetDvbtFlag(5), 1);
    m_data.SetDvbtFlag(5, 0);
    // The same signal value again changes nothing, so the display is not told a second time.
    Reply(17, {0x02});
    EXPECT_EQ(m_data.GetDvbtFlag(5), 0);
}

TEST_F(DvbtDataTest, FlagsStartAsTheModuleExpectsAndOutOfRangeIsZero) {
    CDVBTData fresh(&m_port);
    std::vector<int> raised;
    for (uint8_t n = 0; n < kDvbtFlagCount; ++n) {
        if (fresh.GetDvbtFlag(n)) raised.push_back(n);
    }
    // Flags that are not in this list start lowered; other tests rely on that for flags 5, 7 and
    // 11.
    EXPECT_EQ(raised, (std::vector<int>{0, 1, 2, 3, 4, 6}));
    // A write to a number out of range is dropped and the read gives 0. Within the range any value
    // but 0 is kept as 1, as the 7 below shows.
    fresh.SetDvbtFlag(12, 1);
    EXPECT_EQ(fresh.GetDvbtFlag(12), 0);
    fresh.SetDvbtFlag(10, 7);
    EXPECT_EQ(fresh.GetDvbtFlag(10), 1);
}

TEST_F(DvbtDataTest, AllChannelListCompletesAfterItsLastEntry) {
    ClearFlags();
    // The length tells the forms apart: two bytes are a header with the total, 36 bytes are an
    // entry.
    Reply(85, {0x00, 0x03});
    Reply(85, Entry(0x11, 0, 101, u"One"));
    Reply(85, Entry(0x12, 0, 102, u"Two"));
    // Two of three entries are in: no flag may rise and no follow-up may leave before the
    // announced total is reached.
    EXPECT_EQ(m_data.GetDvbtFlag(2), 0);
    EXPECT_TRUE(Drain().empty());
    Reply(85, Entry(0x13, 0, 103, u"Three"));
    EXPECT_EQ(m_data.GetDvbtFlag(2), 1);
    EXPECT_EQ(m_data.m_byScanCount, 3);
    EXPECT_EQ(m_data.GetDvbtAllListTotal(), 3);
    EXPECT_EQ(m_data.GetDvbtScanLCNum(0, 2), 103u);
    EXPECT_EQ(std::u16string(m_data.GetDvbtNameOfListInfo(0, 1)), u"Two");
    // Completion asks with request 113, whose data byte is the first byte of the last entry, 0x13
    // here and not the 0x11 or 0x12 of the earlier ones.
    EXPECT_EQ(Drain(), (std::vector<Bytes>{{0x01, 0x89, 0x71, 0x01, 0x13, 0x03, 0x00, 0x00}}));
}

TEST_F(DvbtDataTest, AListLongerThan256KeepsItsFirst256) {
    ClearFlags();
    Reply(85, {0x01, 0x2C});  // 300
    // The announced 300 is cut to 256 at the header, so the list counts as complete after 256
    // entries.
    EXPECT_EQ(m_data.GetDvbtAllListTotal(), 256);
    int flagRaised = 0;
    for (int i = 0; i < 300; ++i) {
        Reply(85, Entry(7, 0, static_cast<uint16_t>(1000 + i), u"Ch" + std::u16string(1, u'A' + i % 26)));
        // Lowering the flag after each rise makes the counter show every completion. It must be
        // one, at entry 256, with the other 44 entries ignored.
        if (m_data.GetDvbtFlag(2)) {
            ++flagRaised;
            m_data.SetDvbtFlag(2, 0);
        }
    }
    EXPECT_EQ(flagRaised, 1);
    EXPECT_EQ(m_data.m_byScanCount, 256);
    // If the store position wrapped to 0, the entry with i = 256 would have left channel 1256
    // here.
    EXPECT_EQ(m_data.GetDvbtScanLCNum(0, 0), 1000u);  // entry 0 intact
    EXPECT_EQ(std::u16string(m_data.GetDvbtNameOfListInfo(0, 0)), u"ChA");
    EXPECT_EQ(m_data.GetDvbtScanLCNum(0, 255), 1255u);
    // Reading past the last entry answers 0 and an empty text, not whatever lies behind the array.
    EXPECT_EQ(m_data.GetDvbtScanLCNum(0, 256), 0u);
    EXPECT_EQ(std::u16string(m_data.GetDvbtNameOfListInfo(0, 256)), u"");
    EXPECT_EQ(DrainCodes(), std::vector<int>{113});
}

TEST_F(DvbtDataTest, AnEmptyListAndNamesOfEveryLength) {
    Reply(85, {0x00, 0x00});
    EXPECT_EQ(m_data.GetDvbtAllListTotal(), 0);
    EXPECT_EQ(std::u16string(m_data.GetDvbtNameOfListInfo(0, 0)), u"");
    Reply(85, {0x00, 0x02});
    // Sixteen characters fill the 32-byte field, so the terminator has to come from the client and
    // not from the reply.
    const std::u16string sixteen = u"ABCDEFGHIJKLMNOP";
    Reply(85, Entry(1, 0, 1, sixteen));
    Bytes partial = Entry(2, 0, 2, u"Partial name");
    // 25 bytes less the four of the header leave 21: ten whole characters and half of another,
    // which is dropped.
    partial.resize(25);  // n = 25: ten name characters came
    Reply(85, partial);
    EXPECT_EQ(std::u16string(m_data.GetDvbtNameOfListInfo(0, 0)), sixteen);  // terminated, not run on
    EXPECT_EQ(std::u16string(m_data.GetDvbtNameOfListInfo(0, 1)), u"Partial na");
    Reply(85, Bytes(20, 9));  // n = 20: neither header nor entry
    // Read as a header, the 20 bytes of 09 would have replaced the total, so it must still be 2.
    EXPECT_EQ(m_data.GetDvbtAllListTotal(), 2);
}

TEST_F(DvbtDataTest, AFavouriteHeaderDoesNotRestartTheAllChannelCount) {
    ClearFlags();
    // Each list keeps its own count. The three favourites arrive between the two channels, and the
    // second channel must still complete its list of two.
    Reply(85, {0x00, 0x02});
    Reply(85, Entry(1, 0, 11, u"A"));
    Reply(86, {0x00, 0x03});
    Reply(86, Entry(0, 0, 21, u"F1"));
    Reply(86, Entry(0, 0, 22, u"F2"));
    Reply(86, Entry(0, 0, 23, u"F3"));
    Reply(85, Entry(2, 0, 12, u"B"));
    EXPECT_EQ(m_data.GetDvbtFlag(2), 1);
    EXPECT_EQ(m_data.GetDvbtFavListTotal(), 3);
    EXPECT_EQ(std::u16string(m_data.GetDvbtNameOfListInfo(1, 2)), u"F3");
    m_data.m_dwCurChannelNo = 22;
    // The answer is the index in the favourite list, so channel 22 in second place gives 1, and -1
    // means that it is not there.
    EXPECT_EQ(m_data.CheckCHInFavList(), 1);
    m_data.m_dwCurChannelNo = 99;
    EXPECT_EQ(m_data.CheckCHInFavList(), -1);
    EXPECT_EQ(m_data.GetDvbtFlag(1), 0);  // the favourite list raises no flag
    Reply(86, {});
    EXPECT_EQ(m_data.GetDvbtFavListTotal(), 0);
    // The cleared list still must not find 22, so the search has to go by the total and not by
    // entries left over from before.
    m_data.m_dwCurChannelNo = 22;
    EXPECT_EQ(m_data.CheckCHInFavList(), -1);
}

TEST_F(DvbtDataTest, AScanReportsChannelsAndItsLastTransponder) {
    // Three transponders means that the indexes run from 0 to 2, which decides below when the scan
    // is over.
    Reply(112, {3});
    m_data.AutoScan();
    Reply(102, {0});
    // AutoScan queues setting 102; its reply makes the client ask for the scan results with 97.
    EXPECT_EQ(DrainCodes(), (std::vector<int>{102, 97}));
    ClearFlags();
    Reply(97, Entry(0, 1, 5, u"Lost"));  // before the scan announces itself: ignored
    EXPECT_EQ(m_data.m_byScanCount, 0);
    // A single byte announces the scan and raises flag 3. From here on 36-byte replies are taken:
    // first byte the transponder, second whether a channel was found.
    Reply(97, {0});
    EXPECT_EQ(m_data.GetDvbtFlag(3), 1);
    Reply(97, Entry(0, 1, 5, u"Five"));
    Reply(97, Entry(1, 0, 0, u""));  // nothing found on transponder 1
    // A transponder without a channel moves the progress on but adds nothing to the list.
    EXPECT_EQ(m_data.m_byScanTpIndex, 1);
    EXPECT_EQ(m_data.GetDvbtFlag(4), 0);
    // Index 2 is the last of three, so this entry ends the scan and raises flag 4. The count is 2
    // because the empty transponder was left out, and channel 7 therefore sits at index 1.
    Reply(97, Entry(2, 1, 7, u"Seven"));
    EXPECT_EQ(m_data.m_byScanCount, 2);
    EXPECT_EQ(m_data.GetDvbtScanLCNum(0, 1), 7u);
    EXPECT_EQ(m_data.GetDvbtFlag(4), 1);
}

TEST_F(DvbtDataTest, AnEmptyProgrammeTextIsAskedForTenTimesAtMost) {
    // The text starts after four header bytes, two bytes per character with the high byte first.
    Reply(23, {0, 0, 0, 0, 0x00, 'H', 0x00, 'i'});
    EXPECT_EQ(std::u16string(m_data.GetDvbtCurrProgramName()), u"Hi");
    EXPECT_EQ(m_data.GetDvbtFlag(11), 1);
    // The first ten empty replies each queue another request 23. The eleventh queues none, which
    // keeps a channel without a programme text from being asked for endlessly.
    for (int i = 0; i < 11; ++i) Reply(23, {});
    EXPECT_EQ(std::u16string(m_data.GetDvbtCurrProgramName()), u"");
    EXPECT_EQ(DrainCodes(), std::vector<int>(10, 23));
    Reply(23, {});  // the count went back to 0 on the eleventh
    EXPECT_EQ(DrainCodes(), std::vector<int>{23});
    // With the display status at 0 an empty text is not asked for again, whatever the count says.
    m_data.SetDisplayStatus(0);
    Reply(23, {});
    EXPECT_TRUE(Drain().empty());
    Reply(23, {1, 2});  // shorter than its header: an empty text
    EXPECT_EQ(std::u16string(m_data.GetDvbtCurrProgramName()), u"");
}

TEST_F(DvbtDataTest, ALongProgrammeTextIsCutAndTerminated) {
    // Four header bytes and 250 bytes of text make 254, the largest even length that fits the
    // one-byte count.
    Bytes data(4, 0);
    for (int i = 0; i < 125; ++i) {  // n = 254: 125 characters
        data.push_back(0);
        data.push_back(static_cast<uint8_t>('a' + i % 26));
    }
    Reply(23, data);
    // The u16string is built up to the first zero, so a missing terminator would show as a size
    // above 125.
    EXPECT_EQ(std::u16string(m_data.GetDvbtCurrProgramName()).size(), 125u);
}

TEST_F(DvbtDataTest, ARestartRequeuesTheStartUpRequestsHalfASecondLaterWithoutHoldingTheTick) {
    // Set to 1 so the last check can show that a restart, unlike Init, leaves the status alone.
    m_data.SetInitStatus(1);
    Reply(101, {0});
    // Reply 101 only notes the time. The requests are queued by this check once 500 ms have
    // passed, so the tick has to keep calling it.
    m_data.CheckRestartDeadline();
    m_clock->Advance(499);
    m_data.CheckRestartDeadline();
    Reply(33, {0, 1});  // other replies are parsed meanwhile
    EXPECT_EQ(m_data.GetDvbtCurrChannelNum(), 1);
    EXPECT_TRUE(Drain(8).empty());
    m_clock->Advance(1);
    m_data.CheckRestartDeadline();
    // A second check after the deadline must add nothing; otherwise 26 codes would leave instead
    // of 13.
    m_data.CheckRestartDeadline();  // once
    EXPECT_EQ(DrainCodes(), (std::vector<int>{17, 85, 86, 20, 23, 32, 55, 48, 49, 22, 112, 24, 35}));
    EXPECT_EQ(m_data.GetInitStatus(), 1);  // no timer
}

TEST_F(DvbtDataTest, ChannelSteppingByFavouritesAndTransponders) {
    // Mode 1 steps through these favourites and sends the channel number found there with setting
    // 0x20; mode 2 steps through transponder indexes and sends setting 0x62.
    Reply(86, {0x00, 0x03});
    Reply(86, Entry(0, 0, 0x0101, u"F1"));
    Reply(86, Entry(0, 0, 0x0202, u"F2"));
    Reply(86, Entry(0, 0, 0x0303, u"F3"));
    m_data.ChannelCtr(0, 1);  // down from index 0: the last entry
    m_data.ChannelCtr(1, 1);  // up from the last: 0
    m_data.ChannelCtr(2, 3);  // no such mode
    m_data.ChannelCtr(0, 2);  // no transponders yet
    // With two transponders, down from index 0 goes round to 1, and up from 1 goes back to 0.
    Reply(112, {2});
    m_data.ChannelCtr(0, 2);
    m_data.ChannelCtr(1, 2);
    // Six calls leave four frames: the unknown mode and the step made before the transponder count
    // was known send nothing.
    EXPECT_EQ(Drain(), (std::vector<Bytes>{
                           {0x01, 0x88, 0x20, 0x02, 0x03, 0x03, 0x03, 0x00, 0x00},
                           {0x01, 0x88, 0x20, 0x02, 0x01, 0x01, 0x03, 0x00, 0x00},
                           {0x01, 0x88, 0x62, 0x01, 0x01, 0x03, 0x00, 0x00},
                           {0x01, 0x88, 0x62, 0x01, 0x00, 0x03, 0x00, 0x00},
                       }));
}

TEST_F(DvbtDataTest, CountriesLanguagesAndSearchModes) {
    EXPECT_EQ(m_data.GetDvbtCountryTotal(), 15);
    // Valid indexes are 0 to 14. Index 15 answers 0 and does not read past the table.
    EXPECT_EQ(m_data.GetDvbtCountry(14), 3161);
    EXPECT_EQ(m_data.GetDvbtCountry(15), 0);
    Reply(55, {0x00, 227});
    EXPECT_EQ(m_data.GetDvbtCountryVal(), 0);
    Reply(55, {0x01, 0x00});  // not in the table
    EXPECT_EQ(m_data.GetDvbtCountryVal(), 0);
    // Until a language reply has come in, the audio language has a text number of its own.
    EXPECT_EQ(m_data.GetDvbtAudioLang(), 3130);  // no code yet

    EXPECT_EQ(m_data.ChangeLanguage(0), 1);
    // The first call gave 1 and these nine go on to 10, so the eleventh call shows the wrap. An
    // argument the client does not know, such as 2, answers 0.
    for (int i = 0; i < 9; ++i) m_data.ChangeLanguage(0);
    EXPECT_EQ(m_data.ChangeLanguage(0), 0);  // 10 wraps to 0
    EXPECT_EQ(m_data.ChangeLanguage(2), 0);

    EXPECT_EQ(m_data.GetDvbtLangugeVal(4), 401u);
    EXPECT_EQ(m_data.GetDvbtLangugeVal(5), 0u);
    std::vector<uint16_t> texts;
    // Three modes take turns, so the fourth pass must show the first text again. Flag 7 starts
    // lowered and is up after the switching.
    for (int i = 0; i < 4; ++i) {
        texts.push_back(m_data.GetDvbtSearchString());
        m_data.SwitchSource();
    }
    EXPECT_EQ(texts, (std::vector<uint16_t>{3106, 3107, 3131, 3106}));
    EXPECT_EQ(m_data.GetDvbtFlag(7), 1);
}

TEST_F(DvbtDataTest, SettersQueueTheModuleCodes) {
    Drain(4);  // align the pacing
    // Setters take an index and send the module's code for it: country 1 leaves as 00 50, which is
    // 80, the same code that reply 55 turns back into 1. Audio language 4 leaves as 01 91, which
    // is 401.
    EXPECT_EQ(m_data.SetDvbtCountry(1), 1);
    EXPECT_EQ(m_data.SetDvbtAudioLang(4), 1);
    m_data.SetDvbtSubLang(11);  // out of range: nothing
    m_data.SetDvbtCountry(15);
    // Code 122 makes menu language 0 the current one, so choosing 0 next has nothing to send,
    // while 2 leaves as code 136.
    Reply(56, {0, 122});
    m_data.SetDvbtMenuLang(0);  // already the menu language
    m_data.SetDvbtMenuLang(2);
    m_data.SetDvbtMenuLang(9);
    m_data.SetDvbtScreenRatio();
    EXPECT_EQ(Drain(), (std::vector<Bytes>{
                           {0x01, 0x88, 0x37, 0x02, 0x00, 0x50, 0x03, 0x00, 0x00},
                           {0x01, 0x88, 0x30, 0x02, 0x01, 0x91, 0x03, 0x00, 0x00},
                           {0x01, 0x88, 0x38, 0x02, 0x00, 0x88, 0x03, 0x00, 0x00},
                           {0x01, 0x88, 0x35, 0x01, 0x01, 0x03, 0x00, 0x00},
                       }));
    Reply(55, {0xFF, 0xFF});
    EXPECT_EQ(m_data.SetDvbtCountry(0), 0);  // a stored 0xFFFF counts as failure
}

TEST_F(DvbtDataTest, TheZoneComesFromTheCountryUnlessOneWasSaved) {
    Drain(4);
    // Zones count in half hours, and the frame puts the sign first: 01 06 is six half hours, or
    // three hours, ahead of UTC.
    Reply(55, {0x00, 178});  // Russia, no zone saved: its default, ahead of UTC
    Reply(55, {0x00, 1});    // a code outside the table: nothing
    // The third argument saves the zone. From then on a country reply sends 00 09, the saved zone,
    // instead of the country's own; the first 00 09 below comes from this call itself.
    m_data.SetZoneTime(9, 0, 1);
    Reply(55, {0x00, 80});  // now the saved zone
    EXPECT_EQ(Drain(), (std::vector<Bytes>{
                           {0x01, 0x88, 0x39, 0x02, 0x01, 0x06, 0x03, 0x00, 0x00},
                           {0x01, 0x88, 0x39, 0x02, 0x00, 0x09, 0x03, 0x00, 0x00},
                           {0x01, 0x88, 0x39, 0x02, 0x00, 0x09, 0x03, 0x00, 0x00},
                       }));
}

TEST_F(DvbtDataTest, TheModuleZoneIsCorrectedWhileNoEpgRuns) {
    Drain(4);
    m_data.CheckTimeZone();  // nothing known: nothing sent
    Reply(57, {1, 4});       // the module's zone becomes the current one
    m_data.CheckTimeZone();  // they agree
    EXPECT_TRUE(Drain().empty());
    // Sets the current zone to 6 while the module last reported 4. The drain discards the frame of
    // the call itself, so what follows can only be the correction.
    m_data.SetZoneTime(6, 1, 0);
    Drain();
    Reply(22, {1});  // EPG running: no correction
    Reply(22, {0});  // EPG idle: the current zone goes to the module
    EXPECT_EQ(Drain(), (std::vector<Bytes>{{0x01, 0x88, 0x39, 0x02, 0x01, 0x06, 0x03, 0x00, 0x00}}));
}

TEST_F(DvbtDataTest, VersionTextsAreJoined) {
    // Two fields of 16 bytes each, padded with zeros.
    Bytes data(32, 0);
    const std::string v1 = "V1.2\x80";  // CP1252: the euro sign
    const std::string v2 = "B16";
    std::copy(v1.begin(), v1.end(), data.begin());
    std::copy(v2.begin(), v2.end(), data.begin() + 16);
    Reply(24, data);
    char16_t buffer[40] = u"untouched";
    // A size of 31 is refused with the buffer left as it was, though the answer is still 1. The
    // limit is a fixed 32 and does not depend on the text, which has nine characters here.
    EXPECT_EQ(m_data.GetSystemVersion(buffer, 31), 1);
    EXPECT_EQ(std::u16string(buffer), u"untouched");
    EXPECT_EQ(m_data.GetSystemVersion(buffer, 32), 1);
    EXPECT_EQ(std::u16string(buffer), u"V1.2\u20AC-B16");
}

TEST(DvbtVersionTest, VersionTextsFollowTheAnsiCodePageSetting) {
    test_support::TempDeviceRoot root("dvbt");
    // The setting has to be in place before the client is made and converts any text.
    root.WriteFile("FlashDisk/TK58/system.ini", "[Text]\nAnsiCodePage=1251\n");
    CDVBTData dvbt;
    // The bytes are code, length, then 32 of data, hence 34 in all. Under code page 1252 C0 C1
    // would be accented Latin letters, so the result shows which page was used.
    Bytes reply = {24, 32, 0xC0, 0xC1};  // CP1251: U+0410, U+0411
    reply.resize(34, 0);
    dvbt.RxData(reply.data(), 32);
    char16_t buffer[40] = {};
    dvbt.GetSystemVersion(buffer, 40);
    // The second version field is all zeros; the hyphen is written all the same.
    EXPECT_EQ(std::u16string(buffer), u"\u0410\u0411-");
}

TEST(DvbtSingletonTest, TheRootsObjectIsTheInstanceUntilItGoes) {
    // The root must already exist when this test starts, which is why the last line attaches it
    // again.
    ASSERT_NE(pSystemData, nullptr);
    CDVBTData* rootObject = pSystemData->m_pDVBTData;
    ASSERT_NE(rootObject, nullptr);
    EXPECT_EQ(CDVBTData::GetInstance(), rootObject);
    {
        CDVBTData later;  // neither takes the place nor clears it when it goes
        EXPECT_EQ(CDVBTData::GetInstance(), rootObject);
    }
    EXPECT_EQ(CDVBTData::m_Singleton, rootObject);
    Dll_Exit();
    // Looks at m_Singleton itself, because GetInstance would make a new object and hide that the
    // old one is gone. rootObject must not be used from here on.
    EXPECT_EQ(CDVBTData::m_Singleton, nullptr);
    CDVBTData* made = CDVBTData::GetInstance();  // none left: one is made
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(CDVBTData::m_Singleton, made);
    // An object made by GetInstance belongs to the caller here, and deleting it clears the
    // singleton pointer again.
    delete made;
    EXPECT_EQ(CDVBTData::m_Singleton, nullptr);
    ProtocolLibraryAttach();  // the root again, for whatever runs after
}

}  // namespace
