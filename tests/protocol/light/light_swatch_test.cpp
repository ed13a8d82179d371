// Colour swatches in named shared memory, read back by name as the layout reads them.
#include <gtest/gtest.h>

#include <memory>

#include "platform/uiengine/shared_memory.h"
#include "protocol/light/light_data.h"
#include "tests/protocol/light/fake_light_link.h"

namespace {

using platform::uiengine::NamedSharedMemory;

// Draws colour swatches through the model and opens the named shared blocks a second time to check
// their size and pixels. The model is a member, so it lives through the whole test while the
// blocks are inspected. Sizes follow from width times height times four bytes, with zero standing
// for the full screen dimension, and refused calls must leave no block behind.
class LightSwatchTest : public ::testing::Test {
protected:
    LightSwatchTest() : m_data(std::make_unique<FakeLightLink>()) {}
    CLightData m_data;
};

// The block holds exactly size bytes: that many can be opened, one more cannot.
void ExpectBlockSize(const char16_t* name, size_t size) {
    // Two objects are used so that the failing attempt is made on a fresh one.
    NamedSharedMemory exact, larger;
    EXPECT_EQ(exact.Open(name, size), NamedSharedMemory::Result::Opened);
    EXPECT_EQ(larger.Open(name, size + 1), NamedSharedMemory::Result::Failed);
}

TEST_F(LightSwatchTest, FillsWidthTimesHeightPixelsOfBGR0) {
    const struct {
        const char16_t* name;
        long w, h;
        LIGHT_RGB_FORMAT colour;
    } cases[] = {
        {u"CustomColorArea0", 120, 29, {209, 3, 3}},
        {u"ColorPreviewArea", 137, 46, {10, 20, 30}},
        {u"CustomBrightnessArea29", 50, 8, {255, 0, 128}},
    };
    for (const auto& c : cases) {
        ASSERT_EQ(m_data.DrawSelectAreaRGB(c.name, c.w, c.h, c.colour), 1);
        // Four bytes per pixel: 120 x 29 gives 13920.
        const size_t size = size_t(c.w * c.h * 4);
        ExpectBlockSize(c.name, size);
        NamedSharedMemory block;
        ASSERT_EQ(block.Open(c.name, size), NamedSharedMemory::Result::Opened);
        // Counted and checked once, since an expectation per pixel would bury the log in failures.
        size_t wrong = 0;
        for (size_t i = 0; i < size; i += 4) {
            const uint8_t* p = block.Data() + i;
            wrong +=
                p[0] != c.colour.byBlue || p[1] != c.colour.byGreen || p[2] != c.colour.byRed || p[3] != 0;
        }
        EXPECT_EQ(wrong, 0u);
    }
    // A new colour lands in the same block.
    ASSERT_EQ(m_data.DrawSelectAreaRGB(u"ColorPreviewArea", 137, 46, {1, 2, 3}), 1);
    NamedSharedMemory block;
    ASSERT_EQ(block.Open(u"ColorPreviewArea", 137 * 46 * 4), NamedSharedMemory::Result::Opened);
    // The last pixel starts 4 bytes before the end as blue, green, red, 0, so 2 before the end is
    // its red, 1.
    EXPECT_EQ(block.Data()[137 * 46 * 4 - 2], 1);
}

TEST_F(LightSwatchTest, ZeroMeansTheScreen) {
    ASSERT_EQ(m_data.DrawSelectAreaRGB(u"WholeScreen", 0, 0, {1, 2, 3}), 1);
    ExpectBlockSize(u"WholeScreen", 800 * 480 * 4);
    // Width and height are replaced separately: width 0 becomes 800 while height 1 stays, giving
    // 3200 bytes.
    ASSERT_EQ(m_data.DrawSelectAreaRGB(u"Column", 0, 1, {1, 2, 3}), 1);
    ExpectBlockSize(u"Column", 800 * 4);
}

TEST_F(LightSwatchTest, RefusesWhatDoesNotFit) {
    const struct {
        const char16_t* name;
        // 801 and 481 are one past the screen's 800 x 480.
        long w, h;
    } refused[] = {{u"Wide", 801, 1},          {u"High", 1, 481}, {u"NegativeWidth", -1, 8},
                   {u"NegativeHeight", 8, -1}, {u"", 8, 8},       {nullptr, 8, 8}};
    for (const auto& c : refused) {
        EXPECT_EQ(m_data.DrawSelectAreaRGB(c.name, c.w, c.h, {1, 2, 3}), 0) << c.w << " x " << c.h;
        if (c.name && *c.name) {
            NamedSharedMemory probe;
            // Created, not Opened, proves that the name was unused until this probe.
            EXPECT_EQ(probe.Open(c.name, 1), NamedSharedMemory::Result::Created) << "no block was left";
        }
    }
    // A block of that name that another holder made smaller.
    NamedSharedMemory small;
    ASSERT_EQ(small.Open(u"Taken", 16), NamedSharedMemory::Result::Created);
    // 10 x 10 needs 400 bytes and the existing block has 16. It stays open in small, so the name
    // remains taken during the call.
    EXPECT_EQ(m_data.DrawSelectAreaRGB(u"Taken", 10, 10, {1, 2, 3}), 0);
    EXPECT_EQ(small.Data()[0], 0) << "left as it was";
}

}  // namespace
