// The video window's share of the 100 ms tick while video plays and nothing changes (its update and
// the channel selection, which must reach no driver), and one 800 x 480 test pattern of the video
// plane drawn for the processor's route. Counter: driver calls per tick (0 expected).
#include <benchmark/benchmark.h>

#include <memory>

#include "osd/manager/draw_control.h"
#include "platform/board/board_test_controls.h"
#include "platform/board/video_processor.h"
#include "platform/ddraw/display_driver.h"
#include "platform/ddraw/video_port.h"
#include "platform/os/fake_clock.h"
#include "protocol/mcu/protocol.h"
#include "tests/support/own_root_object.h"
#include "tests/support/temp_device_root.h"
#include "views/video/video_window.h"

namespace {

// Play runs before the baseline is taken, so the driver calls it makes are left out of the count.
// The counter is the growth of the processor's call list divided by the iterations: 0 new calls
// over 5,000 ticks gives 0, while one call on each tick gives 1.
void BM_VideoTick(benchmark::State& state) {
    platform::os::ScopedFakeClock clock;
    clock->SetSleepAdvances(true);
    test_support::TempDeviceRoot device("video-bench");
    platform::board::ResetBoard();
    auto root = test_support::OwnRootObject();
    {
        // The window lives in an inner block so that it is destroyed before DropRootObject takes
        // away the root it was set up under.
        auto window = std::make_unique<VideoWindow>();
        root->m_pProtocol->m_SysSettings.byFrontSource = 1;
        window->Play();
        const size_t before = platform::board::VideoProcessor().calls.size();
        for (auto _ : state) {
            window->Update();
            window->SelectVideoChannel();
        }
        const size_t calls = platform::board::VideoProcessor().calls.size() - before;
        state.counters["channel"] = window->CurrentChannel();
        state.counters["renderer"] = window->Renderer() != nullptr;
        // The test for zero iterations avoids a division by zero when the loop did not run.
        state.counters["driver_calls_per_tick"] =
            state.iterations() ? static_cast<double>(calls) / static_cast<double>(state.iterations()) : 0;
    }
    test_support::DropRootObject(root);
    platform::board::ResetBoard();
}
BENCHMARK(BM_VideoTick)->Unit(benchmark::kMicrosecond);

void BM_VideoPattern(benchmark::State& state) {
    platform::os::ScopedFakeClock clock;
    clock->SetSleepAdvances(true);
    platform::board::ResetBoard();
    platform::ddraw::DisplayDriver::Instance().ResetControls();
    const platform::board::DeviceHandle device =
        platform::board::CreateFile(platform::board::kVideoProcessorName);
    uint8_t block[platform::board::kVideoBlockSize] = {4, 0, 67, 36, 65, 36};
    platform::board::DeviceIoControl(device, platform::board::kIoctlVideoChannelSetUp, block, sizeof block,
                                     nullptr, 0, nullptr);
    CDDrawControl* osd = CDDrawControl::GetInstance();
    // SkipWithError does not leave the function. It makes the loop below run no iterations, so the
    // clean-up at the end still happens, and deleting a null osd does nothing.
    if (!osd || !osd->ShowVideoOverlay(1)) state.SkipWithError("no video overlay");
    for (auto _ : state) {
        // Frames are rendered by direct calls from this loop, so one iteration costs one
        // RenderFrame for each port in the visited list.
        platform::ddraw::DisplayDriver::Instance().Visit(
            [](const auto&, const std::vector<platform::ddraw::VideoPort*>& ports) {
                for (platform::ddraw::VideoPort* port : ports) port->RenderFrame();
            });
    }
    delete osd;
    platform::board::ResetBoard();
}
BENCHMARK(BM_VideoPattern)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
