/*
 * Builds BMP files in memory and checks which of them gdi::ReadBmp takes and how it reads their
 * pixels. Encode turns a BmpForm into bytes, with the same picture for a given size and depth
 * whether rows are stored upwards or downwards. Accepted forms are also written to disk for
 * Pillow, and the two results are compared channel by channel. For the refusals, files are broken
 * on purpose, many by patching bytes at fixed offsets, so the order in which Encode writes its
 * fields must not change.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "platform/gdi/bmp_reader.h"
#include "tests/platform/pillow_reader.h"

namespace gdi = platform::gdi;

namespace {

// Writes BMP files of one form, pixel by pixel from a pattern, for the reader and for Pillow.
struct BmpForm {
    const char* name;
    uint32_t infoSize;
    uint16_t bpp;
    uint32_t compression;  // 0 BI_RGB, 3 BI_BITFIELDS
    // Red, green and blue, in that order; the values count only when compression is 3.
    uint32_t masks[3];
    bool topDown;
    int width;
    int height;
};

void Put16(std::vector<uint8_t>& b, uint32_t v) {
    b.push_back(static_cast<uint8_t>(v));
    b.push_back(static_cast<uint8_t>(v >> 8));
}
void Put32(std::vector<uint8_t>& b, uint32_t v) {
    Put16(b, v & 0xFFFF);
    Put16(b, v >> 16);
}

// A value per pixel: a palette index or a raw pixel word.
uint32_t Sample(int x, int y, uint32_t limit) {
    // The remainder keeps the value below limit: Sample(1, 0, 16) is 7919 % 16 = 15 and Sample(2,
    // 0, 16) is 14, so neighbours differ.
    return static_cast<uint32_t>((x * 7919u + y * 104729u + x * y * 31u) % limit);
}

std::vector<uint8_t> Encode(const BmpForm& f) {
    std::vector<uint8_t> header;
    const bool paletted = f.bpp <= 8;
    const uint32_t colors = paletted ? (1u << f.bpp) : 0;
    // A 40-byte header has no room for the masks, so they follow it as 12 extra bytes and push the
    // pixels back; longer headers hold them inside. Either way the red mask starts at byte 54.
    const bool masksAfter = f.compression == 3 && f.infoSize == 40;
    const uint32_t offset = 14 + f.infoSize + (masksAfter ? 12 : 0) + colors * 4;
    // Rows are padded to whole 32-bit words: 13 pixels of 4 bits are 52 bits, and (52 + 31) / 32 =
    // 2 words, or 8 bytes.
    const uint32_t stride = ((f.width * f.bpp + 31) / 32) * 4;
    std::vector<uint8_t> b;
    b.push_back('B');
    b.push_back('M');
    Put32(b, offset + stride * f.height);
    Put32(b, 0);
    Put32(b, offset);
    Put32(b, f.infoSize);
    Put32(b, static_cast<uint32_t>(f.width));
    Put32(b, static_cast<uint32_t>(f.topDown ? -f.height : f.height));
    Put16(b, 1);
    Put16(b, f.bpp);
    Put32(b, f.compression);
    Put32(b, stride * f.height);
    Put32(b, 2835);
    Put32(b, 2835);
    Put32(b, colors);
    Put32(b, 0);
    if (f.infoSize > 40) {
        for (uint32_t m : f.masks) Put32(b, f.compression == 3 ? m : 0);
        Put32(b, 0);           // alpha mask
        Put32(b, 0x73524742);  // sRGB
        while (b.size() < 14 + f.infoSize) b.push_back(0);
    }
    if (masksAfter)
        for (uint32_t m : f.masks) Put32(b, m);
    // Entries are blue, green, red and a zero byte; the casts keep the low eight bits, so the
    // values wrap at larger indices.
    for (uint32_t i = 0; i < colors; ++i) {
        b.push_back(static_cast<uint8_t>(i * 37));
        b.push_back(static_cast<uint8_t>(i * 91 + 5));
        b.push_back(static_cast<uint8_t>(255 - i * 13));
        b.push_back(0);
    }
    for (int row = 0; row < f.height; ++row) {
        std::vector<uint8_t> line(stride, 0);
        // row counts in file order and y from the top of the picture. With 5 rows stored
        // bottom-up, row 0 holds y = 4.
        const int y = f.topDown ? row : f.height - 1 - row;
        for (int x = 0; x < f.width; ++x) {
            if (paletted) {
                const uint32_t v = Sample(x, y, colors);
                const uint32_t bit = x * f.bpp;
                // The leftmost pixel takes the highest bits of its byte: at 4 bits, x = 0 shifts
                // by 4 and x = 1 by 0. The OR relies on the line starting as zeros.
                line[bit / 8] |= static_cast<uint8_t>(v << (8 - f.bpp - bit % 8));
            } else {
                // The factor 97 carries bits into the fourth byte of a 32-bit pixel, which the
                // comparison with Pillow leaves out. The largest product, 0xFFFFFF * 97, still
                // fits in 32 bits.
                const uint32_t v = Sample(x, y, f.bpp == 16 ? 0x10000 : 0x1000000) * (f.bpp == 32 ? 97 : 1);
                for (int k = 0; k < f.bpp / 8; ++k)
                    line[x * f.bpp / 8 + k] = static_cast<uint8_t>(v >> (8 * k));
            }
        }
        b.insert(b.end(), line.begin(), line.end());
    }
    return b;
}

std::string WriteFile(const std::string& name, const std::vector<uint8_t>& bytes) {
    const std::string path = ::testing::TempDir() + name;
    // The temporary stream closes at the end of this statement, before the path is handed to
    // another reader.
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    return path;
}

int Channel(uint32_t rgb, int shift) {
    return static_cast<int>((rgb >> shift) & 0xFF);
}

// Mismatches are counted and reported once per form, not once per pixel. As an example of the
// 16-bit tolerance, 3 in five bits becomes 3 << 3 | 3 >> 2 = 24 by repeating bits, but 3 * 255 /
// 31 = 24.7 by scaling.
TEST(GdiBmpReaderTest, EveryAcceptedFormReadsAsPillowReadsIt) {
    const BmpForm forms[] = {
        {"pal1", 40, 1, 0, {}, false, 37, 5},
        {"pal4", 40, 4, 0, {}, false, 13, 7},
        {"pal8", 40, 8, 0, {}, true, 33, 9},
        {"rgb555", 40, 16, 0, {}, false, 17, 6},
        {"bf565", 40, 16, 3, {0xF800, 0x07E0, 0x001F}, false, 19, 4},
        {"bf565_v5", 124, 16, 3, {0xF800, 0x07E0, 0x001F}, true, 21, 3},
        {"rgb24", 40, 24, 0, {}, false, 31, 8},
        {"rgb24_v4", 108, 24, 0, {}, true, 5, 5},
        {"rgb32", 40, 32, 0, {}, false, 9, 9},
        {"bf32", 124, 32, 3, {0xFF0000, 0xFF00, 0xFF}, false, 11, 2},
    };
    for (const BmpForm& f : forms) {
        const std::vector<uint8_t> bytes = Encode(f);
        const std::string path = WriteFile(std::string("bmp_") + f.name + ".bmp", bytes);
        const auto ours = gdi::ReadBmp(bytes);
        ASSERT_TRUE(ours) << f.name;
        const PillowPicture pil = ReadWithPillow(path);
        ASSERT_EQ(pil.width, f.width) << f.name;
        ASSERT_EQ(pil.height, f.height) << f.name;
        ASSERT_EQ(ours->Width(), f.width);
        ASSERT_EQ(ours->Height(), f.height);
        // Pillow scales 5- and 6-bit channels where we repeat bits: they may differ by one.
        const int tolerance = f.bpp == 16 ? 1 : 0;
        int bad = 0;
        for (int y = 0; y < f.height; ++y)
            for (int x = 0; x < f.width; ++x)
                for (int shift : {0, 8, 16})
                    if (std::abs(Channel(ours->Pixel(x, y), shift) - Channel(pil.At(x, y), shift)) >
                        tolerance)
                        ++bad;
        EXPECT_EQ(bad, 0) << f.name;
        std::remove(path.c_str());
    }
}

// The word 0xF81F has all red and blue bits set and no green, so it must widen to 0xFF00FF
// exactly; the Pillow comparison would let a channel be off by one.
TEST(GdiBmpReaderTest, Magenta565WidensExactlyToTheKey) {
    BmpForm f{"key565", 40, 16, 3, {0xF800, 0x07E0, 0x001F}, false, 2, 1};
    std::vector<uint8_t> bytes = Encode(f);
    // The low two bytes of the data offset are enough: 14 + 40 + 12 = 66. With a height of 1, the
    // first stored pixel is also (0, 0).
    const size_t data = bytes[10] | bytes[11] << 8;
    bytes[data] = 0x1F;
    bytes[data + 1] = 0xF8;
    const auto bmp = gdi::ReadBmp(bytes);
    ASSERT_TRUE(bmp);
    EXPECT_EQ(bmp->Pixel(0, 0), 0xFF00FFu);
}

TEST(GdiBmpReaderTest, RefusedFiles) {
    const BmpForm good{"good", 40, 24, 0, {}, false, 4, 4};
    const std::vector<uint8_t> base = Encode(good);
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
    };
    // Overwrites a copy of base from offset at, numbers low byte first. The offsets used are 10
    // data offset, 14 header size, 18 width, 22 height, 26 planes, 28 depth and 30 compression. A
    // patch must end within the 102 bytes of base.
    auto with = [&](size_t at, std::initializer_list<uint8_t> v) {
        std::vector<uint8_t> b = base;
        size_t i = at;
        for (uint8_t x : v) b[i++] = x;
        return b;
    };
    std::vector<Case> cases = {
        {"empty", {}},
        {"not BM", with(0, {'P', 'K'})},
        {"header 64", with(14, {64, 0, 0, 0})},
        {"header 12", with(14, {12, 0, 0, 0})},
        {"RLE8", with(30, {1, 0, 0, 0})},
        {"RLE4", with(30, {2, 0, 0, 0})},
        {"JPEG", with(30, {4, 0, 0, 0})},
        {"PNG", with(30, {5, 0, 0, 0})},
        {"width 0", with(18, {0, 0, 0, 0})},
        {"width 2049", with(18, {0x01, 0x08, 0, 0})},
        {"height 0", with(22, {0, 0, 0, 0})},
        {"height -2049", with(22, {0xFF, 0xF7, 0xFF, 0xFF})},
        {"planes 2", with(26, {2, 0})},
        {"bpp 2", with(28, {2, 0})},
        {"data offset past end", with(10, {0xFF, 0xFF, 0, 0})},
        {"short pixel data", std::vector<uint8_t>(base.begin(), base.end() - 1)},
        {"short header", std::vector<uint8_t>(base.begin(), base.begin() + 30)},
        {"24-bit bit fields", with(30, {3, 0, 0, 0})},
    };
    // The patch turns red into 0xB800, whose bit 14 is clear between set bits. It shares no bit
    // with green or blue, so the hole is the only fault in the masks.
    BmpForm holes{"holes", 40, 16, 3, {0xF000, 0x07E0, 0x001F}, false, 2, 2};
    cases.push_back({"non-contiguous mask", [&] {
                         auto b = Encode(holes);
                         b[54] = 0x00;
                         b[55] = 0xB8;  // 0xB800: a hole
                         return b;
                     }()});
    // Each mask is contiguous, but red and green share the bit 0x0800.
    BmpForm overlap{"overlap", 40, 16, 3, {0xF800, 0x0FE0, 0x001F}, false, 2, 2};
    cases.push_back({"overlapping masks", Encode(overlap)});
    BmpForm wide{"wide", 40, 32, 3, {0xFFF00000, 0xFF00, 0xFF}, false, 2, 2};
    cases.push_back({"12-bit channel", Encode(wide)});
    BmpForm pal{"pal", 40, 8, 0, {}, false, 4, 4};
    // Bytes 46 and 47 are the low half of the colour count; 8 bits can index only 256 entries.
    cases.push_back({"palette larger than the depth", [&] {
                         auto b = Encode(pal);
                         b[46] = 0x01;
                         b[47] = 0x01;  // 257 colours
                         return b;
                     }()});
    for (const Case& c : cases) EXPECT_FALSE(gdi::ReadBmp(c.bytes)) << c.name;
    // The unpatched file is accepted, so the refusals built from base are due to what was altered.
    EXPECT_TRUE(gdi::ReadBmp(base));
}

}  // namespace
