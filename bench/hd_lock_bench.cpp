// The HD Radio face under load: the port's read thread feeds ParseRxData at line rate (19,200 baud,
// 8N1: 1,920 bytes a second, in batches of what arrives within 10 ms) while the main thread runs the
// view's locked getters every 100 ms, as the update and the layout do. Reported: the longest and the
// median wait of the main thread for the face's lock. Then the time of one song-tag save (the whole
// tag file written anew and renamed) over a file of 100 tags.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "platform/os/program_folder.h"
#include "platform/tagging/tag_store.h"
#include "protocol/hd/hd_data.h"
#include "tests/support/temp_device_root.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kBytesPerBatch = 19;  // 10 ms of the line
constexpr auto kBatchPeriod = std::chrono::milliseconds(10);
constexpr auto kGetterPeriod = std::chrono::milliseconds(100);
constexpr int kGetterRounds = 30;

void BM_LockWaitWhileParsing(benchmark::State& state) {
    platform::os::SetProgramFolder(std::string(TK58_BIN_DIR) + "/");
    test_support::TempDeviceRoot root{"hd-bench"};
    CHDData face(nullptr, nullptr);
    if (!face.Loaded()) {
        state.SkipWithError("HDRadio.so not found");
        return;
    }
    // The air's lines, over and over.
    std::string air;
    for (int i = 0; i < 20; ++i)
        air += "signal " + std::to_string(i % 6) + "\nsong Artist_" + std::to_string(i) + " Title_" +
               std::to_string(i) + " Album\npty " + std::to_string(i % 32) + "\n";
    std::vector<double> waits;
    for (auto _ : state) {
        std::atomic<bool> stop{false};
        std::thread reader([&] {
            size_t at = 0;
            auto next = Clock::now();
            while (!stop) {
                uint8_t batch[kBytesPerBatch];
                for (int i = 0; i < kBytesPerBatch; ++i)
                    batch[i] = static_cast<uint8_t>(air[at++ % air.size()]);
                face.ParseRxData(batch, kBytesPerBatch);
                next += kBatchPeriod;
                std::this_thread::sleep_until(next);
            }
        });
        auto next = Clock::now();
        for (int round = 0; round < kGetterRounds; ++round) {
            next += kGetterPeriod;
            std::this_thread::sleep_until(next);
            const auto start = Clock::now();
            face.Lock(true);
            const auto got = Clock::now();
            face.Lock(false);
            waits.push_back(std::chrono::duration<double, std::micro>(got - start).count());
            // What one update of the view asks under the lock.
            benchmark::DoNotOptimize(face.GetHDCurrBand());
            benchmark::DoNotOptimize(face.GetHDCurrPreset());
            benchmark::DoNotOptimize(face.GetHDLocal());
            benchmark::DoNotOptimize(face.GetHDCurrfreq());
            for (uint8_t f = 1; f <= kHdFlagCount; ++f) {
                const auto before = Clock::now();
                if (face.GetHDRadioFlag(f)) face.SetHDRadioFlag(f, 0);
                waits.push_back(std::chrono::duration<double, std::micro>(Clock::now() - before).count());
            }
        }
        stop = true;
        reader.join();
    }
    std::sort(waits.begin(), waits.end());
    state.counters["longest_wait_us"] = waits.back();
    state.counters["median_wait_us"] = waits[waits.size() / 2];
    state.counters["p99_wait_us"] = waits[waits.size() * 99 / 100];
    platform::os::SetProgramFolder("");
}
BENCHMARK(BM_LockWaitWhileParsing)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_TagSave(benchmark::State& state) {
    test_support::TempDeviceRoot root{"hd-bench-tags"};
    platform::tagging::TagStore store(u"\\Data\\TK58\\HDTagging.dat");
    const platform::tagging::TagRecord tag{
        platform::tagging::kTagSourceHd, 1, 9190, u"Café 91", u"Zoë Ångström", u"Nordlys", u"Polar Café"};
    store.Clear();
    for (int i = 0; i < 100; ++i) store.Add(tag);
    int added = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(store.Add(tag));
        if (++added == 50) {
            // Back to 100 tags, so every save writes a file of the same size.
            state.PauseTiming();
            store.Clear();
            for (int i = 0; i < 100; ++i) store.Add(tag);
            added = 0;
            state.ResumeTiming();
        }
    }
}
BENCHMARK(BM_TagSave)->Iterations(50)->Repetitions(5)->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
