// Browsing a docked player of 20,000 songs in-process, through CiPodData and the docking library's
// simulated player: reading its description at dock, a page of seven names, one level down and up,
// artist to album to tracks and back; decoding a 320 x 320 artwork PNG and drawing it into 200 x 200.
#include <benchmark/benchmark.h>

#include <chrono>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/docking/docked_player.h"
#include "platform/gdi/png_reader.h"
#include "platform/gdi/png_writer.h"
#include "platform/uiengine/shared_memory.h"
#include "protocol/ipod/ipod_data.h"
#include "protocol/ipod/ipod_host.h"
#include "tests/support/temp_folder.h"

namespace {

using platform::docking::DockedPlayer;

// The three constants fix the shape of the library: 20,000 / 400 gives 50 songs per artist, and 50
// / 5 gives 10 songs per album. The page loops rely on this, as an album must hold at least seven
// tracks. Song positions are passed as uint16_t, so kSongs has to stay below 65,536.
constexpr int kSongs = 20000;
constexpr int kArtists = 400;
constexpr int kAlbumsPerArtist = 5;

// Nothing of the rest of the library: the benchmark measures the client and the player.
class QuietHost : public IpodHost {
public:
    uint8_t FrontSource() override { return 0; }
    uint8_t RearSource() override { return 0; }
    bool TelephoneAudio() override { return false; }
    uint8_t MultiVolume() override { return 20; }
    void SetAudioMute(bool) override {}
    void SetAnalogAudio(bool) override {}
    bool MpuDetectediPod() override { return true; }
    bool RearPlayerExists() override { return false; }
    bool WaitingPowerOff() override { return false; }
    void A2dpConnect(bool) override {}
    // Load reports failure and leaves the buffer untouched, while Save reports success and drops
    // the data, so nothing is carried over from an earlier run.
    bool Load(uint32_t, uint32_t, uint32_t, void*) override { return false; }
    bool Save(uint32_t, uint32_t, uint32_t, const void*) override { return true; }
    uint8_t Module() override { return 0; }
    uint8_t Area() override { return 0; }
    bool PandoraConnecting() override { return false; }
    void PandoraReady(platform::win::WParam, platform::win::LParam) override {}
    void SetTaggingStatus(uint8_t, uint8_t, uint32_t) override {}
    void SetHdTransferredCount(uint8_t) override {}
};

// Builds the library on disk, docks the player and waits until it is ready, all in the
// constructor. The benchmarks share the one instance, so each opens the category it needs before
// its loop and does not rely on where the previous one left the client.
struct Setup {
    Setup() {
        std::ofstream out(folder.Path() + "/player.txt");
        for (int i = 0; i < kSongs; ++i) {
            const int artist = i % kArtists;
            // Dividing by kArtists first makes the album change only after a full round of
            // artists. Song 401 gets artist 1 and album 1; song 2000 is back at artist 0 and album
            // 0.
            const int album = (i / kArtists) % kAlbumsPerArtist;
            out << "song\tSong " << i << "\tArtist " << artist << "\tAlbum " << artist << "-" << album
                << "\tGenre " << artist % 12 << "\tComposer " << artist % 30 << "\t" << 120 + i % 200
                << "\tart.png\n";
        }
        // The stream lives until the constructor ends, so it is closed here to get its buffered
        // text into the file before Reload reads it.
        out.close();
        std::vector<uint32_t> pixels(320 * 320);
        // The multiplication scatters neighbouring indexes over the 24 colour bits, so the picture
        // is not one flat area that would compress to almost nothing.
        for (size_t i = 0; i < pixels.size(); ++i)
            pixels[i] = static_cast<uint32_t>(i * 2654435761u) & 0xFFFFFF;
        platform::gdi::WritePng(folder.Path() + "/art.png", 320, 320, pixels);
        // The file is read back into memory so that the decoding benchmark times the decoder
        // without any file access.
        std::ifstream png(folder.Path() + "/art.png", std::ios::binary);
        pngBytes.assign(std::istreambuf_iterator<char>(png), std::istreambuf_iterator<char>());

        DockedPlayer& player = DockedPlayer::Instance();
        player.SetFolder(folder.Path());
        std::string error;
        player.Reload(&error);
        // Set before the connect below, so that the wait for readiness is not stretched by a
        // simulated delay.
        player.Command("ready-delay 0");
        ipod = std::make_unique<CiPodData>(nullptr, &host);
        ipod->OniPodConnect(1, 0);
        while (player.IsReady(0) != 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        // Sent only after IsReady has returned 0, the value that ends the polling above.
        ipod->AnalyzedWndMessage(0, 3, 0);
    }
    // Members are destroyed in reverse order: the client goes first, then the host it holds a
    // pointer to, and the folder last. Keep ipod declared after host.
    test_support::TempFolder folder{"ipod-bench"};
    std::vector<uint8_t> pngBytes;
    QuietHost host;
    std::unique_ptr<CiPodData> ipod;
};
Setup& S() {
    // Constructed on the first call and kept until the process exits; later calls only return the
    // reference.
    static Setup setup;
    return setup;
}

void BM_LoadAtDock(benchmark::State& state) {
    // Runs the setup before timing starts. Without this call the first iteration would also pay
    // for writing the library and docking.
    S();
    for (auto _ : state) {
        // A new object each time, so every load starts empty; its destruction is timed too.
        platform::docking::PlayerLibrary library;
        std::string error;
        benchmark::DoNotOptimize(library.Load(S().folder.Path(), &error));
    }
}

// Seven names of the songs list, the page moving on each time.
void BM_PageOfSevenSongs(benchmark::State& state) {
    CiPodData& ipod = *S().ipod;
    ipod.OnOpenCategoryList(7);
    uint16_t first = 0;
    for (auto _ : state) {
        for (uint16_t i = 0; i < 7; ++i) benchmark::DoNotOptimize(ipod.GetDbListItemName(first + i, 0));
        // The modulus is 19,993, so first is at most 19,992 and the last name asked for is 19,998,
        // inside the list. After 19,992 the next page starts at 19,999 % 19,993 = 6, so later
        // rounds read differently aligned pages.
        first = static_cast<uint16_t>((first + 7) % (kSongs - 7));
    }
}

// One level down (artists to the albums of one) and back, with a page of names at each.
void BM_LevelDownAndBack(benchmark::State& state) {
    CiPodData& ipod = *S().ipod;
    ipod.OnOpenCategoryList(1);
    uint16_t artist = 0;
    for (auto _ : state) {
        ipod.OnSelectDatabaseList(artist);
        for (uint16_t i = 0; i < kAlbumsPerArtist; ++i)
            benchmark::DoNotOptimize(ipod.GetDbListItemName(i, 0));
        // Undoes the selection above. Without it the next iteration would select from the album
        // list instead of the artist list.
        ipod.OniPodReturn();
        for (uint16_t i = 0; i < 7; ++i) benchmark::DoNotOptimize(ipod.GetDbListItemName(i, 0));
        artist = static_cast<uint16_t>((artist + 1) % kArtists);
    }
}

// Artist, album, its tracks (a page), then back twice.
void BM_ArtistAlbumTracksAndBack(benchmark::State& state) {
    CiPodData& ipod = *S().ipod;
    ipod.OnOpenCategoryList(1);
    uint16_t artist = 0;
    for (auto _ : state) {
        ipod.OnSelectDatabaseList(artist);
        // The entry is fixed at 1 while the artist moves on, so successive iterations open
        // different track lists of equal length.
        ipod.OnSelectDatabaseList(1);
        for (uint16_t i = 0; i < 7; ++i) benchmark::DoNotOptimize(ipod.GetDbListItemName(i, 0));
        ipod.OniPodReturn();
        ipod.OniPodReturn();
        artist = static_cast<uint16_t>((artist + 1) % kArtists);
    }
}

void BM_DecodeArtworkPng320(benchmark::State& state) {
    const auto& bytes = S().pngBytes;
    for (auto _ : state) {
        platform::gdi::PngPicture picture;
        // 409600 / 4 is 102,400, exactly the 320 x 320 pixels of the picture.
        benchmark::DoNotOptimize(platform::gdi::DecodePng32(bytes, 409600 / 4, &picture));
    }
}

void BM_DrawArtwork320Into200(benchmark::State& state) {
    CiPodData& ipod = *S().ipod;
    ipod.OnOpenCategoryList(7);
    ipod.OnSelectDatabaseList(0);                  // plays song 0: the player decodes its artwork
    platform::uiengine::NamedSharedMemory holder;  // the view keeps the block open
    holder.Open(u"ipod_bench_art", 200 * 200 * 4);
    // Shift binds tighter than or, so the value carries 320 in its low 16 bits and 320 in the bits
    // above. This and the selection stay outside the loop, which times the drawing alone.
    ipod.AnalyzedWndMessage(3, 1, 320 | 320 << 16);
    for (auto _ : state) benchmark::DoNotOptimize(ipod.DrawArtwork(u"ipod_bench_art", 200, 200));
}

// Each repetition calls the function again on the same shared Setup; only the statistics over the
// five are printed, not the single runs.
BENCHMARK(BM_LoadAtDock)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_PageOfSevenSongs)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_LevelDownAndBack)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_ArtistAlbumTracksAndBack)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_DecodeArtworkPng320)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_DrawArtwork320Into200)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

}  // namespace

BENCHMARK_MAIN();
