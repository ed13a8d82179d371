// The Bluetooth library's letter search over a 2,000-entry phone book; the download of that book from
// the simulated phone (sim/bt) over a pseudo-terminal, from the download request until
// "GetPhoneBookTotal" answers 2000 (wall-clock time); and all 2,000 names read through the Bluetooth
// view's script method, as the layout's list reads them.
#include <benchmark/benchmark.h>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "app/script/script_object.h"
#include "app/script/script_object_registry.h"
#include "platform/bluetooth/bt_module.h"
#include "platform/os/device_path.h"
#include "platform/os/program_folder.h"
#include "platform/os/utf16.h"
#include "protocol/bt/bt_data.h"
#include "protocol/system_data.h"
#include "tests/protocol/sim_mcu_process.h"
#include "tests/support/own_root_object.h"
#include "tests/support/temp_device_root.h"
#include "views/bt/bt_view_state.h"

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

// The library behind CBTData, loaded from the program folder and talking to sim_bt, with the first
// phone paired and connected and its book set to kEntries entries.
class ConnectedPhone {
public:
    ConnectedPhone()
        : m_sim(std::string(TK58_SOURCE_DIR) + "/sim/bt/sim_bt.py", m_device.Path() + "/bt.sock") {
        if (!m_sim.Ok()) return;
        platform::os::SetPortPath("COM5:", m_sim.Pty());
        platform::os::SetProgramFolder(TK58_BIN_DIR);
        m_root = test_support::OwnRootObject();
        m_root->InitData();
        CBTData* bt = Bt();
        uint8_t n = 0;
        m_ready = bt->BTPowerControl(true) && Wait([&] { return bt->GetBluetoothFlag(1); }) &&
                  bt->SendDeviceInquiryCmd(true) &&
                  Wait([&] { return bt->GetInquiryDevTotal(&n) && n == 2; }) && bt->SendDevicePair(0, 0) &&
                  Wait([&] { return bt->GetPairedListTotal(&n) && n == 1; }) &&
                  bt->SendConnectDeviceCmd(1, 0) && Wait([&] { return bt->GetBluetoothFlag(33); }) &&
                  m_sim.Control("book " + std::to_string(kEntries)).rfind("ok", 0) == 0;
    }
    ~ConnectedPhone() {
        if (m_root) test_support::DropRootObject(m_root);
        platform::os::ClearPortPaths();
        platform::os::SetProgramFolder("");
    }
    bool Ready() const { return m_ready; }
    CBTData* Bt() { return m_root->m_pBTData; }
    // Downloads the phone book; answers whether all kEntries arrived.
    bool Download() {
        CBTData* bt = Bt();
        int total = 0;
        return bt->PBSyncConfirm(0) &&
               Wait([&] { return bt->IsPBCompleted(0) && bt->GetPBTotal(0, &total) && total == kEntries; });
    }
    static bool Wait(const std::function<bool()>& cond) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!cond() && std::chrono::steady_clock::now() < end)
            std::this_thread::sleep_for(std::chrono::microseconds(100));
        return cond();
    }

private:
    test_support::TempDeviceRoot m_device{"bt-bench"};
    SimMcuProcess m_sim;
    std::unique_ptr<CSystemData> m_root;
    bool m_ready = false;
};

void PhoneBookDownload(benchmark::State& state) {
    ConnectedPhone phone;
    if (!phone.Ready()) state.SkipWithError("no phone connected");
    for (auto _ : state) {
        if (!phone.Ready()) break;
        const auto start = std::chrono::steady_clock::now();
        if (!phone.Download()) state.SkipWithError("the book did not arrive");
        state.SetIterationTime(
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
}
BENCHMARK(PhoneBookDownload)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

// The layout's list read whole: every name of the book through the script method "GetPhoneBookListName"
// of the Bluetooth view's script object.
void PhoneBookNames(benchmark::State& state) {
    ConnectedPhone phone;
    ScriptObject* object = nullptr;
    for (ScriptObject* o : ScriptObjectRegistry::Instance().Objects())
        if (platform::os::StrCmp(o->Name(), u"BTView") == 0) object = o;
    g_byBTPBList = 0;
    if (!phone.Ready() || !object || !phone.Download()) {
        state.SkipWithError("no phone book");
        return;
    }
    size_t chars = 0;
    for (auto _ : state) {
        for (int i = 0; i < kEntries; ++i) {
            ScriptValue arg = ScriptValue::Integer(i);
            ScriptValue result{0, 0};
            object->Invoke(u"GetPhoneBookListName", 1, &arg, &result);
            const char16_t* name = result.StringPointer();
            chars += name && name[0] ? 1 : 0;
        }
    }
    if (chars != static_cast<size_t>(kEntries) * state.iterations()) state.SkipWithError("a name was empty");
}
BENCHMARK(PhoneBookNames)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
