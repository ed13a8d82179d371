/*
 * Keeps a surface's pixels in one row-by-row vector, guarded by a mutex for reads and writes.
 * Stored values have their top byte cleared, whatever colour is passed in.
 */
#include "platform/ddraw/surface.h"

#include <algorithm>

namespace platform::ddraw {

Surface::Surface(int width, int height)
    : m_width(std::max(width, 1)),
      m_height(std::max(height, 1)),
      m_pixels(static_cast<size_t>(m_width) * static_cast<size_t>(m_height), 0) {}

// The bounds are tested before locking, which works because the size never changes after
// construction.
uint32_t Surface::Pixel(int x, int y) const {
    if (x < 0 || y < 0 || x >= m_width || y >= m_height) return 0;
    std::lock_guard lock(m_mutex);
    return m_pixels[static_cast<size_t>(y) * m_width + x];
}

void Surface::SetPixel(int x, int y, uint32_t color) {
    if (x < 0 || y < 0 || x >= m_width || y >= m_height) return;
    std::lock_guard lock(m_mutex);
    m_pixels[static_cast<size_t>(y) * m_width + x] = color & 0x00FFFFFFu;
}

void Surface::Fill(uint32_t color) {
    std::lock_guard lock(m_mutex);
    std::fill(m_pixels.begin(), m_pixels.end(), color & 0x00FFFFFFu);
}

// The callback runs with the non-recursive lock held, so it must not read or draw on this same
// surface.
void Surface::Fill(const std::function<uint32_t(int x, int y)>& color) {
    std::lock_guard lock(m_mutex);
    for (int y = 0; y < m_height; ++y) {
        for (int x = 0; x < m_width; ++x)
            m_pixels[static_cast<size_t>(y) * m_width + x] = color(x, y) & 0x00FFFFFFu;
    }
}

void Surface::ReadRows(const std::function<void(int y, const uint32_t* pixels)>& row) const {
    std::lock_guard lock(m_mutex);
    for (int y = 0; y < m_height; ++y) row(y, &m_pixels[static_cast<size_t>(y) * m_width]);
}

// Built on the first call; the language makes that initialisation happen once even when threads
// race.
Surface& PrimarySurface() {
    static Surface screen(kScreenWidth, kScreenHeight);
    return screen;
}

}  // namespace platform::ddraw
