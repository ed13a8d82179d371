/*
 * Decodes JPEG and BMP data through CDIB and checks the result code, the memory layout, the
 * colours and the size chosen for decoding. Pictures come from the fixture builders or from a byte
 * array. Decode gets the data and a braced group: a limit in decoded bytes, then a target width
 * and height. ColourAt hides the bottom-up row order from the tests, and Near allows for the
 * colour loss of JPEG.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "platform/gdi/dib.h"
#include "tools/jpeg_fixtures.h"

namespace {

using platform::gdi::CDIB;
using platform::gdi::PictureLoad;

// The colour of (x, y) counted from the top, as 0xRRGGBB.
uint32_t ColourAt(const CDIB& dib, int x, int y) {
    // Rows are stored from the bottom up and pixels as blue, green, red. In the 13 x 8 picture
    // with a pitch of 40, (6, 1) starts at byte 6 * 40 + 18 = 258.
    const uint8_t* p = dib.Bits() + static_cast<size_t>(dib.Height() - 1 - y) * dib.Pitch() + 3 * x;
    return static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[1]) << 8 | p[0];
}

// Judges each channel by itself: 0xFF0000 and 0xFA0302 are near, with differences of 5, 3 and 2,
// but a difference of 7 in one channel is too much.
bool Near(uint32_t a, uint32_t b, int tolerance = 6) {
    for (int shift = 0; shift < 24; shift += 8) {
        if (std::abs(static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF)) >
            tolerance)
            return false;
    }
    return true;
}

// 13 pixels take 39 bytes, padded to 40, and 8 rows make 320. Rows 1 and 6 are sampled because
// they lie away from the edge between the colours.
TEST(GdiDibTest, DecodesJpegBottomUpWithPaddedRows) {
    // Top half red, bottom half blue; 13 pixels wide so that each row has padding.
    const auto jpeg = tools::BlockJpeg(13, 8, 1, 2, {0xFF0000, 0x0000FF});
    CDIB dib;
    ASSERT_EQ(dib.Decode(jpeg, {}), PictureLoad::Loaded);
    EXPECT_EQ(dib.Width(), 13);
    EXPECT_EQ(dib.Height(), 8);
    EXPECT_EQ(dib.Pitch(), 40u);
    EXPECT_EQ(dib.DecodedSize(), 320u);
    EXPECT_EQ(dib.Info().height, 8);  // bottom-up
    EXPECT_EQ(dib.Info().sizeImage, 320u);
    EXPECT_TRUE(Near(ColourAt(dib, 6, 1), 0xFF0000)) << std::hex << ColourAt(dib, 6, 1);
    EXPECT_TRUE(Near(ColourAt(dib, 6, 6), 0x0000FF)) << std::hex << ColourAt(dib, 6, 6);
}

// A new CDIB per case means that null Bits shows a failed Decode left no pixels. The limit counts
// decoded bytes: 2048 * 1536 * 3 = 9,437,184 is over 7,000,000, while 1920 * 1080 * 3 = 6,220,800
// is under it. The 64 x 48 picture needs 9,216 bytes, so it loads at that limit and is refused at
// 9,215.
TEST(GdiDibTest, BadPicturesFailWithoutDecodingAndTooLargeOnesAreRefusedFromTheHeader) {
    const auto good = tools::SolidJpeg(64, 48, 0x00FF00);
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        uint64_t limit;
        PictureLoad expected;
    };
    const Case cases[] = {
        {"no JPEG", tools::NotAJpeg(), 7000000, PictureLoad::Failed},
        {"empty", {}, 7000000, PictureLoad::Failed},
        {"truncated", tools::TruncatedJpeg(good), 7000000, PictureLoad::Failed},
        {"4000 x 3000 header", tools::JpegClaimingSize(4000, 3000), 7000000, PictureLoad::TooLarge},
        {"2048 x 1536 header", tools::JpegClaimingSize(2048, 1536), 7000000, PictureLoad::TooLarge},
        // 1920 x 1080 passes the size rule, then its data does not match the header.
        {"1920 x 1080 header", tools::JpegClaimingSize(1920, 1080), 7000000, PictureLoad::Failed},
        {"one byte under the limit", good, CDIB::DecodedSize24(64, 48) - 1, PictureLoad::TooLarge},
        {"at the limit", good, CDIB::DecodedSize24(64, 48), PictureLoad::Loaded},
    };
    for (const Case& c : cases) {
        CDIB dib;
        EXPECT_EQ(dib.Decode(c.bytes, {c.limit, 0, 0}), c.expected) << c.what;
        if (c.expected != PictureLoad::Loaded) {
            EXPECT_EQ(dib.Bits(), nullptr) << c.what;
        }
    }
    EXPECT_EQ(CDIB::DecodedSize24(1920, 1080), 6220800u);
    EXPECT_EQ(CDIB::DecodedSize24(65536, 65536), 12884901888u);  // no 32-bit wrap
}

// For 800 x 480, half of 1920 x 1080 still covers the target, but a quarter, 480 x 270, would not.
// For 308 x 186 a quarter is enough and an eighth, 240 x 135, is too small. The source size is
// reported unscaled in each case.
TEST(GdiDibTest, FarLargerPicturesDecodeAtAScaleThatStillCoversTheTarget) {
    struct Case {
        int width, height, targetWidth, targetHeight, decodedWidth, decodedHeight;
    };
    const Case cases[] = {
        {1920, 1080, 800, 480, 960, 540},  // 1/2
        {1920, 1080, 308, 186, 480, 270},  // 1/4
        {1000, 600, 800, 480, 1000, 600},  // not far larger: full size
        {1920, 1080, 0, 0, 1920, 1080},    // no target
        {200, 100, 800, 480, 200, 100},    // smaller than the target
    };
    for (const Case& c : cases) {
        const auto jpeg = tools::SolidJpeg(c.width, c.height, 0x336699);
        CDIB dib;
        // A limit of 0 refuses none of these pictures, not even 1920 x 1080 at full size.
        ASSERT_EQ(dib.Decode(jpeg, {0, c.targetWidth, c.targetHeight}), PictureLoad::Loaded);
        EXPECT_EQ(dib.SourceWidth(), c.width);
        EXPECT_EQ(dib.SourceHeight(), c.height);
        EXPECT_EQ(dib.Width(), c.decodedWidth) << c.width << " to " << c.targetWidth;
        EXPECT_EQ(dib.Height(), c.decodedHeight) << c.width << " to " << c.targetWidth;
        EXPECT_TRUE(Near(ColourAt(dib, dib.Width() / 2, dib.Height() / 2), 0x336699));
    }
}

TEST(GdiDibTest, BmpGoesThroughTheStrictReader) {
    // A 2 x 2 24-bit BMP, bottom-up: bottom row blue, white; top row red, green.
    std::vector<uint8_t> bmp = {
        'B', 'M', 70,   0, 0,    0, 0, 0,  0, 0, 54, 0, 0,    0,  40, 0,    0,    0,    2, 0, 0,
        0,   2,   0,    0, 0,    1, 0, 24, 0, 0, 0,  0, 0,    16, 0,  0,    0,    0,    0, 0, 0,
        0,   0,   0,    0, 0,    0, 0, 0,  0, 0, 0,  0, 0xFF, 0,  0,  0xFF, 0xFF, 0xFF, 0, 0,  // bottom:
                                                                                               // blue, white
        0,   0,   0xFF, 0, 0xFF, 0, 0, 0};  // top: red, green
    // The array is 54 header bytes and two rows of 6 colour bytes plus 2 of padding, 70 in all.
    CDIB dib;
    ASSERT_EQ(dib.Decode(bmp, {7000000, 0, 0}), PictureLoad::Loaded);
    EXPECT_EQ(ColourAt(dib, 0, 0), 0xFF0000u);
    EXPECT_EQ(ColourAt(dib, 1, 0), 0x00FF00u);
    EXPECT_EQ(ColourAt(dib, 0, 1), 0x0000FFu);
    EXPECT_EQ(ColourAt(dib, 1, 1), 0xFFFFFFu);
    // Only 6 of the 16 pixel bytes remain, while the headers still promise two rows.
    bmp.resize(60);  // pixel data cut off
    EXPECT_EQ(dib.Decode(bmp, {7000000, 0, 0}), PictureLoad::Failed);
}

}  // namespace
