#pragma once
// A line of text over the video plane's test pattern (what the video processor routes), in a small
// built-in block font: digits, hexadecimal letters and the few other capitals the label uses.
#include <string_view>

#include "platform/ddraw/pixel_view.h"

namespace platform::ddraw {

// Draws text at (x, y), each font pixel scale x scale, white on a black box; characters without a
// glyph are blanks. Clipped to the view.
void DrawVideoLabel(const PixelView& view, std::string_view text, int x, int y, int scale);

}  // namespace platform::ddraw
