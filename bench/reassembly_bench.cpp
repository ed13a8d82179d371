// Throughput of the MCU-frame reassembly on batches as the read thread hands them over (up to 2048
// bytes), against the MCU line rate of 115200 baud (11,520 bytes/s).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <random>
#include <vector>

#include "platform/serial/fake_serial_device.h"
#include "protocol/my_queue.h"
#include "protocol/uart.h"

namespace {

constexpr double kMcuLineBytesPerSecond = 115200.0 / 10.0;

// A stream of MCU frames with 0 to maxData data bytes each.
std::vector<uint8_t> FrameStream(size_t bytes, int maxData) {
    std::mt19937 rng(7);
    std::vector<uint8_t> s;
    while (s.size() < bytes) {
        const int n = std::uniform_int_distribution<>(0, maxData)(rng);
        const size_t start = s.size();
        s.insert(s.end(), {0x5A, 0xA5, static_cast<uint8_t>(n + 2), static_cast<uint8_t>(rng())});
        for (int i = 0; i < n; ++i) s.push_back(static_cast<uint8_t>(rng()));
        uint8_t sum = 0;
        for (size_t i = start + 2; i < s.size(); ++i) sum = static_cast<uint8_t>(sum + s[i]);
        s.push_back(static_cast<uint8_t>(-sum));
    }
    return s;
}

void BM_McuFrameReassembly(benchmark::State& state) {
    const uint32_t batch = static_cast<uint32_t>(state.range(0));
    const int maxData = static_cast<int>(state.range(1));
    platform::serial::FakeSerialDeviceFactory devices;
    CMyQueue queue(1024, kQueueSlotSize);
    CUart uart(&queue);
    uart.PortInit(kPortMcu);
    const auto stream = FrameStream(1 << 20, maxData);
    uint8_t slot[kQueueSlotSize];
    size_t at = 0;
    int64_t frames = 0;
    for (auto _ : state) {
        const uint32_t n = static_cast<uint32_t>(std::min<size_t>(batch, stream.size() - at));
        uart.Explain(stream.data() + at, n);
        while (queue.QueueOutCopy(slot, sizeof slot)) ++frames;  // the tick's copy of each slot
        at += n;
        if (at == stream.size()) at = 0;
        benchmark::DoNotOptimize(slot);
        state.SetBytesProcessed(state.bytes_processed() + n);
    }
    state.counters["frames/s"] = benchmark::Counter(static_cast<double>(frames), benchmark::Counter::kIsRate);
    state.counters["x_line_rate"] = benchmark::Counter(
        static_cast<double>(state.bytes_processed()) / kMcuLineBytesPerSecond, benchmark::Counter::kIsRate);
}
// Batches of 2048 (a busy line), 256 and 16 bytes; frames of up to 16 and up to 64 data bytes.
BENCHMARK(BM_McuFrameReassembly)->ArgsProduct({{2048, 256, 16}, {16, 64}});

}  // namespace

BENCHMARK_MAIN();
