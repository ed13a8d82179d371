// The mini window over a skin of solid bitmaps: its text panel redrawn for the tuner and for the call
// layer (all rows, the lines, present), and its tick with nothing to refresh. The drawing waits
// advance the fake clock and are reported apart from the work.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "osd/manager/draw_control.h"
#include "osd/manager/string_table.h"
#include "osd/miniwin/mini_win.h"
#include "platform/ddraw/display_driver.h"
#include "platform/os/device_path.h"
#include "platform/os/fake_clock.h"
#include "platform/os/utf16.h"
#include "platform/win/font_resource.h"
#include "tests/osd/miniwin/fake_mini_win_source.h"
#include "tests/support/solid_skin_root.h"

namespace {

// A device root with the skin it draws.
struct SkinRoot : test_support::SolidSkinRoot {
    // The first number of each entry is the bitmap's id, followed by its size.
    SkinRoot()
        : SolidSkinRoot("miniwin-bench", {{815, 394, 60},
                                          {927, 110, 60},
                                          {851, 85, 57},
                                          {854, 85, 57},
                                          {933, 17, 16},
                                          {816, 77, 77},
                                          {918, 110, 60},
                                          {921, 100, 45},
                                          {924, 100, 45}}) {}
};

// The members above the pointers are constructed before the constructor body runs, so the skin and
// the fake clock are in place when the overlay is created.
struct Bench {
    SkinRoot skin;
    platform::os::ScopedFakeClock clock;
    FakeMiniWinSource source;
    CDDrawControl* osd = nullptr;
    CMiniWin* mini = nullptr;
    Bench() {
        clock->SetSleepAdvances(true);
        platform::ddraw::DisplayDriver::Instance().ResetControls();
        osd = CDDrawControl::GetInstance();
        mini = CMiniWin::GetInstance();
        // The window is given the address of a member, so source must outlive it; the destructor
        // destroys the window before any member goes.
        if (mini) mini->SetSource(&source);
        // Fixed contents for the tuner and the call, so the two panels have text to draw and it is
        // the same in every iteration.
        source.states[1] = {.present = true, .preset = 3, .band = 0, .freq = 101100, .name = {}, .title = {}};
        source.call = {.state = 2, .name = u"Somebody Calling", .hours = 0, .minutes = 12, .seconds = 34};
    }
    ~Bench() {
        // The window goes before the control. Both go in the destructor body, while the clock,
        // source and skin still exist.
        CDDrawPage::DestroyPage(mini);
        delete osd;
    }
    bool Ok() const { return osd && osd->HasOsdOverlay() && mini; }
};

// Shows the window once, then times only the redrawing of its text panel. The kind and param given
// to Show choose the layer that is drawn.
void RunPanel(benchmark::State& state, uint8_t kind, uint8_t param) {
    Bench b;
    if (!b.Ok() || !b.mini->Show(kind, 0, param, 1)) {
        state.SkipWithError("no overlay");
        return;
    }
    // Read after Show, so the waits of the first display are not counted.
    const uint32_t t0 = b.clock->TickCount();
    for (auto _ : state) b.mini->DrawTextPanel();
    const double n = static_cast<double>(state.iterations());
    // Average fake milliseconds per redraw: 600 ms over 30 panels would give 20. With no
    // iterations it reports 0 instead of dividing by zero.
    state.counters["waits_ms_per_panel"] = n > 0 ? (b.clock->TickCount() - t0) / n : 0;
}

void BM_TunerTextPanel(benchmark::State& state) {
    RunPanel(state, 1, 0);
}
BENCHMARK(BM_TunerTextPanel)->Unit(benchmark::kMillisecond);

void BM_CallTextPanel(benchmark::State& state) {
    RunPanel(state, 17, 1);
}
BENCHMARK(BM_CallTextPanel)->Unit(benchmark::kMillisecond);

void BM_TickNothingToRefresh(benchmark::State& state) {
    Bench b;
    if (!b.Ok() || !b.mini->Show(1, 0, 0, 1)) {
        state.SkipWithError("no overlay");
        return;
    }
    // Nothing in the loop changes the source after Show, so the ticks meet the same data each
    // time.
    for (auto _ : state) b.mini->OnTimer();
}
BENCHMARK(BM_TickNothingToRefresh)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
