/*
 * Registers a real font file, asks whether it is known, releases it and registers it again, then
 * checks that unusable paths are refused.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "platform/win/font_resource.h"
#include "tests/support/temp_folder.h"

namespace {

constexpr char kFont[] = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// fontconfig keeps its state until released; the leak checker would report it otherwise.
class ReleaseFontsAtEnd : public ::testing::Environment {
public:
    void TearDown() override { platform::win::ReleaseFontResources(); }
};
// Runs during static initialisation, before the tests start. Googletest takes ownership of the
// environment and deletes it, so the pointer is never freed here.
const auto* const g_releaseFonts = ::testing::AddGlobalTestEnvironment(new ReleaseFontsAtEnd);

TEST(WinFontResourceTest, RegistersAFontFile) {
    ASSERT_EQ(access(kFont, R_OK), 0) << "fonts-dejavu-core is missing";
    EXPECT_TRUE(platform::win::AddFontResource(kFont));
    EXPECT_TRUE(platform::win::IsFontResourceAdded(kFont));
    // Releasing must forget the font without shutting registration down for good, hence the second
    // round.
    platform::win::ReleaseFontResources();
    EXPECT_FALSE(platform::win::IsFontResourceAdded(kFont));
    EXPECT_TRUE(platform::win::AddFontResource(kFont));
    EXPECT_TRUE(platform::win::IsFontResourceAdded(kFont));
}

TEST(WinFontResourceTest, RefusesMissingFilesAndFilesWithoutAFont) {
    const test_support::TempFolder temp("font");
    const std::string& folder = temp.Path();
    const std::string notAFont = folder + "/arial-uni2.1.ttf";
    // The temporary stream closes at the end of this statement, so the text is in the file before
    // the next line reads it.
    std::ofstream(notAFont) << "not a font at all";
    EXPECT_FALSE(platform::win::AddFontResource(notAFont));
    EXPECT_FALSE(platform::win::IsFontResourceAdded(notAFont));
    EXPECT_FALSE(platform::win::AddFontResource(folder + "/missing.ttf"));
    EXPECT_FALSE(platform::win::AddFontResource(folder));  // a folder is no font file
    EXPECT_FALSE(platform::win::AddFontResource(""));
}

}  // namespace
