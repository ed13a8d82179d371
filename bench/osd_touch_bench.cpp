// The overlay's tick and its short-cut arc. The tick runs with a bar and the information strip up
// and nothing due (no period ends). The arc is built and presented (7 bitmaps, 5 labels) from a skin
// of solid bitmaps; its 1 ms drawing waits and the 2 ms present wait advance the fake clock and are
// reported apart from the work.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/home/home_view.h"
#include "osd/manager/draw_control.h"
#include "osd/manager/string_table.h"
#include "platform/ddraw/display_driver.h"
#include "platform/os/device_path.h"
#include "platform/os/fake_clock.h"
#include "platform/os/utf16.h"
#include "platform/win/font_resource.h"
#include "tests/support/bmp24.h"

namespace {

using test_support::WriteSolidBmp;

void BM_OsdTickNothingDue(benchmark::State& state) {
    platform::os::ScopedFakeClock clock;
    clock->SetSleepAdvances(true);
    platform::ddraw::DisplayDriver::Instance().ResetControls();
    CDDrawControl* osd = CDDrawControl::GetInstance();
    if (!osd || !osd->ShowOverlay(1)) {
        state.SkipWithError("no overlay");
        delete osd;
        return;
    }
    osd->m_byOsdMode = 10;
    osd->m_byVideoBarKind = 0;
    osd->m_dwStripShown = 1;
    osd->m_byStripKind = 2;
    for (auto _ : state) {
        // Hold every period away from its end: the tick does its checks and counts only.
        osd->m_byAutoHideCountdown = 50;
        osd->m_byInfoStripCountdown = 20;
        osd->m_bySubTick = 1;
        osd->OnTimer();
        benchmark::ClobberMemory();
    }
    delete osd;
}
BENCHMARK(BM_OsdTickNothingDue)->Unit(benchmark::kMicrosecond);

void BM_ShortcutArc(benchmark::State& state) {
    char tmpl[] = "/tmp/tk58-arc-bench-XXXXXX";
    if (!mkdtemp(tmpl)) {
        state.SkipWithError("no temporary folder");
        return;
    }
    const std::string root = tmpl;
    const std::string skin = root + "/FlashDisk/TK58/DDrawResource/";
    std::filesystem::create_directories(skin);
    platform::os::SetDeviceRoot(root);
    platform::win::AddFontResource(TK58_BIN_DIR "/arial-uni2.1.ttf");
    const uint8_t programs[5] = {1, 5, 3, 18, 71};
    for (uint8_t i = 0; i < 5; ++i) HomeView::SaveShortCutPos(i, programs[i]);
    auto write = [&](uint32_t id, int w, int h) {
        WriteSolidBmp(skin + platform::os::ToUtf8(std::u16string(LoadProgramString(id))), w, h,
                      0x204060 + id);
    };
    write(992, 800, 240);
    write(1008, 305, 83);
    for (uint8_t p : programs) write(CDDrawControl::GetShortcutResource(p).bitmap, 148, 90);

    platform::os::ScopedFakeClock clock;
    clock->SetSleepAdvances(true);
    platform::ddraw::DisplayDriver::Instance().ResetControls();
    CDDrawControl* osd = CDDrawControl::GetInstance();
    if (!osd || !osd->HasOsdOverlay()) {
        state.SkipWithError("no overlay");
        delete osd;
        return;
    }
    const uint32_t t0 = clock->TickCount();
    for (auto _ : state) {
        if (!osd->ShowShortcutMenu()) {
            state.SkipWithError("arc not shown");
            break;
        }
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["waits_ms_per_arc"] = n > 0 ? (clock->TickCount() - t0) / n : 0;
    delete osd;
    platform::win::ReleaseFontResources();
    platform::os::SetDeviceRoot("");
    std::filesystem::remove_all(root);
}
BENCHMARK(BM_ShortcutArc)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
