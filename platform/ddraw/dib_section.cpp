/*
 * Allocates a zeroed bottom-up bitmap and turns picture rows into storage addresses.
 */
#include "platform/ddraw/dib_section.h"

#include <algorithm>

namespace platform::ddraw {

DibSection::DibSection(int width, int height)
    : m_width(width > 0 && height > 0 ? width : 0),
      m_height(width > 0 && height > 0 ? height : 0),
      m_stride(StrideFor(m_width)),
      m_bits(m_stride * static_cast<size_t>(m_height), 0) {}

void DibSection::Clear() {
    std::fill(m_bits.begin(), m_bits.end(), uint8_t{0});
}

uint8_t* DibSection::Row(int y) {
    // Row 0 is stored last: at height 3 it starts at 2 * m_stride. y must lie in 0 to m_height -
    // 1.
    return &m_bits[m_stride * static_cast<size_t>(m_height - 1 - y)];
}

const uint8_t* DibSection::Row(int y) const {
    return &m_bits[m_stride * static_cast<size_t>(m_height - 1 - y)];
}

}  // namespace platform::ddraw
