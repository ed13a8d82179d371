// Saves through CDataManager into the real store library: the 22-byte illumination record of block 10
// and the whole 153600-byte block 7. Each save is synced to the disk before it returns, and the caller
// waits for that, so times and throughput are wall-clock time per save (the process mostly sleeps
// in fdatasync, where CPU time would make the disk look many times faster than it is).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <optional>
#include <string>
#include <vector>

#include "platform/os/device_path.h"
#include "platform/os/program_folder.h"
#include "protocol/store/data_manager.h"
#include "tests/support/temp_device_root.h"

namespace {

class StoreFixture : public benchmark::Fixture {
public:
    void SetUp(benchmark::State&) override {
        m_device.emplace("store-bench");
        platform::os::SetProgramFolder(TK58_BIN_DIR);
        m_store = new CDataManager;
    }
    void TearDown(benchmark::State&) override {
        delete m_store;
        m_store = nullptr;
        platform::os::SetProgramFolder("");
        m_device.reset();
    }

protected:
    void SaveLoop(benchmark::State& state, uint32_t block, uint32_t offset, uint32_t length) {
        std::vector<uint8_t> record(length);
        uint8_t n = 0;
        for (auto _ : state) {
            record[0] = ++n;  // every save writes a new value
            if (!m_store->SaveData(block, offset, length, record.data())) {
                state.SkipWithError("save failed");
                break;
            }
        }
        state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * length);
        state.SetLabel("wall time per synced save");
    }

    std::optional<test_support::TempDeviceRoot> m_device;
    CDataManager* m_store = nullptr;
};

BENCHMARK_DEFINE_F(StoreFixture, SaveIlluminationRecord)(benchmark::State& state) {
    SaveLoop(state, 10, 165900, 22);
}
BENCHMARK_REGISTER_F(StoreFixture, SaveIlluminationRecord)->UseRealTime();
BENCHMARK_DEFINE_F(StoreFixture, SaveSatelliteRadioBlock)(benchmark::State& state) {
    SaveLoop(state, 7, 9228, 153600);
}
BENCHMARK_REGISTER_F(StoreFixture, SaveSatelliteRadioBlock)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
