/*
 * Turns the bytes of a BMP file into a Bitmap and refuses input whose headers, palette and pixel
 * data do not fit together. SHLoadDIBitmap resolves a device path, reads the whole file into
 * memory and hands it to ReadBmp, which does the format work. ReadBmp settles the size, then a
 * palette or three channel masks, then proves that the rows lie inside the buffer, and only then
 * allocates and fills the bitmap. The byte helpers check no bounds themselves, so their reads rely
 * on a size test made earlier.
 */
#include "platform/gdi/bmp_reader.h"

#include <bit>
#include <fstream>
#include <iterator>
#include <optional>
#include <vector>

#include "platform/os/device_path.h"

namespace platform::gdi {
namespace {

constexpr size_t kFileHeaderSize = 14;
constexpr uint32_t kBiRgb = 0;
constexpr uint32_t kBiBitfields = 3;
constexpr size_t kMaxFileSize = 64u << 20;

uint16_t U16(std::span<const uint8_t> b, size_t at) {
    return static_cast<uint16_t>(b[at] | b[at + 1] << 8);
}
uint32_t U32(std::span<const uint8_t> b, size_t at) {
    return static_cast<uint32_t>(b[at]) | static_cast<uint32_t>(b[at + 1]) << 8 |
           static_cast<uint32_t>(b[at + 2]) << 16 | static_cast<uint32_t>(b[at + 3]) << 24;
}

// One channel of a bit-field pixel: its mask must be one run of 1 to 8 bits.
struct Channel {
    uint32_t shift = 0;
    uint32_t bits = 0;
    static std::optional<Channel> From(uint32_t mask) {
        // A zero mask has to leave here: countr_zero would give 32, and shifting a 32-bit value by
        // 32 is undefined.
        if (mask == 0) return std::nullopt;
        const uint32_t shift = std::countr_zero(mask);
        const uint32_t run = mask >> shift;
        // A solid run of ones shares no bit with its successor: 0b111 & 0b1000 is 0, while 0b101 &
        // 0b110 leaves 0b100 and is refused.
        if ((run & (run + 1)) != 0) return std::nullopt;  // not contiguous
        const uint32_t bits = std::popcount(run);
        if (bits > 8) return std::nullopt;
        return Channel{shift, bits};
    }
    uint32_t Value(uint32_t pixel) const {
        uint32_t v = (pixel >> shift) & ((1u << bits) - 1);
        // Widen to 8 bits by repeating the top bits.
        uint32_t out = 0;
        int filled = 0;
        // From gives at least 1 bit, so the loop ends. With 5 bits, 16 becomes 128 | 4 = 132 and
        // 31 becomes 248 | 7 = 255, so full intensity stays full.
        while (filled < 8) {
            out |= (v << (8 - bits)) >> filled;
            filled += static_cast<int>(bits);
        }
        return out & 0xFF;
    }
};

}  // namespace

std::unique_ptr<Bitmap> ReadBmp(std::span<const uint8_t> b) {
    // These 54 bytes cover the fixed-offset reads below, the last of which ends at byte 50.
    if (b.size() < kFileHeaderSize + 40 || b[0] != 'B' || b[1] != 'M') return nullptr;
    const uint32_t dataOffset = U32(b, 10);
    const uint32_t infoSize = U32(b, 14);
    if (infoSize != 40 && infoSize != 108 && infoSize != 124) return nullptr;
    if (b.size() < kFileHeaderSize + infoSize) return nullptr;
    const int32_t width = static_cast<int32_t>(U32(b, 18));
    const int32_t rawHeight = static_cast<int32_t>(U32(b, 22));
    const uint16_t planes = U16(b, 26);
    const uint16_t bpp = U16(b, 28);
    const uint32_t compression = U32(b, 30);
    uint32_t colorsUsed = U32(b, 46);
    // INT32_MIN has no positive counterpart, so it must be refused before the height is negated.
    if (planes != 1 || width < 1 || width > kBmpMaxSide || rawHeight == 0 || rawHeight == INT32_MIN)
        return nullptr;
    const bool topDown = rawHeight < 0;
    const int32_t height = topDown ? -rawHeight : rawHeight;
    if (height > kBmpMaxSide) return nullptr;

    // Bit fields: in the header (108/124) or right after a 40-byte header.
    size_t tableAt = kFileHeaderSize + infoSize;
    uint32_t masks[3] = {};
    if (compression == kBiBitfields) {
        if (bpp != 16 && bpp != 32) return nullptr;
        if (infoSize == 40) {
            if (b.size() < tableAt + 12) return nullptr;
            for (int i = 0; i < 3; ++i) masks[i] = U32(b, tableAt + 4 * i);
            tableAt += 12;
        } else {
            // The masks lie within the longer header, already known to be in the buffer, so
            // tableAt does not move.
            for (int i = 0; i < 3; ++i) masks[i] = U32(b, kFileHeaderSize + 40 + 4 * i);
        }
    } else if (compression != kBiRgb) {
        return nullptr;  // RLE, JPEG, PNG and the rest
    }
    if (compression == kBiRgb && bpp == 16) {
        masks[0] = 0x7C00;
        masks[1] = 0x03E0;
        masks[2] = 0x001F;
    } else if (compression == kBiRgb && (bpp == 24 || bpp == 32)) {
        masks[0] = 0xFF0000;
        masks[1] = 0xFF00;
        masks[2] = 0xFF;
    }

    std::vector<uint32_t> palette;
    if (bpp == 1 || bpp == 4 || bpp == 8) {
        const uint32_t maxColors = 1u << bpp;
        // Zero stands for a full table, 16 entries at 4 bits. The count is therefore never zero
        // from here on, and an empty palette later means a direct-colour picture.
        if (colorsUsed == 0) colorsUsed = maxColors;
        if (colorsUsed > maxColors) return nullptr;
        if (tableAt + 4ull * colorsUsed > b.size() || tableAt + 4ull * colorsUsed > dataOffset)
            return nullptr;
        for (uint32_t i = 0; i < colorsUsed; ++i)
            palette.push_back(static_cast<uint32_t>(b[tableAt + 4 * i + 2]) << 16 |
                              static_cast<uint32_t>(b[tableAt + 4 * i + 1]) << 8 | b[tableAt + 4 * i]);
    } else if (bpp != 16 && bpp != 24 && bpp != 32) {
        return nullptr;
    }
    std::optional<Channel> channels[3];
    if (palette.empty()) {
        for (int i = 0; i < 3; ++i) {
            channels[i] = Channel::From(masks[i]);
            if (!channels[i]) return nullptr;
        }
        if ((masks[0] & masks[1]) || (masks[1] & masks[2]) || (masks[0] & masks[2])) return nullptr;
        if (bpp == 16 && ((masks[0] | masks[1] | masks[2]) >> 16)) return nullptr;
    }

    // Rows are padded to 4 bytes: 3 pixels of 24 bits are 72 bits, (72 + 31) / 32 = 3 words, 12
    // bytes.
    const uint64_t stride = ((static_cast<uint64_t>(width) * bpp + 31) / 32) * 4;
    // dataOffset is compared with the size before the subtraction, which would otherwise wrap
    // around.
    if (dataOffset < tableAt || dataOffset > b.size() || stride * height > b.size() - dataOffset)
        return nullptr;

    auto bitmap = std::make_unique<Bitmap>(width, height);
    for (int32_t row = 0; row < height; ++row) {
        const size_t at = dataOffset + static_cast<size_t>(stride) * row;
        const int32_t y = topDown ? row : height - 1 - row;
        const uint8_t* p = &b[at];
        for (int32_t x = 0; x < width; ++x) {
            uint32_t rgb = 0;
            if (!palette.empty()) {
                const uint32_t bit = static_cast<uint32_t>(x) * bpp;
                // The leftmost pixel sits in the top bits. At 4 bits, x = 2 starts at bit 8 and
                // takes the high half of byte 1 (shift 4); x = 3 takes the low half (shift 0).
                const uint32_t index = (p[bit / 8] >> (8 - bpp - bit % 8)) & ((1u << bpp) - 1);
                if (index >= palette.size()) return nullptr;  // an index past the palette
                rgb = palette[index];
            } else {
                uint32_t v = 0;
                if (bpp == 16)
                    v = p[2 * x] | p[2 * x + 1] << 8;
                else if (bpp == 24)
                    v = p[3 * x] | p[3 * x + 1] << 8 | static_cast<uint32_t>(p[3 * x + 2]) << 16;
                else
                    v = U32(b, at + 4 * static_cast<size_t>(x));
                rgb = channels[0]->Value(v) << 16 | channels[1]->Value(v) << 8 | channels[2]->Value(v);
            }
            bitmap->SetPixel(x, y, rgb);
        }
    }
    return bitmap;
}

std::unique_ptr<Bitmap> SHLoadDIBitmap(std::u16string_view devicePath) {
    const auto host = os::ResolveDevicePath(devicePath);
    if (!host) return nullptr;
    std::ifstream in(*host, std::ios::binary);
    if (!in) return nullptr;
    std::vector<uint8_t> bytes;
    in.seekg(0, std::ios::end);
    const auto size = in.tellg();
    // This catches an empty file as well as the -1 that tellg returns on failure.
    if (size <= 0 || static_cast<uint64_t>(size) > kMaxFileSize) return nullptr;
    in.seekg(0);
    bytes.resize(static_cast<size_t>(size));
    if (!in.read(reinterpret_cast<char*>(bytes.data()), size)) return nullptr;
    return ReadBmp(bytes);
}

}  // namespace platform::gdi
