#pragma once
// Test helper: BMP files of any depth built byte by byte: the info header's size, compression, masks,
// palette and rows as given (rows bottom-up as in the file, each padded to 4 bytes). Free of gtest.
#include <cstdint>
#include <functional>
#include <vector>

namespace test_support {

struct BmpSpec {
    int32_t width = 0;
    int32_t height = 0;
    uint16_t bits = 24;
    uint32_t compression = 0;
    uint32_t infoSize = 40;
    uint32_t colorsUsed = 0;
    std::vector<uint32_t> masks;    // after the 40 bytes of the info header (or inside a longer one)
    std::vector<uint32_t> palette;  // 0x00RRGGBB entries
    // The raw value of pixel (x, y), y counted from the top: a palette index, a 16-bit word, or
    // 0x00RRGGBB for 24 and 32 bits.
    std::function<uint32_t(int32_t, int32_t)> value;
};

inline size_t BmpRowBytes(uint16_t bits, int32_t width) {
    return ((static_cast<size_t>(bits) * static_cast<size_t>(width) + 31) / 32) * 4;
}

inline std::vector<uint8_t> BuildBmp(const BmpSpec& s) {
    std::vector<uint8_t> b;
    auto put16 = [&](uint32_t v) {
        b.push_back(static_cast<uint8_t>(v));
        b.push_back(static_cast<uint8_t>(v >> 8));
    };
    auto put32 = [&](uint32_t v) {
        put16(v & 0xFFFF);
        put16(v >> 16);
    };
    const int32_t rows = s.height < 0 ? -s.height : s.height;
    const size_t rowBytes = BmpRowBytes(s.bits, s.width);
    const size_t extra = s.infoSize <= 40 ? s.masks.size() * 4 : 0;
    const uint32_t offset = static_cast<uint32_t>(14 + s.infoSize + extra + s.palette.size() * 4);
    b.push_back('B');
    b.push_back('M');
    put32(static_cast<uint32_t>(offset + rowBytes * rows));
    put32(0);
    put32(offset);
    put32(s.infoSize);
    put32(static_cast<uint32_t>(s.width));
    put32(static_cast<uint32_t>(s.height));
    put16(1);
    put16(s.bits);
    put32(s.compression);
    put32(static_cast<uint32_t>(rowBytes * rows));
    put32(2835);
    put32(2835);
    put32(s.colorsUsed);
    put32(0);
    const size_t infoEnd = 14 + s.infoSize;
    for (uint32_t m : s.masks) put32(m);
    if (b.size() < infoEnd) b.resize(infoEnd, 0);
    for (uint32_t c : s.palette) put32(c);
    for (int32_t fileRow = 0; fileRow < rows; ++fileRow) {
        const int32_t y = s.height < 0 ? fileRow : rows - 1 - fileRow;
        std::vector<uint8_t> row(rowBytes, 0);
        for (int32_t x = 0; x < s.width; ++x) {
            const uint32_t v = s.value ? s.value(x, y) : 0;
            switch (s.bits) {
                case 1:
                    row[x / 8] |= static_cast<uint8_t>((v & 1) << (7 - x % 8));
                    break;
                case 2:
                    row[x / 4] |= static_cast<uint8_t>((v & 3) << (6 - 2 * (x % 4)));
                    break;
                case 4:
                    row[x / 2] |= static_cast<uint8_t>((v & 15) << (x % 2 == 0 ? 4 : 0));
                    break;
                case 8:
                    row[x] = static_cast<uint8_t>(v);
                    break;
                case 16:
                    row[2 * x] = static_cast<uint8_t>(v);
                    row[2 * x + 1] = static_cast<uint8_t>(v >> 8);
                    break;
                default: {
                    const size_t at = static_cast<size_t>(x) * (s.bits / 8);
                    row[at] = static_cast<uint8_t>(v);
                    row[at + 1] = static_cast<uint8_t>(v >> 8);
                    row[at + 2] = static_cast<uint8_t>(v >> 16);
                    if (s.bits == 32) row[at + 3] = 0xAA;  // unused byte
                }
            }
        }
        b.insert(b.end(), row.begin(), row.end());
    }
    return b;
}

}  // namespace test_support
