// The picture loader over arbitrary bytes: header, size rule, decode, fit and stretch into a
// wallpaper-sized bitmap.
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "app/wallpaper/wallpaper_fit.h"
#include "platform/gdi/dib.h"
#include "platform/gdi/stretch_dib_bits.h"

// An input that does not decode ends the run early. A decoded picture is placed by its source size
// but stretched from its decoded size, since the two may differ. Nothing checks the result, so
// only a crash or a sanitizer report fails the run.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    constexpr int kWidth = 308;
    constexpr int kHeight = 186;
    platform::gdi::CDIB dib;
    if (dib.Decode(std::span<const uint8_t>(data, size), {7000000, kWidth, kHeight}) !=
        platform::gdi::PictureLoad::Loaded)
        return 0;
    const WallpaperFit fit = FitWallpaper(dib.SourceWidth(), dib.SourceHeight(), kWidth, kHeight);
    // One 32-bit element per pixel matches the view's row pitch: 308 * 4 = 1232 bytes, times 186
    // rows.
    std::vector<uint32_t> pixels(static_cast<size_t>(kWidth) * kHeight);
    const platform::ddraw::PixelView view{reinterpret_cast<uint8_t*>(pixels.data()), kWidth, kHeight,
                                          kWidth * 4, platform::ddraw::PixelFormat::Xrgb8888};
    platform::gdi::StretchDIBits(view, {fit.x, fit.y, fit.width, fit.height},
                                 {0, 0, dib.Width(), dib.Height()}, dib.Bits(), dib.Info(),
                                 platform::gdi::HALFTONE);
    return 0;
}
