// One wallpaper draw of a 1920 x 1080 JPEG: decode, fit into 800 x 480 (and the 308 x 186 preview),
// copy into the shared block. Peak memory of one draw is measured in a child process from the rise
// of its resident high-water mark.
#include <benchmark/benchmark.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/wallpaper/wallpaper_drawer.h"
#include "platform/gdi/dib.h"
#include "platform/uiengine/shared_memory.h"
#include "tests/support/temp_device_root.h"
#include "tools/jpeg_fixtures.h"

namespace {

constexpr char16_t kPicture[] = u"\\SDMMC\\photo.jpg";

// The root member is constructed before the constructor body runs, so RootPath is valid when the
// folder and the picture are written.
struct Setup {
    Setup() {
        std::filesystem::create_directories(root.RootPath() + "/SDMMC");
        tools::WriteFile(
            root.RootPath() + "/SDMMC/photo.jpg",
            tools::BlockJpeg(1920, 1080, 16, 9, {0x204060, 0xC08040, 0x40C080, 0x8040C0, 0xE0E0E0}));
    }
    test_support::TempDeviceRoot root{"wallpaper-bench"};
};
// The static is built on the first call and shared by the benchmarks in this process, so the JPEG
// is encoded once. Callers run S() before their loop to keep that cost out of the timing.
Setup& S() {
    static Setup setup;
    return setup;
}

void Draw(benchmark::State& state, int32_t width, int32_t height, int32_t kind, const char16_t* block) {
    S();
    platform::uiengine::NamedSharedMemory holder;  // the layout's element keeps the block open
    // The cast comes first so the whole product is computed in size_t: 800 x 480 x 4 is 1,536,000
    // bytes.
    holder.Open(block, static_cast<size_t>(width) * height * 4);
    for (auto _ : state) {
        benchmark::DoNotOptimize(DrawWallpaperRequest({kPicture, width, height, kind}));
    }
}

void BM_FrontWallpaper1920x1080(benchmark::State& state) {
    Draw(state, 800, 480, 0, u"WallpaperFront");
}
void BM_Preview1920x1080(benchmark::State& state) {
    Draw(state, 308, 186, -1, u"WallpaperPreview");
}
BENCHMARK(BM_FrontWallpaper1920x1080)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_Preview1920x1080)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

// Median and 99th percentile over 200 single draws.
void BM_FrontWallpaperPercentiles(benchmark::State& state) {
    S();
    platform::uiengine::NamedSharedMemory holder;
    holder.Open(u"WallpaperFront", 800 * 480 * 4);
    std::vector<double> ms;
    for (auto _ : state) {
        ms.clear();
        for (int i = 0; i < 200; ++i) {
            const auto start = std::chrono::steady_clock::now();
            DrawWallpaperRequest({kPicture, 800, 480, 0});
            ms.push_back(
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
        }
    }
    // With 200 sorted samples the median is element 100, the upper of the two middle ones, and the
    // 99th percentile is element 198, the second slowest draw.
    std::sort(ms.begin(), ms.end());
    state.counters["median_ms"] = ms[ms.size() / 2];
    state.counters["p99_ms"] = ms[ms.size() * 99 / 100];
}
BENCHMARK(BM_FrontWallpaperPercentiles)->Iterations(1)->Unit(benchmark::kMillisecond);

// Finds the line that starts with the key and parses what follows; stol skips the leading blanks
// and stops at the unit. The result is -1 if no line matches.
long StatusKb(const char* key) {
    std::ifstream in("/proc/self/status");
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind(key, 0) == 0) return std::stol(line.substr(std::string(key).size()));
    }
    return -1;
}

// The rise of the resident high-water mark over one draw, in a fresh child.
void BM_PeakMemoryOfOneDraw(benchmark::State& state) {
    S();
    long peakKb = 0;
    for (auto _ : state) {
        int pipeFd[2];
        if (pipe(pipeFd) != 0) break;
        const pid_t child = fork();
        if (child == 0) {
            platform::uiengine::NamedSharedMemory holder;
            holder.Open(u"WallpaperFront", 800 * 480 * 4);
            // Touching the whole block makes its pages resident before the baseline is read, so
            // its 1,500 kB are not counted as part of the draw's rise.
            std::memset(holder.Data(), 0, 800 * 480 * 4);
            // The temporary stream is flushed and closed at the end of this statement, so the mark
            // is reset before the baseline is read.
            std::ofstream("/proc/self/clear_refs") << "5";  // resets the high-water mark
            const long before = StatusKb("VmRSS:");
            DrawWallpaperRequest({kPicture, 800, 480, 0});
            const long rise = StatusKb("VmHWM:") - before;
            if (write(pipeFd[1], &rise, sizeof rise) != sizeof rise) _exit(1);
            // _exit skips static destructors, so the child does not tear down the Setup object it
            // inherited from the parent.
            _exit(0);
        }
        // The parent closes its write end so that read returns end of file, not a wait without
        // end, if the child dies before writing.
        close(pipeFd[1]);
        long rise = 0;
        // A short or failed read leaves the earlier value, so the counter holds the latest
        // successful reading.
        if (read(pipeFd[0], &rise, sizeof rise) == sizeof rise) peakKb = rise;
        close(pipeFd[0]);
        waitpid(child, nullptr, 0);
    }
    state.counters["peak_kB"] = static_cast<double>(peakKb);
    state.counters["decoded_kB"] = static_cast<double>(platform::gdi::CDIB::DecodedSize24(1920, 1080)) / 1024;
}
BENCHMARK(BM_PeakMemoryOfOneDraw)->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
