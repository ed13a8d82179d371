// A full 256-entry channel list from the DVB-T module, written at the line's rate (115200 baud, 8N1)
// into the real port, reassembled by its read thread and handed to the parser by the program's own
// protocol thread: from the first byte of the list's header to the list's completion flag. The line
// alone needs about 1 s for the list's 11,017 bytes; the tick hands on one reply per period.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "app/program.h"
#include "platform/os/device_path.h"
#include "protocol/dvbt/dvbt_data.h"
#include "protocol/library_entry.h"
#include "protocol/system_data.h"
#include "tests/support/pseudo_terminal.h"
#include "tests/support/temp_device_root.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kEntries = 256;
constexpr size_t kLineBytesPerSecond = 11520;
constexpr size_t kChunk = 115;  // what the line carries in 10 ms

std::vector<uint8_t> Frame(uint8_t code, const std::vector<uint8_t>& data) {
    std::vector<uint8_t> f = {0x01, 0x88, code, static_cast<uint8_t>(data.size())};
    f.insert(f.end(), data.begin(), data.end());
    f.insert(f.end(), {0x03, 0x00, 0x00});
    return f;
}

std::vector<uint8_t> ListBytes() {
    std::vector<uint8_t> bytes = Frame(85, {kEntries >> 8, kEntries & 0xFF});
    for (int i = 0; i < kEntries; ++i) {
        std::vector<uint8_t> entry = {static_cast<uint8_t>(i), 0, static_cast<uint8_t>((i + 1) >> 8),
                                      static_cast<uint8_t>(i + 1)};
        for (int c = 0; c < 16; ++c) entry.insert(entry.end(), {0, static_cast<uint8_t>('A' + (i + c) % 26)});
        const auto f = Frame(85, entry);
        bytes.insert(bytes.end(), f.begin(), f.end());
    }
    return bytes;
}

void BM_ListAtLineRate(benchmark::State& state) {
    test_support::TempDeviceRoot root("dvbt-bench");
    PseudoTerminal line;
    platform::os::ClearPortPaths();
    platform::os::SetPortPath("COM9:", line.SlavePath());
    ProtocolLibraryAttach();
    if (!Dll_Init(480) || pSystemData == nullptr || pSystemData->m_pDVBTData == nullptr ||
        !pSystemData->InitSerialPortChannel(8)) {
        state.SkipWithError("the library or the DVB-T line did not come up");
        return;
    }
    CDVBTData& dvbt = *pSystemData->m_pDVBTData;
    g_hProtocolTaskThread.Start(ProtocolTaskThread, platform::os::WorkerThread::Priority::Highest);
    const std::vector<uint8_t> list = ListBytes();
    double lineSeconds = 0;
    for (auto _ : state) {
        dvbt.SetDvbtFlag(2, 0);
        const auto start = Clock::now();
        for (size_t at = 0; at < list.size(); at += kChunk) {
            const size_t end = std::min(list.size(), at + kChunk);
            line.WriteMaster(std::vector<uint8_t>(list.begin() + at, list.begin() + end));
            std::this_thread::sleep_until(start + std::chrono::microseconds(end * 1000000 / kLineBytesPerSecond));
        }
        lineSeconds = std::chrono::duration<double>(Clock::now() - start).count();
        while (!dvbt.GetDvbtFlag(2) && Clock::now() - start < std::chrono::seconds(10)) {
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
        if (!dvbt.GetDvbtFlag(2) || dvbt.m_byScanCount != kEntries || dvbt.GetDvbtScanLCNum(0, 255) != 256) {
            state.SkipWithError("the list did not arrive whole");
            break;
        }
        state.SetIterationTime(seconds);
    }
    state.counters["line_s"] = lineSeconds;
    g_hProtocolTaskThread.Stop();
    Dll_Exit();
    platform::os::ClearPortPaths();
}
BENCHMARK(BM_ListAtLineRate)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
