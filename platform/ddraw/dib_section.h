#pragma once
// A 24-bit bottom-up device-independent bitmap in memory: rows of B, G, R bytes, each row padded to a
// multiple of 4 bytes, the bottom row of the picture first. This is the pixel layout of a BMP file.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace platform::ddraw {

class DibSection {
public:
    // A black bitmap; a non-positive size gives an empty one (no rows, no bytes).
    DibSection(int width, int height);

    int Width() const { return m_width; }
    int Height() const { return m_height; }
    size_t Stride() const { return m_stride; }  // bytes per row, a multiple of 4
    const std::vector<uint8_t>& Bits() const { return m_bits; }
    void Clear();  // all black

    // Row y of the picture (0 the top one), Stride() bytes; stored bottom-up.
    uint8_t* Row(int y);
    const uint8_t* Row(int y) const;

    static size_t StrideFor(int width) {
        return (static_cast<size_t>(width) * 3 + 3) & ~static_cast<size_t>(3);
    }

private:
    int m_width;
    int m_height;
    size_t m_stride;
    std::vector<uint8_t> m_bits;
};

}  // namespace platform::ddraw
