/*
 * Checks how the settings block is turned into the bytes exchanged with the MCU and back. Settings
 * go out in ten numbered groups through PackGroup and come back in one long answer with the group
 * bytes in another order; the kAnswer table ties the two together, so a test can build an answer
 * from packed groups and compare what returns. Other tests cover the cutting of values by Store,
 * the device status in both directions and the equaliser layouts. Most tests start from an
 * all-zero block and set one thing, so that a bit landing in the wrong place is seen.
 */
#include "protocol/mcu/settings_layout.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace {

using settings_layout::PackGroup;

// memset clears padding as well as members, which the whole-block memcmp in the store test relies
// on.
SYSTEM_SETTINGS Zero() {
    SYSTEM_SETTINGS s;
    std::memset(&s, 0, sizeof s);
    return s;
}

// Cuts the buffer to the length PackGroup returns, so that comparing two results checks the number
// of bytes as well as their values.
std::vector<uint8_t> Group(const SYSTEM_SETTINGS& s, uint8_t group) {
    uint8_t out[settings_layout::kMaxGroupBytes] = {};
    const size_t n = PackGroup(s, group, out);
    return {out, out + n};
}

TEST(SettingsLayoutTest, GroupLengthsMatchTheFrameLengths) {
    // LEN of command 24 per group: the group number, its bytes and two.
    const size_t kLen[kSettingGroupCount] = {18, 8, 11, 10, 5, 9, 6, 6, 10, 4};
    for (uint8_t g = 0; g < kSettingGroupCount; ++g) {
        // Group 0, for example, has 15 bytes, and 15 + 3 is the LEN of 18.
        EXPECT_EQ(settings_layout::GroupByteCount(g) + 3, kLen[g]) << "group " << int(g);
    }
    // Groups run from 0 to 9; 10 is the first number past them and has to give no bytes instead of
    // reading beyond a table.
    EXPECT_EQ(settings_layout::GroupByteCount(10), 0u);
    uint8_t out[settings_layout::kMaxGroupBytes] = {};
    EXPECT_EQ(PackGroup(Zero(), 10, out), 0u);
}

// The expected bytes are those of the whole group, so the bits of fields that set does not touch
// must come out as zero.
struct PackCase {
    const char* name;
    std::function<void(SYSTEM_SETTINGS&)> set;
    uint8_t group;
    std::vector<uint8_t> bytes;
};

TEST(SettingsLayoutTest, GroupsPackTheirFieldsBitByBit) {
    const PackCase cases[] = {
        {"screen-off delay and general bit 3",
         [](SYSTEM_SETTINGS& s) {
             // The delay takes bits 3 and 4 of B1, so 2 becomes 0x10; general bit 3 becomes bit 7,
             // 0x80. Together they make 0x90.
             s.byScreenOffDelay = 2;
             s.dwGeneralFlags = 1u << 3;
         },
         3,
         {0x90, 0, 0, 0, 0, 0, 0}},
        {"group 3 remaining bits",
         [](SYSTEM_SETTINGS& s) {
             s.dwTimeFlags = 1;  // B1 bit 0
             // The flags are spread over three bytes. Bits 5 to 12 fill B4 and give 0xFF; of bits
             // 0, 1, 2 and 4, three go to B1 and one becomes the top bit of B3, above the seven
             // bits of byUIColor: 0x80 | 0x11 is 0x91.
             s.dwGeneralFlags = 0x3u | 1u << 4 | 1u << 2 | 0x1Fu << 6 | 1u << 5 | 3u << 11;
             s.dwCameraOptions = 1;  // B1 bit 5
             s.byFactoryItem1 = 0x5A;
             s.byUIColor = 0x11;
             s.wAntiTheftPassword = 0x1234;
             s.byAntiTheftFailCount = 7;
         },
         3,
         {0x67, 0x5A, 0x91, 0xFF, 0x12, 0x34, 0x07}},
        {"languages high byte first, flags spread",
         [](SYSTEM_SETTINGS& s) {
             s.wOsdLanguage = 0x656E;
             s.wLanguageItem3 = 0x7A68;
             // The four flags go to three bytes. Two are the low bits of B9, below item 1 and item
             // 2: 6 << 5 | 5 << 2 | 3 is 0xD7. One is the top bit of B10, above the rating: 0x80 |
             // 0x23 is 0xA3. The last makes B15 equal to 1.
             s.wGroup0Flags = 0xF;
             s.byGroup0Item1 = 5;
             s.byGroup0Item2 = 6;
             s.byRatingLevel = 0x23;
             s.abyParentalPassword[0] = 0x12;
             s.abyParentalPassword[2] = 0x56;
             s.bySystemNumber = 9;
         },
         0,
         {0x65, 0x6E, 0, 0, 0, 0, 0x7A, 0x68, 0xD7, 0xA3, 0x12, 0, 0x56, 9, 1}},
        {"bluetooth page",
         [](SYSTEM_SETTINGS& s) {
             s.wBTSettings = 0xFF;  // only bits 0 to 5 travel
             s.abyBTPairCode[1] = 0x34;
             s.byBTItem5 = 2;
         },
         1,
         {0x3F, 0, 0x34, 0, 2}},
        {"clock and time flags",
         [](SYSTEM_SETTINGS& s) {
             s.byHour = 23;
             s.byMinute = 59;
             // 2024 is 0x07E8 and travels high byte first, as 0x07 and 0xE8.
             s.wYear = 2024;
             s.byMonth = 2;
             s.byDay = 29;
             s.dwTimeFlags = 0x1E;  // bits 1 to 4; bit 0 belongs to group 3
             s.byTimeItem2 = 1;
         },
         2,
         {23, 59, 0x07, 0xE8, 2, 29, 0x0F, 1}},
        {"factory items",
         [](SYSTEM_SETTINGS& s) {
             // Three fields share B1: 6 << 5 | 2 << 3 | 5 is 0xD5. The value of each fits its
             // width of three, two and three bits.
             s.wFactoryOptions = 5;
             s.dwFactoryOptions = 2;
             s.byAutoDimMode = 6;
             s.byGeneralItem13 = 0x42;
         },
         4,
         {0xD5, 0x42}},
        {"tuner",
         [](SYSTEM_SETTINGS& s) {
             // B1 holds byRadioItem0 in the high half and the area in the low half, giving 0xA3.
             // In B6 the tuner flag is bit 0 with byRadioItem1 above it: 5 << 1 | 1 is 0x0B.
             s.byRadioArea = 3;
             s.byRadioItem0 = 0xA;
             s.abyRadioNumber[3] = 0x99;
             s.byTunerFlags = 1;
             s.byRadioItem1 = 5;
         },
         5,
         {0xA3, 0, 0, 0, 0x99, 0x0B}},
        {"rds",
         [](SYSTEM_SETTINGS& s) {
             s.byRadioItem2 = 1;
             // Bits 1 to 5 of the options move up by one to make room for the two bits of
             // byRadioItem2: 0x3E << 1 | 1 is 0x7D.
             s.byRdsOptions = 0x3E;
             s.byTaVolume = 20;
             s.byAfLevel = 3;
         },
         6,
         {0x7D, 20, 3}},
        {"video, sound and other",
         [](SYSTEM_SETTINGS& s) {
             s.byVideoItem1 = 2;
             s.dwVideoOptions = 7;
             s.dwCameraOptions = 0x1E;  // bit 2 in B1, bit 1 in B2, bits 3-4 in B3
             s.dwAudioOptions = 0xF;
             // Bits 3 to 5 of B2, so 4 gives 0x20. The four audio bits and one camera bit fill the
             // other five places, 0xC7, which makes 0xE7.
             s.bySoundItem1 = 4;
             // The low half of B3; the 0x70 above it comes from bySoundItem12 and the two camera
             // bits.
             s.dwOtherOptions = 9;
             s.bySoundItem12 = 1;
         },
         7,
         {0x3E, 0xE7, 0x79}},
        {"picture",
         [](SYSTEM_SETTINGS& s) {
             // Rising values, one byte each, so the result shows the order of the fields.
             s.byVideoBrightness = 1;
             s.byVideoContrast = 2;
             s.byVideoSaturation = 3;
             s.byVideoItem4 = 4;
             s.byVideoItem5 = 5;
             s.byDimmerDay = 6;
             s.byDimmerNight = 7;
         },
         8,
         {1, 2, 3, 4, 5, 6, 7}},
        {"navigation voice", [](SYSTEM_SETTINGS& s) { s.dwVolumeOptions = 0xE; }, 9, {0x13}},
    };
    for (const PackCase& c : cases) {
        SYSTEM_SETTINGS s = Zero();
        c.set(s);
        EXPECT_EQ(Group(s, c.group), c.bytes) << c.name;
    }
}

// Where the settings answer carries each group byte, and which bits of it are taken back.
struct AnswerByte {
    uint8_t group;
    uint8_t b;  // B1 = 1
    uint8_t d;
    // Mask of the bits that survive unpacking and packing again when the answer byte is 0xFF.
    uint8_t taken;
};
// One row for each answer byte, in the order of d. The groups are not contiguous: group 3, for
// example, has B1 at D0 but B2 at D44. A change of the answer layout has to be made here too,
// since the round trip test builds its answer from this table.
constexpr AnswerByte kAnswer[] = {
    {3, 1, 0, 0xFF},   {4, 1, 1, 0xFF},   {5, 1, 2, 0xFF},   {5, 2, 3, 0xFF},   {5, 3, 4, 0xFF},
    {5, 4, 5, 0xFF},   {5, 5, 6, 0xFF},   {5, 6, 7, 0x07},   {6, 1, 8, 0x7F},   {6, 2, 9, 0xFF},
    {6, 3, 10, 0xFF},  {7, 1, 11, 0x37},  {7, 2, 12, 0xFF},  {8, 1, 13, 0xFF},  {8, 2, 14, 0xFF},
    {8, 3, 15, 0xFF},  {8, 4, 16, 0xFF},  {8, 5, 17, 0xFF},  {1, 1, 18, 0x3F},  {1, 2, 19, 0xFF},
    {1, 3, 20, 0xFF},  {1, 4, 21, 0xFF},  {1, 5, 22, 0xFF},  {2, 1, 23, 0xFF},  {2, 2, 24, 0xFF},
    {2, 3, 25, 0xFF},  {2, 4, 26, 0xFF},  {2, 5, 27, 0xFF},  {2, 6, 28, 0xFF},  {0, 1, 29, 0xFF},
    {0, 2, 30, 0xFF},  {0, 3, 31, 0xFF},  {0, 4, 32, 0xFF},  {0, 5, 33, 0xFF},  {0, 6, 34, 0xFF},
    {0, 7, 35, 0xFF},  {0, 8, 36, 0xFF},  {0, 9, 37, 0xFF},  {0, 10, 38, 0xFF}, {0, 11, 39, 0xFF},
    {0, 12, 40, 0xFF}, {0, 13, 41, 0xFF}, {0, 14, 42, 0xFF}, {0, 15, 43, 0x01}, {3, 2, 44, 0xFF},
    {3, 3, 45, 0xFF},  {4, 2, 46, 0xFF},  {3, 4, 47, 0xFF},  {7, 3, 48, 0x7F},  {2, 7, 49, 0x0F},
    {2, 8, 50, 0xFF},  {9, 1, 51, 0x1B},  {3, 5, 52, 0xFF},  {3, 6, 53, 0xFF},  {3, 7, 54, 0xFF},
    {8, 6, 55, 0xFF},  {8, 7, 56, 0xFF},
};
// A byte added to the answer without a row here stops the build.
static_assert(std::size(kAnswer) == settings_layout::kSettingsAnswerBytes);

// Sets one answer byte to 0xFF at a time, unpacks it and packs all ten groups again; just the byte
// named by the table may be non-zero. D7, for example, leaves two bits of byRadioItem1 and the
// tuner flag, 3 << 1 | 1, hence the mask 0x07.
TEST(SettingsLayoutTest, EverySettingsAnswerByteLandsInItsGroupByte) {
    for (const AnswerByte& a : kAnswer) {
        uint8_t answer[settings_layout::kSettingsAnswerBytes] = {};
        answer[a.d] = 0xFF;
        SYSTEM_SETTINGS s = Zero();
        settings_layout::UnpackSettingsAnswer(s, answer, true);
        for (uint8_t g = 0; g < kSettingGroupCount; ++g) {
            std::vector<uint8_t> want(settings_layout::GroupByteCount(g), 0);
            // b counts from 1 and the vector from 0.
            if (g == a.group) want[a.b - 1] = a.taken;
            EXPECT_EQ(Group(s, g), want) << "D" << int(a.d) << " group " << int(g);
        }
    }
}

// An answer byte of 0xFF cannot tell a test for any bit from a test for bit 0, nor show which bit
// was dropped, so these bytes get chosen patterns. In D7, 0x0E >> 1 is 7, of which two bits
// remain, giving 3.
TEST(SettingsLayoutTest, SettingsAnswerReadsTheQuirkyFieldsTheirOwnWay) {
    uint8_t answer[settings_layout::kSettingsAnswerBytes] = {};
    answer[7] = 0x0E;   // group 5 B6: byRadioItem1 sent as bits 1-3, read as bits 1-2
    answer[11] = 0x08;  // group 7 B1 bit 3 is not read
    answer[43] = 0x80;  // group 0 B15: any non-zero value sets wGroup0Flags bit 3
    SYSTEM_SETTINGS s = Zero();
    settings_layout::UnpackSettingsAnswer(s, answer, true);
    EXPECT_EQ(s.byRadioItem1, 3);
    EXPECT_EQ(s.dwVideoOptions, 0u);
    EXPECT_EQ(s.wGroup0Flags, 1u << 3);
}

TEST(SettingsLayoutTest, SettingsAnswerWithoutClockLeavesTheClock) {
    uint8_t answer[settings_layout::kSettingsAnswerBytes] = {};
    // D23 to D28 are group 2 B1 to B6: hour, minute, the two year bytes, month and day.
    for (uint8_t i = 23; i <= 28; ++i) answer[i] = 7;
    answer[49] = 0x03;  // group 2 B7 is taken in both answers
    SYSTEM_SETTINGS s = Zero();
    s.wYear = 2020;
    settings_layout::UnpackSettingsAnswer(s, answer, false);
    EXPECT_EQ(s.wYear, 2020);
    EXPECT_EQ(s.byHour, 0);
    EXPECT_EQ(s.byDay, 0);
    // The two low bits of B7 are time flag bits 3 and 4. They arrive although the clock was left
    // out, because the last argument governs only the clock bytes.
    EXPECT_EQ(s.dwTimeFlags, 3u << 3);
    // The same answer on the same block, now with the clock, replaces the year 2020; both year
    // bytes are 7, hence 0x0707.
    settings_layout::UnpackSettingsAnswer(s, answer, true);
    EXPECT_EQ(s.wYear, 0x0707);
    EXPECT_EQ(s.byHour, 7);
    EXPECT_EQ(s.byDay, 7);
}

// A field, stored through the one store.
struct StoreCase {
    const char* name;
    std::function<void(SYSTEM_SETTINGS&, uint32_t)> store;
    std::function<uint32_t(const SYSTEM_SETTINGS&)> read;
    uint32_t value;
    uint32_t kept;
};

// Fields of different types go into one list: the member pointer is captured in both lambdas, so
// storing and reading concern the same field, and the value is widened to uint32_t for comparison.
template <typename T>
StoreCase Case(const char* name, T SYSTEM_SETTINGS::*member, uint32_t value, uint32_t kept) {
    return {name, [member](SYSTEM_SETTINGS& s, uint32_t v) { settings_layout::Store(s, member, v); },
            [member](const SYSTEM_SETTINGS& s) { return static_cast<uint32_t>(s.*member); }, value, kept};
}

// The widths of the settings block: what each narrow field keeps of all ones.
std::vector<StoreCase> StoreCases() {
    using S = SYSTEM_SETTINGS;
    // kept is a mask and not always a plain width: byRdsOptions loses bit 0 as well as bits 6 and
    // 7, so 0xFF becomes 0x3E. For the full-width fields only the type cuts, as with 0x12345,
    // which becomes 0x2345 in 16 bits.
    return {
        Case("wGroup0Flags", &S::wGroup0Flags, 0xFFFF, 0x0F),
        Case("byGroup0Item1", &S::byGroup0Item1, 0xFF, 0x07),
        Case("byGroup0Item2", &S::byGroup0Item2, 0xFF, 0x07),
        Case("byRatingLevel", &S::byRatingLevel, 0xFF, 0x7F),
        Case("wBTSettings", &S::wBTSettings, 0xFFFF, 0x3F),
        Case("dwGeneralFlags", &S::dwGeneralFlags, 0xFFFFFFFF, 0x1FFF),
        Case("byScreenOffDelay", &S::byScreenOffDelay, 0xFF, 0x03),
        Case("byAutoDimMode", &S::byAutoDimMode, 0xFF, 0x07),
        Case("byUIColor", &S::byUIColor, 0xFF, 0x7F),
        Case("dwTimeFlags", &S::dwTimeFlags, 0xFFFFFFFF, 0x1F),
        Case("dwAudioOptions", &S::dwAudioOptions, 0xFFFFFFFF, 0x0F),
        Case("bySoundItem1", &S::bySoundItem1, 0xFF, 0x07),
        Case("bySoundItem12", &S::bySoundItem12, 0xFF, 0x01),
        Case("wFactoryOptions", &S::wFactoryOptions, 0xFFFF, 0x07),
        Case("byTunerFlags", &S::byTunerFlags, 0xFF, 0x01),
        Case("byRadioArea", &S::byRadioArea, 0xFF, 0x0F),
        Case("byRadioItem0", &S::byRadioItem0, 0xFF, 0x0F),
        Case("byRadioItem1", &S::byRadioItem1, 0xFF, 0x03),
        Case("byRdsOptions", &S::byRdsOptions, 0xFF, 0x3E),
        Case("byRadioItem2", &S::byRadioItem2, 0xFF, 0x03),
        Case("dwVideoOptions", &S::dwVideoOptions, 0xFFFFFFFF, 0x07),
        Case("byVideoItem1", &S::byVideoItem1, 0xFF, 0x03),
        Case("dwCameraOptions", &S::dwCameraOptions, 0xFFFFFFFF, 0x1F),
        Case("dwOtherOptions", &S::dwOtherOptions, 0xFFFFFFFF, 0x0F),
        Case("dwVolumeOptions", &S::dwVolumeOptions, 0xFFFFFFFF, 0x1F),  // bit 4 is the program's
        Case("dwFactoryOptions", &S::dwFactoryOptions, 0xFFFFFFFF, 0x03),
        // Fields of full width keep their bytes.
        Case("byTaVolume", &S::byTaVolume, 0x1FF, 0xFF),
        Case("wAntiTheftPassword", &S::wAntiTheftPassword, 0x12345, 0x2345),
        Case("wOsdLanguage", &S::wOsdLanguage, 0x656E, 0x656E),
    };
}

TEST(SettingsLayoutTest, StoreCutsEachFieldToItsWidth) {
    for (const StoreCase& c : StoreCases()) {
        SYSTEM_SETTINGS s = Zero();
        c.store(s, c.value);
        EXPECT_EQ(c.read(s), c.kept) << c.name;
        // Nothing beside the field changes: storing 0 afterwards leaves the block as it was.
        SYSTEM_SETTINGS other = Zero();
        c.store(other, c.value);
        // Clears the field itself again. Had the first store spilled a bit into a neighbour, that
        // bit would still be there and the comparison with the zero block would fail.
        c.store(other, 0);
        const SYSTEM_SETTINGS zero = Zero();
        EXPECT_EQ(std::memcmp(&other, &zero, sizeof other), 0) << c.name;
    }
}

// The settings answer that carries the groups as PackGroup writes them.
std::vector<uint8_t> AnswerOf(const SYSTEM_SETTINGS& s) {
    // Each position is filled, because kAnswer has a row for each index. The group is packed anew
    // for each byte, which costs time but keeps the table the only description of the order.
    std::vector<uint8_t> answer(settings_layout::kSettingsAnswerBytes);
    for (const AnswerByte& a : kAnswer) answer[a.d] = Group(s, a.group)[a.b - 1];
    return answer;
}

// Follows each value the whole way: Store cuts it, PackGroup writes it, the answer carries it and
// UnpackSettingsAnswer reads it into an empty block. A field whose width differs between Store and
// the packing loses or gains bits here.
TEST(SettingsLayoutTest, WhatIsStoredIsWhatTheMcuGetsAndGivesBack) {
    for (const StoreCase& c : StoreCases()) {
        SYSTEM_SETTINGS sent = Zero();
        c.store(sent, c.value);
        SYSTEM_SETTINGS back = Zero();
        // The temporary vector lives until the end of this statement, so its data pointer is valid
        // for the call but must not be kept.
        settings_layout::UnpackSettingsAnswer(back, AnswerOf(sent).data(), true);
        // Starts from what Store kept and drops the bits that do not return: 0x07 becomes 0x05 for
        // dwVideoOptions and 0x1F becomes 0x0F for dwVolumeOptions. The names must match those in
        // StoreCases, or the exception is not applied.
        uint32_t travels = c.kept;
        if (std::string(c.name) == "dwVideoOptions") travels &= ~(1u << 1);   // read as a complement
        if (std::string(c.name) == "dwVolumeOptions") travels &= ~(1u << 4);  // the program's bit
        EXPECT_EQ(c.read(back), travels) << c.name;
    }
}

// The new value replaces the old one and is not merged with it: 0xFF before and 0x0E received give
// 3. Only bits 1 and 2 count, so 0x08 gives 0, and 0xF5 gives (0xF5 >> 1) & 3, which is 2, with
// the tuner flag taken from bit 0.
TEST(SettingsLayoutTest, RadioItem1TakesTwoBitsOnReceiptAndNothingElse) {
    const struct {
        uint8_t before;
        uint8_t b6;
        uint8_t after;
    } cases[] = {{0x07, 0x00, 0}, {0xFF, 0x0E, 3}, {0x04, 0x02, 1}, {0x00, 0x08, 0}, {0x00, 0xF5, 2}};
    for (const auto& c : cases) {
        uint8_t answer[settings_layout::kSettingsAnswerBytes] = {};
        answer[7] = c.b6;  // group 5 B6
        SYSTEM_SETTINGS s = Zero();
        // Assigned directly, without Store, so that the field can hold more than its two bits
        // beforehand.
        s.byRadioItem1 = c.before;  // whatever the block held
        settings_layout::UnpackSettingsAnswer(s, answer, true);
        EXPECT_EQ(s.byRadioItem1, c.after) << "before " << int(c.before) << " B6 " << int(c.b6);
        EXPECT_EQ(s.byTunerFlags, c.b6 & 1);
    }
}

// d is the index of the data byte and bit the position in it.
struct DeviceBit {
    uint8_t d;
    uint8_t bit;
    uint8_t status;  // bit of dwDeviceStatus
};

// The positions follow no single shift, so each is tried alone: bit 4 of D0, for example, must
// give 1u << 3. Comparing the whole status word also shows that no second bit is set.
TEST(SettingsLayoutTest, DeviceStatusBitsMapToTheirStatusBits) {
    const DeviceBit cases[] = {
        {0, 0, 0},   {0, 1, 1},   {0, 4, 3},   {0, 7, 4},   {0, 5, 5},   {1, 0, 6},   {1, 1, 7},  {1, 2, 8},
        {1, 3, 9},   {2, 0, 10},  {0, 6, 18},  {0, 2, 19},  {0, 3, 20},  {1, 4, 21},  {1, 5, 22}, {1, 7, 23},
        {17, 0, 24}, {17, 1, 25}, {17, 2, 26}, {17, 4, 27}, {17, 5, 28}, {17, 6, 29},
    };
    for (const DeviceBit& c : cases) {
        uint8_t data[settings_layout::kDeviceStatusBytes] = {};
        data[c.d] = static_cast<uint8_t>(1u << c.bit);
        SYSTEM_SETTINGS s = Zero();
        settings_layout::UnpackDeviceStatus(s, data);
        EXPECT_EQ(s.dwDeviceStatus, 1u << c.status) << "D" << int(c.d) << " bit " << int(c.bit);
    }
    // Unused bits carry nothing, and set bits are cleared again by the next answer.
    uint8_t data[settings_layout::kDeviceStatusBytes] = {};
    // Bit 6 of D1 and bits 3 and 7 of D17 have no row in the table above.
    data[1] = 0x40;
    data[17] = 0x88;
    SYSTEM_SETTINGS s = Zero();
    // Status bit 6 comes from D1 bit 0, which is 0 in this answer, so the old bit has to go.
    s.dwDeviceStatus = 1u << 6;
    settings_layout::UnpackDeviceStatus(s, data);
    EXPECT_EQ(s.dwDeviceStatus, 0u);
}

TEST(SettingsLayoutTest, DeviceStatusCarriesTheClockHighByteFirst) {
    // D3 to D8 hold hour, minute, year high, year low, month and day; 0x07E9 is 2025. The bytes
    // after them are zero.
    const uint8_t data[settings_layout::kDeviceStatusBytes] = {0, 0, 0, 12, 34, 0x07, 0xE9, 6, 30};
    SYSTEM_SETTINGS s = Zero();
    settings_layout::UnpackDeviceStatus(s, data);
    EXPECT_EQ(s.byHour, 12);
    EXPECT_EQ(s.byMinute, 34);
    EXPECT_EQ(s.wYear, 2025);
    EXPECT_EQ(s.byMonth, 6);
    EXPECT_EQ(s.byDay, 30);
}

// The opposite direction: a bit of one of the two status words and the report byte and value it
// should produce.
struct ReportBit {
    bool sys;  // dwSysStatus, else dwMpuStatus
    uint8_t bit;
    uint8_t d;
    uint8_t value;
};

TEST(SettingsLayoutTest, DeviceStatusReportCarriesEachStateBit) {
    const ReportBit cases[] = {
        {false, 2, 0, 0x01},  {false, 4, 0, 0x02},  {false, 8, 0, 0x04},  {false, 30, 0, 0x20},
        {false, 3, 1, 0x01},  {false, 6, 1, 0x02},  {false, 7, 1, 0x04},  {true, 6, 1, 0x08},
        {true, 4, 1, 0x10},   {false, 21, 1, 0x20}, {false, 19, 2, 0x01}, {false, 20, 2, 0x02},
        {true, 2, 2, 0x04},   {false, 22, 2, 0x08}, {false, 23, 2, 0x10}, {false, 18, 2, 0x20},
        {false, 25, 2, 0x80}, {false, 26, 3, 0x01}, {false, 27, 3, 0x02}, {false, 28, 3, 0x04},
    };
    for (const ReportBit& c : cases) {
        SYSTEM_SETTINGS s = Zero();
        (c.sys ? s.dwSysStatus : s.dwMpuStatus) = 1u << c.bit;
        // Left unset on purpose of the check: PackDeviceStatusReport has to write the zero bytes
        // too, and not only add bits.
        uint8_t out[settings_layout::kDeviceReportBytes];
        settings_layout::PackDeviceStatusReport(s, out);
        for (uint8_t d = 0; d < 4; ++d) {
            EXPECT_EQ(out[d], d == c.d ? c.value : 0) << (c.sys ? "sys" : "mpu") << " bit " << int(c.bit);
        }
    }
    SYSTEM_SETTINGS s = Zero();
    s.dwMpuStatus = kMpuConstructed | kMpuStorageCard | (kDeviceKindUsb << kMpuFrontKindShift);
    uint8_t out[settings_layout::kDeviceReportBytes];
    settings_layout::PackDeviceStatusReport(s, out);
    // 0x21 is bits 0 and 5 of D0, which the table above ties to dwMpuStatus bits 2 and 30.
    EXPECT_EQ(out[0], 0x21);
    // Status bits 26 to 28 are the low three bits of D3, so the front device kind arrives there as
    // a plain number.
    EXPECT_EQ(out[3], 1);
}

TEST(SettingsLayoutTest, EqLayoutsByProcessorType) {
    const auto t0 = settings_layout::EqLayout(0);
    // ASSERT ends the test on a wrong size, since the loop below would otherwise index past the
    // end.
    ASSERT_EQ(t0.size(), 24u);
    for (size_t k = 0; k < 8; ++k) {
        // Eight runs of three positions, each run 13 after the one before: 3, 7, 11, then 16, 20,
        // 24, and finally 94, 98, 102.
        EXPECT_EQ(t0[3 * k], 3 + 13 * k);
        EXPECT_EQ(t0[3 * k + 1], 7 + 13 * k);
        EXPECT_EQ(t0[3 * k + 2], 11 + 13 * k);
    }
    EXPECT_EQ(settings_layout::EqLayout(1).size(), 12u);
    const auto t2 = settings_layout::EqLayout(2);
    // Has to hold before back() is called, which is undefined on an empty result.
    ASSERT_EQ(t2.size(), 18u);
    EXPECT_EQ(t2.back(), 125);
    // A type without a layout gives an empty result, so a caller that loops over it does nothing.
    EXPECT_TRUE(settings_layout::EqLayout(3).empty());
    EXPECT_EQ(settings_layout::FilterByteCount(0), 0u);
    EXPECT_EQ(settings_layout::FilterByteCount(1), 3u);
    EXPECT_EQ(settings_layout::FilterByteCount(2), 10u);
}

}  // namespace
