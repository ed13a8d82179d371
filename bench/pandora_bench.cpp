// The Pandora client: the station list opened and seven names read from 100 stations of the
// simulated player's application, and the album art copied into its shared memory.
#include <benchmark/benchmark.h>

#include <cstring>
#include <string>

#include "platform/docking/pandora_app.h"
#include "protocol/pandora/pndr_data.h"
#include "protocol/pandora/pndr_host.h"

namespace {

// The docking calls served by the simulated application, in process.
class AppCalls : public platform::docking::DockingCalls {
public:
    // Both callbacks discard what the application reports, so the station benchmark passes its
    // messages to CPndrData itself. Each of the 100 stations gets one track line.
    AppCalls() : app([](uint32_t, uintptr_t, intptr_t) {}, [](std::string) {}) {
        std::string text;
        for (int k = 0; k < 100; ++k)
            text += "station\tStation " + std::to_string(k) + "\t0\ntrack\tT\tA\tB\t200\t0\t7\t-\n";
        app.Parse(text, nullptr);
        app.Start(0);
    }
    int GetPndrStationCount(uint16_t* c) override { return app.GetStationCount(c); }
    int GetPndrStationOrder(uint8_t* o) override { return app.GetStationOrder(o); }
    int GetPndrStationItems(uint16_t f, uint16_t n, uint8_t* const* s, uint16_t* r) override {
        return app.GetStationItems(f, n, s, r);
    }
    // Bypasses the application and fills the buffer with a constant. The caller must provide
    // kPndrAlbumArtSize bytes, since the incoming length is not checked.
    int GetPndrAlbumArtDatas(uint8_t* buffer, uint32_t* length) override {
        std::memset(buffer, 0x42, platform::docking::kPndrAlbumArtSize);
        *length = static_cast<uint32_t>(platform::docking::kPndrAlbumArtSize);
        return 0;
    }
    platform::docking::PandoraApp app;
};

// The client's audio and A2DP requests end here without effect, so they add no device work to the
// timing.
class QuietHost : public PndrHost {
public:
    void SetAnalogAudio(bool) override {}
    void A2dpConnect(bool) override {}
};

void StationListSevenNames(benchmark::State& state) {
    AppCalls calls;
    QuietHost host;
    CPndrData data(&calls, &host);
    // These two messages go in before the loop, so handling them is not timed.
    data.AnalyzedWndMessage(0, 1, 0);
    data.AnalyzedWndMessage(7, 1, 0);
    uint16_t first = 0;
    for (auto _ : state) {
        // The list is opened again in each iteration, so the figure covers opening plus seven
        // names.
        data.OnGotoStationList();
        for (uint16_t i = 0; i < 7; ++i) benchmark::DoNotOptimize(data.GetStationItemName((first + i) % 100));
        // The window moves on by seven and wraps: from 98 it reads 98, 99 and 0 to 4, and the next
        // starts at 5.
        first = static_cast<uint16_t>((first + 7) % 100);
    }
}
BENCHMARK(StationListSevenNames);

void AlbumArtCopy(benchmark::State& state) {
    AppCalls calls;
    QuietHost host;
    CPndrData data(&calls, &host);
    for (auto _ : state) benchmark::DoNotOptimize(data.DrawAblumArt(u"PandoraBenchArt", 200, 200));
    // 160000 is 200 * 200 * 4, so it has to follow the size passed to DrawAblumArt.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * 160000);
}
BENCHMARK(AlbumArtCopy);

}  // namespace

BENCHMARK_MAIN();
