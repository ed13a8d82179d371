// The bottom strip and the picture adjust page, drawn from a skin of solid bitmaps. The information
// strip is drawn and presented (background, icons, clock, text); one picture adjust step redraws its
// slider, the values and the row highlight and presents. The 1 ms drawing waits and the 2 ms present
// wait advance the fake clock and are reported apart from the work.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "osd/manager/draw_control.h"
#include "osd/manager/string_table.h"
#include "osd/strips/strip_sources.h"
#include "platform/ddraw/display_driver.h"
#include "platform/os/device_path.h"
#include "platform/os/fake_clock.h"
#include "platform/os/utf16.h"
#include "platform/win/font_resource.h"
#include "tests/support/solid_skin_root.h"

namespace {

// A device root with the strips' skin; removed when it ends.
struct SkinRoot : test_support::SolidSkinRoot {
    SkinRoot()
        : SolidSkinRoot("strip-bench", {{847, 800, 36},
                                        {702, 30, 30},
                                        {703, 30, 30},
                                        {705, 30, 30},
                                        {1461, 100, 32},
                                        {708, 30, 30},
                                        {823, 558, 345},
                                        {824, 115, 58},
                                        {825, 115, 58},
                                        {827, 115, 58},
                                        {828, 115, 58},
                                        {830, 4, 10},
                                        {845, 120, 60},
                                        {1346, 20, 20},
                                        {1347, 20, 20},
                                        {1348, 20, 20},
                                        {1349, 20, 20}}) {}
};

void BM_InfoStrip(benchmark::State& state) {
    SkinRoot skin;
    // No video window here: the picture counts as on, as it does over a playing source.
    StripSources sources;
    sources.isVideoOff = [] { return BOOL(0); };
    InstallStripSources(&sources);
    platform::os::ScopedFakeClock clock;
    clock->SetSleepAdvances(true);
    platform::ddraw::DisplayDriver::Instance().ResetControls();
    CDDrawControl* osd = CDDrawControl::GetInstance();
    if (!osd || !osd->HasOsdOverlay() || !osd->ShowOverlay(1)) {
        state.SkipWithError("no overlay");
        delete osd;
        InstallStripSources(nullptr);
        return;
    }
    const uint32_t t0 = clock->TickCount();
    for (auto _ : state) {
        if (!osd->RequestInfoStrip(18, 0, 0)) {
            state.SkipWithError("strip not drawn");
            break;
        }
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["waits_ms_per_strip"] = n > 0 ? (clock->TickCount() - t0) / n : 0;
    delete osd;
    InstallStripSources(nullptr);
}
BENCHMARK(BM_InfoStrip)->Unit(benchmark::kMillisecond);

void BM_PictureAdjustStep(benchmark::State& state) {
    SkinRoot skin;
    platform::os::ScopedFakeClock clock;
    clock->SetSleepAdvances(true);
    platform::ddraw::DisplayDriver::Instance().ResetControls();
    CDDrawControl* osd = CDDrawControl::GetInstance();
    if (!osd || !osd->HasOsdOverlay() || !osd->OpenPictureAdjust(0)) {
        state.SkipWithError("no overlay");
        delete osd;
        return;
    }
    const uint32_t t0 = clock->TickCount();
    uint32_t key = 1;
    for (auto _ : state) {
        // Plus and minus in turn keep the value inside its range: every press is a step.
        osd->PictureAdjustKey(key, 1);
        key ^= 1;
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["waits_ms_per_step"] = n > 0 ? (clock->TickCount() - t0) / n : 0;
    delete osd;
}
BENCHMARK(BM_PictureAdjustStep)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
