// The answer and report handlers: what each takes into the block, the substitutions, the events and
// the requests they queue.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>

#include "platform/board/board.h"
#include "platform/os/local_time.h"
#include "platform/os/utf16.h"
#include "protocol/radio/radio_data.h"
#include "tests/protocol/mcu/protocol_fixture.h"

namespace {

// Calls the handlers directly with built frames, so nothing here depends on the link, its resends
// or the tick. Results are read back from three places: the settings block S(), the event queue
// and the request queue. Both queues keep what a handler leaves in them, so a test that loops over
// cases has to take out everything one case produced before the next one starts.
class ProtocolAnswersTest : public ProtocolTest {
protected:
    // The handler is passed as a member pointer and the id separately, because some handlers serve
    // two ids: the device status handler runs as 130 and 132, the settings handler as 153 and 154.
    // The frame is a local, so its pointer is good only for the duration of the call.
    void Handle(void (CProtocol::*handler)(const uint8_t*), uint8_t id, const Bytes& data) {
        const Slot f = Frame(id, data);
        (P().*handler)(f.data());
    }
    // A device status answer of 18 bytes with the clock of the given date.
    static Bytes DeviceStatus(uint16_t year, uint8_t month, uint8_t day, uint8_t d1 = 0) {
        // Zero filling leaves every flag and video byte clear, so a test sees only the bits it
        // sets itself. d1 carries the reverse gear in bit 0 and the parking brake in bit 1.
        Bytes d(18, 0);
        d[1] = d1;
        d[3] = 10;
        d[4] = 30;
        // The year travels high byte first: 2024 is 0x07E8, so d[5] is 0x07 and d[6] is 0xE8.
        d[5] = static_cast<uint8_t>(year >> 8);
        d[6] = static_cast<uint8_t>(year);
        d[7] = month;
        d[8] = day;
        return d;
    }
    // A settings answer whose picture bytes, language and clock are given.
    static Bytes Settings(const Bytes& picture, uint16_t language, uint16_t year, uint8_t month,
                          uint8_t day) {
        Bytes d(57, 0);
        // The seven picture values are not contiguous in the answer: the first five sit at 13 to
        // 17, the two dimmer values at 55 and 56. The caller must pass at least seven bytes, since
        // the indexes are not checked.
        for (size_t i = 0; i < 5; ++i) d[13 + i] = picture[i];
        d[55] = picture[5];
        d[56] = picture[6];
        // The language is two ASCII letters, high byte first, so 0x656E arrives as 'e' then 'n'.
        d[29] = static_cast<uint8_t>(language >> 8);
        d[30] = static_cast<uint8_t>(language);
        d[23] = 9;
        d[24] = 41;
        d[25] = static_cast<uint8_t>(year >> 8);
        d[26] = static_cast<uint8_t>(year);
        d[27] = month;
        d[28] = day;
        return d;
    }
    std::vector<uint8_t> QueuedCommands() {
        std::vector<uint8_t> cmds;
        // Byte 0 of a queued request is its command number. Reading until an empty result also
        // clears the queue, which lets the caller loop over cases without leftovers.
        for (Bytes r = TakeRequest(); !r.empty(); r = TakeRequest()) cmds.push_back(r[0]);
        return cmds;
    }
};

TEST_F(ProtocolAnswersTest, InitAnswerStartsTheExchange) {
    struct Case {
        uint8_t chip;
        std::vector<uint8_t> queued;
    };
    // Types 1 and 2 get a third audio request (command 9), while type 0 and the value 3 get two.
    // The order matters as much as the content, because the link sends requests in the order they
    // were queued.
    const Case cases[] = {
        {0, {25, 23, 1, 2, 9, 9, 3}},
        {1, {25, 23, 1, 2, 9, 9, 9, 3}},
        {2, {25, 23, 1, 2, 9, 9, 9, 3}},
        {3, {25, 23, 1, 2, 9, 9, 3}},
    };
    for (const Case& c : cases) {
        Handle(&CProtocol::RxMcuInitCfm, 128, {0x11, 0x22, 4, c.chip});
        EXPECT_EQ(S().byMcuInitInfo, 0x11);
        EXPECT_EQ(P().m_byMcuInitInfo2, 0x22);
        EXPECT_EQ(S().byRearSource, 4);
        EXPECT_EQ(S().Audio.byAspChipType, c.chip);
        EXPECT_EQ(QueuedCommands(), c.queued) << "type " << int(c.chip);
    }
}

TEST_F(ProtocolAnswersTest, SourceAnswerFollowsTheFrontSource) {
    struct Case {
        const char* name;
        uint8_t front;
        uint8_t d0;
        uint8_t d1;
        uint8_t wantFront;
    };
    // 17 and 18 are screens laid over the running source: the front source stays 5, yet the event
    // still carries 17 or 18 so that the screen opens.
    const Case cases[] = {
        {"new source", 2, 5, 3, 5},
        {"same source keeps the previous one", 5, 5, 0, 5},
        {"camera is shown over the source", 5, 17, 0, 5},
        {"navigation is shown over the source", 5, 18, 1, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        S().byFrontSource = c.front;
        // 9 matches none of the front sources in the table, so an untouched previous source can be
        // told from one that was overwritten. In the first row the front goes from 2 to 5 and the
        // previous one must become 2.
        S().byPrevFrontSource = 9;
        // Set beforehand so that the check below proves the answer clears the bit, also when the
        // source did not change.
        S().dwSysStatus |= kSysReportPending;
        Handle(&CProtocol::RxMcuSourceCfm, 134, {c.d0, c.d1});
        EXPECT_EQ(S().byFrontSource, c.wantFront);
        EXPECT_EQ(S().byPrevFrontSource, c.wantFront != c.front ? c.front : 9);
        // The rear source is taken from the second byte in every row, also when the front one is
        // kept.
        EXPECT_EQ(S().byRearSource, c.d1);
        EXPECT_EQ(S().dwSysStatus & kSysReportPending, 0u);
        const Slot e = TakeEvent();
        EXPECT_EQ(e[0], kDefaultMenuEvent);
        EXPECT_EQ(e[1], c.d0);
        EXPECT_TRUE(std::all_of(e.begin() + 2, e.end(), [](uint8_t b) { return b == 0; }));
    }
}

TEST_F(ProtocolAnswersTest, DeviceStatusStoresTheClockWithItsSubstitutions) {
    struct Case {
        uint16_t year;
        uint8_t month;
        uint8_t day;
        uint16_t wantYear;
        uint8_t wantWeekDay;
    };
    // The rows build on each other, since the block keeps the date of the row before. The second
    // row repeats day 17 with another month, so a week day refreshed only on a change of day would
    // still read 5 instead of 1. An impossible date is stored as received and only its week day
    // becomes 255.
    const Case cases[] = {
        {2024, 5, 17, 2024, 5},    // a Friday
        {2024, 6, 17, 2024, 1},    // same day of the month, new month: a Monday
        {2025, 6, 17, 2025, 2},    // new year only: a Tuesday
        {1899, 6, 17, 2010, 4},    // before 1900: 2010
        {2024, 2, 30, 2024, 255},  // not a date
    };
    for (const Case& c : cases) {
        Handle(&CProtocol::RxMcuDeviceStatusCfm, 130, DeviceStatus(c.year, c.month, c.day));
        EXPECT_EQ(S().wYear, c.wantYear);
        EXPECT_EQ(S().byMonth, c.month);
        EXPECT_EQ(S().byDay, c.day);
        EXPECT_EQ(S().byHour, 10);
        EXPECT_EQ(S().byMinute, 30);
        EXPECT_EQ(S().byWeekDay, c.wantWeekDay) << c.year << "-" << int(c.month) << "-" << int(c.day);
    }
    // The device status answer only stores the clock; it does not set the system's time.
    EXPECT_FALSE(platform::board::RtcTime().has_value());
}

TEST_F(ProtocolAnswersTest, ReverseGearChangeOpensTheCameraOnce) {
    // The block starts with the reverse bit clear, so this first frame counts as a change.
    Handle(&CProtocol::RxMcuDeviceStatusCfm, 132, DeviceStatus(2024, 1, 1, 0x01));
    EXPECT_EQ(TakeEvent()[1], 17);
    Handle(&CProtocol::RxMcuDeviceStatusCfm, 132, DeviceStatus(2024, 1, 1, 0x01));
    EXPECT_TRUE(NoEvent());
    // Releasing the gear is a change too and sends the same event 17; only the repeated state in
    // between is silent.
    Handle(&CProtocol::RxMcuDeviceStatusCfm, 132, DeviceStatus(2024, 1, 1, 0x00));
    EXPECT_EQ(TakeEvent()[1], 17);
    // The two flags share one data byte, so a reverse change must not be taken for a parking
    // change.
    EXPECT_EQ(S().dwSysStatus & kSysParkingChanged, 0u);
}

TEST_F(ProtocolAnswersTest, ParkingBrakeChangeIsFlagged) {
    Handle(&CProtocol::RxMcuDeviceStatusCfm, 130, DeviceStatus(2024, 1, 1, 0x02));
    EXPECT_NE(S().dwSysStatus & kSysParkingChanged, 0u);
    EXPECT_TRUE(P().GetParkingStatus());
    // The handler raises the flag on a change and whoever consumes it clears it. Clearing it here
    // shows that a second frame with the same brake state does not raise it again.
    S().dwSysStatus &= ~kSysParkingChanged;
    Handle(&CProtocol::RxMcuDeviceStatusCfm, 130, DeviceStatus(2024, 1, 1, 0x02));
    EXPECT_EQ(S().dwSysStatus & kSysParkingChanged, 0u);
    EXPECT_TRUE(NoEvent());
}

TEST_F(ProtocolAnswersTest, TelephoneAudioMismatchIsReported) {
    // Bit 0 of d[2] is the MCU's view of the telephone audio and kMpuTelAudio is this side's. Both
    // are clear at first, so nothing has to be reported.
    Bytes d = DeviceStatus(2024, 1, 1);
    Handle(&CProtocol::RxMcuDeviceStatusCfm, 130, d);
    EXPECT_TRUE(NoRequest());
    d[2] = 0x01;
    Handle(&CProtocol::RxMcuDeviceStatusCfm, 130, d);
    // Command 3 is the device status report, queued because the MCU says 1 while this side still
    // says 0.
    EXPECT_EQ(TakeRequest()[0], 3);
    // With both sides at 1 the same frame causes no further report. The comparison is between the
    // two states, not between successive frames.
    S().dwMpuStatus |= kMpuTelAudio;
    Handle(&CProtocol::RxMcuDeviceStatusCfm, 130, d);
    EXPECT_TRUE(NoRequest());
}

TEST_F(ProtocolAnswersTest, VideoInputsGiveSignalAndFormat) {
    Bytes d = DeviceStatus(2024, 1, 1);
    // The high nibble holds the format less one and the low nibble the signal: 0x21 gives format 2
    // + 1 = 3 with signal. The bytes are not in input order, as input 0 is at 14, input 1 at 12
    // and input 5 at 15.
    d[14] = 0x21;  // input 0: signal, format 3
    d[12] = 0x30;  // input 1: no signal, format 4
    d[15] = 0x0F;  // input 5: signal, format 1
    d[17] = 0x52;  // front kind 2, rear kind 5
    d[0] = 0x08;   // front USB
    Handle(&CProtocol::RxMcuDeviceStatusCfm, 130, d);
    // Inputs 0 to 5 own bits 12 to 17 of the device status. Masking with 0x3F << 12 checks that
    // the four inputs without signal stay clear as well.
    EXPECT_EQ(S().dwDeviceStatus & (0x3Fu << 12), (1u << 12) | (1u << 17));
    EXPECT_EQ(S().abyVideoFormat[0], 3);
    EXPECT_EQ(S().abyVideoFormat[1], 4);
    // A zero byte still yields format 1, because of the added one.
    EXPECT_EQ(S().abyVideoFormat[2], 1);
    EXPECT_EQ(S().abyVideoFormat[5], 1);
    EXPECT_TRUE(P().IsFrontiPodExist());
    EXPECT_TRUE(P().IsReariPodExist());
    // Losing the signal must clear the bit again, so the handler has to rewrite it and not only
    // set it.
    d[14] = 0;
    Handle(&CProtocol::RxMcuDeviceStatusCfm, 130, d);
    EXPECT_EQ(S().dwDeviceStatus & (1u << 12), 0u);
}

TEST_F(ProtocolAnswersTest, AudioGroupsByProcessorType) {
    // Group 0: volume and fader, and the volume-answer bit for the watcher.
    Handle(&CProtocol::RxMcuAudioCfm, 137, {0, 1, 22, 40, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12});
    // A reference into the live block, so the checks further down see what later answers write
    // without fetching it again.
    const AUDIO_SETTINGS& a = S().Audio;
    EXPECT_EQ(a.byMute, 1);
    EXPECT_EQ(a.byVolume, 22);
    EXPECT_EQ(a.byMaxVolume, 40);
    EXPECT_EQ(a.abyFaderBalance[0], 3);
    EXPECT_EQ(a.abyFaderBalance[3], 6);
    EXPECT_EQ(a.byFadItem0, 7);
    EXPECT_EQ(a.abyFadItems[0], 8);
    EXPECT_EQ(a.abyFadItems[3], 11);
    EXPECT_EQ(a.byVolume3, 12);
    EXPECT_NE(S().dwSysStatus & kSysVolumeAnswer, 0u);
    // The watcher's event comes with the bit, and only with it.
    EXPECT_TRUE(P().m_volumeAnswerEvent.Wait(0));
    EXPECT_FALSE(P().m_volumeAnswerEvent.Wait(0));

    // Group 2: the gains of sources 1 to 24, then the start-up bit.
    Bytes gains = {2};
    // Source s is sent as 100 + s, which makes a shift by one visible: record 1 must hold 101,
    // record 24 must hold 124, and record 0, which belongs to no sent source, stays 0.
    for (uint8_t s = 1; s <= 24; ++s) gains.push_back(static_cast<uint8_t>(s + 100));
    // The bit must still be clear here, otherwise the check after the gains would prove nothing.
    EXPECT_EQ(S().dwSysStatus & kSysStartupDone, 0u);
    Handle(&CProtocol::RxMcuAudioCfm, 137, gains);
    EXPECT_FALSE(P().m_volumeAnswerEvent.Wait(0));
    EXPECT_EQ(a.aEqRecord[1].abyData[1], 101);
    EXPECT_EQ(a.aEqRecord[24].abyData[1], 124);
    EXPECT_EQ(a.aEqRecord[0].abyData[1], 0);
    EXPECT_NE(S().dwSysStatus & kSysStartupDone, 0u);

    struct Case {
        uint8_t chip;
        size_t filters;
        bool speaker;
    };
    // The processor type decides how much of groups 3 and 4 is taken: type 0 ignores both, type 1
    // keeps three filter bytes, type 2 keeps ten and also the speaker bytes.
    for (const Case& c : {Case{0, 0, false}, Case{1, 3, false}, Case{2, 10, true}}) {
        SCOPED_TRACE(int(c.chip));
        // Cleared for each type, so that the zeros expected below cannot be confused with values
        // from the previous pass.
        std::memset(S().Audio.abyFilter, 0, sizeof S().Audio.abyFilter);
        std::memset(S().Audio.abySpeaker, 0, sizeof S().Audio.abySpeaker);
        S().Audio.byAspChipType = c.chip;
        Handle(&CProtocol::RxMcuAudioCfm, 138, {3, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11});
        for (size_t i = 0; i < 10; ++i) EXPECT_EQ(a.abyFilter[i], i < c.filters ? i + 1 : 0) << i;
        Handle(&CProtocol::RxMcuAudioCfm, 138, {4, 1, 2, 3, 4, 5, 6, 7, 8, 9});
        // The speaker bytes are stored rotated: the last three received (7, 8, 9) come first,
        // followed by the first six.
        const Bytes want = c.speaker ? Bytes{7, 8, 9, 1, 2, 3, 4, 5, 6} : Bytes(9, 0);
        EXPECT_EQ(Bytes(a.abySpeaker, a.abySpeaker + 9), want);
    }
}

TEST_F(ProtocolAnswersTest, EqAnswerFillsTheSourcesRecord) {
    S().Audio.byAspChipType = 1;
    // Group 1, source 3, then one byte that lands in record byte 0. The twelve values after it are
    // scattered over the record.
    Bytes d = {1, 3, 2};
    for (uint8_t i = 0; i < 12; ++i) d.push_back(static_cast<uint8_t>(0x30 + i));
    Handle(&CProtocol::RxMcuAudioCfm, 137, d);
    const EQ_SOURCE_RECORD& rec = S().Audio.aEqRecord[3];
    EXPECT_EQ(P().GetAudioSource(), 3);
    EXPECT_EQ(rec.abyData[0], 2);
    // Target index of each value in the order received: 0x30 goes to 2, 0x31 to 15, 0x34 to 44 and
    // 0x3B to 53. Byte 3, checked below, lies between two targets and has to stay 0.
    const uint8_t at[] = {2, 15, 28, 43, 44, 45, 47, 48, 49, 51, 52, 53};
    for (uint8_t i = 0; i < 12; ++i) EXPECT_EQ(rec.abyData[at[i]], 0x30 + i);
    EXPECT_EQ(rec.abyData[3], 0);

    // Type 0 answers an EQ reset that was asked for.
    S().Audio.byAspChipType = 0;
    // Nobody asked for a reset yet, so the same answer that confirms one further down must not set
    // the answered bit here.
    Handle(&CProtocol::RxMcuAudioCfm, 137, {1, 3, 0});
    EXPECT_EQ(S().dwSysStatus & kSysEqResetAnswered, 0u);
    S().dwSysStatus |= kSysEqResetAsked;
    Handle(&CProtocol::RxMcuAudioCfm, 137, {1, 3, 0});
    EXPECT_NE(S().dwSysStatus & kSysEqResetAnswered, 0u);
    // Both bits are dropped before the type changes, or the answered bit from type 0 would fail
    // the last check.
    S().dwSysStatus &= ~(kSysEqResetAsked | kSysEqResetAnswered);
    S().Audio.byAspChipType = 2;
    // With type 2 the request is pending in the same way, but its EQ answer does not count as the
    // reset's confirmation.
    S().dwSysStatus |= kSysEqResetAsked;
    Handle(&CProtocol::RxMcuAudioCfm, 137, {1, 3, 0});
    EXPECT_EQ(S().dwSysStatus & kSysEqResetAnswered, 0u);
}

TEST_F(ProtocolAnswersTest, EqAnswerForASourceBeyondTheRecordsIsRefused) {
    S().Audio.byAspChipType = 0;
    // A valid answer first makes 4 the current source, so a refused one that still moved it would
    // show.
    Handle(&CProtocol::RxMcuAudioCfm, 137, {1, 4, 1});
    const SYSTEM_SETTINGS before = S();
    Handle(&CProtocol::RxMcuAudioCfm, 137, {1, 30, 9, 9, 9, 9});
    // 25 is the boundary, one above the last source that the gains answer fills; 30 lies well
    // beyond it. Writing either would run past the records into whatever follows them, so the
    // whole block is compared.
    Handle(&CProtocol::RxMcuAudioCfm, 137, {1, 25, 9, 9, 9, 9});
    EXPECT_EQ(std::memcmp(&before, &S(), sizeof before), 0);
    EXPECT_EQ(P().GetAudioSource(), 4);
}

TEST_F(ProtocolAnswersTest, UnknownAudioGroupChangesNothing) {
    const SYSTEM_SETTINGS before = S();
    // Groups 0 to 4 have a meaning, so 5 is the first without one.
    Handle(&CProtocol::RxMcuAudioCfm, 137, {5, 1, 2, 3});
    EXPECT_EQ(std::memcmp(&before, &S(), sizeof before), 0);
}

TEST_F(ProtocolAnswersTest, KeyReportBecomesAKeyEvent) {
    // The 9s mark the bytes that must not reach the event. Data bytes 1, 0, 2 and 6 become event
    // bytes 1, 2, 3 and 7.
    Handle(&CProtocol::RxMcuKeyInd, 141, {2, 20, 5, 9, 9, 9, 3, 9});
    const Slot e = TakeEvent();
    Slot want{};
    want[0] = kKeyInputEvent;
    want[1] = 20;
    want[2] = 2;
    want[3] = 5;
    want[7] = 3;
    // Comparing the whole slot also requires the unused bytes to be zero.
    EXPECT_EQ(e, want);
}

TEST_F(ProtocolAnswersTest, VersionTextsAreCutAndTerminated) {
    Bytes d(80);
    // No byte is zero, so each terminator has to come from the handler. The fields are 8, 16, 16,
    // 16, 16 and 8 bytes wide, 80 in all, and each loses its last character: the first holds A to
    // H and keeps ABCDEFG, and the second starts at I.
    for (size_t i = 0; i < d.size(); ++i) d[i] = static_cast<uint8_t>('A' + i % 26);
    Handle(&CProtocol::RxMcuVersionCfm, 151, d);
    EXPECT_STREQ(S().szMcuText1, "ABCDEFG");
    EXPECT_STREQ(S().szMcuText2, "IJKLMNOPQRSTUVW");
    EXPECT_STREQ(S().szMcuText3, "YZABCDEFGHIJKLM");
    EXPECT_STREQ(S().szMcuText4, "OPQRSTUVWXYZABC");
    EXPECT_STREQ(S().szMcuText5, "EFGHIJKLMNOPQRS");
    EXPECT_STREQ(S().szMcuText6, "UVWXYZA");
}

TEST_F(ProtocolAnswersTest, SettingsAnswerSubstitutesOutOfRangePictureValues) {
    struct Case {
        Bytes picture;  // brightness, contrast, saturation, item 4, item 5, day, night
        Bytes want;
    };
    // 255 stands for "not set" in the first four values and gives 130, 100, 100 and 0, while 254
    // is kept. Item 5 accepts up to 3 and turns 4 or 200 into 2. The two dimmer values pass
    // through unchanged, even 255.
    const Case cases[] = {
        {{255, 255, 255, 255, 4, 255, 255}, {130, 100, 100, 0, 2, 255, 255}},
        {{254, 254, 254, 254, 3, 1, 2}, {254, 254, 254, 254, 3, 1, 2}},
        {{0, 0, 0, 0, 200, 0, 0}, {0, 0, 0, 0, 2, 0, 0}},
    };
    for (const Case& c : cases) {
        Handle(&CProtocol::RxMcuGetSettingCfm, 154, Settings(c.picture, 0x6672, 2024, 1, 1));
        const SYSTEM_SETTINGS& s = S();
        // The extra parentheses keep the preprocessor from splitting the braced list at its commas
        // into several macro arguments.
        EXPECT_EQ((Bytes{s.byVideoBrightness, s.byVideoContrast, s.byVideoSaturation, s.byVideoItem4,
                         s.byVideoItem5, s.byDimmerDay, s.byDimmerNight}),
                  c.want);
        EXPECT_EQ(s.wOsdLanguage, 0x6672);
    }
}

TEST_F(ProtocolAnswersTest, SettingsAnswerReadsVideoBitOneAsTheComplementOfBitTwo) {
    struct Case {
        uint8_t b1;
        uint32_t want;
    };
    // Bit 4 of the byte becomes option bit 2, and option bit 1 is its opposite: 0x10 gives 4 and
    // 0x00 gives 2. 0x08 gives 2 as well, so bit 3 has no influence. Reading bit 1 from a bit of
    // its own would break the pair.
    for (const Case& c : {Case{0x10, 0x4}, Case{0x08, 0x2}, Case{0x00, 0x2}, Case{0x15, 0x5}}) {
        Bytes d = Settings({1, 1, 1, 1, 1, 1, 1}, 0x656E, 2024, 1, 1);
        d[11] = c.b1;
        Handle(&CProtocol::RxMcuGetSettingCfm, 154, d);
        EXPECT_EQ(S().dwVideoOptions & 7u, c.want) << std::hex << int(c.b1);
    }
}

TEST_F(ProtocolAnswersTest, MissingLanguageBecomesEnglishAndIsLogged) {
    m_root->m_logEnable = 1;
    platform::os::StrCopy(m_root->m_logPath, std::size(m_root->m_logPath), u"\\SDMMC\\AppLog.txt");
    // The log path is a device path that ends up below the test's own directory, where the text is
    // read back.
    std::filesystem::create_directories(m_dir + "/SDMMC");
    Handle(&CProtocol::RxMcuGetSettingCfm, 154, Settings({1, 1, 1, 1, 1, 1, 1}, 0, 2024, 1, 1));
    // 25966 is 0x656E, the letters "en".
    EXPECT_EQ(S().wOsdLanguage, 25966);
    // Binary mode keeps the \r\n as written, so the comparison covers the line end too. Comparing
    // the full text also shows that exactly one line was logged.
    std::ifstream in(m_dir + "/SDMMC/AppLog.txt", std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_EQ(text.str(), "<RxMcuGetSettingCfm()> Rx from mcu Language Code is ZERO!!!!!!!!\r\n");
}

TEST_F(ProtocolAnswersTest, OnlyTheSettingsAnswerSetsTheClock) {
    // A year that differs from the answer's, so that a stored clock would be noticed.
    S().wYear = 2000;
    Handle(&CProtocol::RxMcuGetSettingCfm, 154, Settings({1, 1, 1, 1, 1, 1, 1}, 0x656E, 2024, 3, 9));
    EXPECT_EQ(S().wYear, 2000);
    EXPECT_FALSE(platform::board::RtcTime().has_value());

    // The same data under id 153 is the answer to setting the clock. The handler tells the two
    // apart by the id in the frame alone, and only this one reaches the block, the RTC and the
    // system time.
    Handle(&CProtocol::RxMcuGetSettingCfm, 153, Settings({1, 1, 1, 1, 1, 1, 1}, 0x656E, 2024, 3, 9));
    EXPECT_EQ(S().wYear, 2024);
    EXPECT_EQ(S().byMonth, 3);
    EXPECT_EQ(S().byDay, 9);
    EXPECT_EQ(S().byHour, 9);
    EXPECT_EQ(S().byMinute, 41);
    EXPECT_EQ(S().byWeekDay, 6);  // a Saturday
    const auto rtc = platform::board::RtcTime();
    // A fatal check, because the lines below dereference the optional.
    ASSERT_TRUE(rtc.has_value());
    EXPECT_EQ(rtc->year, 2024);
    EXPECT_EQ(rtc->month, 3);
    EXPECT_EQ(rtc->day, 9);
    EXPECT_EQ(rtc->hour, 9);
    EXPECT_EQ(rtc->minute, 41);
    // The settings bytes carry hour and minute here but no second, so the clock starts at zero
    // seconds.
    EXPECT_EQ(rtc->second, 0);
    EXPECT_EQ(rtc->dayOfWeek, 6);
    const platform::os::SystemTime now = platform::os::GetLocalTime();
    EXPECT_EQ(now.year, 2024);
    EXPECT_EQ(now.month, 3);
    EXPECT_EQ(now.day, 9);
}

TEST_F(ProtocolAnswersTest, InvalidDateFromTheMcuLeavesTheClock) {
    // The impossible date has to come first: the RTC is still empty here, so has_value shows
    // whether anything was written to it.
    Handle(&CProtocol::RxMcuGetSettingCfm, 153, Settings({1, 1, 1, 1, 1, 1, 1}, 0x656E, 2023, 2, 29));
    EXPECT_EQ(S().byWeekDay, 255);
    EXPECT_FALSE(platform::board::RtcTime().has_value());
    // A year before 1900 is taken as 2010.
    Handle(&CProtocol::RxMcuGetSettingCfm, 153, Settings({1, 1, 1, 1, 1, 1, 1}, 0x656E, 1899, 6, 1));
    // The replacement happens before the clock is set, so the block and the RTC agree on 2010.
    EXPECT_EQ(S().wYear, 2010);
    ASSERT_TRUE(platform::board::RtcTime().has_value());
    EXPECT_EQ(platform::board::RtcTime()->year, 2010);
}

TEST_F(ProtocolAnswersTest, SetSysTimeWithAGivenTime) {
    platform::os::SystemTime t;
    t.year = 2030;
    t.month = 12;
    t.day = 31;
    t.hour = 23;
    t.minute = 59;
    t.dayOfWeek = 2;
    EXPECT_TRUE(P().SetSysTime(&t));
    EXPECT_EQ(platform::board::RtcTime()->year, 2030);
    EXPECT_EQ(S().wYear, 0);  // the block is the caller's business
    // A refused time returns false and leaves the last valid one in the RTC, hence month 12 below.
    t.month = 13;
    EXPECT_FALSE(P().SetSysTime(&t));
    EXPECT_EQ(platform::board::RtcTime()->month, 12);
}

TEST_F(ProtocolAnswersTest, WeekDayOfTheStoredDate) {
    struct Case {
        uint16_t year;
        uint8_t month;
        uint8_t day;
        uint8_t want;
    };
    // 1 is Monday and 6 Saturday; 255 marks a date that does not exist or lies before 1900. 2000
    // is a leap year because 400 divides it, while 1900 is not, so their 29 February rows differ.
    // 1899 is refused here, whereas the answer handlers replace such a year by 2010 before asking.
    const Case cases[] = {
        {1900, 1, 1, 1},    {2000, 1, 1, 6},    {2024, 2, 29, 4},    {2023, 2, 29, 255},
        {2000, 2, 29, 2},   {1900, 2, 29, 255}, {2024, 0, 1, 255},   {2024, 13, 1, 255},
        {2024, 4, 31, 255}, {2024, 1, 0, 255},  {1899, 12, 31, 255}, {2099, 12, 31, 4},
    };
    for (const Case& c : cases) {
        // The function takes no arguments and reads the date from the block.
        S().wYear = c.year;
        S().byMonth = c.month;
        S().byDay = c.day;
        EXPECT_EQ(P().GetWeekByDay(), c.want) << c.year << "-" << int(c.month) << "-" << int(c.day);
    }
}

TEST_F(ProtocolAnswersTest, SmallReportsAndAnswers) {
    S().byAutoDimMode = 0;
    Handle(&CProtocol::RxMcuAutoDimInd, 161, {7});
    EXPECT_EQ(S().byAutoDimLevel, 7);
    // In mode 1 the level is not taken from the report, so the 7 must survive the 9.
    S().byAutoDimMode = 1;
    Handle(&CProtocol::RxMcuAutoDimInd, 161, {9});
    EXPECT_EQ(S().byAutoDimLevel, 7);

    Handle(&CProtocol::RxMcuSwcInd, 165, {0x83});
    EXPECT_EQ(S().bySwcEvent, 0x83);

    // One byte more than the 33 that the comparison below covers, each with a different value so
    // that a shift would show.
    Bytes table(34);
    for (size_t i = 0; i < table.size(); ++i) table[i] = static_cast<uint8_t>(i + 1);
    Handle(&CProtocol::RxMcuSwcCfm, 162, table);
    EXPECT_EQ(Bytes(S().SwcKeyTable.abyData, S().SwcKeyTable.abyData + 33),
              Bytes(table.begin(), table.end() - 1));
    // The table answer must not disturb the last reported steering-wheel event.
    EXPECT_EQ(S().bySwcEvent, 0x83);
}

TEST_F(ProtocolAnswersTest, DebugReportsFillTheDebugBlock) {
    // The first byte selects the part. Part 0 fills bytes 0 to 7, and its two 16-bit values arrive
    // high byte first but are stored low byte first: 0x12, 0x34 becomes 0x34, 0x12.
    Handle(&CProtocol::RxMcuDebugInd, 156, {0, 1, 2, 3, 4, 0x12, 0x34, 0x56, 0x78});
    const MCU_DEBUG_BLOCK& b = S().McuDebug;
    EXPECT_EQ(Bytes(b.abyData, b.abyData + 8), (Bytes{1, 2, 3, 4, 0x34, 0x12, 0x78, 0x56}));
    EXPECT_EQ(b.dwFlags, kDebugNewData);
    // Part 1 fills bytes 8 to 13. Of its last byte 0xF5 only the low nibble reaches the flags,
    // where it sits beside the new-data bit without clearing it.
    Handle(&CProtocol::RxMcuDebugInd, 156, {1, 5, 6, 7, 8, 9, 10, 0xF5});
    EXPECT_EQ(Bytes(b.abyData + 8, b.abyData + 14), (Bytes{5, 6, 7, 8, 9, 10}));
    EXPECT_EQ(b.dwFlags, kDebugNewData | 0x5u);
    Handle(&CProtocol::RxMcuDebugInd, 156, {2, 11, 12});
    EXPECT_EQ(b.abyData[14], 11);
    EXPECT_EQ(b.abyData[15], 12);
    EXPECT_EQ(b.abyData[0], 1);  // the other parts stay
}

TEST_F(ProtocolAnswersTest, RadioFramesGoToTheTunerData) {
    ASSERT_NE(m_root->m_pRadioData, nullptr);
    // The 16-bit items are sent high byte first: 0x03, 0xE8 is 1000.
    Bytes d = {1, 2, 3, 4, 0x03, 0xE8, 0x07, 0xD0, 0x0B, 0xB8, 7, 8, 9, 10, 11};
    Handle(&CProtocol::RxMcuRadioDBGinfo, 171, d);
    const RADIO_DEBUG_INFO& info = m_root->m_pRadioData->m_DebugInfo;
    EXPECT_EQ(info.abyItem0[0], 1);
    EXPECT_EQ(info.awItem4[0], 1000);
    EXPECT_EQ(info.abyItem7[4], 11);
}

// One power status byte with the processor type it is parsed for. The type matters because some
// flags open a screen on type 2 only.
struct PowerCase {
    uint8_t flags;
    uint8_t chip;
    uint8_t screen;  // 0: no event but the source-start report
    bool reset;
};

TEST_F(ProtocolAnswersTest, PowerStatusOpensTheScreenItAsksFor) {
    // With bit 0 set, a high nibble of 1 or 3 opens screen 65 and 2 opens 64, ahead of the type:
    // 0x31 on type 2 gives 65, not 95. Without a high nibble, 0x01 and 0x02 open 95 on type 2 and
    // nothing on type 1. 0x30 without a low bit opens nothing. Only the rows with bit 0 report a
    // reset.
    const PowerCase cases[] = {
        {0x11, 0, 65, true}, {0x21, 0, 64, true}, {0x31, 2, 65, true},
        {0x01, 2, 95, true}, {0x01, 1, 0, true},  {0x02, 2, 95, false},
        {0x02, 1, 0, false}, {0x00, 2, 0, false}, {0x30, 2, 0, false},
    };
    for (const PowerCase& c : cases) {
        SCOPED_TRACE(::testing::Message() << "flags " << int(c.flags) << " type " << int(c.chip));
        S().Audio.byAspChipType = c.chip;
        P().PowerStatusParse(c.flags);
        if (c.reset) {
            // The reset event is queued before the screen event, so it has to be taken first.
            const Slot reset = TakeEvent();
            EXPECT_EQ(reset[0], kDefaultResetEvent);
            EXPECT_EQ(reset[1], 1);
        }
        if (c.screen != 0) {
            const Slot e = TakeEvent();
            EXPECT_EQ(e[0], kDefaultMenuEvent);
            EXPECT_EQ(e[1], c.screen);
            EXPECT_TRUE(NoRequest());
        } else {
            // When no screen opens, the source start is reported instead: command 5, the 5 bytes
            // of the frame, then the frame itself without its checksum.
            EXPECT_EQ(TakeRequest(), (Bytes{5, 5, 0x5A, 0xA5, 3, 5, 0}));
        }
        EXPECT_TRUE(NoEvent());
    }
}

}  // namespace
