/*
 * Checks pixel memory shared by name, and the surfaces and image elements laid over such memory.
 * The first two tests use the blocks alone, while the others run in a fixture that starts the
 * engine, because surfaces and elements are made through its API. A surface works directly on the
 * memory it is given, so a change made through it is visible to another holder of the same block.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <optional>
#include <string>

#include "platform/os/utf16.h"
#include "platform/uiengine/shared_memory.h"
#include "platform/uiengine/ui_engine_api.h"
#include "platform/win/window.h"
#include "tests/support/temp_folder.h"

namespace {

using namespace platform::uiengine;
namespace win = platform::win;

TEST(UIEngineSharedMemoryTest, SameNameSharesThePages) {
    NamedSharedMemory a;
    NamedSharedMemory b;
    ASSERT_EQ(a.Open(u"WallPaper1", 64), NamedSharedMemory::Result::Created);
    EXPECT_EQ(a.Size(), 64u);
    // A new block starts zeroed, which the checks on other and fresh further down rely on too.
    for (size_t i = 0; i < 64; ++i) EXPECT_EQ(a.Data()[i], 0) << i;
    a.Data()[10] = 0xAB;
    // Asking for less than the existing 64 bytes is fine, and both holders see the same pages.
    ASSERT_EQ(b.Open(u"WallPaper1", 32), NamedSharedMemory::Result::Opened);
    EXPECT_EQ(b.Data()[10], 0xAB);
    b.Data()[11] = 0xCD;
    EXPECT_EQ(a.Data()[11], 0xCD);

    NamedSharedMemory other;
    ASSERT_EQ(other.Open(u"WallPaper2", 64), NamedSharedMemory::Result::Created);
    EXPECT_EQ(other.Data()[10], 0);
    NamedSharedMemory tooBig;
    // One byte more than the block has is refused; the existing block is not enlarged, and the
    // failed object has no data.
    EXPECT_EQ(tooBig.Open(u"WallPaper1", 65), NamedSharedMemory::Result::Failed);
    EXPECT_EQ(tooBig.Data(), nullptr);
    EXPECT_EQ(tooBig.Open(u"WallPaper3", 0), NamedSharedMemory::Result::Failed);
}

TEST(UIEngineSharedMemoryTest, BlockEndsWithItsLastHolderAndPrivateBlocksShareNothing) {
    {
        NamedSharedMemory a;
        ASSERT_EQ(a.Open(u"Swatch", 16), NamedSharedMemory::Result::Created);
        a.Data()[0] = 1;
        NamedSharedMemory b;
        ASSERT_EQ(b.Open(u"Swatch", 16), NamedSharedMemory::Result::Opened);
        // The inner scope ends the block in two steps: a lets go here, and b does so in its
        // destructor at the closing brace.
        a.Close();
        EXPECT_EQ(b.Data()[0], 1);  // still alive through b
    }
    NamedSharedMemory fresh;
    // Created, not Opened, shows that the old block is gone; the 1 written to it must not
    // reappear.
    ASSERT_EQ(fresh.Open(u"Swatch", 16), NamedSharedMemory::Result::Created);
    EXPECT_EQ(fresh.Data()[0], 0);

    NamedSharedMemory p1;
    NamedSharedMemory p2;
    ASSERT_EQ(p1.Open(u"", 8), NamedSharedMemory::Result::Created);
    ASSERT_EQ(p2.Open(u"", 8), NamedSharedMemory::Result::Created);
    p1.Data()[0] = 5;
    // Both opens answered Created, so p1 and p2 have pages of their own and the 5 stays in p1.
    EXPECT_EQ(p2.Data()[0], 0);
}

win::LResult SurfaceTestProc(win::WindowHandle w, uint32_t m, win::WParam wp, win::LParam lp) {
    return win::DefWindowProc(w, m, wp, lp);
}

class UIEngineSharedSurfaceTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_folder = m_temp.emplace("surface").Path();
        // The temporary stream closes at the end of this statement, so the file is complete before
        // UIEInitialize reads it. The single blank line runs nothing.
        std::ofstream(m_folder + "/sample.dui") << "\n";
        win::RegisterClass(u"Surface test", SurfaceTestProc);
        m_window = win::CreateWindow(u"Surface test", u"", 0);
        UIEngine::Instance().SetConsoleOptions({});
        const std::u16string path = platform::os::FromUtf8(m_folder + "/sample.dui");
        ASSERT_TRUE(UIEInitialize(path.c_str(), m_window));
    }
    // The engine stops while its window still exists, and the window goes before its class.
    void TearDown() override {
        UIEUninitialize();
        win::DestroyWindow(m_window);
        win::UnregisterClass(u"Surface test");
        m_temp.reset();
    }
    std::optional<test_support::TempFolder> m_temp;
    std::string m_folder;
    win::WindowHandle m_window = nullptr;
};

TEST_F(UIEngineSharedSurfaceTest, ImageElementOverNamedPixelsAndReverseAlpha) {
    constexpr int32_t kWidth = 3;
    constexpr int32_t kHeight = 2;
    // 3 * 4 + 4 = 16 bytes per row, so the block has 32 bytes for two rows.
    constexpr int32_t kPitch = kWidth * 4 + 4;  // a padded row: the padding is not a pixel
    NamedSharedMemory block;
    ASSERT_EQ(block.Open(u"OutDraw", kPitch * kHeight), NamedSharedMemory::Result::Created);
    // Each byte holds its own index, 0 to 31, so a changed byte can be told by its position.
    for (int32_t i = 0; i < kPitch * kHeight; ++i) block.Data()[i] = static_cast<uint8_t>(i);

    const SurfaceHandle surface = UIECreateSharedSurface(kWidth, kHeight, kPitch, block.Data());
    ASSERT_NE(surface, nullptr);
    const ElementHandle image = UIECreateImageElement(surface, 0);
    ASSERT_NE(image, nullptr);
    // Searching backwards from position 0 can only match at the start, so this tests for the
    // prefix "image".
    EXPECT_EQ(UIEngine::Instance().ElementName(image).rfind("image", 0), 0u);
    EXPECT_NE(UIECreateImageElement(surface, 0), image);

    ASSERT_TRUE(UIEReverseAlpha(surface));
    NamedSharedMemory view;  // another holder of the same name sees the change
    ASSERT_EQ(view.Open(u"OutDraw", kPitch * kHeight), NamedSharedMemory::Result::Opened);
    for (int32_t y = 0; y < kHeight; ++y) {
        for (int32_t x = 0; x < kPitch; ++x) {
            const int32_t i = y * kPitch + x;
            // The alpha bytes are 3, 7 and 11 in the first row and 19, 23 and 27 in the second.
            // Byte 15 also ends a group of four but is padding, so it must stay as it was.
            const bool alpha = x < kWidth * 4 && x % 4 == 3;
            // Reversing turns a value v into 255 - v: byte 19 becomes 236.
            EXPECT_EQ(view.Data()[i], alpha ? 255 - i : i) << "row " << y << " byte " << x;
        }
    }

    EXPECT_TRUE(UIEReleaseImageElement(image));
    // A handle is good for one release; the second attempt is refused.
    EXPECT_FALSE(UIEReleaseImageElement(image));
    EXPECT_FALSE(UIEReleaseImageElement(UIEGetRootElement()));  // not an image element
    EXPECT_TRUE(UIEReleaseSurface(surface));
    EXPECT_FALSE(UIEReleaseSurface(surface));
    EXPECT_FALSE(UIEReverseAlpha(surface));
    // A released surface is no longer accepted as the source of a new element.
    EXPECT_EQ(UIECreateImageElement(surface, 0), nullptr);
}

TEST_F(UIEngineSharedSurfaceTest, RefusesSurfacesWithoutPixelsOrWithShortRows) {
    uint8_t pixels[64] = {};
    EXPECT_EQ(UIECreateSharedSurface(0, 2, 16, pixels), nullptr);
    EXPECT_EQ(UIECreateSharedSurface(4, -1, 16, pixels), nullptr);
    // Four pixels of 4 bytes need 16 bytes per row, so 15 is one short. The last check shows that
    // exactly 16 is enough.
    EXPECT_EQ(UIECreateSharedSurface(4, 2, 15, pixels), nullptr);
    EXPECT_EQ(UIECreateSharedSurface(4, 2, 16, nullptr), nullptr);
    EXPECT_NE(UIECreateSharedSurface(4, 2, 16, pixels), nullptr);
}

}  // namespace
