/*
 * Checks the conversion of RDS text bytes to UTF-16 against tables written out as hexadecimal
 * text. ParseRows turns a table into a flat list of values, and kCharsetCases pairs character set
 * numbers with tables for the tests to walk. Two tests convert one byte at a time, for the high
 * and the low half; the last sends the high half through the text conversion, so both routes are
 * held to the same tables.
 */
#include "protocol/radio/rds_charset.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "protocol/radio/radio_data.h"

namespace {

// The three tables for the bytes 0x80-0xFF, one row of sixteen values per range 0x80, 0x90, ... 0xF0.
const char* const kFirstTable[8] = {
    "00E1 00E0 00E9 00E8 00ED 00EC 00F3 00F2 00FA 00F9 00D1 00C7 015E 00DF 0130 0132",
    "00E2 00E4 00EA 00EB 00EE 00EF 00F4 00F6 00FB 00FC 00F1 00E7 015F 011F 0131 0133",
    "00AA 03B1 00A9 2030 011E 011B 0148 0151 03C0 20AC 00A3 0024 2190 2191 2192 2193",
    "00BA 00B9 00B2 00B3 00B1 00CD 0144 0171 03BC 00BF 00F7 00B0 00BC 00BD 00BE 00A7",
    "00C1 00C0 00C9 00C8 00CD 00CC 00D3 00D2 00DA 00D9 0158 010C 0160 017D 0110 013F",
    "00C2 00C4 00CA 00CB 00CE 00CF 00D4 00D6 00DB 00DC 0159 010D 0161 017E 0111 0140",
    "00C3 00C5 00C6 0152 0177 00DD 00D5 00D8 00DE 014A 0154 0106 015A 0179 0166 00F0",
    "00E3 00E5 00E6 0153 0175 00FD 00F5 00F8 00FE 014B 0155 0107 015B 017A 0167 0020",
};
// Up to 0xBF this differs from the first table only at byte 0xA8, 1E6B here against 03C0 there.
const char* const kSecondTable[8] = {
    "00E1 00E0 00E9 00E8 00ED 00EC 00F3 00F2 00FA 00F9 00D1 00C7 015E 00DF 0130 0132",
    "00E2 00E4 00EA 00EB 00EE 00EF 00F4 00F6 00FB 00FC 00F1 00E7 015F 011F 0131 0133",
    "00AA 03B1 00A9 2030 011E 011B 0148 0151 1E6B 20AC 00A3 0024 2190 2191 2192 2193",
    "00BA 00B9 00B2 00B3 00B1 00CD 0144 0171 03BC 00BF 00F7 00B0 00BC 00BD 00BE 00A7",
    "0404 042F 0411 0427 0414 0417 0424 0453 042A 0418 0416 040C 041B 0402 0452 042B",
    "00FD 0409 010F 0428 0426 042E 0429 040A 040F 0419 0437 010D 0161 017E 0111 0107",
    "03A0 03B1 0431 03C8 03B4 03B5 03C6 03D2 03B7 03B9 03A3 03A7 03BB 03BC 03BD 03C9",
    "03C0 03A9 03C1 03C3 03C4 03BE 0398 0393 039E 03C5 03B6 03C2 039B 03A8 0394 0020",
};
// The four rows from 0xC0 repeat the second table except at bytes 0xD2 and 0xD9, which are spaces
// (0020) here.
const char* const kThirdTable[8] = {
    "0689 068C 0629 068E 068A 062F 0630 0631 0632 06F1 06B6 0633 0634 06D5 06C0 0637",
    "0638 0621 062E 0641 0642 0649 0644 0645 0630 06BE 0648 068D 2190 2191 2192 2193",
    "05D0 05D1 05D2 05D3 05D4 05D5 05D6 05D7 05D8 05D9 05DB 05DA 05DC 05DE 05E4 05E0",
    "05DF 05E1 05E2 05E0 05D5 05E6 05E5 05E7 05E8 05E9 05EA 00BA 00BC 00BD 00BE 00A7",
    "0404 042F 0411 0427 0414 0417 0424 0453 042A 0418 0416 040C 041B 0402 0452 042B",
    "00FD 0409 0020 0428 0426 042E 0429 040A 040F 0020 0437 010D 0161 017E 0111 0107",
    "03A0 03B1 0431 03C8 03B4 03B5 03C6 03D2 03B7 03B9 03A3 03A7 03BB 03BC 03BD 03C9",
    "03C0 03A9 03C1 03C3 03C4 03BE 0398 0393 039E 03C5 03B6 03C2 039B 03A8 0394 0020",
};

// %n reports how many characters were consumed, including the blank that %x skips, so p moves 4
// characters after the first value and 5 after each later one. At the end of a row sscanf no
// longer returns 1 and the loop stops.
std::vector<char16_t> ParseRows(const char* const (&rows)[8]) {
    std::vector<char16_t> values;
    for (const char* row : rows) {
        unsigned value = 0;
        int used = 0;
        for (const char* p = row; std::sscanf(p, "%x%n", &value, &used) == 1; p += used)
            values.push_back(static_cast<char16_t>(value));
    }
    return values;
}

struct CharsetCase {
    uint8_t charset;
    const char* const (*rows)[8];
};
// Character sets 0 and 1 and every unknown value share the first table.
const CharsetCase kCharsetCases[] = {
    {0, &kFirstTable}, {1, &kFirstTable}, {2, &kSecondTable},
    {3, &kThirdTable}, {4, &kFirstTable}, {255, &kFirstTable},
};

TEST(RdsCharsetTest, EveryHighByteMatchesItsTable) {
    for (const CharsetCase& c : kCharsetCases) {
        const std::vector<char16_t> expected = ParseRows(*c.rows);
        // Guards the indexing below: 8 rows of 16 values cover exactly 0x80 to 0xFF.
        ASSERT_EQ(expected.size(), 128u);
        // The counter is wider than a byte on purpose, since a uint8_t would wrap from 0xFF to 0
        // and never end the loop.
        for (unsigned byte = 0x80; byte <= 0xFF; ++byte)
            EXPECT_EQ(RdsCharToUnicode(static_cast<uint8_t>(byte), c.charset), expected[byte - 0x80])
                << "charset " << int(c.charset) << " byte 0x" << std::hex << byte;
    }
}

TEST(RdsCharsetTest, LowBytesAreAsciiButTheCurrencySign) {
    for (const CharsetCase& c : kCharsetCases)
        for (unsigned byte = 0; byte < 0x80; ++byte) {
            // Byte 0x24 gives U+00A4, not the dollar sign. In the first two tables U+0024 comes
            // from byte 0xAB instead.
            const char16_t expected = byte == 0x24 ? char16_t(0x00A4) : char16_t(byte);
            EXPECT_EQ(RdsCharToUnicode(static_cast<uint8_t>(byte), c.charset), expected)
                << "charset " << int(c.charset) << " byte 0x" << std::hex << byte;
        }
}

TEST(RdsCharsetTest, TextConversionUsesTheTableOfItsCharacterSet) {
    // All 128 high bytes as one text, converted the way the PS and radio text are.
    uint8_t source[128];
    for (unsigned i = 0; i < 128; ++i) source[i] = static_cast<uint8_t>(0x80 + i);
    for (const CharsetCase& c : kCharsetCases) {
        const std::vector<char16_t> expected = ParseRows(*c.rows);
        char16_t text[129];
        // The filler makes cells the conversion left untouched show up as a mismatch. The
        // comparison reads up to the first zero, so the 129th cell has to receive the terminator.
        std::fill(std::begin(text), std::end(text), u'#');
        ASSERT_EQ(CRadioData::RdsInfoAsciiToUnicode(source, 128, text, 129, c.charset), 1);
        EXPECT_EQ(std::u16string(text), std::u16string(expected.begin(), expected.end()))
            << "charset " << int(c.charset);
    }
}

}  // namespace
