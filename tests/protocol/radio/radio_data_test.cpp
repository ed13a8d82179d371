/*
 * Feeds hand-built report payloads to the radio data object and checks which change bits it raises
 * and what it stores. Small builders turn values into payload bytes, and the fixture's Apply
 * copies them into a receive slot, clears the change mask, runs the handler and returns the new
 * bits. The global store pointer is null while a fixture test runs, so loading and saving fail and
 * a new object starts empty. Presets, text conversion and the flag accessors are tested through
 * the same object, while the preset image tests call static functions without it. The last test
 * runs the handler on a second thread while copies are taken.
 */
#include "protocol/radio/radio_data.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "protocol/my_queue.h"
#include "protocol/system_data.h"

namespace {

// The fields of a status payload (kind 0).
struct Status {
    // Every field defaults to zero, so a test case names just the fields it is about. Designated
    // initializers must follow this declaration order.
    uint8_t band = 0;
    uint8_t preset = 0;
    uint16_t freq = 0;
    uint8_t signal = 0;
    uint8_t tuner = 0;
    uint8_t rdsStatus = 0;
    uint8_t rdsSwitch = 0;
    uint8_t rdsInfo = 0;
    uint8_t rdsStatusEx = 0;
};

// Eleven bytes, beginning with the kind. The frequency goes low byte first: 9010 is 0x2332 and is
// sent as 0x32, 0x23.
std::vector<uint8_t> StatusPayload(const Status& s) {
    return {
        0,           s.band,      s.preset,  uint8_t(s.freq & 0xFF), uint8_t(s.freq >> 8), s.signal, s.tuner,
        s.rdsStatus, s.rdsSwitch, s.rdsInfo, s.rdsStatusEx};
}

// A frequency list payload (kind 1) of the given words, band 0 first.
std::vector<uint8_t> FreqListPayload(const uint16_t (&list)[5][7]) {
    // One kind byte plus 5 bands of 7 two-byte words makes 71.
    std::vector<uint8_t> payload(71, 0);
    payload[0] = 1;
    size_t at = 1;
    for (const auto& row : list)
        for (uint16_t word : row) {
            // Low byte first. In each row word 0 is the band's current frequency and words 1 to 6
            // are its presets.
            payload[at++] = uint8_t(word & 0xFF);
            payload[at++] = uint8_t(word >> 8);
        }
    return payload;
}

// A PS payload (kind 2): eight RDS bytes, D10, programme type, extra byte, character set.
std::vector<uint8_t> PsPayload(const char (&ps)[9], uint8_t pty = 0, uint8_t charset = 0, uint8_t d10 = 0,
                               uint8_t extra = 0) {
    // The array parameter of 9 characters accepts only literals of exactly eight characters plus
    // the terminator, so a name of the wrong length doesn't compile.
    std::vector<uint8_t> payload(13, 0);
    payload[0] = 2;
    // The terminator of the literal is not sent. The byte right behind the name is D10, so a
    // reader that runs on would pick that up.
    for (size_t i = 0; i < 8; ++i) payload[1 + i] = uint8_t(ps[i]);
    payload[9] = d10;
    payload[10] = pty;
    payload[11] = extra;
    payload[12] = charset;
    return payload;
}

// A radio-text payload (kind 3): up to 64 RDS bytes, zero behind them.
std::vector<uint8_t> RadioTextPayload(const std::vector<uint8_t>& text) {
    std::vector<uint8_t> payload(65, 0);
    payload[0] = 3;
    // Text beyond 64 bytes is dropped, and shorter text leaves zeros up to the end of the payload.
    for (size_t i = 0; i < text.size() && i < 64; ++i) payload[1 + i] = text[i];
    return payload;
}

class RadioDataTest : public ::testing::Test {
protected:
    void SetUp() override {
        // No store library: loads fail and saves answer 0.
        m_savedStore = pDataManager;
        // Must happen before the object is created, because its constructor already tries to load
        // the preset names.
        pDataManager = nullptr;
        Fresh();
    }
    // Starts a case of a table from a new object.
    void Fresh() { m_radio = std::make_unique<CRadioData>(); }
    // The object goes first, so it never meets the restored store.
    void TearDown() override {
        m_radio.reset();
        pDataManager = m_savedStore;
    }

    // Hands one payload to the object in a zero-filled receive slot, as the protocol does, and answers
    // the change bits it raised.
    uint32_t Apply(const std::vector<uint8_t>& payload) {
        // The payload must fit into one slot, as the copy itself has no limit. The zeros behind it
        // matter for short payloads.
        std::array<uint8_t, kQueueSlotSize> slot{};
        std::copy(payload.begin(), payload.end(), slot.begin());
        // Clearing first makes the answer belong to this payload alone. It also discards the bits
        // of any setup payload a test applied before.
        m_radio->m_dwChangeMask = 0;
        m_radio->RxDataHandler(slot.data());
        return m_radio->m_dwChangeMask;
    }
    uint32_t ApplyStatus(const Status& s) { return Apply(StatusPayload(s)); }

    // RDS on and a PS on the air, so that presets of an FM band can take a name.
    void TuneRdsStation(uint8_t band, const char (&ps)[9]) {
        // This is a complete status report: frequency, preset and the other fields go back to
        // zero. 0x10 is the RDS switch, without which no name can be stored.
        ApplyStatus({.band = band, .rdsSwitch = 0x10});
        Apply(PsPayload(ps));
    }

    CDataManager* m_savedStore = nullptr;
    std::unique_ptr<CRadioData> m_radio;
};

// ---- construction ---------------------------------------------------------------------------------

TEST_F(RadioDataTest, StartsEmptyWithoutAStore) {
    const CRadioData& r = *m_radio;
    EXPECT_EQ(r.m_dwChangeMask, 0u);
    EXPECT_EQ(r.m_byBand, 0);
    EXPECT_EQ(r.m_byRadioType, 0);
    EXPECT_EQ(r.m_byRdsCharset, 0);
    EXPECT_EQ(r.m_szPS[0], 0);
    EXPECT_EQ(r.m_szRadioText[0], 0);
    const RADIO_PRESET_BLOCK empty{};
    EXPECT_EQ(std::memcmp(&r.m_PresetNames, &empty, sizeof(empty)), 0);
    for (const auto& row : r.m_awFreqList)
        for (uint16_t word : row) EXPECT_EQ(word, 0);
}

// In the RDS table the position equals the code. In the RBDS table it doesn't: position 1 holds
// code 31 and position 26 holds code 29, so a code there has to be searched for and cannot serve
// as an index.
TEST_F(RadioDataTest, ProgrammeTypeTablesAreFilled) {
    const char16_t* const rds[30] = {
        u"None",    u"News",    u"Affairs",  u"Info",   u"Sport",    u"Educate",  u"Drama",    u"Culture",
        u"Science", u"Varied",  u"Pop M",    u"Rock M", u"Easy M",   u"Light M",  u"Classics", u"Other M",
        u"Weather", u"Finance", u"Children", u"Social", u"Religion", u"Phone In", u"Travel",   u"Leisure",
        u"Jazz",    u"Country", u"Nation M", u"Oldies", u"Folk M",   u"Document"};
    for (size_t i = 0; i < 30; ++i) {
        EXPECT_EQ(m_radio->m_RdsPtyTable[i].byCode, i);
        EXPECT_EQ(std::u16string(m_radio->m_RdsPtyTable[i].szName), rds[i]) << i;
    }
    struct {
        uint8_t code;
        const char16_t* name;
    } const rbds[27] = {{0, u"None"},      {31, u"All Music"}, {30, u"All Speech"}, {1, u"News"},
                        {2, u"Inform"},    {3, u"Sports"},     {4, u"Talk"},        {5, u"Rock"},
                        {6, u"Cls_Rock"},  {7, u"Adlt_Hit"},   {8, u"Soft_Rck"},    {9, u"Top_40"},
                        {10, u"Country"},  {11, u"Oldies"},    {12, u"Soft"},       {13, u"Nostalga"},
                        {14, u"Jazz"},     {15, u"Classicl"},  {16, u"R_&_B"},      {17, u"Soft_R&B"},
                        {18, u"Language"}, {19, u"Rel_Musc"},  {20, u"Rel_Talk"},   {21, u"Persnlty"},
                        {22, u"Public"},   {23, u"College"},   {29, u"Weather"}};
    for (size_t i = 0; i < 27; ++i) {
        EXPECT_EQ(m_radio->m_RbdsPtyTable[i].byCode, rbds[i].code) << i;
        EXPECT_EQ(std::u16string(m_radio->m_RbdsPtyTable[i].szName), rbds[i].name) << i;
    }
}

// ---- status payload ---------------------------------------------------------------------------------

TEST_F(RadioDataTest, StatusReportRaisesTheBitsOfWhatChanged) {
    // before is applied first and its bits are discarded, so mask describes only the step from
    // before to after. Fields not named are zero in both reports.
    struct Case {
        const char* name;
        Status before;
        Status after;
        uint32_t mask;
    } const cases[] = {
        {"nothing changed", {.signal = 3}, {.signal = 3}, 0},
        {"signal only", {}, {.signal = 40}, 0x2},
        {"band with its stored frequency", {}, {.band = 2}, 0x1},
        {"band and frequency", {}, {.band = 1, .freq = 9010}, 0x1 | 0x10},
        {"frequency", {.freq = 8750}, {.freq = 8760}, 0x10},
        {"preset", {}, {.preset = 4}, 0x20},
        {"stereo", {}, {.tuner = 0x10}, 0x4 | 0x8 | 0x80},
        {"into auto store", {}, {.tuner = 0x08}, 0x4 | 0x8 | 0x80},
        {"seek ends", {.tuner = 0x01}, {}, 0x4 | 0x8 | 0x80},
        {"AF", {}, {.rdsStatus = 0x01}, 0x200},
        {"TA information", {}, {.rdsStatus = 0x02}, 0x200 | 0x1000},
        {"TA information ends", {.rdsStatus = 0x02}, {}, 0x200 | 0x1000},
        {"EWS", {}, {.rdsStatus = 0x40}, 0x200 | 0x1000},
        {"TP", {}, {.rdsStatus = 0x80}, 0x200},
        {"EON information", {}, {.rdsInfo = 0x02}, 0x200 | 0x1000},
        {"PS display", {}, {.rdsInfo = 0x01}, 0x200},
        {"extra status byte", {}, {.rdsStatusEx = 7}, 0x200},
        {"PTY blink starts", {}, {.rdsSwitch = 0x04}, 0x200},
        {"PTY blink ends", {.rdsSwitch = 0x04}, {}, 0x200 | 0x400},
        {"RDS on", {}, {.rdsSwitch = 0x10}, 0x200 | 0x100},
        {"RDS off", {.rdsSwitch = 0x10}, {}, 0x200 | 0x100},
        {"RDS on, PTY blink ends", {.rdsSwitch = 0x04}, {.rdsSwitch = 0x10}, 0x200 | 0x400 | 0x100},
        {"unknown band ignored", {.band = 1, .freq = 9000}, {.band = 5, .freq = 1234, .signal = 9}, 0x2},
        {"band 255 ignored", {}, {.band = 255, .freq = 1}, 0},
    };
    // Every row needs a new object, because a comparison against values left by the previous row
    // would raise other bits.
    for (const Case& c : cases) {
        Fresh();
        ApplyStatus(c.before);
        EXPECT_EQ(ApplyStatus(c.after), c.mask) << c.name;
    }
}

// The values all differ from the defaults. The frequency is stored in word 0 of the row of the
// reported band, and band 3, an AM band, gives radio type 1.
TEST_F(RadioDataTest, StatusReportStoresItsFields) {
    ApplyStatus({.band = 3,
                 .preset = 2,
                 .freq = 999,
                 .signal = 17,
                 .tuner = 0x30,
                 .rdsStatus = 0x81,
                 .rdsSwitch = 0x91,
                 .rdsInfo = 0x03,
                 .rdsStatusEx = 0x55});
    const CRadioData& r = *m_radio;
    EXPECT_EQ(r.m_byBand, 3);
    EXPECT_EQ(r.m_byPreset, 2);
    EXPECT_EQ(r.m_awFreqList[3][0], 999);
    EXPECT_EQ(r.m_bySignal, 17);
    EXPECT_EQ(r.m_byTunerStatus, 0x30);
    EXPECT_EQ(r.m_byRdsStatus, 0x81);
    EXPECT_EQ(r.m_byRdsSwitch, 0x91);
    EXPECT_EQ(r.m_byRdsInfo, 0x03);
    EXPECT_EQ(r.m_byRdsStatusEx, 0x55);
    EXPECT_EQ(r.GetRadioType(), 1);
}

// The first report switches to band 3, whose row already holds 531, so only the band bit is
// raised. Going back to band 0 with 531 compares against 8750 and raises the frequency bit too.
// Comparing with the old band's row would give wrong bits both times.
TEST_F(RadioDataTest, FrequencyIsComparedWithTheRowOfTheNewBand) {
    uint16_t list[5][7] = {};
    list[0][0] = 8750;
    list[3][0] = 531;
    Apply(FreqListPayload(list));
    EXPECT_EQ(ApplyStatus({.band = 3, .freq = 531}), 0x1u);
    EXPECT_EQ(m_radio->m_awFreqList[0][0], 8750);  // the old band's row is left alone
    EXPECT_EQ(ApplyStatus({.band = 0, .freq = 531}), 0x1u | 0x10u);
    EXPECT_EQ(m_radio->m_awFreqList[0][0], 531);
    EXPECT_EQ(m_radio->m_awFreqList[3][0], 531);
}

TEST_F(RadioDataTest, UnknownBandLeavesBandAndFrequencyListAlone) {
    // Band 4 is the highest one accepted. The report with band 7 must then lose its band and
    // frequency, while its preset and tuner status are still taken over.
    ApplyStatus({.band = 4, .freq = 144});
    EXPECT_EQ(ApplyStatus({.band = 7, .preset = 3, .freq = 0xFFFF, .tuner = 0x10}),
              0x20u | 0x4u | 0x8u | 0x80u);
    EXPECT_EQ(m_radio->m_byBand, 4);
    EXPECT_EQ(m_radio->m_awFreqList[4][0], 144);
    EXPECT_EQ(m_radio->m_byPreset, 3);
    EXPECT_EQ(m_radio->m_byTunerStatus, 0x10);
}

TEST_F(RadioDataTest, AutoStoreEndClearsThePresetNames) {
    // A stored name has to exist first, otherwise clearing could not be told from doing nothing.
    TuneRdsStation(1, "RADIO 1 ");
    m_radio->SaveRDSPSInfo(2);
    ApplyStatus({.band = 1, .tuner = 0x08, .rdsSwitch = 0x10});
    ASSERT_EQ(m_radio->GetPresetName(1, 2), u"RADIO 1 ");  // going into auto store keeps them

    // The tuner status goes from 0x08 to 0x10, so the auto store bit falls. That is what clears
    // the names and adds 0x40 to the three tuner bits. The RDS switch is repeated in each report
    // so that it adds no bit of its own.
    EXPECT_EQ(ApplyStatus({.band = 1, .tuner = 0x10, .rdsSwitch = 0x10}), 0x40u | 0x4u | 0x8u | 0x80u);
    EXPECT_EQ(m_radio->GetPresetName(1, 2), u"");
    EXPECT_EQ(m_radio->m_PresetNames[1][2].byStored, 0);
}

TEST_F(RadioDataTest, OtherTunerStatusChangesKeepThePresetNames) {
    TuneRdsStation(0, "KEEP ME ");
    m_radio->SaveRDSPSInfo(0);
    // The order is deliberate: each value differs from the one before, which raises the tuner
    // bits, but bit 3 never falls. It rises at 0x08 and stays set at 0x0C. Any value without it
    // placed after 0x08 would clear the names.
    for (uint8_t tuner : {0x01, 0x04, 0x00, 0x08, 0x0C}) {
        EXPECT_EQ(ApplyStatus({.tuner = tuner, .rdsSwitch = 0x10}), 0x4u | 0x8u | 0x80u) << int(tuner);
        EXPECT_EQ(m_radio->GetPresetName(0, 0), u"KEEP ME ") << int(tuner);
    }
}

// ---- frequency list -------------------------------------------------------------------------------

TEST_F(RadioDataTest, FrequencyListRaisesBitsForTheCurrentBandOnly) {
    ApplyStatus({.band = 2});
    // Each word is unique, for example 2003 for band 2, word 3, so a word stored in the wrong
    // place would be noticed.
    uint16_t base[5][7];
    for (int b = 0; b < 5; ++b)
        for (int i = 0; i < 7; ++i) base[b][i] = uint16_t(1000 * b + i);
    Apply(FreqListPayload(base));

    // Band 2 is current. Its word 0 raises 0x10 and its words 1 to 6 raise 0x40; a change in
    // another band is stored but raises nothing.
    struct Case {
        const char* name;
        int band, slot;
        uint32_t mask;
    } const cases[] = {
        {"current frequency", 2, 0, 0x10},     {"first preset", 2, 1, 0x40},
        {"last preset", 2, 6, 0x40},           {"another band's preset", 0, 3, 0},
        {"another band's frequency", 4, 0, 0},
    };
    for (const Case& c : cases) {
        uint16_t list[5][7];
        std::memcpy(list, base, sizeof(list));
        list[c.band][c.slot] = 0xBEEF;
        EXPECT_EQ(Apply(FreqListPayload(list)), c.mask) << c.name;
        EXPECT_EQ(m_radio->m_awFreqList[c.band][c.slot], 0xBEEF) << c.name;  // the whole list is taken
        // Puts the base list back, so that the next case again differs in exactly one word.
        Apply(FreqListPayload(base));
    }
    EXPECT_EQ(Apply(FreqListPayload(base)), 0u);
}

// ---- PS and radio text ----------------------------------------------------------------------------

TEST_F(RadioDataTest, PsIsConvertedAndRaisesTheFrequencyBit) {
    EXPECT_EQ(Apply(PsPayload("PRICE $1")), 0x10u);
    EXPECT_EQ(m_radio->GetPS(), u"PRICE \u00A41");  // 0x24 is the currency sign
    EXPECT_EQ(Apply(PsPayload("PRICE $1")), 0u);
    // The name is unchanged here, so the bit comes from the programme type. The extra byte two
    // lines on is stored without raising a bit.
    EXPECT_EQ(Apply(PsPayload("PRICE $1", 10)), 0x10u);  // programme type alone
    EXPECT_EQ(m_radio->m_byPty, 10);
    EXPECT_EQ(Apply(PsPayload("PRICE $1", 10, 0, 0, 0x77)), 0u);
    EXPECT_EQ(m_radio->m_byPsExtra, 0x77);
}

TEST_F(RadioDataTest, PsTakesEightCharactersWhateverFollows) {
    // The 'X' is D10 and sits directly behind the name's eighth byte. It must not become a ninth
    // character; position 8 holds the terminator.
    Apply(PsPayload("ABCDEFGH", 0, 0, 'X'));
    EXPECT_EQ(m_radio->GetPS(), u"ABCDEFGH");
    EXPECT_EQ(m_radio->m_szPS[8], 0);
    Apply(PsPayload("AB\0DEFGH"));
    EXPECT_EQ(m_radio->GetPS(), u"AB");  // a zero byte ends the name
}

// Set 0 in a report means no change. Byte 0xC1 shows it: with 0 after 2 it still gives U+042F, and
// only a report with set 1 turns it into U+00C0.
TEST_F(RadioDataTest, CharacterSetOfThePsReportIsKeptUntilTheNextNonZeroOne) {
    Apply(PsPayload("\xC0\x20\x20\x20\x20\x20\x20\x20", 0, 2));
    EXPECT_EQ(m_radio->m_byRdsCharset, 2);
    EXPECT_EQ(m_radio->m_szPS[0], u'\u0404');
    Apply(PsPayload("\xC1\x20\x20\x20\x20\x20\x20\x20", 0, 0));
    EXPECT_EQ(m_radio->m_byRdsCharset, 2);
    EXPECT_EQ(m_radio->m_szPS[0], u'\u042F');
    // A radio-text payload has no character set of its own, so it is read with the one the last PS
    // report left behind.
    Apply(RadioTextPayload({0xE0}));
    EXPECT_EQ(m_radio->GetRadioText(), u"\u03A0");  // radio text uses the current set
    Apply(PsPayload("\xC1\x20\x20\x20\x20\x20\x20\x20", 0, 1));
    EXPECT_EQ(m_radio->m_szPS[0], u'\u00C0');
}

TEST_F(RadioDataTest, RadioTextRaisesItsBitAndKeepsItsLength) {
    // All 64 bytes are used and none is zero, so the end must come from the payload length. The
    // terminator then needs a 65th position.
    std::vector<uint8_t> full(64, 'r');
    EXPECT_EQ(Apply(RadioTextPayload(full)), 0x800u);
    EXPECT_EQ(m_radio->GetRadioRTLength(), 64);
    EXPECT_EQ(m_radio->GetRadioText(), std::u16string(64, u'r'));
    EXPECT_EQ(m_radio->m_szRadioText[64], 0);
    EXPECT_EQ(Apply(RadioTextPayload(full)), 0u);
    // The zero byte ends the text, so the 'x' behind it is ignored and the length is 2.
    EXPECT_EQ(Apply(RadioTextPayload({'H', 'i', 0, 'x'})), 0x800u);
    EXPECT_EQ(m_radio->GetRadioText(), u"Hi");
    EXPECT_EQ(m_radio->GetRadioRTLength(), 2);
}

TEST_F(RadioDataTest, UnknownKindIsIgnored) {
    // Read as a status report this would set band 1, which is why the band is checked to be still
    // 0 below.
    EXPECT_EQ(Apply({4, 1, 2, 3, 4, 5, 6, 7}), 0u);
    EXPECT_EQ(Apply({255, 1, 2, 3}), 0u);
    EXPECT_EQ(m_radio->m_byBand, 0);
    // Both handlers accept a null pointer and leave the change mask as it was.
    m_radio->RxDataHandler(nullptr);
    m_radio->RxRadioDBGinfo(nullptr);
    EXPECT_EQ(m_radio->m_dwChangeMask, 0u);
}

// ---- debug report ---------------------------------------------------------------------------------

TEST_F(RadioDataTest, DebugReportStoresTwelveItems) {
    // This report has no kind byte and goes through its own handler. Four single bytes come first,
    // then three words with the high byte first, unlike the other payloads, so 0x12, 0x34 gives
    // 0x1234. Five single bytes follow.
    const uint8_t report[15] = {1, 2, 3, 4, 0x12, 0x34, 0x56, 0x78, 0x9A, 0xBC, 11, 12, 13, 14, 15};
    m_radio->RxRadioDBGinfo(report);
    const RADIO_DEBUG_INFO& d = m_radio->m_DebugInfo;
    EXPECT_EQ(std::vector<int>(d.abyItem0, d.abyItem0 + 4), (std::vector<int>{1, 2, 3, 4}));
    EXPECT_EQ(std::vector<int>(d.awItem4, d.awItem4 + 3), (std::vector<int>{0x1234, 0x5678, 0x9ABC}));
    EXPECT_EQ(std::vector<int>(d.abyItem7, d.abyItem7 + 5), (std::vector<int>{11, 12, 13, 14, 15}));
    EXPECT_EQ(m_radio->m_dwChangeMask, 0x2000u);
}

// ---- conversion -----------------------------------------------------------------------------------

TEST_F(RadioDataTest, ConversionRespectsTheDestinationCapacity) {
    const uint8_t src[] = {'A', 'B', 'C', 'D', 'E', 'F', 'G', 'H'};
    char16_t dst[8];
    std::fill(std::begin(dst), std::end(dst), u'#');
    // The capacity counts the terminator, so 4 leaves room for three characters. With capacity 1
    // below, only the terminator is written.
    ASSERT_EQ(CRadioData::RdsInfoAsciiToUnicode(src, 8, dst, 4, 0), 1);
    EXPECT_EQ(std::u16string(dst), u"ABC");
    EXPECT_EQ(dst[4], u'#');  // nothing beyond the capacity

    std::fill(std::begin(dst), std::end(dst), u'#');
    ASSERT_EQ(CRadioData::RdsInfoAsciiToUnicode(src, 8, dst, 1, 0), 1);
    EXPECT_EQ(dst[0], 0);
    EXPECT_EQ(dst[1], u'#');

    ASSERT_EQ(CRadioData::RdsInfoAsciiToUnicode(src, 2, dst, 8, 0), 1);
    EXPECT_EQ(std::u16string(dst), u"AB");  // the source length limits too
}

TEST_F(RadioDataTest, ConversionRefusesMissingBuffers) {
    const uint8_t src[] = {'A'};
    char16_t dst[2] = {u'#', u'#'};
    EXPECT_EQ(CRadioData::RdsInfoAsciiToUnicode(nullptr, 1, dst, 2, 0), 0);
    EXPECT_EQ(CRadioData::RdsInfoAsciiToUnicode(src, 1, nullptr, 2, 0), 0);
    // Capacity 0 is refused as well, since not even a terminator would fit. The destination keeps
    // its '#'.
    EXPECT_EQ(CRadioData::RdsInfoAsciiToUnicode(src, 1, dst, 0, 0), 0);
    EXPECT_EQ(dst[0], u'#');
}

// ---- presets --------------------------------------------------------------------------------------

TEST_F(RadioDataTest, SaveRDSPSInfoStoresTheCurrentName) {
    TuneRdsStation(2, "STATION ");
    // The answer tells whether the names were saved, not whether the name was taken. The name is
    // in memory and the 0x40 bit is raised even so.
    EXPECT_EQ(m_radio->SaveRDSPSInfo(5), 0);  // stored, but there is no store to save it in
    EXPECT_EQ(m_radio->GetPresetName(2, 5), u"STATION ");
    EXPECT_EQ(m_radio->m_PresetNames[2][5].byStored, 1);
    EXPECT_EQ(m_radio->m_dwChangeMask & 0x40u, 0x40u);
}

TEST_F(RadioDataTest, SaveRDSPSInfoRefusals) {
    // A name is taken only for an index from 0 to 5, in one of the FM bands 0 to 2, with RDS on.
    // Each row breaks one of these conditions.
    struct Case {
        const char* name;
        uint8_t band;
        bool rdsOn;
        uint8_t index;
    } const cases[] = {
        {"index 6", 0, true, 6},   {"index 255", 1, true, 255}, {"AM band 3", 3, true, 0},
        {"AM band 4", 4, true, 1}, {"RDS off", 1, false, 0},
    };
    for (const Case& c : cases) {
        Fresh();
        ApplyStatus({.band = c.band, .rdsSwitch = uint8_t(c.rdsOn ? 0x10 : 0)});
        Apply(PsPayload("NAME    "));
        m_radio->m_dwChangeMask = 0;
        // Without a store even an accepted call answers 0, so the answer proves little here. The
        // unchanged names and the empty change mask are the real evidence of a refusal.
        const RADIO_PRESET_BLOCK before = m_radio->m_PresetNames;
        EXPECT_EQ(m_radio->SaveRDSPSInfo(c.index), 0) << c.name;
        EXPECT_EQ(std::memcmp(&before, &m_radio->m_PresetNames, sizeof(before)), 0) << c.name;
        EXPECT_EQ(m_radio->m_dwChangeMask, 0u) << c.name;
    }
}

TEST_F(RadioDataTest, ResetDataModes) {
    // Only modes 1 and 2 clear the names; 0, 3 and 255 leave everything as it is.
    for (uint8_t mode : {0, 1, 2, 3, 255}) {
        Fresh();
        TuneRdsStation(0, "RESET?  ");
        m_radio->SaveRDSPSInfo(1);
        m_radio->ResetData(mode);
        const bool cleared = mode == 1 || mode == 2;
        EXPECT_EQ(m_radio->GetPresetName(0, 1), cleared ? u"" : u"RESET?  ") << int(mode);
        EXPECT_EQ(m_radio->m_PresetNames[0][1].byStored, cleared ? 0 : 1) << int(mode);
        EXPECT_EQ(m_radio->GetPS(), u"RESET?  ") << int(mode);  // only the preset names go
    }
}

// Band 2 with index 5 is the last valid pair. One step beyond it in either direction gives an
// empty text instead of reading outside the table.
TEST_F(RadioDataTest, PresetNameOutsideTheFmPresetsIsEmpty) {
    TuneRdsStation(2, "LAST    ");
    m_radio->SaveRDSPSInfo(5);
    EXPECT_EQ(m_radio->GetPresetName(2, 5), u"LAST    ");
    EXPECT_EQ(m_radio->GetPresetName(3, 0), u"");
    EXPECT_EQ(m_radio->GetPresetName(2, 6), u"");
    EXPECT_EQ(m_radio->GetPresetName(255, 255), u"");
}

// ---- block 4 image --------------------------------------------------------------------------------

TEST(RadioPresetImageTest, ImageIsEighteenRecordsThenTwoReservedBytes) {
    RADIO_PRESET_BLOCK names{};
    names[1][2].byStored = 1;
    names[1][2].byReserved = 0x5A;
    const char16_t name[] = u"\u1234Bc";
    std::copy(std::begin(name), std::end(name), names[1][2].szName);
    names[2][5].byStored = 1;
    names[2][5].szName[8] = 0;
    // Position 7 is the last one a name can use and position 8 is its terminator, so this checks
    // the far end of the last record.
    names[2][5].szName[7] = 0xABCD;
    names.abyReserved[0] = 0x11;
    names.abyReserved[1] = 0x22;

    const CRadioData::PresetImage image = CRadioData::PresetNamesToImage(names);
    ASSERT_EQ(image.size(), 362u);
    // A record is 20 bytes: the stored byte, the reserved byte and nine characters of two bytes.
    // Band 1, index 2 is record 8 and starts at 160. Eighteen records end at 360, where the two
    // reserved bytes follow.
    const size_t record = (1 * 6 + 2) * 20;
    const std::vector<uint8_t> expected = {1, 0x5A, 0x34, 0x12, 'B', 0, 'c', 0, 0, 0};
    EXPECT_EQ(std::vector<uint8_t>(image.begin() + record, image.begin() + record + 10), expected);
    const size_t last = (2 * 6 + 5) * 20;
    EXPECT_EQ(image[last], 1);
    // The last record starts at 340. Its character 7 lies 2 + 14 bytes further on, low byte first.
    EXPECT_EQ(image[last + 2 + 14], 0xCD);
    EXPECT_EQ(image[last + 2 + 15], 0xAB);
    EXPECT_EQ(image[360], 0x11);
    EXPECT_EQ(image[361], 0x22);
    // Everything else is zero.
    size_t nonZero = 0;
    // Six bytes come from the first record (1, 0x5A, 0x34, 0x12, 'B', 'c'), three from the last
    // and two from the reserved pair, which makes 11. One more would mean a stray write.
    for (uint8_t b : image) nonZero += b != 0;
    EXPECT_EQ(nonZero, 11u);

    RADIO_PRESET_BLOCK back{};
    CRadioData::PresetNamesFromImage(image, back);
    EXPECT_EQ(std::memcmp(&back, &names, sizeof(names)), 0);
}

TEST(RadioPresetImageTest, LoadedNamesAreAlwaysTerminated) {
    CRadioData::PresetImage image;
    // Every character becomes 0x4141. Loading keeps the first eight and forces position 8 to zero,
    // so a name never runs into the next record. The two reserved bytes are taken as they are.
    image.fill(0x41);  // a damaged file: no terminator anywhere
    RADIO_PRESET_BLOCK names{};
    CRadioData::PresetNamesFromImage(image, names);
    for (const auto& band : names.aName)
        for (const RADIO_PRESET_NAME& record : band) {
            EXPECT_EQ(record.szName[8], 0);
            EXPECT_EQ(std::u16string(record.szName), std::u16string(8, u'\u4141'));
        }
    EXPECT_EQ(names.abyReserved[1], 0x41);
}

// ---- programme-type index, flags ------------------------------------------------------------------

TEST_F(RadioDataTest, PtyIndexFollowsTheRdsTableOnlyWhileRdsIsOn) {
    Apply(PsPayload("        ", 7));
    EXPECT_EQ(m_radio->m_byPtyIndex, 0);  // RDS off
    // The programme type 7 was kept while RDS was off, so switching RDS on must work out the index
    // again without a new PS report.
    ApplyStatus({.rdsSwitch = 0x10});
    EXPECT_EQ(m_radio->m_byPtyIndex, 7);
    Apply(PsPayload("        ", 29));
    EXPECT_EQ(m_radio->m_byPtyIndex, 29);
    // The RDS table ends at code 29, so 31 falls back to index 0, the entry "None".
    Apply(PsPayload("        ", 31));
    EXPECT_EQ(m_radio->m_byPtyIndex, 0);  // not an RDS code
    Apply(PsPayload("        ", 12));
    // Switching RDS off resets the index to 0 although the last programme type was 12.
    ApplyStatus({});
    EXPECT_EQ(m_radio->m_byPtyIndex, 0);  // RDS switched off
}

TEST_F(RadioDataTest, EachFlagAccessorReadsItsOwnBit) {
    using Accessor = BOOL (CRadioData::*)() const;
    // Names the status byte a flag lives in. Together with the bit number it identifies one
    // accessor.
    enum Byte { Tuner, RdsStatus, RdsSwitch, RdsInfo };
    struct Case {
        const char* name;
        Accessor accessor;
        Byte byte;
        int bit;
    } const cases[] = {
        {"SeekUp", &CRadioData::CheckSeekUpFlag, Tuner, 0},
        {"SeekDown", &CRadioData::CheckSeekDownFlag, Tuner, 1},
        {"PsSwitch", &CRadioData::CheckPsSwitchFlag, Tuner, 2},
        {"AsSwitch", &CRadioData::CheckAsSwitchFlag, Tuner, 3},
        {"StereoSwitch", &CRadioData::CheckStereoSwitchFlag, Tuner, 4},
        {"LocalSwitch", &CRadioData::CheckLocalSwitchFlag, Tuner, 5},
        {"AFSwitch", &CRadioData::CheckAFSwitchFlag, RdsStatus, 0},
        {"RdsTAInfo", &CRadioData::CheckRdsTAInfoFlag, RdsStatus, 1},
        {"TASwitch", &CRadioData::CheckTASwitchFlag, RdsStatus, 3},
        {"RDSStation", &CRadioData::CheckRDSStationFlag, RdsStatus, 4},
        {"RBDSSwitch", &CRadioData::CheckRBDSSwitchFlag, RdsStatus, 5},
        {"EWSSwitch", &CRadioData::CheckEWSSwitchFlag, RdsStatus, 6},
        {"TPSwitch", &CRadioData::CheckTPSwitchFlag, RdsStatus, 7},
        {"AFBlink", &CRadioData::CheckAFBlinkFlag, RdsSwitch, 0},
        {"PTYBlink", &CRadioData::CheckPTYBlinkFlag, RdsSwitch, 2},
        {"TABlink", &CRadioData::CheckTABlinkFlag, RdsSwitch, 3},
        {"RDSSwitch", &CRadioData::CheckRDSSwitchFlag, RdsSwitch, 4},
        {"CTSwitch", &CRadioData::CheckCTSwitchFlag, RdsSwitch, 5},
        {"EONSwitch", &CRadioData::CheckEONSwitchFlag, RdsSwitch, 6},
        {"REGSwitch", &CRadioData::CheckREGSwitchFlag, RdsSwitch, 7},
        {"PSSwitch", &CRadioData::CheckPSSwitchFlag, RdsInfo, 0},
        {"EONInfo", &CRadioData::CheckEONInfoFlag, RdsInfo, 1},
    };
    // Each bit in turn, from the status report; every accessor but the bit's own must answer 0.
    for (Byte byte : {Tuner, RdsStatus, RdsSwitch, RdsInfo})
        for (int bit = 0; bit < 8; ++bit) {
            const uint8_t value = uint8_t(1 << bit);
            // Each report carries a single bit and zeros elsewhere, so the bit of the round before
            // is cleared again.
            ApplyStatus({.tuner = byte == Tuner ? value : uint8_t(0),
                         .rdsStatus = byte == RdsStatus ? value : uint8_t(0),
                         .rdsSwitch = byte == RdsSwitch ? value : uint8_t(0),
                         .rdsInfo = byte == RdsInfo ? value : uint8_t(0)});
            for (const Case& c : cases) {
                // Some bits have no accessor in the table, such as bit 2 of the RDS status or bit
                // 1 of the RDS switch. For those every accessor has to answer 0.
                const bool expected = c.byte == byte && c.bit == bit;
                // The answer is compared with zero first, as a flag may be returned as its bit
                // value and not as 1.
                EXPECT_EQ(((*m_radio).*c.accessor)() != 0, expected)
                    << c.name << " byte " << byte << " bit " << bit;
            }
        }
}

// ---- concurrency ----------------------------------------------------------------------------------

TEST_F(RadioDataTest, TextCopiesAreNeverTorn) {
    // The tick rewrites the PS and radio text while the view takes copies.
    std::atomic<bool> stop{false};
    std::thread tick([&] {
        std::array<uint8_t, kQueueSlotSize> a{}, b{};
        // The two names differ in letters and in length. A copy taken in the middle of a rewrite
        // would show as a mixture such as "BBBBAAAA", which matches neither.
        const std::vector<uint8_t> psA = PsPayload("AAAAAAAA"), psB = PsPayload("BBBB\0\0\0\0");
        std::copy(psA.begin(), psA.end(), a.begin());
        std::copy(psB.begin(), psB.end(), b.begin());
        while (!stop) {
            m_radio->RxDataHandler(a.data());
            m_radio->RxDataHandler(b.data());
        }
    });
    for (int i = 0; i < 20000; ++i) {
        const std::u16string ps = m_radio->GetPS();
        // An empty name is allowed because the first copies may be taken before the other thread
        // has delivered anything.
        ASSERT_TRUE(ps.empty() || ps == u"AAAAAAAA" || ps == u"BBBB") << i;
    }
    // The thread uses stop and m_radio by reference, so it has to end before the test returns and
    // these are destroyed.
    stop = true;
    tick.join();
}

}  // namespace
