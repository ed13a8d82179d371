#pragma once
// Drawing surfaces of the graphics layer. A surface is width x height 32-bit pixels 0x00RRGGBB in
// memory (the top byte is not used), rows top-down. The primary surface is the screen: 800 x 480,
// black until something draws into it. The overlay draws into surfaces; the screenshot reads the
// screen as this layer composes it.
#include <cstdint>
#include <functional>
#include <mutex>
#include <vector>

namespace platform::ddraw {

inline constexpr int kScreenWidth = 800;
inline constexpr int kScreenHeight = 480;

// 0x00RRGGBB.
constexpr uint32_t Rgb(uint8_t r, uint8_t g, uint8_t b) {
    return static_cast<uint32_t>(r) << 16 | static_cast<uint32_t>(g) << 8 | b;
}

class Surface {
public:
    // A surface of at least 1 x 1 pixels, all black; a non-positive size is taken as 1.
    Surface(int width, int height);
    Surface(const Surface&) = delete;
    Surface& operator=(const Surface&) = delete;

    int Width() const { return m_width; }
    int Height() const { return m_height; }

    // The pixel at (x, y); 0 outside the surface.
    uint32_t Pixel(int x, int y) const;
    void SetPixel(int x, int y, uint32_t color);  // ignored outside the surface
    void Fill(uint32_t color);
    // Sets every pixel to color(x, y) (tests, and drawing that is computed per pixel).
    void Fill(const std::function<uint32_t(int x, int y)>& color);
    // Calls row(y, pixels) for each row top-down under the surface's lock, pixels being Width()
    // values. Readers use it to copy the surface consistently while others may draw.
    void ReadRows(const std::function<void(int y, const uint32_t* pixels)>& row) const;

private:
    int m_width;
    int m_height;
    mutable std::mutex m_mutex;
    std::vector<uint32_t> m_pixels;
};

// The screen. It lives as long as the process.
Surface& PrimarySurface();

}  // namespace platform::ddraw
