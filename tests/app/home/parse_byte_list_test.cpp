#include "app/home/parse_byte_list.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "platform/os/utf16.h"

namespace {

using ::testing::ElementsAreArray;

struct Parsed {
    BOOL answer;
    std::vector<uint8_t> bytes;
    std::array<uint8_t, 8> out;  // the whole buffer, to see what was not written
};

Parsed Parse(const std::u16string& text, uint32_t capacity = 8, uint32_t length = ~0u) {
    Parsed p{};
    p.out.fill(0xEE);
    uint32_t count = 12345;
    p.answer = ParseByteList(p.out.data(), capacity, &count, text.c_str(),
                             length == ~0u ? static_cast<uint32_t>(text.size()) : length);
    p.bytes.assign(p.out.begin(), p.out.begin() + count);
    return p;
}

TEST(ParseByteListTest, EachPieceBecomesTheLowByteOfItsNumber) {
    struct Case {
        const char* text;
        std::vector<uint8_t> bytes;
    };
    const Case cases[] = {
        {"5,18,15", {5, 18, 15}},
        {"7", {7}},
        {" 7,\t8 ,  9x,x9", {7, 8, 9, 0}},   // leading blanks skipped, digits up to the first other
        {"1,,2,", {1, 0, 2, 0}},             // empty pieces are 0; the count is commas + 1
        {"-1,+3,300,256", {255, 3, 44, 0}},  // a sign as atoi reads it; the low byte is kept
        {"99999999999999,2", {255, 2}},      // saturates instead of overflowing
        {"1.5,2", {1, 2}},
    };
    for (const Case& c : cases) {
        const Parsed p = Parse(platform::os::FromUtf8(c.text));
        EXPECT_EQ(p.answer, 1) << c.text;
        EXPECT_THAT(p.bytes, ElementsAreArray(c.bytes)) << c.text;
    }
}

TEST(ParseByteListTest, CharactersOutsideAsciiAreNoDigits) {
    const Parsed p = Parse(u"\u0661,\uFF11,4\u00B2");  // Arabic-Indic one, full-width one, superscript two
    EXPECT_THAT(p.bytes, ElementsAreArray({0, 0, 4}));
}

TEST(ParseByteListTest, NothingIsWrittenBeyondTheCapacity) {
    const Parsed p = Parse(u"1,2,3,4,5,6", 3);
    EXPECT_EQ(p.answer, 1);
    EXPECT_THAT(p.bytes, ElementsAreArray({1, 2, 3}));
    EXPECT_EQ(p.out[3], 0xEE);
    EXPECT_THAT(Parse(u"1,2", 0).bytes, ElementsAreArray(std::vector<uint8_t>{}));
}

TEST(ParseByteListTest, OnlyTheGivenLengthIsRead) {
    EXPECT_THAT(Parse(u"12,34,56", 8, 4).bytes, ElementsAreArray({12, 3}));
    // A text longer than 255 characters is read up to there: the 255th is the last one.
    std::u16string text(254, u' ');
    text += u"7,8";
    EXPECT_THAT(Parse(text, 8).bytes, ElementsAreArray({7}));
}

TEST(ParseByteListTest, AnEmptyOrMissingTextGivesNothing) {
    EXPECT_EQ(Parse(u"", 8).answer, 0);
    EXPECT_EQ(Parse(u"1,2", 8, 0).answer, 0);
    EXPECT_THAT(Parse(u"1,2", 8, 0).bytes, ElementsAreArray(std::vector<uint8_t>{}));
    uint32_t count = 9;
    uint8_t out[4] = {};
    EXPECT_EQ(ParseByteList(out, 4, &count, nullptr, 3), 0);
    EXPECT_EQ(count, 0u);
}

}  // namespace
