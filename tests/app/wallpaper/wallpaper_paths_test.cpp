/*
 * Checks the fixed byte layout that stores three wallpaper paths, both on the way out and back.
 */
#include "app/wallpaper/wallpaper_paths.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(WallpaperPathsTest, ThreePathsOfAHundredCharactersLittleEndian) {
    const WallpaperPaths paths{u"\\SDMMC\\\u00e9.jpg", u"", u"\\FlashDisk\\TK58\\Wallpaper\\RearDefault.jpg"};
    const WallpaperPathBytes bytes = WallpaperPathsToBytes(paths);
    EXPECT_EQ(bytes[0], '\\');
    EXPECT_EQ(bytes[1], 0);
    EXPECT_EQ(bytes[14], 0xE9);  // character 7
    // A path takes 100 characters of two bytes, so the three start at bytes 0, 200 and 400.
    EXPECT_EQ(bytes[200], 0);    // rear: empty
    EXPECT_EQ(bytes[400], '\\');
    EXPECT_EQ(WallpaperPathsFromBytes(bytes), paths);
}

TEST(WallpaperPathsTest, LongPathIsCutAndUnterminatedOneLoads) {
    const std::u16string longPath = u"\\SDMMC\\" + std::u16string(113, u'p');  // 120 characters
    ASSERT_EQ(longPath.size(), 120u);
    const WallpaperPaths paths{longPath, u"rear", u"custom"};
    const WallpaperPaths loaded = WallpaperPathsFromBytes(WallpaperPathsToBytes(paths));
    // All 100 characters are used, so no terminating zero is stored and loading must stop at the
    // field's length.
    EXPECT_EQ(loaded.front, longPath.substr(0, 100));
    EXPECT_EQ(loaded.rear, u"rear");  // the cut did not spill into the next path
    EXPECT_EQ(loaded.custom, u"custom");

    WallpaperPathBytes full{};
    // Reading up to a zero would run through the following paths and past the end of the array.
    full.fill(0x41);  // every character U+4141: no terminating zero anywhere
    const WallpaperPaths unterminated = WallpaperPathsFromBytes(full);
    EXPECT_EQ(unterminated.front, std::u16string(100, u'\u4141'));
    EXPECT_EQ(unterminated.custom, std::u16string(100, u'\u4141'));
}

}  // namespace
