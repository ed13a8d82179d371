// Latency of a key request through the program's own protocol thread: from CProtocol::TxMcuKeyReq on
// the caller's thread to the moment the write of the key frame's last byte to the MCU port returned.
// The thread is the program's (ProtocolTaskThread, started as ProgramInit starts it), running the
// library's tick on the root Dll_Init set up; the simulated MCU answers on a pseudo-terminal.
// Each key is made at a random moment of the tick period, after the link has gone idle, so the figures
// are the tick's own delay (up to one period) plus the cost of building and writing the frame. The tick
// period is the program's setting, reported as a label, not measured.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <memory>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "app/program.h"
#include "platform/os/device_path.h"
#include "platform/serial/serial_device.h"
#include "platform/serial/termios_serial_device.h"
#include "protocol/library_entry.h"
#include "protocol/mcu/protocol.h"
#include "protocol/mcu/protocol_drv.h"
#include "protocol/my_queue.h"
#include "protocol/system_data.h"
#include "tests/protocol/sim_mcu_process.h"
#include "tests/support/temp_device_root.h"

namespace {

namespace serial = platform::serial;
using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

constexpr uint8_t kKeyCmd = 12;
constexpr uint8_t kKeyCode = 165;  // key feedback: answered, no other effect on the MCU
constexpr int kScreenHeight = 480;

int64_t Now() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch()).count();
}

// The bytes a port writes, framed as the MCU reads them (5A A5 LEN CMD DATA... SUM, LEN counting CMD,
// DATA and SUM); remembers when the write that completed the key frame carrying the awaited value
// returned.
class KeyFrameWatch {
public:
    void Expect(uint32_t value) {
        std::lock_guard lock(m_mutex);
        m_value = value;
        m_doneAt = 0;
    }
    int64_t DoneAt() const {
        std::lock_guard lock(m_mutex);
        return m_doneAt;
    }
    void Wrote(const uint8_t* bytes, uint32_t count, int64_t at) {
        std::lock_guard lock(m_mutex);
        for (uint32_t i = 0; i < count; ++i) Take(bytes[i], at);
    }

private:
    void Take(uint8_t b, int64_t at) {
        m_frame.push_back(b);
        if (m_frame.size() == 1 && b != 0x5A) m_frame.clear();
        if (m_frame.size() == 2 && b != 0xA5) m_frame.assign(b == 0x5A ? 1 : 0, 0x5A);
        if (m_frame.size() < 3 || m_frame.size() < 3u + m_frame[2]) return;
        const std::vector<uint8_t> f = std::move(m_frame);
        m_frame.clear();
        if (f[2] < 7 || f[3] != kKeyCmd || f[4] != kKeyCode) return;
        const uint32_t value = f[5] | f[6] << 8 | f[7] << 16 | static_cast<uint32_t>(f[8]) << 24;
        if (value == m_value && m_doneAt == 0) m_doneAt = at;
    }

    mutable std::mutex m_mutex;
    std::vector<uint8_t> m_frame;
    uint32_t m_value = 0;
    int64_t m_doneAt = 0;
};

// The real termios device of a port, with its writes shown to the watch as they return.
class WatchedSerialDevice final : public serial::SerialDevice {
public:
    explicit WatchedSerialDevice(KeyFrameWatch& watch) : m_watch(watch) {}
    bool Open(std::string_view portName) override { return m_device.Open(portName); }
    void Close() override { m_device.Close(); }
    bool IsOpen() const override { return m_device.IsOpen(); }
    bool Configure(uint32_t baud) override { return m_device.Configure(baud); }
    bool SetTimeouts(const serial::CommTimeouts& timeouts) override { return m_device.SetTimeouts(timeouts); }
    bool SetEventMask(uint32_t mask) override { return m_device.SetEventMask(mask); }
    bool WaitEventFor(uint32_t* events, uint32_t timeoutMs) override {
        return m_device.WaitEventFor(events, timeoutMs);
    }
    uint32_t BytesWaiting() override { return m_device.BytesWaiting(); }
    int Read(uint8_t* dst, uint32_t count) override { return m_device.Read(dst, count); }
    bool Purge() override { return m_device.Purge(); }
    bool Write(const uint8_t* data, uint32_t count, uint32_t* written) override {
        uint32_t out = 0;
        const bool ok = m_device.Write(data, count, &out);
        const int64_t at = Now();
        if (written != nullptr) *written = out;
        m_watch.Wrote(data, out, at);
        return ok;
    }
    void RaiseLineEvents(uint32_t events) override { m_device.RaiseLineEvents(events); }

private:
    KeyFrameWatch& m_watch;
    serial::TermiosSerialDevice m_device;
};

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
    test_support::TempDeviceRoot root("key-bench");
    const std::string dir = root.Path();
    auto sim = std::make_unique<SimMcuProcess>(std::string(TK58_SOURCE_DIR) + "/sim/mcu/sim_mcu.py",
                                               dir + "/sim.sock");
    if (!sim->Ok()) {
        state.SkipWithError("the simulated MCU did not start");
        return;
    }
    KeyFrameWatch watch;
    serial::SetSerialDeviceFactory([&watch] { return std::make_shared<WatchedSerialDevice>(watch); });
    platform::os::ClearPortPaths();
    platform::os::SetPortPath("COM7:", sim->Pty());

    // The library as the program finds it: the root made on load, set up by Dll_Init.
    ProtocolLibraryAttach();
    if (!Dll_Init(kScreenHeight) || pSystemData->m_pProtocol == nullptr ||
        pSystemData->m_pProtocolDrv == nullptr) {
        state.SkipWithError("the library did not initialise");
    }
    CProtocol* protocol = pSystemData != nullptr ? pSystemData->m_pProtocol : nullptr;
    CProtocolDrv* drv = pSystemData != nullptr ? pSystemData->m_pProtocolDrv : nullptr;
    CMyQueue* txQueue = pSystemData != nullptr ? pSystemData->m_pMcuTxQueue : nullptr;

    bool started = false;
    if (protocol != nullptr && drv != nullptr && txQueue != nullptr) {
        g_hProtocolTaskThread.Start(ProtocolTaskThread, platform::os::WorkerThread::Priority::Highest);
        drv->SystemStart();
        started = WaitFor(
            [&] {
                protocol->Lock(true);
                const bool done = (protocol->m_SysSettings.dwSysStatus & kSysStartupDone) != 0;
                protocol->Lock(false);
                return done;
            },
            10s, 1ms);
        if (!started) state.SkipWithError("the start-up exchange did not complete");
    }

    std::mt19937 random(58);
    std::uniform_int_distribution<int> phase(0, static_cast<int>(kWorkerPeriodMs) * 1000 - 1);
    std::vector<double> latencies;
    uint32_t value = 0;
    for (auto _ : state) {
        if (!started) break;
        if (!WaitFor([&] { return !drv->IsWaiting() && txQueue->IsQueueEmpty(); }, 2s, 100us)) {
            state.SkipWithError("the link did not become idle");
            break;
        }
        std::this_thread::sleep_for(std::chrono::microseconds(phase(random)));
        watch.Expect(++value);
        const int64_t t0 = Now();
        protocol->TxMcuKeyReq(kKeyCode, value);
        if (!WaitFor([&] { return watch.DoneAt() != 0; }, 2s, 20us)) {
            state.SkipWithError("the key frame was not written");
            break;
        }
        const double seconds = static_cast<double>(watch.DoneAt() - t0) / 1e9;
        state.SetIterationTime(seconds);
        latencies.push_back(seconds * 1e3);
    }
    state.counters["median_ms"] = Percentile(latencies, 0.50);
    state.counters["p99_ms"] = Percentile(latencies, 0.99);
    state.counters["max_ms"] = Percentile(latencies, 1.0);
    state.SetLabel("tick period " + std::to_string(kWorkerPeriodMs) + " ms (setting)");

    g_hProtocolTaskThread.Stop();
    Dll_Exit();
    serial::SetSerialDeviceFactory(nullptr);
    sim.reset();
    platform::os::ClearPortPaths();
}

BENCHMARK(BM_KeyRequestToWire)->Iterations(300)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
