#pragma once
// A device context of the drawing layer: on the pixels of a surface (while the surface's context is
// out) or, made compatible with the screen, on the bitmap selected into it. It holds the selected
// brush, font and bitmap, the text colour and the background mode.
#include <cstdint>
#include <memory>
#include <string_view>

#include "platform/ddraw/pixel_view.h"
#include "platform/gdi/bitmap.h"
#include "platform/gdi/font.h"

namespace platform::gdi {

using ColorRef = uint32_t;  // 0x00BBGGRR
constexpr ColorRef RGB(uint8_t r, uint8_t g, uint8_t b) {
    return static_cast<ColorRef>(r) | static_cast<ColorRef>(g) << 8 | static_cast<ColorRef>(b) << 16;
}
constexpr uint32_t ToXrgb(ColorRef c) {
    return (c & 0xFF) << 16 | (c & 0xFF00) | ((c >> 16) & 0xFF);
}

struct Brush {
    ColorRef color = 0;
};
inline std::unique_ptr<Brush> CreateSolidBrush(ColorRef color) {
    return std::make_unique<Brush>(Brush{color});
}

struct GdiRect {
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0;
    int32_t bottom = 0;
};

inline constexpr int TRANSPARENT = 1;
inline constexpr int OPAQUE = 2;
inline constexpr uint32_t SRCCOPY = 0xCC0020;
inline constexpr uint32_t kClrInvalid = 0xFFFFFFFF;

// DrawText formats.
inline constexpr uint32_t DT_LEFT = 0x0;
inline constexpr uint32_t DT_CENTER = 0x1;
inline constexpr uint32_t DT_RIGHT = 0x2;
inline constexpr uint32_t DT_VCENTER = 0x4;
inline constexpr uint32_t DT_BOTTOM = 0x8;
inline constexpr uint32_t DT_WORDBREAK = 0x10;
inline constexpr uint32_t DT_SINGLELINE = 0x20;
inline constexpr uint32_t DT_NOCLIP = 0x100;
inline constexpr uint32_t DT_NOPREFIX = 0x800;
inline constexpr uint32_t DT_END_ELLIPSIS = 0x8000;

// The colour key of the overlay: glyph edges never blend with it.
inline constexpr uint32_t kKeyColor = 0xFF00FF;

class DeviceContext {
public:
    // A context on pixels (a surface's); null for an invalid view.
    static std::unique_ptr<DeviceContext> OnPixels(const ddraw::PixelView& view);
    // A memory context: draws into the bitmap selected into it, none at first.
    static std::unique_ptr<DeviceContext> CreateCompatibleDC(const DeviceContext* like);

    // Select*: the previous object (null for none).
    Bitmap* SelectBitmap(Bitmap* bitmap);  // memory contexts only; null also when refused
    const Brush* SelectBrush(const Brush* brush);
    Font* SelectFont(Font* font);
    Font* CurrentFont() const { return m_font; }
    ColorRef SetTextColor(ColorRef color);
    ColorRef GetTextColor() const { return m_textColor; }
    int SetBkMode(int mode);

    // Fills with the selected brush's colour (or brush when given), clipped to the target.
    bool FillRect(const GdiRect& rect, const Brush* brush = nullptr);
    // Copies width x height from (sx, sy) of src to (x, y) here; both ends clipped. SRCCOPY only.
    bool BitBlt(int x, int y, int width, int height, const DeviceContext& src, int sx, int sy, uint32_t rop);
    // Draws text in rect with the DT_ flags below; the height of the text drawn, 0 on failure.
    // '&' is drawn as itself.
    int DrawText(std::u16string_view text, const GdiRect& rect, uint32_t format);
    // The pixel width of one line of text in the selected font.
    int TextWidth(std::u16string_view text);

    const ddraw::PixelView& Target() const { return m_view; }

private:
    DeviceContext() = default;
    void BlendGlyph(const Glyph& g, int penX, int baseline, const GdiRect& clip, uint32_t color);

    ddraw::PixelView m_view;
    bool m_memory = false;
    Bitmap* m_bitmap = nullptr;
    const Brush* m_brush = nullptr;
    Font* m_font = nullptr;
    ColorRef m_textColor = 0;
    int m_bkMode = OPAQUE;
};

}  // namespace platform::gdi
