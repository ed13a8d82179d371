#pragma once
// CDIB: a decoded picture, as the drawing code needs it: width, height, 24-bit bottom-up rows (each
// padded to 4 bytes, blue-green-red), the bitmap info and the decoded size. JPEG goes through
// TurboJPEG, which reports bad data as an error instead of ending the process; BMP through the strict
// BMP reader. The header is read first: a picture whose full-size 24-bit rows would exceed the limit
// is refused before anything is decoded. A picture far larger than its target is decoded at a
// reduced scale (1/2, 3/8, 1/4 or 1/8) that still covers the target.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace platform::gdi {

// BITMAPINFOHEADER's fields that matter here.
struct BitmapInfoHeader {
    int32_t width = 0;
    int32_t height = 0;  // positive: rows bottom-up
    uint16_t bitCount = 24;
    uint32_t sizeImage = 0;
};

struct PictureHeader {
    int32_t width = 0;
    int32_t height = 0;
};

enum class PictureLoad {
    Loaded,
    TooLarge,  // the header's size is beyond the limit; nothing was decoded
    Failed,    // missing, unreadable, not a picture, or bad data
};

// Files above this are not read at all.
inline constexpr uint64_t kPictureMaxFileBytes = 32ull << 20;

class CDIB {
public:
    struct Limits {
        uint64_t maxDecodedBytes = 0;  // of the full-size 24-bit rows; 0: no limit
        int32_t targetWidth = 0;       // 0: decode at full size
        int32_t targetHeight = 0;
    };

    // The size of a picture from its first bytes (JPEG or BMP); nothing when neither.
    static std::optional<PictureHeader> ReadHeader(std::span<const uint8_t> bytes);
    // Padded 24-bit row times height, in 64 bits.
    static uint64_t DecodedSize24(int64_t width, int64_t height);

    PictureLoad Decode(std::span<const uint8_t> bytes, const Limits& limits);
    // Loads a file by device path.
    PictureLoad Load(std::u16string_view devicePath, const Limits& limits);
    void Release();

    // The picture's size as the file states it.
    int32_t SourceWidth() const { return m_source.width; }
    int32_t SourceHeight() const { return m_source.height; }
    // The decoded bits' size (smaller than the source when scaled).
    int32_t Width() const { return m_width; }
    int32_t Height() const { return m_height; }
    size_t Pitch() const { return m_pitch; }
    const uint8_t* Bits() const { return m_bits.empty() ? nullptr : m_bits.data(); }
    size_t DecodedSize() const { return m_bits.size(); }
    BitmapInfoHeader Info() const;

private:
    PictureLoad DecodeJpeg(std::span<const uint8_t> bytes, const Limits& limits);
    PictureLoad DecodeBmp(std::span<const uint8_t> bytes);

    PictureHeader m_source;
    int32_t m_width = 0;
    int32_t m_height = 0;
    size_t m_pitch = 0;
    std::vector<uint8_t> m_bits;
};

// Reads a file by device path, up to maxBytes; nothing when missing, unreadable or larger.
std::optional<std::vector<uint8_t>> ReadDeviceFile(std::u16string_view devicePath, uint64_t maxBytes);

}  // namespace platform::gdi
