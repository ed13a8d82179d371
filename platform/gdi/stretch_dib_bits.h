#pragma once
// StretchDIBits: draws a rectangle of a 24-bit or 32-bit (blue, green, red, unused) DIB (rows bottom-up for a
// positive height, top-down for a negative one) into a rectangle of 32-bit pixels, clipped to the target.
// COLORONCOLOR takes the nearest source pixel; HALFTONE smooths, as SetStretchBltMode(HALFTONE) does: each
// target pixel is the area average of the source pixels it covers when reducing, bilinear when enlarging.
#include <cstdint>

#include "platform/ddraw/pixel_view.h"
#include "platform/gdi/dib.h"

namespace platform::gdi {

inline constexpr int COLORONCOLOR = 3;
inline constexpr int HALFTONE = 4;

struct StretchRect {
    int32_t x = 0;
    int32_t y = 0;
    int32_t width = 0;
    int32_t height = 0;
};

// The number of target rows drawn (0 when nothing was: a source rectangle outside the DIB, an empty
// rectangle, a target that is not 32-bit).
int StretchDIBits(const ddraw::PixelView& target, const StretchRect& dest, const StretchRect& source,
                  const uint8_t* bits, const BitmapInfoHeader& info, int mode);

}  // namespace platform::gdi
