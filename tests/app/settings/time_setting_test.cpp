/*
 * Tests the TimeSetting script calls for the option items, the hour format, the date and the clock
 * time. A setter is judged by its answer, by the fields it leaves in Settings() and by the command
 * 24 request that Take hands back. Group 2 requests carry hour, minute, the year high byte first,
 * month, day, a byte of option bits and the byte of item 2; group 3 carries the format and item 4.
 * A refused date or time answers 0 and changes nothing, while a wrong argument count gives no
 * value at all.
 */
#include <gtest/gtest.h>

#include <vector>

#include "tests/app/settings/settings_page_fixture.h"

namespace {

using namespace settings_test;

class TimeSettingTest : public SettingsPageTest {
protected:
    std::optional<int32_t> T(const char16_t* method, std::vector<ScriptValue> args = {}) {
        return Call(u"TimeSetting", method, std::move(args));
    }
    // Writes the fields directly, so nothing is checked or sent, and the day of the week keeps its
    // former value.
    void SetClock(uint16_t year, uint8_t month, uint8_t day, uint8_t hour, uint8_t minute) {
        Settings().wYear = year;
        Settings().byMonth = month;
        Settings().byDay = day;
        Settings().byHour = hour;
        Settings().byMinute = minute;
    }
};

// Puts the group number in front of the payload. The vector is taken by value, so the insertion
// changes a copy.
std::vector<uint8_t> Group(uint8_t n, std::vector<uint8_t> bytes) {
    bytes.insert(bytes.begin(), n);
    return bytes;
}

TEST_F(TimeSettingTest, OptionsStoreTheirBitsAndSendTheirGroup) {
    // The stored bit and the sent bit differ. Item 1 with 7 is cut to 3, stored as 3 << 1 = 0x06
    // and sent as 3 << 2 = 0x0C; item 0 is stored in bit 3 and sent as 0x01. Item 9 is not an
    // option, yet the setter answers 1 and sends group 2 with no option bit set.
    const struct {
        const char* what;
        // The inverted format case needs bit 0 set beforehand, otherwise clearing it would leave
        // no trace.
        uint32_t flagsBefore;
        int32_t item;
        int32_t value;
        uint32_t timeFlags;
        std::vector<Request> requests;
        int32_t readBack;
    } cases[] = {
        {"from the navigation", 0, 0, 1, 1u << 3, {{24, Group(2, {0, 0, 0, 0, 0, 0, 0x01, 0})}}, 1},
        {"item 1 two bits", 0, 1, 7, 3u << 1, {{24, Group(2, {0, 0, 0, 0, 0, 0, 0x0C, 0})}}, 3},
        {"format inverted", 1, 3, 1, 0, {{24, Group(3, {0, 0, 0, 0, 0, 0, 0})}}, 1},
        {"format 12 h", 0, 3, 0, 1, {{24, Group(3, {0x01, 0, 0, 0, 0, 0, 0})}}, 0},
        {"item 5", 0, 5, 1, 1u << 4, {{24, Group(2, {0, 0, 0, 0, 0, 0, 0x02, 0})}}, 1},
        {"outside the table sends the clock", 0, 9, 1, 0, {{24, Group(2, {0, 0, 0, 0, 0, 0, 0, 0})}}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Only the flags are put back for each case. The clock keeps the zeros it started with,
        // which is why the hour to day bytes expected in group 2 are zero.
        Settings().dwTimeFlags = c.flagsBefore;
        EXPECT_EQ(T(u"SetTimeOption", {Int(c.item), Int(c.value)}), 1);
        EXPECT_EQ(Settings().dwTimeFlags, c.timeFlags);
        const auto requests = Take();
        EXPECT_EQ(requests, c.requests) << Describe(requests);
        EXPECT_EQ(T(u"GetTimeOption", {Int(c.item)}), c.readBack);
    }
    // Items 2 and 4 live in other fields.
    EXPECT_EQ(T(u"SetTimeOption", {Int(2), Int(300)}), 1);
    // Item 2 is one byte, so 300 is stored as 44 and sent at the end of group 2. The last table
    // row left dwTimeFlags at 0, so the option byte before it is 0 as well.
    EXPECT_EQ(Settings().byTimeItem2, 300 & 0xFF);
    EXPECT_EQ(Take(), (std::vector<Request>{{24, Group(2, {0, 0, 0, 0, 0, 0, 0, 44})}}));
    EXPECT_EQ(T(u"SetTimeOption", {Int(4), Int(1)}), 1);
    // Item 4 is kept in bit 4 of dwGeneralFlags but travels as 0x40 in group 3, next to the format
    // bit.
    EXPECT_EQ(Settings().dwGeneralFlags, 1u << 4);
    EXPECT_EQ(Take(), (std::vector<Request>{{24, Group(3, {0x40, 0, 0, 0, 0, 0, 0})}}));
    EXPECT_EQ(T(u"GetTimeOption", {Int(4)}), 1);
}

// Cleared flags read as 1, and writing 0 sets the bit. The request is the same one that option
// item 3 sends for 0.
TEST_F(TimeSettingTest, TimeFormatIsBitZeroInverted) {
    EXPECT_EQ(T(u"GetTimeFormat"), 1);
    EXPECT_EQ(T(u"SetTimeFormat", {Int(0)}), 1);
    EXPECT_EQ(Settings().dwTimeFlags, 1u);
    EXPECT_EQ(T(u"GetTimeFormat"), 0);
    EXPECT_EQ(Take(), (std::vector<Request>{{24, Group(3, {0x01, 0, 0, 0, 0, 0, 0})}}));
}

TEST_F(TimeSettingTest, DateAndTimeReadAsNumbers) {
    // The date is year * 10000 + month * 100 + day. The time is hour * 10000 + minute * 100 with
    // the seconds as 00, so 9:05 reads 90500 without a leading zero and midnight reads plain 0.
    const struct {
        uint16_t year;
        uint8_t month, day, hour, minute;
        int32_t date, time;
    } cases[] = {
        {2014, 4, 22, 14, 35, 20140422, 143500},
        {2014, 1, 1, 9, 5, 20140101, 90500},
        {2099, 12, 31, 0, 0, 20991231, 0},
    };
    for (const auto& c : cases) {
        SetClock(c.year, c.month, c.day, c.hour, c.minute);
        EXPECT_EQ(T(u"GetDate"), c.date);
        EXPECT_EQ(T(u"GetTime"), c.time);
    }
}

TEST_F(TimeSettingTest, ACalendarDateIsStoredAndSentOthersAreRefused) {
    // The range has to be checked before a number is cut to its field. 67560 is 65536 + 2024, 258
    // is 256 + 2 and 285 is 256 + 29, so each would look like a date in February 2024 once cut.
    // 1899-12-31 exists in the calendar but lies below the accepted years, and 1900 had no 29
    // February while 2000 did.
    const struct {
        int32_t year, month, day;
        bool taken;
        uint8_t weekDay;
    } cases[] = {
        {2024, 2, 29, true, 4},   {2025, 2, 29, false, 0}, {2025, 13, 1, false, 0},  {2025, 0, 1, false, 0},
        {2025, 2, 30, false, 0},  {2025, 4, 31, false, 0}, {2025, 1, 0, false, 0},   {1899, 12, 31, false, 0},
        {2000, 2, 29, true, 2},   {1900, 2, 29, false, 0}, {67560, 2, 29, false, 0}, {2024, 258, 1, false, 0},
        {2024, 2, 285, false, 0}, {-1, 1, 1, false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.year) + "-" + std::to_string(c.month) + "-" + std::to_string(c.day));
        SetClock(2014, 4, 22, 10, 30);
        // 9 is no day of the week, so it shows whether the setter wrote the field. Accepted dates
        // replace it with a number in which Thursday is 4.
        Settings().byWeekDay = 9;
        EXPECT_EQ(T(u"SetDate", {Int(c.year), Int(c.month), Int(c.day)}), c.taken ? 1 : 0);
        const auto requests = Take();
        if (c.taken) {
            EXPECT_EQ(T(u"GetDate"), c.year * 10000 + c.month * 100 + c.day);
            EXPECT_EQ(Settings().byWeekDay, c.weekDay);
            // Setting the date sends the whole clock, so the hour and minute from SetClock, 10 and
            // 30, come along unchanged.
            EXPECT_EQ(
                requests,
                (std::vector<Request>{
                    {24, Group(2, {10, 30, static_cast<uint8_t>(c.year >> 8), static_cast<uint8_t>(c.year),
                                   static_cast<uint8_t>(c.month), static_cast<uint8_t>(c.day), 0, 0})}}))
                << Describe(requests);
        } else {
            EXPECT_EQ(T(u"GetDate"), 20140422);
            EXPECT_EQ(Settings().byWeekDay, 9);
            EXPECT_TRUE(requests.empty()) << Describe(requests);
        }
    }
}

TEST_F(TimeSettingTest, AClockTimeIsStoredAndSentOthersAreRefused) {
    // The second is neither checked nor kept: 9:05:77 is accepted and reads back as 90500. Hour 24
    // is refused even at 24:00:00.
    const struct {
        int32_t hour, minute, second;
        bool taken;
    } cases[] = {
        {0, 0, 0, true},   {23, 59, 59, true}, {9, 5, 77, true},  {24, 0, 0, false},
        {25, 0, 0, false}, {12, 60, 0, false}, {-1, 0, 0, false}, {12, -1, 0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.hour) + ":" + std::to_string(c.minute));
        SetClock(2024, 2, 29, 10, 30);
        EXPECT_EQ(T(u"SetTime", {Int(c.hour), Int(c.minute), Int(c.second)}), c.taken ? 1 : 0);
        const auto requests = Take();
        if (c.taken) {
            EXPECT_EQ(T(u"GetTime"), (c.hour * 100 + c.minute) * 100);
            // The date set above travels with the new time; 0x07, 0xE8 is the year 2024 with its
            // high byte first.
            EXPECT_EQ(requests, (std::vector<Request>{{24, Group(2, {static_cast<uint8_t>(c.hour),
                                                                     static_cast<uint8_t>(c.minute), 0x07,
                                                                     0xE8, 2, 29, 0, 0})}}));
        } else {
            EXPECT_EQ(T(u"GetTime"), 103000);
            EXPECT_TRUE(requests.empty()) << Describe(requests);
        }
    }
}

// No value is a different result from the 0 of a refused date, and the last check shows that none
// of these calls sent a request.
TEST_F(TimeSettingTest, MethodsRefuseAnotherArgumentCount) {
    EXPECT_FALSE(T(u"SetDate", {Int(2024), Int(2)}).has_value());
    EXPECT_FALSE(T(u"SetTime", {Int(1), Int(2)}).has_value());
    EXPECT_FALSE(T(u"GetDate", {Int(1)}).has_value());
    EXPECT_FALSE(T(u"SetTimeOption", {Int(1)}).has_value());
    EXPECT_FALSE(T(u"GetTimeOption", {}).has_value());
    EXPECT_FALSE(T(u"SetTimeFormat", {}).has_value());
    EXPECT_TRUE(Take().empty());
}

}  // namespace
