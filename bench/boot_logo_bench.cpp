// Converting an 800 x 480 24-bit BMP into the boot logo's raw layout (files in a temporary device
// root), and the heap the conversion asks for beyond its two rows: counted through operator new.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <string>

#include "app/bootlogo/bmp_to_raw.h"
#include "tests/support/bmp24.h"
#include "tests/support/temp_device_root.h"

namespace {

std::atomic<size_t> g_allocated{0};
std::atomic<size_t> g_peakRequest{0};

}  // namespace

// The replaced operators pair malloc with free; GCC cannot see that the replacement is the pair it
// checks, and warns about its own inlined library allocations.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

void* operator new(size_t size) {
    g_allocated += size;
    size_t peak = g_peakRequest.load();
    while (size > peak && !g_peakRequest.compare_exchange_weak(peak, size)) {
    }
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, size_t) noexcept {
    std::free(p);
}

static void BM_ConvertScreenBmp(benchmark::State& state) {
    test_support::TempDeviceRoot root("logo-bench");
    const auto bmp = test_support::MakeBmp24(800, 480, [](int x, int y) {
        return static_cast<uint32_t>((x & 0xFF) << 16 | (y & 0xFF) << 8 | ((x + y) & 0xFF));
    });
    root.WriteFile("Storage Card/Logo.bmp", std::string(bmp.begin(), bmp.end()));
    size_t heap = 0;
    for (auto _ : state) {
        const size_t before = g_allocated.load();
        const int answer = ConvertBmpToRaw(u"\\Storage Card\\Logo.bmp", u"\\Data\\QB03_Logo1.bin");
        heap = g_allocated.load() - before;
        if (answer != kBmpToRawDone) state.SkipWithError("conversion failed");
    }
    const size_t rows = ((24 * 800 + 31) / 32) * 4 + 800 * 4;
    state.counters["heap_bytes"] = static_cast<double>(heap);
    state.counters["beyond_rows_bytes"] = static_cast<double>(heap > rows ? heap - rows : 0);
}
BENCHMARK(BM_ConvertScreenBmp)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
