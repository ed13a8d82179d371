// The DVD bar's main bar shown (eight bitmaps read from the device root, labels, the strip, the time
// panel, present) and one held-seek tick with its play-time panel redraw, on a skin of solid bitmaps.
// The drawing waits advance the fake clock and are reported apart from the work.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "osd/bars/dvd_bar.h"
#include "osd/manager/draw_control.h"
#include "osd/manager/string_table.h"
#include "platform/ddraw/display_driver.h"
#include "platform/os/device_path.h"
#include "platform/os/fake_clock.h"
#include "platform/os/utf16.h"
#include "platform/win/font_resource.h"
#include "tests/support/solid_skin_root.h"

namespace {

// A device root with the skin it draws.
struct SkinRoot : test_support::SolidSkinRoot {
    SkinRoot()
        : SolidSkinRoot("bar-bench", {{1011, 800, 151},
                                      {1012, 183, 28},
                                      {1082, 85, 66},
                                      {1087, 85, 66},
                                      {1088, 85, 66},
                                      {1091, 85, 66},
                                      {1335, 85, 66},
                                      {1097, 85, 66},
                                      {847, 800, 36},
                                      {1151, 300, 30},
                                      {1152, 10, 10},
                                      {1153, 10, 10},
                                      {1430, 100, 30}}) {}
};

// Reaches the hold seek of the next button directly: no disc view is needed for its count and panel.
class BenchDvdBar : public CDvdBar {
public:
    void HoldTick() { xHoldSeek(5, true, kDvdBarKind); }
};

void BM_DvdMainBarShow(benchmark::State& state) {
    SkinRoot skin;
    platform::os::ScopedFakeClock clock;
    clock->SetSleepAdvances(true);
    platform::ddraw::DisplayDriver::Instance().ResetControls();
    CDDrawControl* osd = CDDrawControl::GetInstance();
    BenchDvdBar bar;
    if (!osd || !osd->HasOsdOverlay() || !bar.Show(0, 0, 0)) {
        state.SkipWithError("no overlay");
        delete osd;
        return;
    }
    const uint32_t t0 = clock->TickCount();
    for (auto _ : state) bar.Show(0, 0, 0);
    const double n = static_cast<double>(state.iterations());
    state.counters["waits_ms_per_show"] = n > 0 ? (clock->TickCount() - t0) / n : 0;
    delete osd;
}
BENCHMARK(BM_DvdMainBarShow)->Unit(benchmark::kMillisecond);

void BM_HoldSeekTick(benchmark::State& state) {
    SkinRoot skin;
    platform::os::ScopedFakeClock clock;
    clock->SetSleepAdvances(true);
    platform::ddraw::DisplayDriver::Instance().ResetControls();
    CDDrawControl* osd = CDDrawControl::GetInstance();
    BenchDvdBar bar;
    if (!osd || !osd->HasOsdOverlay() || !bar.Show(0, 0, 0)) {
        state.SkipWithError("no overlay");
        delete osd;
        return;
    }
    osd->m_dwTouchState = 3;
    const uint32_t t0 = clock->TickCount();
    for (auto _ : state) bar.HoldTick();
    const double n = static_cast<double>(state.iterations());
    state.counters["waits_ms_per_tick"] = n > 0 ? (clock->TickCount() - t0) / n : 0;
    delete osd;
}
BENCHMARK(BM_HoldSeekTick)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
