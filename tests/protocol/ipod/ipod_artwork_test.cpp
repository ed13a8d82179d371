// CiPodData::DrawArtwork into named shared memory, with the fake library's position pattern, so that
// every drawn pixel can be traced back to the artwork pixel it came from.
#include <gtest/gtest.h>

#include <memory>

#include "platform/os/fake_clock.h"
#include "platform/uiengine/shared_memory.h"
#include "protocol/ipod/ipod_data.h"
#include "tests/protocol/ipod/fake_ipod_world.h"

using fake_ipod::FakeDockingCalls;
using fake_ipod::FakeIpodHost;

namespace {

// Runs CiPodData against the fake library and checks the outcome from a second mapping of the same
// named memory. SetUp sends the ready message, Artwork announces a picture size, DrawArtwork fills
// the block, and Pixel reads it back. The fake's size fields and the announced size have to agree,
// which is why both are set in one helper. m_data is declared last, so it is destroyed before the
// fakes whose addresses it was given.
class IpodArtworkTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_data = std::make_unique<CiPodData>(&m_calls, &m_host);
        m_data->AnalyzedWndMessage(0, 1, 0);
    }
    void Artwork(uint32_t width, uint32_t height) {
        m_calls.artWidth = width;
        m_calls.artHeight = height;
        // Width travels in the low 16 bits and height in the high 16, so 320x240 is sent as
        // 0x00F00140.
        m_data->AnalyzedWndMessage(3, 1, static_cast<intptr_t>((width & 0xFFFF) | (height & 0xFFFF) << 16));
    }
    // The view's own mapping of the block.
    uint32_t Pixel(const platform::uiengine::NamedSharedMemory& m, uint32_t width, uint32_t x, uint32_t y) {
        // Rows are packed without padding at 4 bytes a pixel, so width must be the width of the
        // block, not of the fitted picture. The fourth byte is left out of the comparison.
        const uint8_t* p = m.Data() + (static_cast<size_t>(y) * width + x) * 4;
        return p[0] | p[1] << 8 | p[2] << 16;
    }

    platform::os::ScopedFakeClock m_clock;
    FakeDockingCalls m_calls;
    FakeIpodHost m_host;
    std::unique_ptr<CiPodData> m_data;
};

TEST_F(IpodArtworkTest, FittedSizes) {
    struct Case {
        uint32_t width, height;
        uint16_t fitWidth, fitHeight;
    };
    // The longer side becomes 200 and the other keeps the ratio, for small pictures too: 640x160
    // gives 160 * 200 / 640 = 50, and 100x50 grows to 200x100. 320x320 and 640x160 both hold
    // 102400 pixels and pass, while 400x300 holds 120000 and yields 0x0.
    const Case cases[] = {
        {320, 240, 200, 150}, {240, 320, 150, 200}, {200, 200, 200, 200},
        {100, 50, 200, 100},  {320, 320, 200, 200}, {0, 240, 0, 0},
        {320, 0, 0, 0},       {400, 300, 0, 0},  // too many pixels
        {640, 160, 200, 50},
    };
    for (const Case& c : cases) {
        Artwork(c.width, c.height);
        EXPECT_EQ(m_data->GetArtworkNeedDisplaySize(1), c.fitWidth) << c.width << "x" << c.height;
        EXPECT_EQ(m_data->GetArtworkNeedDisplaySize(0), c.fitHeight) << c.width << "x" << c.height;
    }
}

TEST_F(IpodArtworkTest, A320By240ArtworkIsDrawnAs200By150NearestNeighbour) {
    platform::uiengine::NamedSharedMemory view;
    // Opened before the draw, so that this mapping sees what DrawArtwork writes under the same
    // name.
    ASSERT_NE(view.Open(u"ipod_art_test", 200 * 200 * 4),
              platform::uiengine::NamedSharedMemory::Result::Failed);
    Artwork(320, 240);
    ASSERT_EQ(m_data->DrawArtwork(u"ipod_art_test", 200, 200), 1);
    for (uint32_t y = 0; y < 150; ++y)
        for (uint32_t x = 0; x < 200; ++x) {
            // Nearest neighbour: the source pixel under the target pixel's centre.
            const uint32_t sx = static_cast<uint32_t>((x + 0.5) * 320 / 200);
            const uint32_t sy = static_cast<uint32_t>((y + 0.5) * 240 / 150);
            ASSERT_EQ(Pixel(view, 200, x, y), FakeDockingCalls::Pixel(sx, sy)) << x << "," << y;
        }
    // Below the fitted height nothing is drawn.
    EXPECT_EQ(Pixel(view, 200, 10, 160), 0u);
}

TEST_F(IpodArtworkTest, A200WideArtworkIsCopiedAsItIs) {
    platform::uiengine::NamedSharedMemory view;
    ASSERT_NE(view.Open(u"ipod_art_copy", 200 * 200 * 4),
              platform::uiengine::NamedSharedMemory::Result::Failed);
    Artwork(200, 120);
    ASSERT_EQ(m_data->DrawArtwork(u"ipod_art_copy", 200, 200), 1);
    // The fitted size equals the source size here, so the last corner and an inner pixel must keep
    // their coordinates.
    EXPECT_EQ(Pixel(view, 200, 199, 119), FakeDockingCalls::Pixel(199, 119));
    EXPECT_EQ(Pixel(view, 200, 3, 7), FakeDockingCalls::Pixel(3, 7));
}

TEST_F(IpodArtworkTest, UnusableArtworkClearsTheMemoryAndAnswersZero) {
    platform::uiengine::NamedSharedMemory view;
    ASSERT_NE(view.Open(u"ipod_art_bad", 200 * 200 * 4),
              platform::uiengine::NamedSharedMemory::Result::Failed);
    struct Case {
        const char* name;
        uint32_t width, height;
        bool refuseRead;
    };
    // 0xFFFF by 0xFFFF is 4294836225 pixels, which still fits 32 bits, but four bytes for each of
    // them would not.
    const Case cases[] = {
        {"no width", 0, 240, false},
        {"no height", 320, 0, false},
        {"more than the buffer", 400, 300, false},
        {"huge", 0xFFFF, 0xFFFF, false},
        {"the player refuses", 320, 240, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each round first draws a good picture, because a zero pixel afterwards proves clearing
        // only if it was nonzero before.
        Artwork(320, 240);
        m_calls.refused.clear();
        ASSERT_EQ(m_data->DrawArtwork(u"ipod_art_bad", 200, 200), 1);
        ASSERT_NE(Pixel(view, 200, 100, 100), 0u);  // the previous track's picture
        Artwork(c.width, c.height);
        if (c.refuseRead) m_calls.refused = {"GetAlbumArtDatas"};
        EXPECT_EQ(m_data->DrawArtwork(u"ipod_art_bad", 200, 200), 0);
        EXPECT_EQ(Pixel(view, 200, 100, 100), 0u);
        EXPECT_EQ(Pixel(view, 200, 1, 1), 0u);
    }
}

TEST_F(IpodArtworkTest, BadNamesAndSizesAreRefused) {
    Artwork(320, 240);
    EXPECT_EQ(m_data->DrawArtwork(nullptr, 200, 200), 0);
    EXPECT_EQ(m_data->DrawArtwork(u"", 200, 200), 0);
    // One side is out of range at a time, so either one alone must be enough for a refusal.
    EXPECT_EQ(m_data->DrawArtwork(u"ipod_art_size", 801, 200), 0);
    EXPECT_EQ(m_data->DrawArtwork(u"ipod_art_size", 200, 481), 0);
    EXPECT_EQ(m_data->DrawArtwork(u"../escape", 200, 200), 0);
    // 0 means the screen's size; a smaller block than the fitted picture is never written past.
    EXPECT_EQ(m_data->DrawArtwork(u"ipod_art_size", 0, 0), 1);
    EXPECT_EQ(m_data->DrawArtwork(u"ipod_art_small", 10, 10), 1);
}

}  // namespace
