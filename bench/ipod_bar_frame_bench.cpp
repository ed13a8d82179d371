// One frame of the iPod video bar: the main bar shown (every row's bitmap and label, the strip, play
// time, track counter and progress bar, two presents) and the 800 x 480 screen composed as the display
// would, over an iPod client that plays video. Skin bitmaps of the bar's size sit in a device root of
// its own. Sleeps advance the fake clock, so the figure is the work alone.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <memory>

#include "osd/bars/ipod_video_bar.h"
#include "osd/manager/draw_control.h"
#include "osd/manager/string_table.h"
#include "platform/ddraw/compositor.h"
#include "platform/ddraw/display_driver.h"
#include "platform/os/fake_clock.h"
#include "platform/os/utf16.h"
#include "protocol/ipod/ipod_data.h"
#include "tests/protocol/ipod/fake_ipod_world.h"
#include "tests/support/bmp24.h"
#include "tests/support/temp_device_root.h"

namespace {

struct SkinRow {
    uint32_t id;
    int width;
    int height;
};
constexpr SkinRow kSkins[] = {{1155, 800, 151}, {1012, 183, 28}, {1166, 85, 66}, {1169, 85, 66},
                              {1156, 85, 66},   {1160, 85, 66},  {1163, 85, 66}, {1172, 85, 66},
                              {1175, 85, 66},   {1178, 85, 66},  {1181, 85, 66}};

void BM_iPodBarFrame(benchmark::State& state) {
    test_support::TempDeviceRoot root("ipod-bar-bench");
    const std::string skins = root.RootPath() + "/FlashDisk/TK58/DDrawResource/";
    std::filesystem::create_directories(skins);
    for (const SkinRow& s : kSkins) {
        const std::string name = platform::os::ToUtf8(std::u16string(LoadProgramString(s.id)));
        const auto bytes = test_support::MakeBmp24(s.width, s.height, [&s](int x, int y) {
            return static_cast<uint32_t>(s.id * 977u + static_cast<uint32_t>(x * 3 + y));
        });
        std::ofstream(skins + name, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    platform::os::ScopedFakeClock clock;
    clock->SetSleepAdvances(true);
    platform::ddraw::DisplayDriver::Instance().ResetControls();
    platform::ddraw::DisplayDriver::Instance().SetVideoInput(2);
    CDDrawControl* osd = CDDrawControl::GetInstance();
    if (!osd || !osd->HasOsdOverlay() || !osd->ShowVideoOverlay(1)) {
        state.SkipWithError("no overlay");
        delete osd;
        return;
    }
    fake_ipod::FakeDockingCalls calls;
    fake_ipod::FakeIpodHost host;
    auto data = std::make_unique<CiPodData>(&calls, &host);
    data->SetiPodFlag(kiPodFlagReady, true);
    data->SetiPodFlag(kiPodFlagVideoCapable, true);
    data->SetCurrPlayingMedia(1);
    data->AnalyzedWndMessage(2, 2, 1);  // playing
    CiPodVideoBar::UseClient(data.get());
    CiPodVideoBar* bar = CiPodVideoBar::GetInstance();
    platform::ddraw::ComposedFrame frame;
    for (auto _ : state) {
        if (!bar || !bar->Show(0, 0, 0)) {
            state.SkipWithError("the bar did not show");
            break;
        }
        platform::ddraw::ComposeScreen(frame);
        benchmark::DoNotOptimize(frame.pixels.data());
    }
    CiPodVideoBar::UseClient(nullptr);
    CDDrawPage::DestroyPage(bar);
    delete osd;
}
BENCHMARK(BM_iPodBarFrame)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
