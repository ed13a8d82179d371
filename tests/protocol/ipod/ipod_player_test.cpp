// CiPodData over the real docking library and its simulated player, with the player's messages
// delivered through a window on this thread: connect, ready, the switch, browsing a described
// folder item by item, playing, and the artwork drawn from the song's PNG.
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <memory>
#include <thread>

#include "platform/docking/docked_player.h"
#include "platform/gdi/png_writer.h"
#include "platform/os/fake_clock.h"
#include "platform/uiengine/shared_memory.h"
#include "platform/win/window.h"
#include "protocol/ipod/ipod_data.h"
#include "tests/protocol/ipod/fake_ipod_world.h"
#include "tests/support/temp_folder.h"

namespace win = platform::win;
using platform::docking::DockedPlayer;

namespace {

constexpr uint32_t kBase = 0x8210;
CiPodData* g_ipod = nullptr;
std::vector<fake_ipod::Notice> g_notices;

void Record(uint32_t m, uint32_t w, intptr_t l) {
    g_notices.push_back({m, w, l});
}

win::LResult Proc(win::WindowHandle window, uint32_t message, win::WParam wParam, win::LParam lParam) {
    if (message >= kBase && message < kBase + 10 && g_ipod) {
        g_ipod->AnalyzedWndMessage(message - kBase, wParam, lParam);
        return 0;
    }
    return win::DefWindowProc(window, message, wParam, lParam);
}

class IpodPlayerTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_clock->SetSleepAdvances(true);
        std::ofstream(m_folder.Path() + "/player.txt") << "song\tWalk\tAnn\tRoads\tFolk\tC\t200\tart.png\n"
                                                          "song\tRun\tBob\tTracks\tRock\tC\t100\t-\n"
                                                          "song\tAmble\tAnn\tRoads\tFolk\tC\t300\t-\n";
        std::vector<uint32_t> pixels(320 * 240);
        for (uint32_t y = 0; y < 240; ++y)
            for (uint32_t x = 0; x < 320; ++x) pixels[y * 320 + x] = (x & 0xFF) << 16 | (y & 0xFF) << 8;
        ASSERT_TRUE(platform::gdi::WritePng(m_folder.Path() + "/art.png", 320, 240, pixels));
        ASSERT_NE(win::RegisterClass(u"iPod player test", Proc), 0);
        m_window = win::CreateWindow(u"iPod player test", u"", 0);
        DockedPlayer::Instance().Reset();
        DockedPlayer::Instance().SetFolder(m_folder.Path());
        m_ipod = std::make_unique<CiPodData>(nullptr, &m_host);
        m_ipod->m_pfnUINotify = Record;
        g_ipod = m_ipod.get();
        g_notices.clear();
        ASSERT_EQ(m_ipod->iPodMessageRegistor(m_window, kBase, 10), 1);
    }
    void TearDown() override {
        g_ipod = nullptr;
        DockedPlayer::Instance().Reset();
        DockedPlayer::Instance().SetFolder("");
        win::DestroyWindow(m_window);
        win::UnregisterClass(u"iPod player test");
    }
    // Delivers what the player posted until the condition holds.
    template <typename F>
    bool Pump(F done) {
        for (int i = 0; i < 3000 && !done(); ++i) {
            win::Message msg;
            while (win::PeekMessage(&msg)) win::DispatchMessage(&msg);
            if (!done()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return done();
    }

    platform::os::ScopedFakeClock m_clock;
    test_support::TempFolder m_folder{"ipod-player"};
    fake_ipod::FakeIpodHost m_host;
    win::WindowHandle m_window = nullptr;
    std::unique_ptr<CiPodData> m_ipod;
};

TEST_F(IpodPlayerTest, ConnectBrowsePlayAndDrawTheArtwork) {
    m_ipod->SetiPodFlag(kiPodFlagSourceEntered, true);
    ASSERT_EQ(m_ipod->OniPodConnect(1, 0), 1);
    m_clock->Advance(DockedPlayer::kDefaultReadyDelayMs);
    // Ready, then the head-unit mode's switch finishes and the songs open (nothing plays yet).
    ASSERT_TRUE(Pump([&] { return m_ipod->GetiPodUIState() == kiPodStateDatabase; }));
    EXPECT_TRUE(m_ipod->IsiPodConnected());
    EXPECT_TRUE(m_ipod->GetiPodFlag(kiPodFlagVideoCapable));
    EXPECT_FALSE(m_ipod->GetiPodFlag(kiPodFlagSwitching));
    EXPECT_EQ(m_ipod->GetDatabaseList().category, 7);
    EXPECT_EQ(m_ipod->GetDatabaseListTotal(), 3);
    EXPECT_EQ(std::u16string(m_ipod->GetDbListItemName(2, 0)), u"Amble");
    EXPECT_EQ(std::u16string(m_ipod->GetCurrListItemName(0, true)), u"Ann");  // a song's second line

    // Artists > albums of Ann > its songs, in file order.
    ASSERT_EQ(m_ipod->OniPodReturn(), 1);
    ASSERT_EQ(m_ipod->OnSelectDatabaseList(1), 1);
    EXPECT_EQ(std::u16string(m_ipod->GetDbListItemName(1, 0)), u"Bob");
    ASSERT_EQ(m_ipod->OnSelectDatabaseList(0), 1);
    ASSERT_EQ(m_ipod->OnSelectDatabaseList(0), 1);
    EXPECT_EQ(m_ipod->GetDatabaseListTotal(), 2);
    EXPECT_EQ(std::u16string(m_ipod->GetDbListItemName(1, 0)), u"Amble");

    // Playing the first: the track, its play state and its artwork come back as messages.
    ASSERT_EQ(m_ipod->OnSelectDatabaseList(0), 1);
    ASSERT_TRUE(Pump([&] { return m_ipod->GetCurrPlayState() == 1 && m_ipod->GetAlbumArtStatus() == 2; }));
    EXPECT_EQ(std::u16string(m_ipod->GetNowPlayingTrackID3(0)), u"Walk");
    EXPECT_EQ(m_ipod->GetPlaybackListTotal(), 2);
    EXPECT_EQ(m_ipod->GetArtworkNeedDisplaySize(0), 150);
    platform::uiengine::NamedSharedMemory view;
    ASSERT_NE(view.Open(u"ipod_player_art", 200 * 200 * 4),
              platform::uiengine::NamedSharedMemory::Result::Failed);
    ASSERT_EQ(m_ipod->DrawArtwork(u"ipod_player_art", 200, 200), 1);
    // Pixel (100, 50) of 200 x 150 comes from (160, 80) of the 320 x 240 picture.
    const uint8_t* p = view.Data() + (50 * 200 + 100) * 4;
    EXPECT_EQ(p[2], 160);
    EXPECT_EQ(p[1], 80);
    EXPECT_EQ(p[0], 0);

    // A second on the clock: the time message.
    m_clock->Advance(1000);
    ASSERT_TRUE(Pump([&] { return m_ipod->GetNowPlayingCurrTime() == 1; }));
    EXPECT_EQ(m_ipod->GetNowPlayingTotalTime(), 200);
    char16_t info[16] = {};
    m_ipod->GetiPodPlayingInfoStr(info, 16);
    EXPECT_EQ(std::u16string(info), u"1/2");
}

TEST_F(IpodPlayerTest, UndockedPlayerRefusesTheConnectAndTheNextOneGoesThrough) {
    EXPECT_EQ(DockedPlayer::Instance().Command("undock"), "ok");
    EXPECT_EQ(m_ipod->OniPodConnect(1, 0), 0);
    EXPECT_FALSE(m_ipod->GetiPodFlag(kiPodFlagConnecting));
    EXPECT_EQ(DockedPlayer::Instance().Command("dock"), "ok");
    EXPECT_EQ(m_ipod->OniPodConnect(1, 0), 1);
}

}  // namespace
