/*
 * Converts light colors between RGB and HSL and maps hue, saturation and lightness to palette
 * positions. The byte versions wrap the double ones, where HSL runs from 0 to 1 and RGB from 0 to
 * 255. FromRgb and FromHsl keep the given half of an entry untouched and compute the other, so
 * rounding affects only the computed half.
 */
#include "protocol/light/light_color.h"

namespace light {
namespace {

// Adding 0.5 makes the cast round to nearest: 127.6 at scale 1 becomes 128. The product must not
// be negative or round above 255.
uint8_t Scale(double value, double scale) {
    return static_cast<uint8_t>(value * scale + 0.5);
}

// Lowest saturation of palette rows 0 to 6; below the last the rows go by sixteens.
constexpr uint8_t kRowFloor[] = {229, 213, 195, 179, 161, 145, 144};

}  // namespace

Hsl RgbToHsl(double red, double green, double blue) {
    const double r = red / 255.0, g = green / 255.0, b = blue / 255.0;
    const double max = r > g ? (r > b ? r : b) : (g > b ? g : b);
    const double min = r < g ? (r < b ? r : b) : (g < b ? g : b);
    const double d = max - min;
    Hsl out{0.0, 0.0, (max + min) * 0.5};
    // Grays leave here with hue and saturation 0, before the divisions by d.
    if (d == 0.0) return out;
    out.s = out.l < 0.5 ? d / (max + min) : d / (2.0 - max - min);
    const double dr = ((max - r) / 6.0 + d / 2.0) / d;
    const double dg = ((max - g) / 6.0 + d / 2.0) / d;
    const double db = ((max - b) / 6.0 + d / 2.0) / d;
    if (r == max) {
        out.h = db - dg;
    } else if (g == max) {
        out.h = 1.0 / 3.0 + dr - db;
    } else {
        out.h = 2.0 / 3.0 + dg - dr;
    }
    // Hue is a circle, so it is brought back into 0 to 1: magenta (255, 0, 255) gives 1/2 - 2/3 =
    // -1/6, which becomes 5/6.
    if (out.h < 0.0) out.h += 1.0;
    if (out.h > 1.0) out.h -= 1.0;
    return out;
}

double HueToRgb(double p, double q, double h) {
    if (h < 0.0) h += 1.0;
    if (h > 1.0) h -= 1.0;
    if (6.0 * h < 1.0) return p + (q - p) * 6.0 * h;
    if (2.0 * h < 1.0) return q;
    if (3.0 * h < 2.0) return p + (q - p) * (2.0 / 3.0 - h) * 6.0;
    return p;
}

Rgb HslToRgb(const Hsl& c) {
    if (c.s == 0.0) return {c.l * 255.0, c.l * 255.0, c.l * 255.0};
    const double q = c.l < 0.5 ? c.l * (1.0 + c.s) : (c.l + c.s) - c.s * c.l;
    const double p = 2.0 * c.l - q;
    return {255.0 * HueToRgb(p, q, c.h + 1.0 / 3.0), 255.0 * HueToRgb(p, q, c.h),
            255.0 * HueToRgb(p, q, c.h - 1.0 / 3.0)};
}

void RgbToHsl(uint8_t r, uint8_t g, uint8_t b, uint8_t& h, uint8_t& s, uint8_t& l) {
    const Hsl c = RgbToHsl(double(r), double(g), double(b));
    h = Scale(c.h, kLightScaleMax);
    s = Scale(c.s, kLightScaleMax);
    l = Scale(c.l, kLightScaleMax);
}

void HslToRgb(uint8_t h, uint8_t s, uint8_t l, uint8_t& r, uint8_t& g, uint8_t& b) {
    const Rgb c =
        HslToRgb({h / double(kLightScaleMax), s / double(kLightScaleMax), l / double(kLightScaleMax)});
    r = Scale(c.r, 1.0);
    g = Scale(c.g, 1.0);
    b = Scale(c.b, 1.0);
}

LIGHT_COLOR_ENTRY FromRgb(uint8_t r, uint8_t g, uint8_t b) {
    LIGHT_COLOR_ENTRY e{r, g, b, 0, 0, 0};
    RgbToHsl(r, g, b, e.byHue, e.bySaturation, e.byLightness);
    return e;
}

LIGHT_COLOR_ENTRY FromHsl(uint8_t h, uint8_t s, uint8_t l) {
    LIGHT_COLOR_ENTRY e{0, 0, 0, h, s, l};
    HslToRgb(h, s, l, e.byRed, e.byGreen, e.byBlue);
    return e;
}

uint8_t StepIndex(uint8_t lightness) {
    // Must come before the subtraction, whose negative result would turn into a huge unsigned
    // number and select the last step.
    if (lightness >= kLightScaleMax) return 0;
    const unsigned step = (kLightScaleMax - lightness) / 8u;
    return static_cast<uint8_t>(step < kLightStepCount ? step : kLightStepCount - 1);
}

uint8_t PaletteColumn(uint8_t hue) {
    return static_cast<uint8_t>((hue / 8u) % kLightPaletteColumns);
}

// Saturation 150 misses 161 but reaches 145, so it is row 5. At 143 no floor matches, and 143 / 16
// = 8 gives kLightPaletteRows - 9.
uint8_t PaletteRow(uint8_t saturation) {
    for (uint8_t row = 0; row < sizeof kRowFloor; ++row)
        if (saturation >= kRowFloor[row]) return row;
    return static_cast<uint8_t>(kLightPaletteRows - 1 - saturation / 16u);
}

}  // namespace light
