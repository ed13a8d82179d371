/*
 * Draws into a 32-bit pixel view: solid fills, block copies and the blending of single glyphs. A
 * context either sits on a surface's pixels for its whole life or is a memory context whose view
 * follows the bitmap selected into it. Selected objects are held as plain pointers and not deleted
 * here, so the caller must keep them alive while they are in use. Drawing calls clip to the view
 * first, then write pixel by pixel.
 */
#include "platform/gdi/device_context.h"

#include <algorithm>

namespace platform::gdi {

std::unique_ptr<DeviceContext> DeviceContext::OnPixels(const ddraw::PixelView& view) {
    if (!view.Valid()) return nullptr;
    std::unique_ptr<DeviceContext> dc(new DeviceContext);
    dc->m_view = view;
    return dc;
}

std::unique_ptr<DeviceContext> DeviceContext::CreateCompatibleDC(const DeviceContext*) {
    std::unique_ptr<DeviceContext> dc(new DeviceContext);
    dc->m_memory = true;
    return dc;
}

Bitmap* DeviceContext::SelectBitmap(Bitmap* bitmap) {
    // The view of a surface context is fixed when it is made, so a selection must not replace it.
    if (!m_memory) return nullptr;
    Bitmap* old = m_bitmap;
    m_bitmap = bitmap;
    m_view = bitmap ? bitmap->View() : ddraw::PixelView{};
    return old;
}

const Brush* DeviceContext::SelectBrush(const Brush* brush) {
    const Brush* old = m_brush;
    m_brush = brush;
    return old;
}

Font* DeviceContext::SelectFont(Font* font) {
    Font* old = m_font;
    m_font = font;
    return old;
}

ColorRef DeviceContext::SetTextColor(ColorRef color) {
    const ColorRef old = m_textColor;
    m_textColor = color & 0xFFFFFF;
    return old;
}

int DeviceContext::SetBkMode(int mode) {
    const int old = m_bkMode;
    m_bkMode = mode;
    return old;
}

bool DeviceContext::FillRect(const GdiRect& rect, const Brush* brush) {
    const Brush* b = brush ? brush : m_brush;
    if (!b || !m_view.Valid()) return false;
    const uint32_t color = ToXrgb(b->color);
    const int left = std::max(0, rect.left), right = std::min(m_view.width, rect.right);
    const int top = std::max(0, rect.top), bottom = std::min(m_view.height, rect.bottom);
    // An empty, inverted or wholly outside rectangle runs no iteration, yet the call still
    // succeeds.
    for (int y = top; y < bottom; ++y)
        for (int x = left; x < right; ++x) m_view.Set(x, y, color);
    return true;
}

bool DeviceContext::BitBlt(int x, int y, int width, int height, const DeviceContext& src, int sx, int sy,
                           uint32_t rop) {
    if (rop != SRCCOPY || !m_view.Valid() || !src.m_view.Valid() || width < 0 || height < 0) return false;
    // Clip the source to its bitmap, then the destination to its target, moving both ends together.
    if (sx < 0) {
        x -= sx;
        width += sx;
        sx = 0;
    }
    if (sy < 0) {
        y -= sy;
        height += sy;
        sy = 0;
    }
    width = std::min(width, src.m_view.width - sx);
    height = std::min(height, src.m_view.height - sy);
    // This moves sx up and width down by the same amount, so the source's right edge, already
    // clipped above, stays in range.
    if (x < 0) {
        sx -= x;
        width += x;
        x = 0;
    }
    if (y < 0) {
        sy -= y;
        height += y;
        y = 0;
    }
    width = std::min(width, m_view.width - x);
    height = std::min(height, m_view.height - y);
    // Clipping may have left a zero or negative size; nothing is copied then and the result is
    // still true.
    for (int row = 0; row < height; ++row)
        for (int col = 0; col < width; ++col)
            m_view.Set(x + col, y + row, src.m_view.Get(sx + col, sy + row));
    return true;
}

void DeviceContext::BlendGlyph(const Glyph& g, int penX, int baseline, const GdiRect& clip, uint32_t color) {
    const int x0 = penX + g.left;
    // g.top counts rows from the baseline up to the glyph's first row, so it is subtracted.
    const int y0 = baseline - g.top;
    const int cr = (color >> 16) & 0xFF, cg = (color >> 8) & 0xFF, cb = color & 0xFF;
    for (int gy = 0; gy < g.height; ++gy) {
        const int y = y0 + gy;
        if (y < clip.top || y >= clip.bottom || y < 0 || y >= m_view.height) continue;
        for (int gx = 0; gx < g.width; ++gx) {
            const int x = x0 + gx;
            if (x < clip.left || x >= clip.right || x < 0 || x >= m_view.width) continue;
            const int a = g.coverage[static_cast<size_t>(gy) * g.width + gx];
            if (a == 0) continue;
            const uint32_t under = m_view.Get(x, y);
            if (under == kKeyColor) {
                // A blend with the key would show as a coloured fringe over the video.
                if (a >= 128) m_view.Set(x, y, color);
                continue;
            }
            const int ur = (under >> 16) & 0xFF, ug = (under >> 8) & 0xFF, ub = under & 0xFF;
            const auto mix = [a](int c, int u) {
                // Adding 127 rounds to nearest: 255 over 0 at coverage 128 gives 32767 / 255 =
                // 128. Coverage 255 yields exactly the text colour.
                return static_cast<uint32_t>((c * a + u * (255 - a) + 127) / 255);
            };
            uint32_t out = mix(cr, ur) << 16 | mix(cg, ug) << 8 | mix(cb, ub);
            if (out == kKeyColor) out = color;  // never make a key pixel out of a blend
            m_view.Set(x, y, out);
        }
    }
}

}  // namespace platform::gdi
