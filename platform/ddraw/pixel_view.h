#pragma once
// A view of pixels in memory that the drawing layers write into: a surface while its device context
// is out, or a bitmap selected into a memory context. Rows are top-down, pitch bytes apart.
#include <cstddef>
#include <cstdint>

namespace platform::ddraw {

enum class PixelFormat : uint8_t {
    Xrgb8888,  // 32 bits: masks 0xFF0000, 0xFF00, 0xFF; the top byte unused
    Rgb565,    // 16 bits: masks 0xF800, 0x07E0, 0x001F
};

constexpr int BytesPerPixel(PixelFormat format) {
    return format == PixelFormat::Rgb565 ? 2 : 4;
}

// 565 to 0x00RRGGBB, each channel widened by repeating its top bits, so 0xF81F is exactly 0xFF00FF.
constexpr uint32_t Widen565(uint16_t p) {
    const uint32_t r = (p >> 11) & 0x1F;
    const uint32_t g = (p >> 5) & 0x3F;
    const uint32_t b = p & 0x1F;
    return ((r << 3) | (r >> 2)) << 16 | ((g << 2) | (g >> 4)) << 8 | ((b << 3) | (b >> 2));
}
constexpr uint16_t Narrow565(uint32_t rgb) {
    return static_cast<uint16_t>(((rgb >> 19) & 0x1F) << 11 | ((rgb >> 10) & 0x3F) << 5 |
                                 ((rgb >> 3) & 0x1F));
}
static_assert(Widen565(0xF81F) == 0xFF00FF);
static_assert(Narrow565(0xFF00FF) == 0xF81F);

struct PixelView {
    uint8_t* bits = nullptr;
    int width = 0;
    int height = 0;
    size_t pitch = 0;
    PixelFormat format = PixelFormat::Xrgb8888;

    bool Valid() const { return bits != nullptr && width > 0 && height > 0; }
    // 0x00RRGGBB of (x, y), which must lie inside.
    uint32_t Get(int x, int y) const {
        const uint8_t* p = bits + static_cast<size_t>(y) * pitch;
        if (format == PixelFormat::Rgb565) {
            p += static_cast<size_t>(x) * 2;
            return Widen565(static_cast<uint16_t>(p[0] | p[1] << 8));
        }
        p += static_cast<size_t>(x) * 4;
        return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
               static_cast<uint32_t>(p[2]) << 16;
    }
    void Set(int x, int y, uint32_t rgb) const {
        uint8_t* p = bits + static_cast<size_t>(y) * pitch;
        if (format == PixelFormat::Rgb565) {
            p += static_cast<size_t>(x) * 2;
            const uint16_t v = Narrow565(rgb);
            p[0] = static_cast<uint8_t>(v);
            p[1] = static_cast<uint8_t>(v >> 8);
            return;
        }
        p += static_cast<size_t>(x) * 4;
        p[0] = static_cast<uint8_t>(rgb);
        p[1] = static_cast<uint8_t>(rgb >> 8);
        p[2] = static_cast<uint8_t>(rgb >> 16);
        p[3] = 0;
    }
};

}  // namespace platform::ddraw
