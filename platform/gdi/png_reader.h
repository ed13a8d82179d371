#pragma once
// PNG decoding through libpng into 32-bit pixels (blue, green, red, alpha; rows top-down). The size is
// read from the header first and a picture of more pixels than asked is refused before anything is
// decoded; bad data is an error, never the end of the process.
#include <cstdint>
#include <span>
#include <vector>

namespace platform::gdi {

struct PngPicture {
    uint32_t width = 0;
    uint32_t height = 0;
    std::vector<uint8_t> pixels;  // width * height * 4
};

// false for data that is not a PNG, bad data, or more than maxPixels pixels.
bool DecodePng32(std::span<const uint8_t> bytes, uint64_t maxPixels, PngPicture* out);

}  // namespace platform::gdi
