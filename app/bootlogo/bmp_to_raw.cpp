/*
 * Turns an uncompressed BMP of exactly the screen's size into headerless 32-bit pixels. ReadHeader
 * validates the headers and picks a pixel layout, and ConvertRows relies on its checks when it
 * sizes buffers and steps through the rows. Pixel brings each layout to one common colour value.
 * ConvertBmpToRaw adds the opening, closing and removal of files around these steps, while
 * ConvertBmpStream runs them on files the caller has opened.
 */
#include "app/bootlogo/bmp_to_raw.h"

#include <unistd.h>

#include <array>
#include <new>
#include <optional>
#include <string>
#include <vector>

#include "platform/os/debug_output.h"
#include "platform/os/device_path.h"
#include "platform/win/window.h"

namespace {

using platform::os::OutputDebugText;

constexpr uint16_t kBmpType = 0x4D42;  // "BM"
constexpr size_t kFileHeaderBytes = 14;
constexpr uint32_t kMinInfoHeaderBytes = 40;
constexpr uint32_t kBiRgb = 0;
constexpr uint32_t kBiBitfields = 3;

constexpr char kCannotOpen[] = "\nInput File Can't open !";
constexpr char kBadDepth[] =
    "\nColor depth invalid!\n Only process 1Bpp,4Bpp, 8Bpp,16Bpp,24Bpp,32Bpp bitmap!";
constexpr char kCannotCreate[] = "Output File Craete Error!";
constexpr char kNoMemory[] = "\nNo enough memory!";

// The pixel layouts the rows can have.
enum class Layout { Palette, Rgb555, Rgb565, Bgr24, Bgrx32 };

// A bitfield picture is accepted only if its depth and all three masks equal one of the rows
// below; other channel orders count as unsupported.
struct Masks {
    uint32_t red;
    uint32_t green;
    uint32_t blue;
    Layout layout;
    uint16_t bits;
};
constexpr Masks kKnownMasks[] = {
    {0x7C00, 0x03E0, 0x001F, Layout::Rgb555, 16},
    {0xF800, 0x07E0, 0x001F, Layout::Rgb565, 16},
    {0x00FF0000, 0x0000FF00, 0x000000FF, Layout::Bgrx32, 32},
};

// Filled by ReadHeader from the file's little-endian fields. pixelOffset counts from the start of
// the file, infoSize from the end of the 14-byte file header.
struct Header {
    uint32_t pixelOffset = 0;
    uint32_t infoSize = 0;
    int32_t width = 0;
    int32_t height = 0;
    uint16_t bits = 0;
    uint32_t compression = 0;
    uint32_t colorsUsed = 0;
};

// Each byte is widened before its shift; as a plain int, a top byte of 0x80 or more would not fit
// after the shift by 24.
uint32_t Le32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
           static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
}
uint16_t Le16(const uint8_t* p) {
    return static_cast<uint16_t>(p[0] | p[1] << 8);
}

// Seeks from the start of the file each time, so callers need not care where the last read ended.
// A short read counts as failure. The range test comes first because off_t is signed.
bool ReadAt(FILE* in, uint64_t offset, uint8_t* into, size_t count) {
    if (offset > static_cast<uint64_t>(INT64_MAX)) return false;
    if (fseeko(in, static_cast<off_t>(offset), SEEK_SET) != 0) return false;
    return std::fread(into, 1, count, in) == count;
}

// The layout the header and masks give; nothing when the rows cannot be read as raw rows.
std::optional<Layout> LayoutOf(FILE* in, const Header& h) {
    if (h.compression == kBiRgb) {
        switch (h.bits) {
            case 16:
                return Layout::Rgb555;
            case 24:
                return Layout::Bgr24;
            case 32:
                return Layout::Bgrx32;
            // Only depths 1, 4 and 8 arrive here, since ReadHeader has already turned away depths
            // outside its list.
            default:
                return Layout::Palette;
        }
    }
    if (h.compression != kBiBitfields || (h.bits != 16 && h.bits != 32)) return std::nullopt;
    // The three masks follow the 40 bytes of the info header (inside it for the longer ones).
    std::array<uint8_t, 12> m{};
    // Reads 12 bytes at offset 54, red mask first, then green and blue.
    if (!ReadAt(in, kFileHeaderBytes + kMinInfoHeaderBytes, m.data(), m.size())) return std::nullopt;
    for (const Masks& known : kKnownMasks) {
        if (known.bits == h.bits && Le32(&m[0]) == known.red && Le32(&m[4]) == known.green &&
            Le32(&m[8]) == known.blue)
            return known.layout;
    }
    return std::nullopt;
}

// Returns red << 16 | green << 8 | blue with the top byte zero. The row must hold the padded
// source bytes, and x must lie below the width.
uint32_t Pixel(Layout layout, const uint8_t* row, int32_t x, uint16_t bits,
               const std::vector<uint32_t>& palette) {
    switch (layout) {
        case Layout::Palette: {
            uint32_t index;
            // The leftmost pixel sits in the highest bits. At 1 bit, x = 10 takes byte 1 shifted
            // right by 5; at 4 bits, x = 3 takes the low half of byte 1.
            if (bits == 1)
                index = (row[x / 8] >> (7 - x % 8)) & 1;
            else if (bits == 4)
                index = (x % 2 == 0) ? row[x / 2] >> 4 : row[x / 2] & 0x0F;
            else
                index = row[x];
            // An index past the palette is black.
            return index < palette.size() ? palette[index] : 0;
        }
        case Layout::Rgb555: {
            const uint32_t v = Le16(row + 2 * x);
            // The channels are spaced 8 bits apart first, then one shift by 3 moves each to the
            // top of its byte. Full white 0x7FFF becomes 0xF8F8F8, not 0xFFFFFF.
            return (((v >> 10) & 31) << 16 | ((v >> 5) & 31) << 8 | (v & 31)) << 3;
        }
        case Layout::Rgb565: {
            const uint32_t v = Le16(row + 2 * x);
            // Green has six bits and so needs a shift of 2 within its byte, red and blue 3: 0xFFFF
            // becomes 0xF8FCF8.
            return ((v >> 11) & 31) << 19 | ((v >> 5) & 63) << 10 | (v & 31) << 3;
        }
        case Layout::Bgr24: {
            const uint8_t* p = row + 3 * x;
            return static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[1]) << 8 | p[0];
        }
        case Layout::Bgrx32: {
            // The fourth byte of the source pixel is ignored.
            const uint8_t* p = row + 4 * x;
            return static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[1]) << 8 | p[0];
        }
    }
    return 0;
}

int ConvertRows(FILE* in, FILE* out, const Header& h, Layout layout) {
    // BMP rows are padded to a multiple of four bytes: 5 pixels at 24 bits are 15 bytes of data
    // but take 16. The 64-bit arithmetic keeps width times depth from overflowing.
    const uint64_t rowBytes =
        ((static_cast<uint64_t>(h.bits) * static_cast<uint64_t>(h.width) + 31) / 32) * 4;
    std::vector<uint32_t> palette;
    std::vector<uint8_t> source;
    std::vector<uint8_t> output;
    try {
        if (layout == Layout::Palette) {
            const uint32_t most = 1u << h.bits;
            // Zero means a full palette, and a count above the depth's maximum is cut to it. An
            // 8-bit file stating 16 colours loads 16, and Pixel paints higher indexes black.
            const uint32_t count = h.colorsUsed != 0 && h.colorsUsed < most ? h.colorsUsed : most;
            std::vector<uint8_t> entries(static_cast<size_t>(count) * 4);
            // The palette starts right after the info header, at offset 54 for a 40-byte one. Its
            // four-byte entries hold blue, green, red and an unused byte.
            if (!ReadAt(in, kFileHeaderBytes + static_cast<uint64_t>(h.infoSize), entries.data(),
                        entries.size()))
                return kBmpToRawNotBmp;
            palette.resize(count);
            for (uint32_t i = 0; i < count; ++i)
                palette[i] = static_cast<uint32_t>(entries[4 * i + 2]) << 16 |
                             static_cast<uint32_t>(entries[4 * i + 1]) << 8 | entries[4 * i];
        }
        source.resize(static_cast<size_t>(rowBytes));
        output.resize(static_cast<size_t>(h.width) * 4);
    } catch (const std::bad_alloc&) {
        OutputDebugText(kNoMemory);
        return kBmpToRawNoMemory;
    }
    // The file's last row is the picture's top row.
    for (int32_t y = h.height; y-- > 0;) {
        // y starts at height - 1, so for 480 rows the first read is at pixelOffset + 479 *
        // rowBytes. Seeking per row means only one source row is held in memory.
        if (!ReadAt(in, h.pixelOffset + static_cast<uint64_t>(y) * rowBytes, source.data(), source.size()))
            return kBmpToRawNotBmp;
        for (int32_t x = 0; x < h.width; ++x) {
            const uint32_t v = Pixel(layout, source.data(), x, h.bits, palette);
            uint8_t* o = &output[static_cast<size_t>(x) * 4];
            // Written byte by byte, so the output is little-endian whatever the host's byte order:
            // blue, green, red, zero.
            o[0] = static_cast<uint8_t>(v);
            o[1] = static_cast<uint8_t>(v >> 8);
            o[2] = static_cast<uint8_t>(v >> 16);
            o[3] = static_cast<uint8_t>(v >> 24);
        }
        if (std::fwrite(output.data(), 1, output.size(), out) != output.size()) {
            OutputDebugText(kCannotCreate);
            return kBmpToRawBadSize;
        }
    }
    return kBmpToRawDone;
}

// Steps 2 to 4: the headers, the size and the depth. 0 when the rows can be converted.
int ReadHeader(FILE* in, int32_t screenWidth, int32_t screenHeight, Header& h, Layout& layout) {
    std::array<uint8_t, kFileHeaderBytes + kMinInfoHeaderBytes> b{};
    // The signature is read alone first, so a file too short for the full headers can still be
    // recognized as a BMP or not.
    if (!ReadAt(in, 0, b.data(), 2) || Le16(b.data()) != kBmpType) {
        OutputDebugText(kCannotOpen);
        return kBmpToRawNotBmp;
    }
    if (!ReadAt(in, 0, b.data(), b.size())) return kBmpToRawNotBmp;
    h.pixelOffset = Le32(&b[10]);
    h.infoSize = Le32(&b[14]);
    // Shorter info headers place their fields differently, so the offsets below would read the
    // wrong values.
    if (h.infoSize < kMinInfoHeaderBytes) return kBmpToRawNotBmp;
    h.width = static_cast<int32_t>(Le32(&b[18]));
    h.height = static_cast<int32_t>(Le32(&b[22]));
    h.bits = Le16(&b[28]);
    h.compression = Le32(&b[30]);
    h.colorsUsed = Le32(&b[46]);
    // A top-down picture (negative height) is not the screen's size either.
    if (h.width != screenWidth || h.height != screenHeight || h.width <= 0) return kBmpToRawBadSize;
    switch (h.bits) {
        case 1:
        case 4:
        case 8:
        case 16:
        case 24:
        case 32:
            break;
        default:
            OutputDebugText(kBadDepth);
            return kBmpToRawUnsupported;
    }
    const std::optional<Layout> l = LayoutOf(in, h);
    if (!l) return kBmpToRawUnsupported;
    layout = *l;
    return kBmpToRawDone;
}

// Closes the file on every return path. Code that closes it by hand must set f to null afterwards,
// or it would be closed twice.
struct File {
    FILE* f = nullptr;
    ~File() {
        if (f) std::fclose(f);
    }
};

}  // namespace

// On failure, rows already written stay in out; removing them is left to the caller.
int ConvertBmpStream(FILE* in, FILE* out, int32_t screenWidth, int32_t screenHeight) {
    Header h;
    Layout layout = Layout::Bgr24;
    const int header = ReadHeader(in, screenWidth, screenHeight, h, layout);
    if (header != kBmpToRawDone) return header;
    return ConvertRows(in, out, h, layout);
}

int ConvertBmpToRaw(std::u16string_view bmpPath, std::u16string_view rawPath) {
    const auto inHost = platform::os::ResolveDevicePath(bmpPath);
    File in;
    if (inHost) in.f = std::fopen(inHost->c_str(), "rb");
    if (!in.f) {
        OutputDebugText(kCannotOpen);
        return kBmpToRawNoInput;
    }
    const int32_t width = platform::win::GetSystemMetrics(platform::win::SM_CXSCREEN);
    const int32_t height = platform::win::GetSystemMetrics(platform::win::SM_CYSCREEN);
    Header h;
    Layout layout = Layout::Bgr24;
    const int header = ReadHeader(in.f, width, height, h, layout);
    if (header != kBmpToRawDone) return header;
    // The output is opened only after the header has been accepted, because "wb" empties an
    // existing file at once. A BMP refused by ReadHeader therefore leaves an earlier raw file
    // intact.
    const auto outHost = platform::os::ResolveDevicePath(rawPath);
    File out;
    if (outHost && platform::os::CreateParentFolders(rawPath)) out.f = std::fopen(outHost->c_str(), "wb");
    if (!out.f) {
        OutputDebugText(kCannotCreate);
        return kBmpToRawBadSize;
    }
    int result = ConvertRows(in.f, out.f, h, layout);
    // Buffered data may reach the disk only on closing, so a failed close means an incomplete file
    // even though each fwrite succeeded.
    const bool closed = std::fclose(out.f) == 0;
    out.f = nullptr;
    if (result == kBmpToRawDone && !closed) {
        OutputDebugText(kCannotCreate);
        result = kBmpToRawBadSize;
    }
    // A half-written raw file is no logo.
    if (result != kBmpToRawDone) unlink(outHost->c_str());
    return result;
}
