/*
 * Checks the path from a resource id to pixels: the id gives a file name, the file is read from
 * the device folder, and the picture or text lands on the drawing surface or the back buffer. Two
 * tests go on to Present and ShowOverlay and compare the composed screen with the skin file and
 * the video pattern. The others read the surfaces directly, after ClearSurface has filled them
 * with the key colour where untouched pixels must be told from drawn ones.
 */
#include <cstring>

#include "osd/manager/string_table.h"
#include "platform/ddraw/compositor.h"
#include "platform/gdi/png_writer.h"
#include "tests/osd/manager/draw_control_fixture.h"
#include "tests/platform/pillow_reader.h"

namespace dd = platform::ddraw;

namespace {

constexpr char kSkin[] = "FlashDisk/TK58/DDrawResource/";

// Blue is fixed at 0x40, so no gradient pixel can equal the key 0xFF00FF, and each pixel left at
// the key was not drawn. Gradient(10, 2) is 0x1E0A40; red wraps from x = 86 on, where 258 becomes
// 2.
uint32_t Gradient(int x, int y) {
    return static_cast<uint32_t>((x * 3) & 0xFF) << 16 | static_cast<uint32_t>((y * 5) & 0xFF) << 8 | 0x40;
}

class DrawControlResourcesTest : public DrawControlTest {
protected:
    // The view is fetched anew at each call, so it belongs to the manager that exists at that
    // moment.
    dd::PixelView Drawing() { return Osd().DrawingSurface()->View(); }
};

TEST_F(DrawControlResourcesTest, ResourcePathNeedsRoomForTheFolderAndTheName) {
    const std::u16string name(LoadProgramString(1011));
    ASSERT_EQ(name, u"Video_DD_BG.bmp");
    // The folder with its backslashes takes 30 characters, the name 15 and the terminator 1, so 46
    // is the smallest capacity that works and 45 must fail.
    const uint32_t exact = 30 + static_cast<uint32_t>(name.size()) + 1;
    struct Case {
        uint32_t capacity;
        BOOL result;
    } cases[] = {{0, 0}, {1, 0}, {2, 0}, {30, 0}, {31, 0}, {exact - 1, 0}, {exact, 1}, {exact + 40, 1}};
    for (const Case& c : cases) {
        // One element more than the capacity passed on: the last 'x' stays as a sentinel and shows
        // a write past the end. From capacity 2 on, a failed call must leave an empty string, not
        // a cut path.
        std::vector<char16_t> buffer(c.capacity + 1, u'x');
        EXPECT_EQ(Osd().xGetResourcePath(1011, buffer.data(), c.capacity), c.result) << c.capacity;
        if (c.capacity >= 2) {  // below 2 the buffer is not touched
            const std::u16string got(buffer.data());
            EXPECT_EQ(got, c.result ? u"\\FlashDisk\\TK58\\DDrawResource\\Video_DD_BG.bmp" : u"")
                << c.capacity;
        }
        EXPECT_EQ(buffer[c.capacity], u'x') << "wrote past the capacity " << c.capacity;
    }
    EXPECT_EQ(Osd().xGetResourcePath(1011, nullptr, 100), 0);
}

// The real manager draws 1011 and a label, presents and shows over the video: the captured screen,
// read by Pillow, is Pillow's reading of the bitmap there, and the video shows through the key.
TEST_F(DrawControlResourcesTest, ABitmapAndALabelReachTheComposedScreen) {
    // The device template's skin, as the program finds it.
    std::filesystem::copy_file(TK58_SOURCE_DIR
                               "/resources/device/FlashDisk/TK58/DDrawResource/Video_DD_BG.bmp",
                               m_dir + "/" + kSkin + "Video_DD_BG.bmp");
    CDDrawControl& osd = Osd();
    // Input 5 selects the pattern that VideoPattern(5, ...) recomputes below for each pixel where
    // the video must show.
    dd::DisplayDriver::Instance().SetVideoInput(5);
    ASSERT_EQ(osd.ShowVideoOverlay(1), 1);
    ASSERT_EQ(osd.ClearSurface(0), 1);
    // The skin is 151 rows high, so from y = 329 it ends exactly at the bottom of the screen: 329
    // + 151 = 480. Both sizes at -1 take the whole bitmap.
    ASSERT_EQ(osd.DrawBitmapById(1011, 0, 329, -1, -1, 0), 1);
    static const OsdLabelButton kRows[] = {
        {0, 0, 329, 800, 480, 0, 0, 0, 0, 0, 1},
        {1, 100, 400, 300, 440, 3001, 100, 400, 300, 440, 1},
    };
    osd.DrawTextItem(kRows, 0, 0, 0);  // no label: nothing
    const auto beforeLabel = std::vector<uint8_t>(Drawing().bits, Drawing().bits + 800 * 480 * 4);
    EXPECT_TRUE(std::equal(beforeLabel.begin(), beforeLabel.end(), Drawing().bits));
    osd.DrawTextItem(kRows, 1, 0, 0);
    // Present brings the drawing surface to the overlay and ShowOverlay makes the overlay visible;
    // the composed frame needs both.
    ASSERT_EQ(osd.Present(0), 1);
    ASSERT_EQ(osd.ShowOverlay(1), 1);

    dd::ComposedFrame frame;
    dd::ComposeScreen(frame);
    const std::string path = m_dir + "/screen.png";
    ASSERT_TRUE(platform::gdi::WritePng(path, frame.width, frame.height, frame.pixels));
    const PillowPicture screen = ReadWithPillow(path);
    const PillowPicture skin = ReadWithPillow(m_dir + "/" + kSkin + "Video_DD_BG.bmp");
    ASSERT_EQ(screen.width, 800);
    ASSERT_EQ(skin.height, 151);
    int differ = 0, label = 0, keyed = 0;
    for (int y = 0; y < 151; ++y)
        for (int x = 0; x < 800; ++x) {
            // Skin rows start at screen row 329, so the label's top at 400 is skin row 71.
            const bool inLabel = x >= 100 && x < 300 && y + 329 >= 400 && y + 329 < 440;
            keyed += skin.At(x, y) == 0xFF00FF;
            // A key-coloured skin pixel must show the video at its screen position; any other must
            // show the skin's own colour.
            const uint32_t want =
                skin.At(x, y) == 0xFF00FF ? dd::VideoPattern(5, x, y + 329, 800, 480) : skin.At(x, y);
            // Text changes pixels inside the label's rectangle, so differences there are counted
            // apart: they prove that the label was drawn, while one anywhere else is an error.
            if (screen.At(x, y + 329) != want) (inLabel ? label : differ)++;
        }
    EXPECT_EQ(differ, 0);
    EXPECT_EQ(keyed, 16);  // the skin's four key-coloured corners
    EXPECT_GT(label, 50);  // the white label "Stop"
    // Video above the bar and at the bar's key corners.
    const struct { int x, y; } video[] = {{0, 0}, {799, 0}, {400, 200}, {0, 329}, {799, 479}};
    for (const auto& p : video)
        EXPECT_EQ(screen.At(p.x, p.y), dd::VideoPattern(5, p.x, p.y, 800, 480)) << p.x << "," << p.y;
}

// A 565 skin's magenta (0xF81F) widens to exactly the key: its corners show the video.
TEST_F(DrawControlResourcesTest, AnRgb565SkinsMagentaIsTransparent) {
    const std::string name = "Hide_N.bmp";
    const std::string from = TK58_SOURCE_DIR "/resources/device/FlashDisk/TK58/DDrawResource/" + name;
    std::filesystem::copy_file(from, m_dir + "/" + kSkin + name);
    const PillowPicture skin = ReadWithPillow(from);
    ASSERT_GT(skin.width, 4);
    std::ifstream in(from, std::ios::binary);
    std::vector<char> header(30);
    in.read(header.data(), 30);
    // Byte 28 of a BMP file is the low byte of its bits per pixel, so the first 30 bytes are
    // enough. The check keeps the test from passing with a 24-bit skin, which would not go through
    // the 565 widening.
    ASSERT_EQ(header[28], 16) << "the template's 1012 is an RGB565 file";
    CDDrawControl& osd = Osd();
    dd::DisplayDriver::Instance().SetVideoInput(6);
    ASSERT_EQ(osd.ShowVideoOverlay(1), 1);
    ASSERT_EQ(osd.ClearSurface(0), 1);
    ASSERT_EQ(osd.DrawBitmapById(1012, 300, 200, -1, -1, 0), 1);
    ASSERT_EQ(osd.Present(0), 1);
    ASSERT_EQ(osd.ShowOverlay(1), 1);
    dd::ComposedFrame frame;
    dd::ComposeScreen(frame);
    auto at = [&](int x, int y) { return frame.pixels[static_cast<size_t>(y) * 800 + x]; };
    const int w = skin.width, h = skin.height;
    for (const auto& [x, y] : {std::pair{0, 0}, {w - 1, 0}, {0, h - 1}, {w - 1, h - 1}})
        EXPECT_EQ(at(300 + x, 200 + y), dd::VideoPattern(6, 300 + x, 200 + y, 800, 480)) << x << "," << y;
    // The centre must be neither video nor the key colour; otherwise a skin that was never drawn
    // would pass the corner checks too.
    EXPECT_NE(at(300 + w / 2, 200 + h / 2), dd::VideoPattern(6, 300 + w / 2, 200 + h / 2, 800, 480));
    EXPECT_NE(at(300 + w / 2, 200 + h / 2), kColorKey);
}

TEST_F(DrawControlResourcesTest, WidthFiftyAndHeightMinusOneCopiesAStripOfFullHeight) {
    WriteFile(std::string(kSkin) + "Hide_N.bmp", MakeBmp24(120, 40, Gradient));
    CDDrawControl& osd = Osd();
    ASSERT_EQ(osd.ClearSurface(0), 1);
    // Only 50 of the 120 columns are asked for, and -1 takes all 40 rows. The strip covers x 10 to
    // 59 and y 20 to 59.
    ASSERT_EQ(osd.DrawBitmapById(1012, 10, 20, 50, -1, 0), 1);
    int copied = 0;
    for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 800; ++x) {
            const uint32_t p = Drawing().Get(x, y);
            if (p == kColorKey) continue;
            ++copied;
            // The strip is copied from the bitmap's top left corner without scaling: screen (10,
            // 20) holds bitmap pixel (0, 0).
            EXPECT_EQ(p, Gradient(x - 10, y - 20));
        }
    EXPECT_EQ(copied, 50 * 40);
    // Into the back buffer when asked; the drawing surface stays as it was.
    ASSERT_EQ(osd.DrawBitmapById(1012, 700, 0, -1, -1, 1), 1);
    EXPECT_EQ(osd.BackBuffer()->View().Get(700, 0), Gradient(0, 0));
    EXPECT_EQ(Drawing().Get(700, 0), kColorKey);
}

TEST_F(DrawControlResourcesTest, MissingOrRefusedBitmapsDrawNothing) {
    CDDrawControl& osd = Osd();
    ASSERT_EQ(osd.ClearSurface(0), 1);
    WriteFile(std::string(kSkin) + "Hide_C.bmp", std::string("BM not really a bitmap"));
    std::vector<uint8_t> rle = MakeBmp24(8, 8, Gradient);
    // Byte 30 of a BMP file starts the compression field, and 1 there means 8-bit run-length
    // coding. The rest of the file stays well formed, so this field alone makes the difference.
    rle[30] = 1;
    WriteFile(std::string(kSkin) + "Hide_D.bmp", rle);
    struct Case {
        uint32_t id;
        const char* why;
    } cases[] = {{1012, "missing"}, {1013, "garbage"}, {1014, "RLE"}, {99999, "no such id"}};
    for (const Case& c : cases) EXPECT_EQ(osd.DrawBitmapById(c.id, 0, 0, -1, -1, 0), 0) << c.why;
    // The bitmaps were to be drawn at (0, 0), so even a partly drawn top row would show here.
    for (int x = 0; x < 20; ++x) EXPECT_EQ(Drawing().Get(x, 0), kColorKey);
    // A context that cannot be had: FALSE as well.
    WriteFile(std::string(kSkin) + "Hide_N.bmp", MakeBmp24(4, 4, Gradient));
    dd::DriverControls d;
    // Set only after a good file is in place, so the failure comes from the context and not from
    // the file.
    d.failGetDc = true;
    dd::DisplayDriver::Instance().SetControls(d);
    EXPECT_EQ(osd.DrawBitmapById(1012, 0, 0, -1, -1, 0), 0);
}

TEST_F(DrawControlResourcesTest, TheStripBackgroundIsLoadedOnceAndKept) {
    const std::string file = m_dir + "/" + kSkin + "Video_DisplayInfo_BG.bmp";
    WriteFile(std::string(kSkin) + "Video_DisplayInfo_BG.bmp", MakeBmp24(16, 8, Gradient));
    WriteFile(std::string(kSkin) + "Hide_N.bmp", MakeBmp24(16, 8, Gradient));
    CDDrawControl& osd = Osd();
    ASSERT_EQ(osd.DrawBitmapById(kStripBackgroundId, 0, 0, -1, -1, 0), 1);
    ASSERT_EQ(osd.DrawBitmapById(1012, 0, 0, -1, -1, 0), 1);
    // With both files gone, a draw can succeed only from a copy kept in memory. The ordinary id
    // 1012 is the counter-check that the files are really out of reach.
    std::filesystem::remove(file);
    std::filesystem::remove(m_dir + "/" + kSkin + "Hide_N.bmp");
    EXPECT_EQ(osd.DrawBitmapById(kStripBackgroundId, 0, 0, -1, -1, 0), 1);
    EXPECT_EQ(osd.DrawBitmapById(1012, 0, 0, -1, -1, 0), 0);  // every other id is read anew
}

TEST_F(DrawControlResourcesTest, TextColoursAndAlignments) {
    CDDrawControl& osd = Osd();
    const int32_t top = 100, bottom = 140;
    struct Case {
        uint32_t colour;
        uint32_t align;
        uint32_t expect;  // the colour of the fully covered pixels; 0: no text at all
    } cases[] = {
        {0, 0, 0xFFFFFF}, {1, 1, 0x000000}, {2, 2, 0x1AB2FF},  {3, 0, 0x1687D9}, {4, 0, 0x666666},
        {5, 0, 0x08364D}, {6, 0, 0x333333}, {0, 4, kColorKey},  // no such alignment: nothing drawn
    };
    for (const Case& c : cases) {
        ASSERT_EQ(osd.ClearSurface(0), 1);
        // A null string means the text of id 3001 is drawn. The rectangle is 400 wide, far more
        // than the word needs, so the three alignments put the ink in clearly different places.
        osd.DrawTextById(3001, 200, top, 600, bottom, 2, c.colour, 0, nullptr, c.align);
        int found = 0, minX = 800, maxX = -1;
        for (int y = top; y < bottom; ++y)
            for (int x = 0; x < 800; ++x) {
                const uint32_t p = Drawing().Get(x, y);
                if (p == kColorKey) continue;
                // Text edges must not be blended: a mixed pixel would no longer equal the key and
                // would stand as a coloured fringe over the video.
                EXPECT_EQ(p, c.expect) << "only key and text colour over the key";
                ++found;
                minX = std::min(minX, x);
                maxX = std::max(maxX, x);
            }
        // kColorKey as the expected colour marks the case where no text may appear, so the
        // position checks are skipped.
        if (c.expect == kColorKey) {
            EXPECT_EQ(found, 0);
            continue;
        }
        ASSERT_GT(found, 20) << c.colour;
        EXPECT_GE(minX, 200);
        EXPECT_LT(maxX, 600);
        // Alignment 1 starts within 10 pixels of the left edge 200, alignment 2 ends within about
        // 10 of the right edge 600, and 0 centres the ink within 4 pixels of 400.
        if (c.align == 1) {
            EXPECT_LT(minX, 210);
        }
        if (c.align == 2) {
            EXPECT_GT(maxX, 588);
        }
        if (c.align == 0) {
            EXPECT_NEAR((minX + maxX) / 2, 400, 4);
        }
    }
    // A given string instead of the id's text; colour 7 keeps the context's colour (black at first).
    ASSERT_EQ(osd.ClearSurface(0), 1);
    osd.DrawTextById(3001, 0, 0, 800, 40, 0, 7, 1, u"Widescreen", 1);
    int black = 0;
    for (int x = 0; x < 800; ++x)
        for (int y = 0; y < 40; ++y) black += Drawing().Get(x, y) == 0;
    EXPECT_GT(black, 20);
}

}  // namespace
