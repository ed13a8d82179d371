// The tuner areas: ranges, steps and locations.
#include "views/radio/radio_area.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(RadioAreaTest, StepOfEveryBandInEveryArea) {
    // [area][band], kHz.
    const int32_t steps[6][5] = {
        {100, 100, 100, 10, 10}, {50, 50, 50, 9, 9}, {100, 100, 100, 9, 9},
        {50, 50, 50, 9, 9},      {50, 50, 50, 9, 3}, {50, 50, 30, 9, 9},
    };
    for (uint8_t area = 0; area < 6; ++area) {
        for (int32_t band = 0; band < 5; ++band) {
            SCOPED_TRACE("area " + std::to_string(area) + " band " + std::to_string(band));
            EXPECT_EQ(RadioAreaStep(area, band), steps[area][band]);
        }
    }
}

// Covers both ends of each index. The band is signed, so -1 has to be refused as well, and
// 0x7FFFFFFF would overflow if it entered an index calculation before the range check.
TEST(RadioAreaTest, NoStepOutsideTheTable) {
    EXPECT_EQ(RadioAreaStep(6, 0), -1);
    EXPECT_EQ(RadioAreaStep(255, 3), -1);
    EXPECT_EQ(RadioAreaStep(1, 5), -1);
    EXPECT_EQ(RadioAreaStep(1, -1), -1);
    EXPECT_EQ(RadioAreaStep(1, 0x7FFFFFFF), -1);
}

TEST(RadioAreaTest, ColumnsTheTableDoesNotCoverAreEmpty) {
    struct Case {
        uint8_t area;
        RadioWave wave;
        uint8_t band;
    };
    // The rows for areas 4 and 5 are inside the table, but the wave does not fit the band there:
    // AM on bands 0 and 2, FM on 3 and 4. The others lie outside it, and all give zeros.
    const Case empty[] = {
        {4, RadioWave::Am, 0}, {4, RadioWave::Am, 2}, {5, RadioWave::Fm, 3}, {5, RadioWave::Fm, 4},
        {6, RadioWave::Fm, 0}, {6, RadioWave::Am, 3}, {0, RadioWave::Fm, 5}, {0, RadioWave::Am, 200},
    };
    for (const Case& c : empty) {
        SCOPED_TRACE("area " + std::to_string(c.area) + " band " + std::to_string(c.band));
        const RadioBandRange range = RadioAreaRange(c.area, c.wave, c.band);
        EXPECT_EQ(range.min, 0);
        EXPECT_EQ(range.max, 0);
        EXPECT_EQ(range.step, 0);
    }
    // A column that does not depend on the band answers on every band.
    EXPECT_EQ(RadioAreaRange(0, RadioWave::Fm, 4).max, 107900);
    EXPECT_EQ(RadioAreaRange(3, RadioWave::Am, 0).max, 1620);
}

TEST(RadioAreaTest, LocationAndBandKinds) {
    // Areas 3 to 5 are location 2. Areas 6 and 7, which have no steps, still answer 1.
    const uint8_t locations[] = {1, 1, 1, 2, 2, 2, 1, 1};
    for (uint8_t area = 0; area < 8; ++area) EXPECT_EQ(RadioAreaLocation(area), locations[area]) << int(area);
    // The bands are taken at the edges: 2 is FM and 3 is not, 4 is AM and 5 is not.
    EXPECT_TRUE(IsRadioFmBand(2));
    EXPECT_FALSE(IsRadioFmBand(3));
    EXPECT_TRUE(IsRadioAmBand(4));
    EXPECT_FALSE(IsRadioAmBand(5));
}

}  // namespace
