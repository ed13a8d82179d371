// One frame of the overlay: Present(0) (the 2 ms driver wait, the copy of the drawing surface into
// the back buffer and the flip) plus composing the 800 x 480 screen as the display would, with both
// overlays shown. Sleeps advance the fake clock, so the figure is the work alone; the 2 ms wait per
// frame is reported apart. Counters: the layer's surface bytes and the peak resident set.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include "osd/manager/draw_control.h"
#include "platform/ddraw/compositor.h"
#include "platform/ddraw/display_driver.h"
#include "platform/os/fake_clock.h"

namespace {

void BM_OsdFrame(benchmark::State& state) {
    platform::os::ScopedFakeClock clock;
    clock->SetSleepAdvances(true);
    platform::ddraw::DisplayDriver::Instance().ResetControls();
    platform::ddraw::DisplayDriver::Instance().SetVideoInput(1);
    CDDrawControl* osd = CDDrawControl::GetInstance();
    if (!osd || !osd->HasOsdOverlay() || !osd->ShowOverlay(1) || !osd->ShowVideoOverlay(1) ||
        !osd->ClearSurface(0)) {
        state.SkipWithError("no overlay");
        delete osd;
        return;
    }
    const uint32_t t0 = clock->TickCount();
    platform::ddraw::ComposedFrame frame;
    for (auto _ : state) {
        if (!osd->Present(0)) {
            state.SkipWithError("present failed");
            break;
        }
        platform::ddraw::ComposeScreen(frame);
        benchmark::DoNotOptimize(frame.pixels.data());
    }
    const double frames = static_cast<double>(state.iterations());
    state.counters["driver_wait_ms_per_frame"] = frames > 0 ? (clock->TickCount() - t0) / frames : 0;
    state.counters["surface_bytes"] =
        static_cast<double>(platform::ddraw::DisplayDriver::Instance().SurfaceBytes());
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    state.counters["peak_rss_kib"] = static_cast<double>(usage.ru_maxrss);
    delete osd;
}
BENCHMARK(BM_OsdFrame)->Unit(benchmark::kMillisecond);

// The two halves apart: Present(0) alone, and composing alone.
void BM_PresentOnly(benchmark::State& state) {
    platform::os::ScopedFakeClock clock;
    clock->SetSleepAdvances(true);
    platform::ddraw::DisplayDriver::Instance().ResetControls();
    CDDrawControl* osd = CDDrawControl::GetInstance();
    if (!osd || !osd->ShowOverlay(1) || !osd->ClearSurface(0)) state.SkipWithError("no overlay");
    for (auto _ : state)
        if (!osd->Present(0)) state.SkipWithError("present failed");
    delete osd;
}
BENCHMARK(BM_PresentOnly)->Unit(benchmark::kMillisecond);

void BM_ComposeOnly(benchmark::State& state) {
    platform::os::ScopedFakeClock clock;
    clock->SetSleepAdvances(true);
    platform::ddraw::DisplayDriver::Instance().ResetControls();
    platform::ddraw::DisplayDriver::Instance().SetVideoInput(1);
    CDDrawControl* osd = CDDrawControl::GetInstance();
    if (!osd || !osd->ShowOverlay(1) || !osd->ShowVideoOverlay(1)) state.SkipWithError("no overlay");
    platform::ddraw::ComposedFrame frame;
    for (auto _ : state) {
        platform::ddraw::ComposeScreen(frame);
        benchmark::DoNotOptimize(frame.pixels.data());
    }
    delete osd;
}
BENCHMARK(BM_ComposeOnly)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
