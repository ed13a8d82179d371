/*
 * Draws text and copies bitmaps through gdi::DeviceContext and judges the outcome by the pixels
 * left behind. The text fixture registers a font file once for the suite and gives each test a
 * context with a 400 x 120 bitmap and a 22-pixel font selected. A text check clears the bitmap to
 * a known colour, draws, and then examines the pixels, often through InkOf; without the Clear, ink
 * from an earlier draw would count too. The copy test uses bitmaps and contexts of its own and
 * compares the target with the source pixel by pixel.
 */
#include <gtest/gtest.h>

#include <climits>

#include "platform/gdi/device_context.h"
#include "platform/gdi/font.h"
#include "platform/win/font_resource.h"

namespace gdi = platform::gdi;

namespace {

constexpr uint32_t kWhite = 0xFFFFFF;

// The bounding box of every pixel that is not the background.
struct Ink {
    // left and top are inclusive, right and bottom exclusive, so right - left is a width. The
    // extreme start values let the first pixel set all four sides. With no ink they stay as they
    // are, so check Any before relying on a side.
    int left = INT_MAX, top = INT_MAX, right = INT_MIN, bottom = INT_MIN;
    int count = 0;
    bool Any() const { return count > 0; }
};

class GdiDrawTextTest : public ::testing::Test {
protected:
    // Runs once, before any SetUp creates a Font, because the requested face is expected to fall
    // back to this file.
    static void SetUpTestSuite() {
        ASSERT_TRUE(platform::win::AddFontResource(TK58_BIN_DIR "/arial-uni2.1.ttf"));
    }
    static void TearDownTestSuite() { platform::win::ReleaseFontResources(); }

    void SetUp() override {
        m_dc = gdi::DeviceContext::CreateCompatibleDC(nullptr);
        // The context draws into m_bitmap, which the fixture owns and InkOf reads directly.
        m_dc->SelectBitmap(&m_bitmap);
        m_font = gdi::Font::Create({22, 8, 300, gdi::kOemCharset, gdi::kClearTypeQuality, u"Tahoma"});
        ASSERT_TRUE(m_font);
        m_dc->SelectFont(m_font.get());
        m_dc->SetTextColor(gdi::RGB(255, 255, 255));
        m_dc->SetBkMode(gdi::TRANSPARENT);
    }
    void Clear(uint32_t rgb) {
        for (int y = 0; y < m_bitmap.Height(); ++y)
            for (int x = 0; x < m_bitmap.Width(); ++x) m_bitmap.SetPixel(x, y, rgb);
    }
    // Any difference from background counts, so blended edge pixels are ink as well. background
    // must be the colour last given to Clear.
    Ink InkOf(uint32_t background) const {
        Ink ink;
        for (int y = 0; y < m_bitmap.Height(); ++y)
            for (int x = 0; x < m_bitmap.Width(); ++x) {
                if (m_bitmap.Pixel(x, y) == background) continue;
                ink.left = std::min(ink.left, x);
                ink.right = std::max(ink.right, x + 1);
                ink.top = std::min(ink.top, y);
                ink.bottom = std::max(ink.bottom, y + 1);
                ++ink.count;
            }
        return ink;
    }

    gdi::Bitmap m_bitmap{400, 120};
    std::unique_ptr<gdi::DeviceContext> m_dc;
    std::unique_ptr<gdi::Font> m_font;
};

TEST_F(GdiDrawTextTest, AnUnknownFaceFallsBackToTheRegisteredFont) {
    EXPECT_NE(m_font->File().find("arial-uni2.1.ttf"), std::string::npos) << m_font->File();
    EXPECT_EQ(m_font->LineHeight(), 22);
}

// Without DT_VCENTER the line sits at the top of the box, so its ink must lie between 20 and 42.
// The 3 pixels of slack allow for the blank space glyphs have at their sides. Centred ink must
// have its middle near (50 + 350) / 2 = 200 and be about as wide as TextWidth reports.
TEST_F(GdiDrawTextTest, AlignmentsPlaceTheInkInsideTheRectangle) {
    const gdi::GdiRect box{50, 20, 350, 80};
    struct Case {
        uint32_t format;
        const char* name;
    } cases[] = {{gdi::DT_LEFT, "left"}, {gdi::DT_CENTER, "centre"}, {gdi::DT_RIGHT, "right"}};
    for (const Case& c : cases) {
        Clear(0);
        ASSERT_EQ(m_dc->DrawText(u"Play & Pause", box, c.format | gdi::DT_SINGLELINE), 22) << c.name;
        const Ink ink = InkOf(0);
        ASSERT_TRUE(ink.Any()) << c.name;
        EXPECT_GE(ink.left, box.left) << c.name;
        EXPECT_LE(ink.right, box.right) << c.name;
        EXPECT_GE(ink.top, box.top) << c.name;
        EXPECT_LE(ink.bottom, box.top + 22) << c.name;
        const int width = m_dc->TextWidth(u"Play & Pause");
        if (c.format == gdi::DT_LEFT) {
            EXPECT_LE(ink.left, box.left + 3) << c.name;
        }
        if (c.format == gdi::DT_RIGHT) {
            EXPECT_GE(ink.right, box.right - 3) << c.name;
        }
        if (c.format == gdi::DT_CENTER) {
            EXPECT_NEAR((ink.left + ink.right) / 2, (box.left + box.right) / 2, 3) << c.name;
            EXPECT_NEAR(ink.right - ink.left, width, 4) << c.name;
        }
    }
    // '&' is a glyph: the text with it is wider than without.
    EXPECT_GT(m_dc->TextWidth(u"A&B"), m_dc->TextWidth(u"AB"));
}

// The box runs from 10 to 110, so a centred line has its middle near 60. Without DT_SINGLELINE,
// DT_VCENTER has no effect and the ink must end above 34.
TEST_F(GdiDrawTextTest, VerticalCentreOnlyWithASingleLine) {
    const gdi::GdiRect box{10, 10, 390, 110};
    Clear(0);
    m_dc->DrawText(u"Hxg", box, gdi::DT_VCENTER | gdi::DT_SINGLELINE);
    const Ink centred = InkOf(0);
    Clear(0);
    m_dc->DrawText(u"Hxg", box, gdi::DT_VCENTER);
    const Ink top = InkOf(0);
    ASSERT_TRUE(centred.Any() && top.Any());
    EXPECT_NEAR((centred.top + centred.bottom) / 2, 60, 6);
    EXPECT_LT(top.bottom, 10 + 24);
    // Line breaks without DT_SINGLELINE: two lines, twice the height.
    Clear(0);
    EXPECT_EQ(m_dc->DrawText(u"one\r\ntwo", box, gdi::DT_LEFT), 44);
    const Ink twoLines = InkOf(0);
    // A single 22-pixel line could not give more than 30 rows of ink, so the second line was
    // really drawn.
    EXPECT_GT(twoLines.bottom - twoLines.top, 30);
}

// DT_NOCLIP stays set in the ellipsis draw, so the text ends inside the box because it was
// shortened, not because it was cut off. The last draw has neither flag, and there clipping alone
// keeps the ink inside.
TEST_F(GdiDrawTextTest, EndEllipsisFitsTheWidthAndClippingHoldsTheRectangle) {
    const std::u16string longText = u"Unsupported File! Unsupported File! Unsupported File!";
    const gdi::GdiRect box{20, 20, 160, 60};
    Clear(0);
    m_dc->DrawText(longText, box, gdi::DT_SINGLELINE | gdi::DT_NOCLIP);
    EXPECT_GT(InkOf(0).right, box.right);  // unclipped, it runs past
    Clear(0);
    m_dc->DrawText(longText, box, gdi::DT_SINGLELINE | gdi::DT_NOCLIP | gdi::DT_END_ELLIPSIS);
    const Ink dotted = InkOf(0);
    EXPECT_LE(dotted.right, box.right);
    EXPECT_GT(dotted.right, box.right - 20);  // it uses the room it has
    Clear(0);
    m_dc->DrawText(longText, box, gdi::DT_SINGLELINE);
    EXPECT_LE(InkOf(0).right, box.right);
}

// An edge pixel blended with the key would equal neither the key nor the text colour, so a single
// one makes other non-zero and fails the test.
TEST_F(GdiDrawTextTest, OverTheKeyOnlyKeyAndTextColourAppear) {
    for (const int weight : {300, 600}) {
        auto font = gdi::Font::Create({30, 11, weight, gdi::kOemCharset, gdi::kClearTypeQuality, u"Tahoma"});
        m_dc->SelectFont(font.get());
        Clear(gdi::kKeyColor);
        m_dc->DrawText(u"Option Key Pad", {0, 0, 400, 120},
                       gdi::DT_CENTER | gdi::DT_VCENTER | gdi::DT_SINGLELINE);
        int text = 0, other = 0;
        for (int y = 0; y < 120; ++y)
            for (int x = 0; x < 400; ++x) {
                const uint32_t p = m_bitmap.Pixel(x, y);
                if (p == kWhite)
                    ++text;
                else if (p != gdi::kKeyColor)
                    ++other;
            }
        EXPECT_GT(text, 100) << weight;
        EXPECT_EQ(other, 0) << weight;
    }
    // Over other colours the edges blend, and 600 is bolder than 300.
    int ink[2] = {};
    for (int i = 0; i < 2; ++i) {
        auto font =
            gdi::Font::Create({30, 11, i ? 600 : 300, gdi::kOemCharset, gdi::kClearTypeQuality, u"Tahoma"});
        m_dc->SelectFont(font.get());
        Clear(0);
        m_dc->DrawText(u"Option", {0, 0, 400, 120}, gdi::DT_LEFT);
        ink[i] = InkOf(0).count;
    }
    // The bolder weight must cover over a tenth more pixels: if 300 gives 500, then 600 needs at
    // least 551.
    EXPECT_GT(ink[1], ink[0] + ink[0] / 10);
}

// Clipping one end must shift the other. With a destination of (-3, -2), source pixel (3, 2) lands
// on (0, 0), leaving 7 x 4 = 28 pixels. A source origin of (-2, -1) leaves two columns and one row
// of the target blank: 60 - 12 - 10 + 2 = 40.
TEST(GdiBitBltTest, CopiesAreClippedAtBothEnds) {
    gdi::Bitmap source(10, 6);
    // Each source pixel has its own non-zero value, from 0x010001 at (0, 0) to 0x0A0006 at (9, 5).
    // A 0 in the target therefore means not copied, and a wrong source position shows as a wrong
    // value.
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 10; ++x) source.SetPixel(x, y, 0x010000u * (x + 1) + y + 1);
    struct Case {
        int x, y, w, h, sx, sy;
        int copied;  // pixels that differ from the background afterwards
    } cases[] = {
        {0, 0, 10, 6, 0, 0, 60},     // all
        {5, 2, 10, 6, 0, 0, 5 * 4},  // past the destination's right and bottom
        {-3, -2, 10, 6, 0, 0, 7 * 4},
        {0, 0, 10, 6, 4, 3, 6 * 3},  // past the source's end
        {0, 0, 10, 6, -2, -1, 10 * 6 - 2 * 6 - 1 * 10 + 2},
        {0, 0, 50, 6, 0, 0, 60},  // wider than the source: only the source's pixels
        {20, 0, 5, 5, 0, 0, 0},   // wholly outside
    };
    for (const Case& c : cases) {
        gdi::Bitmap target(10, 6);
        auto to = gdi::DeviceContext::CreateCompatibleDC(nullptr);
        auto from = gdi::DeviceContext::CreateCompatibleDC(nullptr);
        to->SelectBitmap(&target);
        from->SelectBitmap(&source);
        // Success is expected even when the rectangle is wholly outside and nothing is copied.
        ASSERT_TRUE(to->BitBlt(c.x, c.y, c.w, c.h, *from, c.sx, c.sy, gdi::SRCCOPY));
        int copied = 0;
        for (int y = 0; y < 6; ++y)
            for (int x = 0; x < 10; ++x) {
                const uint32_t p = target.Pixel(x, y);
                if (p == 0) continue;
                ++copied;
                // Each copied pixel is the source pixel that lands there.
                const int px = x - c.x + c.sx, py = y - c.y + c.sy;
                ASSERT_TRUE(px >= 0 && px < 10 && py >= 0 && py < 6);
                EXPECT_EQ(p, source.Pixel(px, py));
            }
        EXPECT_EQ(copied, c.copied) << c.x << "," << c.y << " " << c.w << "x" << c.h << " from " << c.sx
                                    << "," << c.sy;
    }
}

}  // namespace
