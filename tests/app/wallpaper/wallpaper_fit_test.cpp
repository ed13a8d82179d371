#include "app/wallpaper/wallpaper_fit.h"

#include <gtest/gtest.h>

namespace {

TEST(WallpaperFitTest, FourCasesAndTheirBoundaries) {
    struct Case {
        double pw, ph;
        WallpaperFit expected;
    };
    const Case cases[] = {
        {200, 100, {300, 190, 200, 100}},  // smaller: unscaled, centred
        {1600, 480, {0, 120, 800, 240}},   // both at least the size, wider: full width
        {800, 480, {0, 0, 800, 480}},      // exactly the size
        {1600, 1920, {200, 0, 400, 480}},  // both larger, taller: full height
        {1600, 960, {0, 0, 800, 480}},     // both larger, same proportions: full width
        {1000, 300, {0, 120, 800, 240}},   // wider only: full width
        {400, 960, {300, 0, 200, 480}},    // taller only: full height
        {800, 300, {0, 90, 800, 300}},     // width equal, lower: unscaled
        {500, 480, {150, 0, 500, 480}},    // height equal, narrower: unscaled
        {801, 479, {0, 0, 800, 478}},      // one past the width, one under the height: full width
        {799, 481, {1, 0, 797, 480}},      // one under the width, one past the height: full height
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FitWallpaper(c.pw, c.ph, 800, 480), c.expected) << c.pw << " x " << c.ph;
    }
    EXPECT_EQ(FitWallpaper(1920, 1080, 308, 186), (WallpaperFit{0, 6, 308, 173}));
}

}  // namespace
