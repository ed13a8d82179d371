// Skin bitmaps are bytes from the flash disk: the reader must never crash or read outside the file,
// and what it accepts must be a picture of the sides it allows.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "platform/gdi/bmp_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const auto bitmap = platform::gdi::ReadBmp(std::span<const uint8_t>(data, size));
    if (!bitmap) return 0;
    if (bitmap->Width() < 1 || bitmap->Height() < 1 || bitmap->Width() > platform::gdi::kBmpMaxSide ||
        bitmap->Height() > platform::gdi::kBmpMaxSide)
        std::abort();
    // Every pixel is a colour without the unused top byte.
    uint32_t all = 0;
    for (int y = 0; y < bitmap->Height(); ++y)
        for (int x = 0; x < bitmap->Width(); ++x) all |= bitmap->Pixel(x, y);
    if (all > 0xFFFFFF) std::abort();
    return 0;
}
