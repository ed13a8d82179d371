// The illumination's colour arithmetic and swatch fill: RGB to HSL and back over every 24-bit colour,
// and one swatch of the whole screen.
#include <benchmark/benchmark.h>

#include <memory>

#include "protocol/light/light_color.h"
#include "protocol/light/light_data.h"
#include "protocol/light/light_link.h"

namespace {

// No store and no MCU: the fill is all that is measured.
class BenchLightLink : public LightLink {
public:
    BOOL LoadRecord(LightRecordBytes&) override { return 0; }
    BOOL SaveRecord(const LightRecordBytes&) override { return 1; }
    BOOL SendKeyLight(uint32_t) override { return 1; }
};

void BM_RgbToHslAndBackAllColours(benchmark::State& state) {
    for (auto _ : state) {
        unsigned sum = 0;
        for (unsigned rgb = 0; rgb < (1u << 24); ++rgb) {
            uint8_t h = 0, s = 0, l = 0, r = 0, g = 0, b = 0;
            light::RgbToHsl(uint8_t(rgb >> 16), uint8_t(rgb >> 8), uint8_t(rgb), h, s, l);
            light::HslToRgb(h, s, l, r, g, b);
            sum += r + g + b;
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * (1 << 24));
}
BENCHMARK(BM_RgbToHslAndBackAllColours)->Unit(benchmark::kMillisecond);

void BM_ScreenSwatchFill(benchmark::State& state) {
    CLightData light(std::make_unique<BenchLightLink>());
    uint8_t c = 0;
    light.DrawSelectAreaRGB(u"BenchSwatch", 800, 480, {1, 2, 3});  // the block is made once
    for (auto _ : state) {
        ++c;
        benchmark::DoNotOptimize(light.DrawSelectAreaRGB(u"BenchSwatch", 800, 480, {c, 2, 3}));
    }
}
BENCHMARK(BM_ScreenSwatchFill)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
