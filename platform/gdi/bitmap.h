#pragma once
// A device-independent bitmap in memory, as the drawing layer keeps a loaded picture: width x height
// pixels 0x00RRGGBB, rows top-down.
#include <cstdint>
#include <vector>

#include "platform/ddraw/pixel_view.h"

namespace platform::gdi {

// GetObject's answer for a bitmap.
struct BitmapInfo {
    int32_t width = 0;
    int32_t height = 0;
    uint16_t bitsPixel = 32;
};

class Bitmap {
public:
    Bitmap(int width, int height)
        : m_width(width), m_height(height), m_pixels(static_cast<size_t>(width) * height, 0) {}
    int Width() const { return m_width; }
    int Height() const { return m_height; }
    uint32_t Pixel(int x, int y) const { return m_pixels[static_cast<size_t>(y) * m_width + x]; }
    void SetPixel(int x, int y, uint32_t rgb) {
        m_pixels[static_cast<size_t>(y) * m_width + x] = rgb & 0xFFFFFF;
    }
    BitmapInfo GetObject() const { return {m_width, m_height, 32}; }
    ddraw::PixelView View() {
        return ddraw::PixelView{reinterpret_cast<uint8_t*>(m_pixels.data()), m_width, m_height,
                                static_cast<size_t>(m_width) * 4, ddraw::PixelFormat::Xrgb8888};
    }

private:
    int m_width;
    int m_height;
    std::vector<uint32_t> m_pixels;
};
static_assert(sizeof(uint32_t) == 4, "one pixel is one little-endian 32-bit word, B G R X in memory");

}  // namespace platform::gdi
