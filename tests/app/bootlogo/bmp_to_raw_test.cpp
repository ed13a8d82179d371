/*
 * Checks the conversion of a BMP picture into a headerless raw file of 800 by 480 four-byte
 * pixels, and the handover of such a file to the kernel as boot logo. BMP files are built in
 * memory, written into a temporary device root, and then named to the converter by backslash
 * device paths. The tests judge the answer code, the raw bytes and, for the handover, the messages
 * on the error stream. What the simulated kernel took is read back as Board/BootLogo.raw. The case
 * loops share one device root, so files of one case are cleared before they can decide the next.
 */
#include "app/bootlogo/bmp_to_raw.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/bootlogo/boot_logo.h"
#include "platform/board/board.h"
#include "platform/board/board_test_controls.h"
#include "tests/support/bmp_builder.h"
#include "tests/support/temp_device_root.h"

namespace {

using test_support::BmpSpec;
using test_support::BuildBmp;

constexpr int32_t kW = 800;
constexpr int32_t kH = 480;

std::string Text(const std::vector<uint8_t>& bytes) {
    return std::string(bytes.begin(), bytes.end());
}

// Pixels lie row by row without padding, so (1, 2) starts at byte (2 * 800 + 1) * 4 = 6404. The
// bytes go through uint8_t because char may be signed and 0xFF would otherwise spread ones over
// the higher bytes.
uint32_t RawPixel(const std::string& raw, int32_t x, int32_t y) {
    const size_t at = (static_cast<size_t>(y) * kW + x) * 4;
    return static_cast<uint8_t>(raw[at]) | static_cast<uint8_t>(raw[at + 1]) << 8 |
           static_cast<uint8_t>(raw[at + 2]) << 16 |
           static_cast<uint32_t>(static_cast<uint8_t>(raw[at + 3])) << 24;
}

BmpSpec Spec(int32_t width, int32_t height, uint16_t bits, uint32_t compression = 0) {
    BmpSpec s;
    s.width = width;
    s.height = height;
    s.bits = bits;
    s.compression = compression;
    return s;
}

BmpSpec Picture24() {
    BmpSpec s = Spec(kW, kH, 24);
    // Two channels follow x and y and the lowest their sum, modulo 256, so flipped rows or swapped
    // channels show up: (321, 123) gives 65, 123 and 188, that is 0x417BBC.
    s.value = [](int32_t x, int32_t y) {
        return static_cast<uint32_t>(x % 256 << 16 | y % 256 << 8 | (x + y) % 256);
    };
    return s;
}

class BmpToRawTest : public ::testing::Test {
protected:
    // Failures switched on through the board controls are not held in the fixture object, so they
    // are cleared here.
    void TearDown() override { platform::board::ResetBoard(); }
    void Put(const std::string& name, const std::vector<uint8_t>& bytes) {
        m_root.WriteFile(name, Text(bytes));
    }
    test_support::TempDeviceRoot m_root;
};

TEST_F(BmpToRawTest, AnswersByWhatTheFileIs) {
    BmpSpec twoBits = Spec(kW, kH, 2);
    twoBits.palette = {0, 0xFFFFFF, 0xFF0000, 0x00FF00};
    BmpSpec runLength = Spec(kW, kH, 8, 1);
    runLength.palette.assign(256, 0);
    // Compression 3 means that the file brings its own channel masks; here they take four bits
    // each.
    BmpSpec oddMasks = Spec(kW, kH, 16, 3);
    oddMasks.masks = {0x0F00, 0x00F0, 0x000F};
    BmpSpec oddMasks32 = Spec(kW, kH, 32, 3);
    oddMasks32.masks = {0xFF, 0xFF00, 0xFF0000};
    BmpSpec shortInfo = Spec(kW, kH, 24);
    shortInfo.infoSize = 12;
    std::vector<uint8_t> notBm = BuildBmp(Picture24());
    notBm[0] = 'X';
    std::vector<uint8_t> cut = BuildBmp(Picture24());
    // Taking 100 bytes off the end leaves the headers whole, so the lack shows only in the pixel
    // rows.
    cut.resize(cut.size() - 100);
    std::vector<uint8_t> cutHeader = BuildBmp(Picture24());
    // 30 bytes hold the 14-byte file header and 16 of the info header's 40.
    cutHeader.resize(30);
    BmpSpec topDown = Picture24();
    // A negative height marks rows stored from the top down; it is answered like a height other
    // than 480.
    topDown.height = -kH;
    BmpSpec otherHeight = Picture24();
    otherHeight.height = 600;
    BmpSpec otherSize = Picture24();
    otherSize.width = 640;

    struct Case {
        const char* what;
        std::vector<uint8_t> file;  // empty: no file
        int answer;
    };
    const Case cases[] = {
        {"no file", {}, kBmpToRawNoInput},
        {"not BM", notBm, kBmpToRawNotBmp},
        {"headers cut short", cutHeader, kBmpToRawNotBmp},
        {"info header under 40 bytes", BuildBmp(shortInfo), kBmpToRawNotBmp},
        {"another width", BuildBmp(otherSize), kBmpToRawBadSize},
        {"the screen's width, another height", BuildBmp(otherHeight), kBmpToRawBadSize},
        {"top-down", BuildBmp(topDown), kBmpToRawBadSize},
        {"2 bits a pixel", BuildBmp(twoBits), kBmpToRawUnsupported},
        {"run-length", BuildBmp(runLength), kBmpToRawUnsupported},
        {"16-bit masks of no known layout", BuildBmp(oddMasks), kBmpToRawUnsupported},
        {"32-bit masks of no known layout", BuildBmp(oddMasks32), kBmpToRawUnsupported},
        {"cut in its rows", cut, kBmpToRawNotBmp},
        {"whole", BuildBmp(Picture24()), kBmpToRawDone},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        m_root.WriteFile("Data/keep", "");
        // The result is ignored because the first case finds no picture to remove.
        std::remove(m_root.PathOf("Storage Card/Logo.bmp").c_str());
        if (!c.file.empty()) Put("Storage Card/Logo.bmp", c.file);
        EXPECT_EQ(ConvertBmpToRaw(u"\\Storage Card\\Logo.bmp", u"\\Data\\out.bin"), c.answer);
        // Only a finished conversion leaves a raw file.
        EXPECT_EQ(m_root.Exists("Data/out.bin"), c.answer == kBmpToRawDone);
        std::remove(m_root.PathOf("Data/out.bin").c_str());
    }
}

TEST_F(BmpToRawTest, TheTopRowComesFirstInTheLittleEndianPixelLayout) {
    Put("Storage Card/Logo.bmp", BuildBmp(Picture24()));
    ASSERT_EQ(ConvertBmpToRaw(u"\\Storage Card\\Logo.bmp", u"\\Data\\out.bin"), kBmpToRawDone);
    const std::string raw = m_root.ReadFile("Data/out.bin");
    // 800 * 480 * 4 = 1536000 bytes. This is an ASSERT because RawPixel reads at offsets that a
    // shorter file would lack.
    ASSERT_EQ(raw.size(), static_cast<size_t>(kW) * kH * 4);
    const BmpSpec s = Picture24();
    // Rows left in BMP's usual bottom-up order would give 0x00DFDF at (0, 0) instead of 0.
    for (const auto& [x, y] :
         std::vector<std::pair<int32_t, int32_t>>{{0, 0}, {799, 0}, {0, 479}, {321, 123}})
        EXPECT_EQ(RawPixel(raw, x, y), s.value(x, y)) << x << "," << y;
}

TEST_F(BmpToRawTest, APaletteAfterALongHeaderWithFewerEntriesAndIndexesPastIt) {
    // 124-byte header, two entries: index 2 and beyond are black.
    BmpSpec s = Spec(kW, kH, 4);
    // With this info header the palette starts at 14 + 124 = 138 rather than 54, so its place has
    // to come from the header's own size field.
    s.infoSize = 124;
    s.colorsUsed = 2;
    s.palette = {0x102030, 0xA0B0C0};
    // Here the value is a palette index, not a colour: columns 0 and 1 have an entry, columns 2
    // and 3 do not.
    s.value = [](int32_t x, int32_t) { return static_cast<uint32_t>(x % 4); };
    Put("Storage Card/Logo.bmp", BuildBmp(s));
    ASSERT_EQ(ConvertBmpToRaw(u"\\Storage Card\\Logo.bmp", u"\\Data\\out.bin"), kBmpToRawDone);
    const std::string raw = m_root.ReadFile("Data/out.bin");
    EXPECT_EQ(RawPixel(raw, 0, 5), 0x102030u);
    EXPECT_EQ(RawPixel(raw, 1, 5), 0xA0B0C0u);
    EXPECT_EQ(RawPixel(raw, 2, 5), 0u);
    EXPECT_EQ(RawPixel(raw, 3, 5), 0u);
}

TEST_F(BmpToRawTest, AnOutputThatCannotBeCreated) {
    Put("Storage Card/Logo.bmp", BuildBmp(Picture24()));
    // A plain file named Data rules out Data/out.bin. The answer is the bad-size code although the
    // picture's size is right.
    m_root.WriteFile("Data", "a file where the folder should be");
    EXPECT_EQ(ConvertBmpToRaw(u"\\Storage Card\\Logo.bmp", u"\\Data\\out.bin"), kBmpToRawBadSize);
}

// ConvertLogo answers 0 once the kernel has taken the picture; in the other cases it gives back
// the mode it was called with.
TEST_F(BmpToRawTest, ConvertLogoHandsTheRawFileToTheKernel) {
    struct Case {
        const char* what;
        int mode;
        bool kernelFails;
        bool refusalFile;
        int answer;
    };
    const Case cases[] = {
        {"taken", 5, false, false, 0},
        {"another mode", 3, false, false, 3},
        {"the kernel fails", 5, true, false, 5},
        {"the kernel refuses", 5, false, true, 5},
    };
    Put("Storage Card/Logo.bmp", BuildBmp(Picture24()));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::remove(m_root.PathOf("Board/BootLogo.raw").c_str());
        std::remove(m_root.PathOf("Board/BootLogo.refuse").c_str());
        m_root.WriteFile("Data/QB03_Logo.bin", "old");
        // Set in every case, false included, so that the failing case does not carry over into the
        // refusing one.
        platform::board::SetCallFails("KernelIoControl", c.kernelFails);
        if (c.refusalFile) m_root.WriteFile("Board/BootLogo.refuse", "");
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        const int answer = ConvertLogo(u"\\Storage Card\\Logo.bmp", c.mode);
        // Both captures end before the checks, because GoogleTest prints failures to stdout and
        // they would be swallowed.
        const std::string out = testing::internal::GetCapturedStdout();
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(answer, c.answer);
        EXPECT_EQ(out, "");
        EXPECT_EQ(err.rfind("---Start to convert logo :\\Storage Card\\Logo.bmp---\r\n", 0), 0u) << err;
        EXPECT_EQ(m_root.Exists("Board/BootLogo.raw"), c.answer == 0);
        EXPECT_EQ(m_root.Exists("Data/QB03_Logo.bin"), c.answer != 0);
        if (c.mode == 5) {
            EXPECT_NE(err.find("UPgradeImage: 1536000!\r\n"), std::string::npos) << err;
        }
        // Compares truth values, so the message must also be absent when the kernel was not at
        // fault, as in mode 3.
        EXPECT_EQ(err.find("IOCTL_HAL_SET_LOGO FAILE\r\n") != std::string::npos,
                  c.kernelFails || c.refusalFile);
        if (c.answer == 0) {
            EXPECT_EQ(m_root.ReadFile("Board/BootLogo.raw"), m_root.ReadFile("Data/QB03_Logo1.bin"));
        }
    }
}

TEST_F(BmpToRawTest, SetLogoFromFileTakesAtMostTwoMebibytes) {
    // Ten bytes over the limit: the answer is still 1 and the surplus is dropped.
    m_root.WriteFile("Data/big.bin", std::string(kMaxLogoBytes + 10, 'x'));
    testing::internal::CaptureStderr();
    EXPECT_EQ(SetLogoFromFile(u"\\Data\\big.bin"), 1);
    EXPECT_EQ(SetLogoFromFile(u"\\Data\\none.bin"), 0);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(m_root.ReadFile("Board/BootLogo.raw").size(), kMaxLogoBytes);
    EXPECT_NE(err.find("UPgradeImage: File open fail!\r\n"), std::string::npos);
}

}  // namespace
