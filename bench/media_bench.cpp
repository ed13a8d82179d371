// The SD card's media: a folder of 5,000 files entered and every name read; the start of playback
// (command 6 to the player reporting that it plays, through fakesink); one SD video bar composed at
// 800 x 480 from a skin of solid bitmaps.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "osd/bars/sd_video_bar.h"
#include "osd/manager/draw_control.h"
#include "osd/manager/string_table.h"
#include "platform/ddraw/display_driver.h"
#include "platform/media/media_engine.h"
#include "platform/os/device_path.h"
#include "platform/os/fake_clock.h"
#include "platform/os/utf16.h"
#include "platform/win/font_resource.h"
#include "tests/support/bmp24.h"
#include "tests/support/media_fixtures.h"
#include "tests/support/temp_folder.h"

namespace {

using platform::media::MediaBrowser;
using platform::media::MediaEngine;

void BM_FolderOf5000Files(benchmark::State& state) {
    test_support::TempFolder folder("media-bench");
    // The temporary stream creates an empty file and closes it at once, so only the directory
    // listing and names are measured, never file contents.
    for (int i = 0; i < 5000; ++i) std::ofstream(folder.PathOf("track " + std::to_string(i) + ".mp3"));
    MediaBrowser browser;
    browser.SetFilter(false, {"mp3", "wma"});
    if (!browser.SetRoot(folder.Path())) {
        state.SkipWithError("no folder");
        return;
    }
    size_t chars = 0;
    for (auto _ : state) {
        // Rescan lies inside the loop, so each iteration reads the folder anew. Summing the name
        // lengths makes the loop touch every entry, and the sum is used afterwards so the compiler
        // cannot drop that work.
        browser.Rescan();
        for (const auto& entry : browser.Files()) chars += entry.name.size();
    }
    benchmark::DoNotOptimize(chars);
    // Shows in the report how many files passed the filter; 5,000 are expected, as each name ends
    // in mp3.
    state.counters["files"] = static_cast<double>(browser.Files().size());
}
BENCHMARK(BM_FolderOf5000Files)->Unit(benchmark::kMillisecond);

void BM_PlaybackStart(benchmark::State& state) {
    test_support::TempFolder folder("media-bench");
    if (!media_fixtures::MakeMp3(folder.PathOf("a.mp3"), "Bench", 2.0)) {
        state.SkipWithError("no fixture");
        return;
    }
    MediaEngine engine;
    engine.SetAudioSink("fakesink");
    engine.SetFilter(false, {"mp3"});
    bool playing = false;
    platform::media::MediaSink sink;
    // The callback captures playing by reference and only ever sets it; the loop below clears it
    // before each start.
    sink.notify = [&](uint8_t code, uint32_t param) {
        if (code == platform::media::kNotifyPlayState && param == 2) playing = true;
    };
    engine.SetSink(sink);
    if (!engine.SelectDevice(folder.Path())) {
        state.SkipWithError("no folder");
        return;
    }
    for (auto _ : state) {
        // Cleared before the command, so that a notification arriving during the command itself is
        // not lost.
        playing = false;
        engine.Command(6, 0, 0);
        // The main thread's turns, as the window would run them on 0x8085.
        for (int i = 0; i < 100000 && !playing; ++i) {
            // The engine's events are handled on this thread, so the wait has to keep calling this
            // rather than just sleep. With 100,000 turns of at least 200 microseconds, a start
            // that never comes is given up after 20 seconds or more.
            engine.HandleGraphEvent();
            // Tested again so that no sleep is added once playback is reported. The sleep also
            // limits how finely the start can be timed.
            if (!playing) std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        if (!playing) {
            state.SkipWithError("never played");
            break;
        }
        // Command 3 separates one start from the next, and its cost is kept out of the figure.
        state.PauseTiming();
        engine.Command(3, 0, 0);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_PlaybackStart)->Unit(benchmark::kMillisecond)->Iterations(30);

void BM_SdBarFrame(benchmark::State& state) {
    // A writable array, because mkdtemp replaces the X characters in place.
    char tmpl[] = "/tmp/tk58-sdbar-bench-XXXXXX";
    if (!mkdtemp(tmpl)) {
        state.SkipWithError("no root");
        return;
    }
    const std::string root = tmpl;
    const std::string skin = root + "/FlashDisk/TK58/DDrawResource/";
    std::filesystem::create_directories(skin);
    // The root and font are set before the overlay and bar are created, so that both find them
    // from the start.
    platform::os::SetDeviceRoot(root);
    platform::win::AddFontResource(TK58_BIN_DIR "/arial-uni2.1.ttf");
    const uint32_t kSkin[] = {1310, 1012, 1254, 1261, 1270, 1273, 1332, 1279, 1312, 1282, 847};
    // Id 1310 becomes 800 x 151, 847 becomes 800 x 66 and the others 85 x 66. Adding the id gives
    // each bitmap its own colour: 1012 yields 0x203434.
    for (uint32_t id : kSkin)
        test_support::WriteSolidBmp(skin + platform::os::ToUtf8(std::u16string(LoadProgramString(id))),
                                    id == 1310 || id == 847 ? 800 : 85, id == 1310 ? 151 : 66, 0x203040 + id);
    platform::os::ScopedFakeClock clock;
    // Sleeps move the fake clock forward instead of holding up the thread, so the measured time is
    // work only.
    clock->SetSleepAdvances(true);
    platform::ddraw::DisplayDriver::Instance().ResetControls();
    CDDrawControl* osd = CDDrawControl::GetInstance();
    CSdVideoBar* bar = CSdVideoBar::GetInstance();
    if (!osd || !osd->HasOsdOverlay() || !bar) {
        state.SkipWithError("no overlay");
    } else {
        const uint32_t t0 = clock->TickCount();
        for (auto _ : state) {
            if (!bar->Show(0, 0, 0)) {
                state.SkipWithError("bar not shown");
                break;
            }
        }
        const double n = static_cast<double>(state.iterations());
        // Fake time passed divided by frames: 400 ms over 20 frames would give 20. The test on n
        // avoids dividing by zero when no iteration ran.
        state.counters["waits_ms_per_frame"] = n > 0 ? (clock->TickCount() - t0) / n : 0;
    }
    // The failure path above does not return, so this cleanup runs in both cases. The page goes
    // before the control, and the folder is deleted last, once the device root no longer points to
    // it.
    CDDrawPage::DestroyPage(bar);
    delete osd;
    platform::win::ReleaseFontResources();
    platform::os::SetDeviceRoot("");
    std::filesystem::remove_all(root);
}
BENCHMARK(BM_SdBarFrame)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
