// The satellite-radio library's costs in the host: an area save through its save callback into the
// real store (area 2, 102,400 bytes, and area 0, 10,240 bytes; each rewrites block 7's whole
// 153,600-byte slot and syncs it, so times are wall-clock time per save), and a rate change the
// library asks for from inside its parser on the port's read thread, over a pseudo-terminal: from
// the "baud" line written on the far side until the line is set to that rate.
#include <benchmark/benchmark.h>
#include <termios.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "platform/os/device_path.h"
#include "platform/os/program_folder.h"
#include "protocol/library_entry.h"
#include "protocol/sxm/sxm_data.h"
#include "protocol/system_data.h"
#include "protocol/uart.h"
#include "tests/support/pseudo_terminal.h"
#include "tests/support/temp_device_root.h"

namespace {

// A root on a fresh device root, its satellite port on a pseudo-terminal and open.
class SxmFixture : public benchmark::Fixture {
public:
    void SetUp(benchmark::State& state) override {
        m_device.emplace("sxm-bench");
        m_pty.emplace();
        platform::os::SetProgramFolder(std::string(TK58_BIN_DIR) + "/");
        platform::os::SetPortPath("COM1:", m_pty->SlavePath());
        ProtocolLibraryAttach();
        if (!pSystemData || !pSystemData->m_pSXmData || !pSystemData->m_pSXmData->Loaded()) {
            state.SkipWithError("SiriusXm.so not found");
            return;
        }
        pSystemData->m_pXmUart->PortInit(kPortSxm);
        if (!pSystemData->m_pXmUart->IsOpen()) state.SkipWithError("the satellite port did not open");
    }
    void TearDown(benchmark::State&) override {
        Dll_Exit();
        platform::os::ClearPortPaths();
        platform::os::SetProgramFolder("");
        m_pty.reset();
        m_device.reset();
    }

protected:
    void SaveLoop(benchmark::State& state, uint8_t area) {
        std::vector<uint8_t> record(kSxmAreaSize[area]);
        uint8_t n = 0;
        for (auto _ : state) {
            record[0] = ++n;  // every save writes a new value
            if (!CSXmData::SaveArea(area, static_cast<uint32_t>(record.size()), record.data())) {
                state.SkipWithError("save failed");
                break;
            }
        }
        state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                                static_cast<int64_t>(record.size()));
        state.SetLabel("wall time per synced save");
    }

    speed_t LineSpeed() const {
        termios t{};
        return tcgetattr(m_pty->Master(), &t) == 0 ? cfgetospeed(&t) : B0;
    }

    std::optional<test_support::TempDeviceRoot> m_device;
    std::optional<PseudoTerminal> m_pty;
};

BENCHMARK_DEFINE_F(SxmFixture, SaveArea2)(benchmark::State& state) {
    SaveLoop(state, 2);
}
BENCHMARK_REGISTER_F(SxmFixture, SaveArea2)->UseRealTime()->Unit(benchmark::kMillisecond);

BENCHMARK_DEFINE_F(SxmFixture, SaveArea0)(benchmark::State& state) {
    SaveLoop(state, 0);
}
BENCHMARK_REGISTER_F(SxmFixture, SaveArea0)->UseRealTime()->Unit(benchmark::kMillisecond);

BENCHMARK_DEFINE_F(SxmFixture, BaudChangeOnTheReadThread)(benchmark::State& state) {
    struct Rate {
        const char* line;
        speed_t speed;
    };
    const Rate rates[] = {{"baud 115200\n", B115200}, {"baud 57600\n", B57600}};
    size_t next = 0;
    for (auto _ : state) {
        const Rate& r = rates[next++ % 2];
        const std::string line = r.line;
        if (!m_pty->WriteMaster(std::vector<uint8_t>(line.begin(), line.end()))) {
            state.SkipWithError("the terminal refused the line");
            break;
        }
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (LineSpeed() != r.speed) {
            if (std::chrono::steady_clock::now() > giveUp) {
                state.SkipWithError("the rate was never set");
                return;
            }
        }
    }
    state.SetLabel("from the line written until the rate is set");
}
BENCHMARK_REGISTER_F(SxmFixture, BaudChangeOnTheReadThread)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
