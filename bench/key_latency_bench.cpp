// Latency of a key request: from CProtocol::TxMcuKeyReq on the caller's thread to the moment the
// protocol tick has written the frame's last byte to the MCU port, with the tick running every 10 ms
// on its own thread as the program runs it and the simulated MCU answering on a pseudo-terminal.
// Each key is made at a random moment of the tick period, after the answer to the previous one, so
// the figures show the tick's own delay (0 to 10 ms) plus the cost of building and writing a frame.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "platform/os/clock.h"
#include "platform/os/device_path.h"
#include "platform/os/worker_thread.h"
#include "protocol/mcu/protocol.h"
#include "protocol/mcu/protocol_drv.h"
#include "protocol/my_queue.h"
#include "protocol/system_data.h"
#include "protocol/uart.h"
#include "tests/protocol/sim_mcu_process.h"
#include "tests/support/own_root_object.h"
#include "tests/support/temp_device_root.h"

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

constexpr uint8_t kKeyCode = 165;  // key feedback: answered, no other effect on the MCU

int64_t Now() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch()).count();
}

template <typename Cond>
bool WaitFor(Cond cond, std::chrono::milliseconds limit, std::chrono::microseconds step) {
    const auto deadline = Clock::now() + limit;
    while (!cond()) {
        if (Clock::now() > deadline) return false;
        std::this_thread::sleep_for(step);
    }
    return true;
}

double Percentile(std::vector<double> v, double p) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    const size_t at =
        std::min(v.size() - 1, static_cast<size_t>(p * static_cast<double>(v.size() - 1) + 0.5));
    return v[at];
}

void BM_KeyRequestToWire(benchmark::State& state) {
    const test_support::TempDeviceRoot device("key-bench");
    const std::string& dir = device.Path();
    auto sim = std::make_unique<SimMcuProcess>(std::string(TK58_SOURCE_DIR) + "/sim/mcu/sim_mcu.py",
                                               dir + "/sim.sock");
    if (!sim->Ok()) {
        state.SkipWithError("the simulated MCU did not start");
        return;
    }
    platform::os::ClearPortPaths();
    platform::os::SetPortPath("COM7:", sim->Pty());
    auto root = test_support::OwnRootObject();
    root->InitData();
    CProtocol& protocol = *root->m_pProtocol;
    CProtocolDrv& drv = *root->m_pProtocolDrv;
    CMyQueue& txQueue = *root->m_pMcuTxQueue;

    // The tick publishes, after each step, whether the link is idle and when the awaited key left.
    std::atomic<uint32_t> wantValue{0};
    std::atomic<int64_t> sentAt{0};
    std::atomic<bool> idle{false};
    platform::os::WorkerThread tick;
    tick.Start([&](std::stop_token stop) {
        while (!stop.stop_requested()) {
            drv.CustTaskDetect();
            idle = !drv.IsWaiting() && txQueue.IsQueueEmpty();
            const uint8_t* r = drv.CurrentRequest();
            const uint32_t value = r[7] | r[8] << 8 | r[9] << 16 | static_cast<uint32_t>(r[10]) << 24;
            if (r[0] == 12 && r[6] == kKeyCode && value == wantValue && sentAt == 0) sentAt = Now();
            platform::os::Sleep(10);
        }
    });

    drv.SystemStart();
    const bool started = WaitFor(
        [&] {
            protocol.Lock(true);
            const bool done = (protocol.m_SysSettings.dwSysStatus & kSysStartupDone) != 0;
            protocol.Lock(false);
            return done;
        },
        10s, 1ms);

    std::mt19937 random(58);
    std::uniform_int_distribution<int> phase(0, 9999);
    std::vector<double> latencies;
    uint32_t value = 0;
    if (!started) state.SkipWithError("the start-up exchange did not complete");
    for (auto _ : state) {
        if (!WaitFor([&] { return idle.load(); }, 2s, 100us)) {
            state.SkipWithError("the link did not become idle");
            break;
        }
        std::this_thread::sleep_for(std::chrono::microseconds(phase(random)));
        wantValue = ++value;
        sentAt = 0;
        const int64_t t0 = Now();
        protocol.TxMcuKeyReq(kKeyCode, value);
        if (!WaitFor([&] { return sentAt.load() != 0; }, 2s, 20us)) {
            state.SkipWithError("the key frame was not sent");
            break;
        }
        const double seconds = static_cast<double>(sentAt.load() - t0) / 1e9;
        state.SetIterationTime(seconds);
        latencies.push_back(seconds * 1e3);
    }
    state.counters["median_ms"] = Percentile(latencies, 0.50);
    state.counters["p99_ms"] = Percentile(latencies, 0.99);
    state.counters["max_ms"] = Percentile(latencies, 1.0);
    state.counters["tick_ms"] = 10;

    tick.Stop();
    test_support::DropRootObject(root);
    sim.reset();
    platform::os::ClearPortPaths();
}

BENCHMARK(BM_KeyRequestToWire)->Iterations(300)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
