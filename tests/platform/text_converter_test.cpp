/*
 * Checks the conversion of byte strings to UTF-16 by charset name, by code page number and from
 * UTF-16 bytes of either order. Results are optionals, so a refusal stays distinct from an empty
 * text. The last test runs a Python tool, compares its output byte for byte with the committed
 * lookup file, and then looks up a few codes in it.
 */
#include "platform/os/text_converter.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

using platform::os::TextConverter;
using Bytes = std::vector<uint8_t>;

struct DecodeCase {
    const char* name;
    const char* charset;
    Bytes bytes;
    std::u16string expected;
};

TEST(TextConverterTest, DecodesEachEncoding) {
    const DecodeCase cases[] = {
        {"ascii utf8", "UTF-8", {'a', 'b'}, u"ab"},
        {"cyrillic utf8", "UTF-8", {0xD0, 0x96}, u"\u0416"},
        {"outside the bmp", "UTF-8", {0xF0, 0x9F, 0x8E, 0xB5}, u"\U0001F3B5"},
        {"gb18030 two bytes", "GB18030", {0xC4, 0xE3, 0xBA, 0xC3}, u"\u4F60\u597D"},
        {"gb18030 four bytes", "GB18030", {0x81, 0x30, 0x81, 0x30}, u"\u0080"},
        {"cp1252 euro and e acute", "CP1252", {0x80, 0xE9}, u"\u20AC\u00E9"},
        {"cp1251", "CP1251", {0xC0}, u"\u0410"},
        {"empty", "UTF-8", {}, u""},
    };
    for (const DecodeCase& c : cases) {
        const auto text = TextConverter::Decode(c.charset, c.bytes.data(), c.bytes.size());
        // Empty input must pass here too: it converts to an empty text and is not a refusal.
        ASSERT_TRUE(text.has_value()) << c.name;
        EXPECT_EQ(*text, c.expected) << c.name;
    }
}

TEST(TextConverterTest, RefusesBytesThatDoNotConvert) {
    const Bytes truncated = {0xE4, 0xB8};  // a cut three-byte sequence
    const Bytes stray = {'a', 0x80, 'b'};  // continuation byte alone
    const Bytes overlong = {0xC0, 0xAF};   // overlong '/'
    for (const Bytes& b : {truncated, stray, overlong}) {
        // One bad sequence refuses the whole input; no replacement character is put in its place,
        // even where valid letters stand around it.
        EXPECT_FALSE(TextConverter::FromUtf8(b.data(), b.size()).has_value());
    }
    EXPECT_FALSE(TextConverter::Decode("NO-SUCH-CHARSET", stray.data(), stray.size()).has_value());
    EXPECT_FALSE(TextConverter::Decode(nullptr, stray.data(), stray.size()).has_value());
}

// The same byte 0xE4 gives two different letters, so the number really selects the table.
TEST(TextConverterTest, CodePageByNumber) {
    const Bytes b = {0xE4};
    EXPECT_EQ(TextConverter::FromCodePage(1252, b.data(), 1).value(), u"\u00E4");
    EXPECT_EQ(TextConverter::FromCodePage(1251, b.data(), 1).value(), u"\u0434");
    EXPECT_FALSE(TextConverter::FromCodePage(99999, b.data(), 1).has_value());
}

TEST(TextConverterTest, Utf16EitherWayRoundDropsAnOddByte) {
    // Low byte first: 41 00 is U+0041, 16 04 is U+0416, and 3C D8 B5 DF is the surrogate pair D83C
    // DFB5 for U+1F3B5. The final 7F has no partner and is dropped.
    const Bytes le = {0x41, 0x00, 0x16, 0x04, 0x3C, 0xD8, 0xB5, 0xDF, 0x7F};
    EXPECT_EQ(TextConverter::FromUtf16(le.data(), le.size(), false), u"A\u0416\U0001F3B5");
    const Bytes be = {0x00, 0x41, 0x04, 0x16, 0xFF};
    EXPECT_EQ(TextConverter::FromUtf16(be.data(), be.size(), true), u"A\u0416");
}

// The committed Shift-JIS lookup file is exactly what the tool makes.
TEST(ShiftJisTableTest, CommittedFileMatchesTheTool) {
    const std::string source = TK58_SOURCE_DIR;
    // A writable array, because mkdtemp puts the real name over the X characters.
    char tmpl[] = "/tmp/tk58-sjis-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    const std::string out = std::string(tmpl) + "/table.bin";
    const std::string command = "python3 '" + source + "/tools/make-sjis-table' '" + out + "'";
    ASSERT_EQ(std::system(command.c_str()), 0);
    auto read = [](const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return Bytes(std::istreambuf_iterator<char>(in), {});
    };
    const Bytes made = read(out);
    const Bytes committed = read(source + "/resources/device/FlashDisk/TK58/shiftJIS2unicode.bin");
    // Both files are in memory by now, so the folder can go before a failing ASSERT could leave it
    // behind.
    std::system(("rm -rf '" + std::string(tmpl) + "'").c_str());
    // 65536 codes of two bytes each. It is an ASSERT because the lookups below index without a
    // check.
    ASSERT_EQ(made.size(), 131072u);
    EXPECT_EQ(made, committed);
    // Entries are stored low byte first at twice the code: 0x82A0 is read from offsets 0x10540 and
    // 0x10541.
    auto at = [&](unsigned code) { return static_cast<unsigned>(made[2 * code] | made[2 * code + 1] << 8); };
    EXPECT_EQ(at(0x8160), 0xFF5Eu);  // wave dash of the code page, not U+301C
    EXPECT_EQ(at(0x82A0), 0x3042u);
    EXPECT_EQ(at(0xB1), 0xFF71u);
    EXPECT_EQ(at(0x4141), 0xFFFDu);  // two single-byte characters are no code
}

}  // namespace
