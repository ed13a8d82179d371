#pragma once
// The colour records of the key illumination and the arithmetic on them: RGB <-> HSL on the scale
// 0 to 240, the built-in colours, and where a colour sits in the palette (16 rows of 30 cells) and on
// the bar of 30 lightness steps.
#include <cstddef>
#include <cstdint>

struct LIGHT_RGB_FORMAT {
    uint8_t byRed;
    uint8_t byGreen;
    uint8_t byBlue;
    bool operator==(const LIGHT_RGB_FORMAT&) const = default;
};
static_assert(sizeof(LIGHT_RGB_FORMAT) == 3);

// R, G, B, then H, S, L on the scale 0 to 240.
struct LIGHT_COLOR_ENTRY {
    uint8_t byRed;
    uint8_t byGreen;
    uint8_t byBlue;
    uint8_t byHue;
    uint8_t bySaturation;
    uint8_t byLightness;
    bool operator==(const LIGHT_COLOR_ENTRY&) const = default;
    LIGHT_RGB_FORMAT Rgb() const { return {byRed, byGreen, byBlue}; }
};
static_assert(sizeof(LIGHT_COLOR_ENTRY) == 6);

inline constexpr size_t kLightDefaultColorCount = 12;
inline constexpr size_t kLightCustomColorCount = 3;
inline constexpr size_t kLightPaletteRows = 16;
inline constexpr size_t kLightPaletteColumns = 30;
inline constexpr size_t kLightPaletteCells = kLightPaletteRows * kLightPaletteColumns;
inline constexpr size_t kLightStepCount = 30;
inline constexpr uint8_t kLightScaleMax = 240;
inline constexpr uint8_t kLightPaletteLightness = 120;

inline constexpr LIGHT_COLOR_ENTRY kLightDefaultColors[kLightDefaultColorCount] = {
    {48, 103, 255, 149, 240, 143}, {29, 219, 0, 75, 240, 103},    {255, 255, 255, 0, 0, 240},
    {255, 228, 0, 36, 240, 120},   {167, 0, 255, 186, 240, 120},  {209, 0, 0, 0, 240, 98},
    {3, 188, 200, 122, 233, 96},   {91, 133, 255, 150, 240, 163}, {255, 127, 0, 20, 240, 120},
    {255, 0, 255, 200, 240, 120},  {85, 169, 59, 71, 116, 107},   {0, 0, 255, 160, 240, 120},
};
inline constexpr LIGHT_COLOR_ENTRY kLightCustomDefaults[kLightCustomColorCount] = {
    {209, 3, 3, 0, 233, 100},
    {255, 228, 0, 36, 240, 120},
    {50, 103, 254, 150, 238, 143},
};
// Saturation of each palette row.
inline constexpr uint8_t kLightPaletteSaturation[kLightPaletteRows] = {240, 223, 208, 191, 176, 159, 144, 128,
                                                                       112, 96,  80,  64,  48,  32,  16,  0};

namespace light {

struct Hsl {
    double h, s, l;  // 0 to 1
};
struct Rgb {
    double r, g, b;  // 0 to 255
};

Hsl RgbToHsl(double r, double g, double b);  // R, G, B 0 to 255
Rgb HslToRgb(const Hsl& hsl);
double HueToRgb(double p, double q, double h);

// The u8 forms: each value x 240 (x 255 for a channel) + 0.5, cut to an integer.
void RgbToHsl(uint8_t r, uint8_t g, uint8_t b, uint8_t& h, uint8_t& s, uint8_t& l);
void HslToRgb(uint8_t h, uint8_t s, uint8_t l, uint8_t& r, uint8_t& g, uint8_t& b);
// An entry whose H, S, L follow from its R, G, B, and one whose R, G, B follow from its H, S, L.
LIGHT_COLOR_ENTRY FromRgb(uint8_t r, uint8_t g, uint8_t b);
LIGHT_COLOR_ENTRY FromHsl(uint8_t h, uint8_t s, uint8_t l);

// The step of the bar nearest the lightness: 0 for L 240, 29 for L 0, (240 - L) / 8 between.
uint8_t StepIndex(uint8_t lightness);
// The palette column of a hue; 240 is hue 0 again.
uint8_t PaletteColumn(uint8_t hue);
// The palette row of a saturation.
uint8_t PaletteRow(uint8_t saturation);
inline long PaletteCell(uint8_t row, uint8_t column) {
    return static_cast<long>(row) * static_cast<long>(kLightPaletteColumns) + column;
}

}  // namespace light
