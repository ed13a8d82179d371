#pragma once
// Test helper: 24-bit bottom-up BMP files written byte by byte, for skins and pictures of tests and
// benchmarks. Free of gtest.
#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

namespace test_support {

// A 24-bit BMP whose pixel (x, y) is colour(x, y), written byte by byte.
template <class Colour>
std::vector<uint8_t> MakeBmp24(int width, int height, Colour colour) {
    const uint32_t stride = (static_cast<uint32_t>(width) * 3 + 3) & ~3u;
    const uint32_t size = 54 + stride * height;
    std::vector<uint8_t> b;
    auto put16 = [&](uint32_t v) {
        b.push_back(static_cast<uint8_t>(v));
        b.push_back(static_cast<uint8_t>(v >> 8));
    };
    auto put32 = [&](uint32_t v) {
        put16(v & 0xFFFF);
        put16(v >> 16);
    };
    b.push_back('B');
    b.push_back('M');
    put32(size);
    put32(0);
    put32(54);
    put32(40);
    put32(static_cast<uint32_t>(width));
    put32(static_cast<uint32_t>(height));
    put16(1);
    put16(24);
    put32(0);
    put32(stride * height);
    put32(2835);
    put32(2835);
    put32(0);
    put32(0);
    for (int row = height - 1; row >= 0; --row) {
        for (int x = 0; x < width; ++x) {
            const uint32_t c = colour(x, row);
            b.push_back(static_cast<uint8_t>(c));
            b.push_back(static_cast<uint8_t>(c >> 8));
            b.push_back(static_cast<uint8_t>(c >> 16));
        }
        for (uint32_t pad = static_cast<uint32_t>(width) * 3; pad < stride; ++pad) b.push_back(0);
    }
    return b;
}

// A file of width x height pixels all of one colour (0xRRGGBB).
inline void WriteSolidBmp(const std::string& path, int width, int height, uint32_t colour) {
    const std::vector<uint8_t> b = MakeBmp24(width, height, [colour](int, int) { return colour; });
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
}

}  // namespace test_support
