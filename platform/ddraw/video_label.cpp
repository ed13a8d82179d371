/*
 * Draws a label by filling a black box and then one white square for each set glyph bit. All
 * drawing goes through Fill, which clips to the view, so the label may start or end outside it.
 */
#include "platform/ddraw/video_label.h"

#include <algorithm>

namespace platform::ddraw {
namespace {

// 3 x 5 glyphs, one row per entry, bit 2 the left column.
struct Glyph {
    char c;
    uint8_t rows[5];
};
constexpr Glyph kGlyphs[] = {
    {'0', {7, 5, 5, 5, 7}}, {'1', {2, 6, 2, 2, 7}}, {'2', {7, 1, 7, 4, 7}}, {'3', {7, 1, 7, 1, 7}},
    {'4', {5, 5, 7, 1, 1}}, {'5', {7, 4, 7, 1, 7}}, {'6', {7, 4, 7, 5, 7}}, {'7', {7, 1, 1, 1, 1}},
    {'8', {7, 5, 7, 5, 7}}, {'9', {7, 5, 7, 1, 7}}, {'A', {7, 5, 7, 5, 5}}, {'B', {6, 5, 6, 5, 6}},
    {'C', {7, 4, 4, 4, 7}}, {'D', {6, 5, 5, 5, 6}}, {'E', {7, 4, 7, 4, 7}}, {'F', {7, 4, 7, 4, 4}},
    {'H', {5, 5, 7, 5, 5}}, {'I', {7, 2, 2, 2, 7}}, {'M', {5, 7, 7, 5, 5}}, {'N', {6, 5, 5, 5, 5}},
    {'O', {7, 5, 5, 5, 7}}, {'R', {6, 5, 6, 5, 5}}, {'S', {7, 4, 7, 1, 7}}, {'T', {7, 2, 2, 2, 2}},
    {'U', {5, 5, 5, 5, 7}}, {'W', {5, 5, 7, 7, 5}}, {'X', {5, 5, 2, 5, 5}}, {'-', {0, 0, 7, 0, 0}},
};
constexpr int kGlyphWidth = 3, kGlyphHeight = 5, kAdvance = 4;

// The match is exact, so lower-case letters find no glyph.
const Glyph* Find(char c) {
    for (const Glyph& g : kGlyphs)
        if (g.c == c) return &g;
    return nullptr;
}

void Fill(const PixelView& view, int x0, int y0, int w, int h, uint32_t rgb) {
    const int x1 = std::min(view.width, x0 + w), y1 = std::min(view.height, y0 + h);
    for (int y = std::max(0, y0); y < y1; ++y)
        for (int x = std::max(0, x0); x < x1; ++x) view.Set(x, y, rgb);
}

}  // namespace

void DrawVideoLabel(const PixelView& view, std::string_view text, int x, int y, int scale) {
    if (!view.Valid() || text.empty() || scale <= 0) return;
    // Each character takes 3 columns and a gap, and one more column forms the left margin. Three
    // characters at scale 4 give 3 * 4 * 4 + 4 = 52 pixels, and the height is 7 * 4 = 28.
    const int width = static_cast<int>(text.size()) * kAdvance * scale + scale;
    Fill(view, x, y, width, (kGlyphHeight + 2) * scale, 0x000000);
    int left = x + scale;
    for (char c : text) {
        if (const Glyph* g = Find(c)) {
            for (int row = 0; row < kGlyphHeight; ++row)
                for (int col = 0; col < kGlyphWidth; ++col)
                    if (g->rows[row] & (4 >> col))
                        Fill(view, left + col * scale, y + (row + 1) * scale, scale, scale, 0xFFFFFF);
        }
        // Advances for characters without a glyph too, so they keep their cell as a black gap.
        left += kAdvance * scale;
    }
}

}  // namespace platform::ddraw
