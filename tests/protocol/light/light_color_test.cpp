// RGB <-> HSL on the scale 0 to 240 against an independent oracle, and the positions of a colour in the
// palette and on the lightness bar.
#include "protocol/light/light_color.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Checks the colour conversions in both directions against rows from a CSV, and pins how a hue,
// saturation or lightness maps to a palette column, a palette row or a step of the bar. The rows
// are read once per suite into a static map keyed by group name. Two helpers each walk one group,
// convert its rows and compare the result within a tolerance chosen by the test. The remaining
// tests need no file and work from literal values, mostly at the boundaries.
struct OracleCase {
    int r, g, b, h, s, l;
};

// The fixture written by tools/make-light-fixture: group -> cases.
std::map<std::string, std::vector<OracleCase>> ReadOracle() {
    std::map<std::string, std::vector<OracleCase>> groups;
    // A file that cannot be opened gives an empty map rather than an error here; the emptiness
    // checks in the helpers turn that into a failure.
    std::ifstream in(std::string(TK58_SOURCE_DIR) + "/tests/protocol/light/light_color_fixture.csv");
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::stringstream fields(line);
        std::string group;
        // The group name is the text up to the first comma. The numbers follow, with each
        // separating comma read into a throwaway char.
        std::getline(fields, group, ',');
        // Zeroed first, so a row that ends early is still stored, with zeros for the fields that
        // were not read.
        OracleCase c{};
        char comma = 0;
        fields >> c.r >> comma >> c.g >> comma >> c.b >> comma >> c.h >> comma >> c.s >> comma >> c.l;
        groups[group].push_back(c);
    }
    return groups;
}

// Hue is a circle: 240 and 0 are the same hue.
int HueDistance(int a, int b) {
    // Takes the shorter way round: for 239 and 1, d is 238 and the result is 2; for 240 and 0, d
    // is 240 and the result is 0.
    const int d = std::abs(a - b);
    return d < 240 - d ? d : 240 - d;
}

class LightColorOracleTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { s_oracle = ReadOracle(); }
    // operator[] adds an empty group for an unknown name, so a mistyped name reaches the emptiness
    // check instead of throwing.
    static const std::vector<OracleCase>& Group(const std::string& name) { return s_oracle[name]; }

    // RGB to HSL of every case of the group within tolerance.
    static void ExpectToHsl(const std::string& group, int tolerance) {
        // Without this an empty group would pass with no comparison made. ASSERT leaves this
        // helper alone, so the calling test goes on to its next group.
        ASSERT_FALSE(Group(group).empty()) << group;
        for (const OracleCase& c : Group(group)) {
            uint8_t h = 0, s = 0, l = 0;
            light::RgbToHsl(uint8_t(c.r), uint8_t(c.g), uint8_t(c.b), h, s, l);
            SCOPED_TRACE(group + " rgb " + std::to_string(c.r) + "," + std::to_string(c.g) + "," +
                         std::to_string(c.b));
            // Hue needs the circular distance, since 240 against 0 would otherwise count as 240
            // off. Saturation and lightness are compared directly.
            EXPECT_LE(HueDistance(h, c.h), tolerance);
            EXPECT_LE(std::abs(s - c.s), tolerance);
            EXPECT_LE(std::abs(l - c.l), tolerance);
        }
    }
    static void ExpectToRgb(const std::string& group, int tolerance) {
        ASSERT_FALSE(Group(group).empty()) << group;
        for (const OracleCase& c : Group(group)) {
            uint8_t r = 0, g = 0, b = 0;
            light::HslToRgb(uint8_t(c.h), uint8_t(c.s), uint8_t(c.l), r, g, b);
            SCOPED_TRACE(group + " hsl " + std::to_string(c.h) + "," + std::to_string(c.s) + "," +
                         std::to_string(c.l));
            EXPECT_LE(std::abs(r - c.r), tolerance);
            EXPECT_LE(std::abs(g - c.g), tolerance);
            EXPECT_LE(std::abs(b - c.b), tolerance);
        }
    }

    static std::map<std::string, std::vector<OracleCase>> s_oracle;
};
std::map<std::string, std::vector<OracleCase>> LightColorOracleTest::s_oracle;

TEST_F(LightColorOracleTest, ShippedColoursAndPaletteAgreeExactly) {
    ExpectToHsl("built_in", 0);
    ExpectToHsl("custom", 0);
    ExpectToRgb("palette", 0);
    // Ties the number of rows to the palette size, so a shortened fixture cannot pass unnoticed.
    EXPECT_EQ(Group("palette").size(), kLightPaletteCells);
}

TEST_F(LightColorOracleTest, EverywhereElseWithinOne) {
    ExpectToHsl("rgb_sample", 1);
    ExpectToRgb("hsl_sample", 1);
}

TEST(LightColorTest, BuiltInAndCustomTablesHoldTheirOwnConversion) {
    // The unary plus turns each array into a pointer, which lets both tables share one list;
    // comparing that pointer then picks the matching count.
    for (const auto* table : {+kLightDefaultColors, +kLightCustomDefaults}) {
        const size_t n = table == +kLightDefaultColors ? kLightDefaultColorCount : kLightCustomColorCount;
        for (size_t i = 0; i < n; ++i) {
            const LIGHT_COLOR_ENTRY& e = table[i];
            SCOPED_TRACE(i);
            EXPECT_EQ(light::FromRgb(e.byRed, e.byGreen, e.byBlue), e);
        }
    }
}

TEST(LightColorTest, HuesJustBelowOneRoundToTheFirstColumn) {
    // Red with a touch of blue: the hue rounds up to 240, which is the column of hue 0.
    uint8_t h = 0, s = 0, l = 0;
    light::RgbToHsl(255, 0, 1, h, s, l);
    EXPECT_EQ(h, 240);
    EXPECT_EQ(light::PaletteColumn(h), 0);
}

TEST(LightColorTest, StepIndexFromLightness) {
    const struct {
        uint8_t l, step;
    } cases[] = {{0, 29}, {7, 29}, {8, 29}, {16, 28}, {120, 15}, {232, 1}, {236, 0}, {240, 0}, {255, 0}};
    for (const auto& c : cases) EXPECT_EQ(light::StepIndex(c.l), c.step) << "L " << int(c.l);
    // Each step of the bar is found at its own lightness.
    for (uint8_t i = 0; i < kLightStepCount; ++i) EXPECT_EQ(light::StepIndex(uint8_t(240 - 8 * i)), i);
}

TEST(LightColorTest, ColumnFromHue) {
    // Columns are 8 hues wide: 239 / 8 is 29, while 240 / 8 would be 30, past the last column, and
    // wraps to 0.
    const struct { uint8_t h, column; } cases[] = {{0, 0}, {7, 0}, {8, 1}, {232, 29}, {239, 29}, {240, 0}};
    for (const auto& c : cases) EXPECT_EQ(light::PaletteColumn(c.h), c.column) << "H " << int(c.h);
}

TEST(LightColorTest, RowFromSaturationAtEveryBoundary) {
    const struct {
        uint8_t s, row;
    } cases[] = {{240, 0}, {229, 0}, {228, 1}, {213, 1}, {212, 2}, {195, 2}, {194, 3}, {179, 3},
                 {178, 4}, {161, 4}, {160, 5}, {145, 5}, {144, 6}, {143, 7}, {128, 7}, {127, 8},
                 {112, 8}, {111, 9}, {32, 13}, {31, 14}, {16, 14}, {15, 15}, {0, 15}};
    for (const auto& c : cases) EXPECT_EQ(light::PaletteRow(c.s), c.row) << "S " << int(c.s);
    // Every palette row is found from its own saturation.
    for (uint8_t row = 0; row < kLightPaletteRows; ++row)
        EXPECT_EQ(light::PaletteRow(kLightPaletteSaturation[row]), row);
}

}  // namespace
