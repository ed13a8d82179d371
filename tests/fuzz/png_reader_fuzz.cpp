// Artwork PNGs come from the player's folder: decoding must never crash, and a decoded picture has
// exactly its four bytes per pixel within the pixel limit.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "platform/gdi/png_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    constexpr uint64_t kMaxPixels = 102400;
    platform::gdi::PngPicture picture;
    if (!platform::gdi::DecodePng32(std::span<const uint8_t>(data, size), kMaxPixels, &picture)) return 0;
    const uint64_t pixels = uint64_t{picture.width} * picture.height;
    if (pixels == 0 || pixels > kMaxPixels || picture.pixels.size() != pixels * 4) std::abort();
    return 0;
}
