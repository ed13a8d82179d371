#include <gtest/gtest.h>

#include <vector>

#include "platform/gdi/stretch_dib_bits.h"

namespace {

using namespace platform::gdi;
namespace ddraw = platform::ddraw;

// A 24-bit bottom-up DIB built from rows given top-down as 0xRRGGBB.
struct Dib {
    Dib(int w, int h, const std::vector<uint32_t>& topDown) : width(w), height(h), pitch((w * 3 + 3) & ~3) {
        bits.assign(static_cast<size_t>(pitch) * h, 0xEE);  // padding that must never be read as pixels
        for (int y = 0; y < h; ++y) {
            uint8_t* row = bits.data() + static_cast<size_t>(h - 1 - y) * pitch;
            for (int x = 0; x < w; ++x) {
                const uint32_t c = topDown[static_cast<size_t>(y) * w + x];
                row[3 * x] = static_cast<uint8_t>(c);
                row[3 * x + 1] = static_cast<uint8_t>(c >> 8);
                row[3 * x + 2] = static_cast<uint8_t>(c >> 16);
            }
        }
    }
    BitmapInfoHeader Info() const { return {width, height, 24, static_cast<uint32_t>(bits.size())}; }
    int width, height, pitch;
    std::vector<uint8_t> bits;
};

struct Target {
    Target(int w, int h) : width(w), height(h), pixels(static_cast<size_t>(w) * h, 0xABCDEF) {}
    ddraw::PixelView View() {
        return {reinterpret_cast<uint8_t*>(pixels.data()), width, height, static_cast<size_t>(width) * 4,
                ddraw::PixelFormat::Xrgb8888};
    }
    uint32_t At(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
    int width, height;
    std::vector<uint32_t> pixels;
};

TEST(GdiStretchDibBitsTest, HalftoneAveragesAreasDownAndInterpolatesUp) {
    // 4 x 2 into 2 x 1: each target pixel is the mean of a 2 x 2 square.
    const Dib down(4, 2,
                   {0x000000, 0x404040, 0xFF0000, 0xFF0000,  //
                    0x808080, 0xC0C0C0, 0x00FF00, 0x00FF00});
    Target t(2, 1);
    ASSERT_EQ(StretchDIBits(t.View(), {0, 0, 2, 1}, {0, 0, 4, 2}, down.bits.data(), down.Info(), HALFTONE),
              1);
    EXPECT_EQ(t.At(0, 0), 0x606060u);
    EXPECT_EQ(t.At(1, 0), 0x808000u);

    // 2 x 1 into 4 x 1: the inner pixels blend, the outer ones keep their ends.
    const Dib up(2, 1, {0x000000, 0xFFFFFF});
    Target u(4, 1);
    ASSERT_EQ(StretchDIBits(u.View(), {0, 0, 4, 1}, {0, 0, 2, 1}, up.bits.data(), up.Info(), HALFTONE), 1);
    EXPECT_EQ(u.At(0, 0), 0x000000u);
    EXPECT_EQ(u.At(1, 0), 0x404040u);
    EXPECT_EQ(u.At(2, 0), 0xBFBFBFu);
    EXPECT_EQ(u.At(3, 0), 0xFFFFFFu);

    // Nearest: no new colours.
    Target n(4, 1);
    ASSERT_EQ(StretchDIBits(n.View(), {0, 0, 4, 1}, {0, 0, 2, 1}, up.bits.data(), up.Info(), COLORONCOLOR),
              1);
    EXPECT_EQ(n.At(1, 0), 0x000000u);
    EXPECT_EQ(n.At(2, 0), 0xFFFFFFu);
}

TEST(GdiStretchDibBitsTest, SameSizeCopiesExactlyAndClipsToTheTarget) {
    const Dib dib(3, 2, {0x010203, 0x040506, 0x070809, 0x0A0B0C, 0x0D0E0F, 0x101112});
    Target t(4, 4);
    // Placed at (2, 3): one column and one row of the picture fall outside.
    ASSERT_EQ(StretchDIBits(t.View(), {2, 3, 3, 2}, {0, 0, 3, 2}, dib.bits.data(), dib.Info(), HALFTONE), 1);
    EXPECT_EQ(t.At(2, 3), 0x010203u);
    EXPECT_EQ(t.At(3, 3), 0x040506u);
    EXPECT_EQ(t.At(1, 3), 0xABCDEFu);  // left of the rectangle: untouched
    EXPECT_EQ(t.At(3, 2), 0xABCDEFu);  // above it
    // Negative origin: the picture's lower right corner lands at (0, 0).
    Target s(2, 2);
    ASSERT_EQ(StretchDIBits(s.View(), {-2, -1, 3, 2}, {0, 0, 3, 2}, dib.bits.data(), dib.Info(), HALFTONE),
              1);
    EXPECT_EQ(s.At(0, 0), 0x101112u);
    EXPECT_EQ(s.At(1, 0), 0xABCDEFu);
}

TEST(GdiStretchDibBitsTest, RefusesSourcesOutsideTheDib) {
    const Dib dib(2, 2, {0, 0, 0, 0});
    Target t(2, 2);
    const StretchRect refused[] = {{-1, 0, 2, 2}, {0, 0, 3, 2}, {0, 1, 2, 2}, {0, 0, 0, 2}};
    for (const StretchRect& source : refused) {
        EXPECT_EQ(StretchDIBits(t.View(), {0, 0, 2, 2}, source, dib.bits.data(), dib.Info(), HALFTONE), 0);
    }
    EXPECT_EQ(t.At(0, 0), 0xABCDEFu);
}

}  // namespace
