// Screenshots: the BMP file checked with an independent reader (Pillow), its headers, row padding and
// orientation, the next free file number and files that are never written through or replaced.
#include "app/ui/screenshot.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "app/ui/ui.h"
#include "platform/ddraw/display_context.h"
#include "platform/ddraw/surface.h"
#include "platform/os/device_path.h"
#include "platform/store/little_endian.h"
#include "tests/app/ui/ui_input_fixture.h"

namespace fs = std::filesystem;
namespace dd = platform::ddraw;

namespace {

// A pattern that differs in every channel, row and column, so that a swapped channel, a flipped
// picture or a shifted row shows.
uint32_t Pattern(int x, int y) {
    // Each channel keeps the low eight bits of its formula: at (3, 2) red is 23, green 35 and blue
    // 5.
    return dd::Rgb(static_cast<uint8_t>(x * 7 + y), static_cast<uint8_t>(y * 13 + 3 * x),
                   static_cast<uint8_t>((x ^ y) * 5));
}

// A file that cannot be opened reads as an empty vector, so a missing picture fails the size
// checks of the callers.
std::vector<uint8_t> ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

struct Decoded {
    std::string header;        // "BMP W H RGB"
    std::vector<uint8_t> rgb;  // top-down rows
};

// The picture as Pillow reads it.
Decoded DecodeWithPillow(const std::string& picture, const std::string& scratch) {
    const std::string raw = scratch + "/decoded.rgb";
    // The quotes keep a path with a space, such as the one through "Storage Card", together as one
    // argument for the command shell.
    const std::string command = std::string("/usr/bin/python3 '") + TK58_SOURCE_DIR +
                                "/tests/app/ui/bmp_reader.py' '" + picture + "' '" + raw + "'";
    Decoded d;
    FILE* p = popen(command.c_str(), "r");
    // The empty result then fails the caller's header comparison.
    if (!p) return d;
    std::array<char, 256> line{};
    if (fgets(line.data(), line.size(), p)) d.header = line.data();
    // pclose waits for the reader to end, so the raw pixel file must not be read before this
    // point.
    const int status = pclose(p);
    EXPECT_EQ(status, 0) << "Pillow could not read " << picture;
    while (!d.header.empty() && (d.header.back() == '\n' || d.header.back() == '\r')) d.header.pop_back();
    d.rgb = ReadFile(raw);
    return d;
}

class ScreenshotTest : public UiInputTest {
protected:
    // The tests save to "\Storage card" but look in "Storage Card", so they also depend on device
    // paths being matched without regard to case.
    std::string Card() const { return Root() + "/Storage Card"; }
    void MakeCard() { fs::create_directories(Card()); }

    // Checks a BMP file against the surface it was taken from.
    void ExpectPicture(const std::string& file, const dd::Surface& surface) {
        const int w = surface.Width();
        const int h = surface.Height();
        const std::vector<uint8_t> bytes = ReadFile(file);
        // BMP rows are padded to a multiple of four bytes: a width of 13 needs 39 bytes and takes
        // 40, while a width of 4 needs exactly 12.
        const size_t stride = (static_cast<size_t>(w) * 3 + 3) / 4 * 4;
        // The 54 bytes are the 14-byte file header and the 40-byte info header. The check must end
        // the function on a mismatch, because the lines below index into the buffer at fixed
        // offsets.
        ASSERT_EQ(bytes.size(), 54 + stride * h);
        using platform::store::GetLe16;
        using platform::store::GetLe32;
        EXPECT_EQ(bytes[0], 'B');
        EXPECT_EQ(bytes[1], 'M');
        EXPECT_EQ(GetLe32(&bytes[2]), bytes.size()) << "file size field";
        EXPECT_EQ(GetLe32(&bytes[6]), 0u);
        EXPECT_EQ(GetLe32(&bytes[10]), 54u);
        EXPECT_EQ(GetLe32(&bytes[14]), 40u);
        EXPECT_EQ(GetLe32(&bytes[18]), static_cast<uint32_t>(w));
        EXPECT_EQ(GetLe32(&bytes[22]), static_cast<uint32_t>(h)) << "positive: bottom-up";
        EXPECT_EQ(GetLe16(&bytes[26]), 1u);
        EXPECT_EQ(GetLe16(&bytes[28]), 24u);
        // What is left of the info header is compression, image size, resolution and palette
        // counts; zero is valid for all of them in an uncompressed 24-bit picture.
        for (size_t i = 30; i < 54; ++i) EXPECT_EQ(bytes[i], 0) << "header byte " << i;
        for (size_t row = 0; row < static_cast<size_t>(h); ++row)
            for (size_t pad = w * 3u; pad < stride; ++pad) EXPECT_EQ(bytes[54 + row * stride + pad], 0);

        const Decoded d = DecodeWithPillow(file, m_dir);
        EXPECT_EQ(d.header, "BMP " + std::to_string(w) + " " + std::to_string(h) + " RGB");
        ASSERT_EQ(d.rgb.size(), static_cast<size_t>(w) * h * 3);
        // Stops after five wrong pixels, so that a flipped or shifted picture does not report
        // every pixel it has.
        int wrong = 0;
        for (int y = 0; y < h && wrong < 5; ++y) {
            for (int x = 0; x < w && wrong < 5; ++x) {
                const uint32_t p = surface.Pixel(x, y);
                // Pillow's rows run top-down with red first, while the surface holds red in bits
                // 16 to 23; the shifts bring both to the same order.
                const uint8_t* got = &d.rgb[(static_cast<size_t>(y) * w + x) * 3];
                if (got[0] != uint8_t(p >> 16) || got[1] != uint8_t(p >> 8) || got[2] != uint8_t(p)) {
                    ADD_FAILURE() << "pixel (" << x << ", " << y << ")";
                    ++wrong;
                }
            }
        }
    }
};

TEST_F(ScreenshotTest, ASurfaceOfAnOddWidthIsSavedWithPaddedRows) {
    MakeCard();
    // The widths leave one, one, none and two padding bytes. They must also differ from each
    // other, because the file name holds only the width and SaveScreen refuses a name that exists.
    for (const auto& [w, h] : {std::pair{13, 7}, std::pair{1, 1}, std::pair{4, 3}, std::pair{802, 5}}) {
        SCOPED_TRACE(testing::Message() << w << " x " << h);
        dd::Surface surface(w, h);
        surface.Fill(Pattern);
        const std::string name = "odd" + std::to_string(w) + ".bmp";
        EXPECT_EQ(Ui().SaveScreen(u"\\Storage card\\" + platform::os::FromUtf8(name), &surface),
                  SaveScreenResult::Saved);
        ExpectPicture(Card() + "/" + name, surface);
    }
}

TEST_F(ScreenshotTest, TakesTheScreenAsTheGraphicsLayerComposesIt) {
    MakeCard();
    dd::PrimarySurface().Fill(Pattern);
    Ui().TakeScreenshot();
    // ShotCount holds the number to try next, so it is 1 after Picture0.
    EXPECT_EQ(Ui().ShotCount, 1u);
    ExpectPicture(Card() + "/Picture0.bmp", dd::PrimarySurface());
    // The primary surface is shared with the other tests in this process, so the pattern must not
    // stay on it.
    dd::PrimarySurface().Fill(0);
}

TEST_F(ScreenshotTest, TakenNumbersAndPlantedLinksAreSkipped) {
    MakeCard();
    std::ofstream(Card() + "/Picture0.bmp") << "an earlier screenshot";
    std::ofstream(m_dir + "/outside.txt") << "not the card's";
    fs::create_symlink(m_dir + "/outside.txt", Card() + "/Picture1.bmp");
    fs::create_symlink(m_dir + "/absent.txt", Card() + "/Picture2.bmp");  // dangling: would create it
    dd::Surface small(3, 2);

    // Numbers 0 to 2 are taken by a file, a link to an existing file and a dangling link. The
    // picture therefore becomes number 3 and the count moves on to 4.
    Ui().TakeScreenshot();
    EXPECT_EQ(Ui().ShotCount, 4u);
    // symlink_status looks at the entry itself; a status that follows links would also accept a
    // link to a regular file.
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(Card() + "/Picture3.bmp")));
    // The earlier picture and the link's target must keep their old lengths, which shows that
    // nothing was written over them or through the link.
    EXPECT_EQ(ReadFile(Card() + "/Picture0.bmp").size(), std::string("an earlier screenshot").size());
    EXPECT_EQ(ReadFile(m_dir + "/outside.txt").size(), std::string("not the card's").size());
    EXPECT_FALSE(fs::exists(m_dir + "/absent.txt"));

    // A removed device starts the count again; the card's pictures are still skipped.
    Ui().OnDeviceChange();
    EXPECT_EQ(Ui().ShotCount, 0u);
    // The search starts at 0 again and passes the four names now in use, which makes this picture
    // number 4.
    Ui().TakeScreenshot();
    EXPECT_TRUE(fs::exists(Card() + "/Picture4.bmp"));
    // Asked for a fixed name, SaveScreen reports the clash instead of moving on to a free number
    // as TakeScreenshot does.
    EXPECT_EQ(Ui().SaveScreen(u"\\Storage card\\Picture4.bmp", &small), SaveScreenResult::Exists);
}

TEST_F(ScreenshotTest, NothingWithoutTheCard) {
    Ui().TakeScreenshot();
    // A failed screenshot uses up no number, and the missing card folder is not created in its
    // place.
    EXPECT_EQ(Ui().ShotCount, 0u);
    EXPECT_FALSE(fs::exists(Card()));
    // A path that cannot be made writes nothing either.
    dd::Surface small(2, 2);
    EXPECT_EQ(Ui().SaveScreen(u"\\Storage card\\Picture0.bmp", &small), SaveScreenResult::Failed);
    // A path that climbs with ".." has to fail as well, even though its file name is an ordinary
    // one.
    EXPECT_EQ(Ui().SaveScreen(u"\\..\\escape.bmp", &small), SaveScreenResult::Failed);
    EXPECT_FALSE(fs::exists(m_dir + "/escape.bmp"));
}

TEST_F(ScreenshotTest, DeviceRemovalOnTheUpgradeScreenGoesBackToTheSource) {
    // View 5 is opened first so that the upgrade screen has a source to return to when the device
    // goes away.
    Open(5);
    Open(kViewUpgrade);
    Ui().OnDeviceChange();
    EXPECT_EQ(Ui().ViewID, 5);
}

// The graphics layer on its own.
TEST(DisplayContextTest, ReadsTheScreenOrASurface) {
    const dd::DisplayContext screen(u"display");
    ASSERT_TRUE(screen.Valid());
    EXPECT_EQ(screen.GetDeviceCaps(dd::HORZRES), 800);
    EXPECT_EQ(screen.GetDeviceCaps(dd::VERTRES), 480);
    EXPECT_FALSE(dd::DisplayContext(u"PRINTER").Valid());
    // An invalid context can still be asked for its capabilities and answers 0.
    EXPECT_EQ(dd::DisplayContext(u"PRINTER").GetDeviceCaps(dd::HORZRES), 0);

    dd::Surface s(5, 4);
    s.Fill(Pattern);
    dd::DibSection dib(3, 3);
    // The copy starts at source point (3, 2) and covers x 3 to 5 and y 2 to 4. The 5 x 4 surface
    // ends at x 4 and y 3, so the last column and the last row of the copy have no source pixels.
    ASSERT_TRUE(dd::DisplayContext(s).BitBlt(dib, 3, 2));
    EXPECT_EQ(dib.Stride(), 12u);
    // Row 0 of the copy is source row 2, stored last (bottom-up); pixels beyond the source are black.
    const uint8_t* top = dib.Row(0);
    EXPECT_EQ(&top[0], &dib.Bits()[2 * 12]);
    // Pattern(3, 2) is red 23, green 35, blue 5, and the DIB stores blue first: 5, 35, 23.
    const uint32_t p = Pattern(3, 2);
    EXPECT_EQ(top[0], uint8_t(p));
    EXPECT_EQ(top[1], uint8_t(p >> 8));
    EXPECT_EQ(top[2], uint8_t(p >> 16));
    for (int i = 6; i < 9; ++i) EXPECT_EQ(top[i], 0) << "x = 5 lies outside";
    for (int i = 0; i < 9; ++i) EXPECT_EQ(dib.Row(2)[i], 0) << "y = 4 lies outside";
}

}  // namespace
