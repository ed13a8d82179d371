// The Bluetooth library's letter search over a 2,000-entry phone book, and the download of that book
// from the simulated phone (sim/bt) over a pseudo-terminal: from the download request until
// "GetPhoneBookTotal" answers 2000 (wall-clock time).
#include <benchmark/benchmark.h>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "platform/bluetooth/bt_module.h"
#include "platform/os/device_path.h"
#include "platform/os/program_folder.h"
#include "protocol/bt/bt_data.h"
#include "protocol/system_data.h"
#include "tests/protocol/sim_mcu_process.h"
#include "tests/support/own_root_object.h"
#include "tests/support/temp_device_root.h"

namespace {

constexpr int kEntries = 2000;

void Feed(platform::bluetooth::BtModule& m, const std::string& text) {
    m.ParseBTData(reinterpret_cast<const uint8_t*>(text.data()), static_cast<uint32_t>(text.size()));
}

void LetterSearch(benchmark::State& state, const char* prefix) {
    platform::bluetooth::BtModule module;
    module.SetBluetoothFlag(1, true);
    Feed(module, "PAIRED 01|phone\nCONNECTED 1|01\n");
    module.SendPhoneBookSyncConfirm(0);
    std::string lines;
    for (int i = 0; i < kEntries; ++i)
        lines += "PB 0|Contact " + std::to_string(10000 + i) + "|+4917" + std::to_string(i) + ":1\n";
    Feed(module, lines + "PBEND 0|2000\n");
    int total = 0;
    module.GetPhoneBookTotal(0, &total);
    if (total != kEntries) state.SkipWithError("phone book not filled");
    const std::string text = prefix;
    for (auto _ : state) {
        benchmark::DoNotOptimize(module.SendPBAlphabeticalSearch(
            reinterpret_cast<const uint8_t*>(text.data()), static_cast<uint8_t>(text.size())));
    }
}
// The last entry, and a prefix no entry has: both read the whole book.
BENCHMARK_CAPTURE(LetterSearch, last_entry, "Contact 11999");
BENCHMARK_CAPTURE(LetterSearch, no_match, "Q");

void PhoneBookDownload(benchmark::State& state) {
    test_support::TempDeviceRoot device("bt-bench");
    SimMcuProcess sim(std::string(TK58_SOURCE_DIR) + "/sim/bt/sim_bt.py", device.Path() + "/bt.sock");
    if (!sim.Ok()) {
        state.SkipWithError("sim_bt did not start");
        return;
    }
    platform::os::SetPortPath("COM5:", sim.Pty());
    platform::os::SetProgramFolder(TK58_BIN_DIR);
    auto root = test_support::OwnRootObject();
    root->InitData();
    CBTData* bt = root->m_pBTData;
    const auto wait = [](const std::function<bool()>& cond) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!cond() && std::chrono::steady_clock::now() < end)
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        return cond();
    };
    uint8_t n = 0;
    bool ready = bt->BTPowerControl(true) && wait([&] { return bt->GetBluetoothFlag(1); }) &&
                 bt->SendDeviceInquiryCmd(true) &&
                 wait([&] { return bt->GetInquiryDevTotal(&n) && n == 2; }) && bt->SendDevicePair(0, 0) &&
                 wait([&] { return bt->GetPairedListTotal(&n) && n == 1; }) &&
                 bt->SendConnectDeviceCmd(1, 0) && wait([&] { return bt->GetBluetoothFlag(33); });
    ready = ready && sim.Control("book 2000").rfind("ok", 0) == 0;
    if (!ready) state.SkipWithError("no phone connected");
    for (auto _ : state) {
        if (!ready) break;
        const auto start = std::chrono::steady_clock::now();
        bt->PBSyncConfirm(0);
        int total = 0;
        while (!(bt->IsPBCompleted(0) && bt->GetPBTotal(0, &total) && total == kEntries))
            std::this_thread::sleep_for(std::chrono::microseconds(100));
        state.SetIterationTime(
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    test_support::DropRootObject(root);
    platform::os::ClearPortPaths();
    platform::os::SetProgramFolder("");
}
BENCHMARK(PhoneBookDownload)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace

BENCHMARK_MAIN();
