#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "app/main_window.h"
#include "app/program.h"
#include "platform/os/fake_clock.h"
#include "platform/os/worker_thread.h"
#include "platform/win/window.h"
#include "tests/app/ui/ui_fixture.h"

namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

class UIVolumeTest : public ui_test::UITest {
protected:
    void SetUp() override {
        UITest::SetUp();
        Settings().dwSysStatus |= kSysStartupDone;
        Settings().Audio.byVolume = 15;
        Settings().Audio.byVolume3 = 10;
        Settings().Audio.byMaxVolume = 40;
    }

    // The MCU requests queued since the last look, by command id.
    std::vector<int> TakeRequests() {
        std::vector<int> out;
        uint8_t slot[kQueueSlotSize];
        while (m_root->m_pMcuTxQueue->QueueOutCopy(slot, sizeof slot)) out.push_back(slot[0]);
        return out;
    }

    // Takes the posted messages of the main window's queue; answers how many were volume changes.
    static int TakeVolumeMessages() {
        int found = 0;
        platform::win::Message msg;
        while (platform::win::PeekMessage(&msg)) {
            if (UI::IsVolumeChangeMessage(msg.message)) ++found;
        }
        return found;
    }
};

TEST_F(UIVolumeTest, ShowVolumeOpensTheVolumeScreenAndTellsTheLayout) {
    struct Case {
        const char* what;
        uint8_t mute;
        uint32_t mpuStatus;
        uint32_t param;  // volume | type << 8 | not muted << 15 | 1 << 16
        std::string message;
    } const cases[] = {
        {"main volume", 0, 0, 15 | 1u << 15 | 1u << 16, "msg @volume 10507 1 15 0"},
        {"muted", 1, 0, 15 | 1u << 16, "msg @volume 10507 0 15 0"},
        {"telephone", 0, kMpuTelAudio, 15 | 4u << 8 | 1u << 15 | 1u << 16, "msg @volume 10507 1 15 0"},
        {"navigation voice", 0, kMpuStatusFlag0, 10 | 3u << 8 | 1u << 15 | 1u << 16,
         "msg @volume 10507 1 10 0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Settings().Audio.byMute = c.mute;
        Settings().dwMpuStatus = c.mpuStatus;
        Ui().ShowVolume();
        EXPECT_THAT(Take(), ElementsAre("layout OpenDUIView 77 " + std::to_string(c.param), c.message));
    }
}

TEST_F(UIVolumeTest, OverVideoTheVolumeScreenStaysClosed) {
    // Video plays: the program's own overlay shows the volume, the layout only hears of it.
    Settings().dwSysStatus |= kSysVideoPlaying;
    Ui().ShowVolume();
    EXPECT_THAT(Take(), ElementsAre("msg @volume 10507 1 15 0"));
}

TEST_F(UIVolumeTest, AVolumeChangeIsPostedOnceUntilTheMainLoopTakesIt) {
    EXPECT_EQ(UI::PostVolumeChange(), 1);
    EXPECT_EQ(UI::PostVolumeChange(), 1);  // the first is still on its way
    EXPECT_EQ(TakeVolumeMessages(), 1);
    EXPECT_EQ(UI::OnVolumeChangeMessage(), 0);
    EXPECT_EQ(UI::PostVolumeChange(), 1);
    EXPECT_EQ(TakeVolumeMessages(), 1);
    UI::OnVolumeChangeMessage();
}

TEST_F(UIVolumeTest, APostLostWithItsWindowDoesNotBlockTheNextWindow) {
    EXPECT_EQ(UI::PostVolumeChange(), 1);
    m_screen->DestroyWindow();
    EXPECT_EQ(UI::PostVolumeChange(), 0);  // no main window to post to
    ASSERT_TRUE(m_screen->RecreateWindow());
    EXPECT_EQ(UI::PostVolumeChange(), 1);
    EXPECT_EQ(TakeVolumeMessages(), 1);
    UI::OnVolumeChangeMessage();
}

TEST_F(UIVolumeTest, TheWatcherWakesOnTheProtocolsAnswerAndHandsItToTheMainWindow) {
    // The clock stands still, so the watcher's period never ends: only the protocol's event can wake
    // it. An answer before the start-up data is complete waits for it, one period at most.
    platform::os::ScopedFakeClock clock;
    platform::os::WorkerThread watcher;
    ASSERT_TRUE(watcher.Start(VolumeWatchThread));
    CProtocol& protocol = *m_root->m_pProtocol;
    const auto receive = [&](uint8_t volume) {
        uint8_t frame[kMcuSlotSize] = {137, 0, 0, volume};  // audio group 0: mute, volume, ...
        platform::os::LockGuard lock(protocol.m_csLock);
        protocol.RxMcuAudioCfm(frame);
    };
    // Waits (in real time, generously) for the watcher to post the change; false if it never does.
    // With tick, the clock moves one period on each look.
    const auto posted = [&](bool tick = false) {
        for (int i = 0; i < 20000; ++i) {
            if (tick) clock->Advance(kWorkerPeriodMs);
            platform::win::Message msg;
            if (platform::win::PeekMessage(&msg) && UI::IsVolumeChangeMessage(msg.message)) {
                EXPECT_EQ(MainWndProc(msg.window, msg.message, msg.wParam, msg.lParam), 0);
                return true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return false;
    };
    const auto pending = [&] {
        platform::os::LockGuard lock(protocol.m_csLock);
        return (Settings().dwSysStatus & kSysVolumeAnswer) != 0;
    };

    receive(21);
    EXPECT_TRUE(posted());
    EXPECT_FALSE(pending());
    EXPECT_EQ(Settings().Audio.byVolume, 21);
    receive(22);
    EXPECT_TRUE(posted());  // the main window took the first: the next is posted again

    {
        platform::os::LockGuard lock(protocol.m_csLock);
        Settings().dwSysStatus &= ~kSysStartupDone;
    }
    receive(23);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));  // mostly, the watcher saw it meanwhile
    {
        platform::os::LockGuard lock(protocol.m_csLock);
        Settings().dwSysStatus |= kSysStartupDone;
    }
    EXPECT_TRUE(posted(true));
    EXPECT_FALSE(pending());
    watcher.Stop();
}

TEST_F(UIVolumeTest, TheVolumeWatchHandsTheChangeToTheMainWindow) {
    Settings().dwSysStatus |= kSysVolumeAnswer;
    EXPECT_TRUE(VolumeWatchStep());
    EXPECT_EQ(Settings().dwSysStatus & kSysVolumeAnswer, 0u);
    // The main window's procedure takes the message: the next change is posted again.
    platform::win::Message msg;
    ASSERT_TRUE(platform::win::PeekMessage(&msg));
    ASSERT_TRUE(UI::IsVolumeChangeMessage(msg.message));
    EXPECT_EQ(MainWndProc(msg.window, msg.message, msg.wParam, msg.lParam), 0);
    Settings().dwSysStatus |= kSysVolumeAnswer;
    EXPECT_TRUE(VolumeWatchStep());
    EXPECT_EQ(TakeVolumeMessages(), 1);
    UI::OnVolumeChangeMessage();
    EXPECT_FALSE(UI::IsVolumeChangeMessage(0));
}

TEST_F(UIVolumeTest, TheNavigationVoiceSetsTheMpuFlagAndReportsIt) {
    Ui().NaviVoiceProc(1);
    EXPECT_NE(Settings().dwMpuStatus & kMpuStatusFlag0, 0u);
    EXPECT_THAT(TakeRequests(), ElementsAre(3));
    Ui().NaviVoiceProc(0);
    EXPECT_EQ(Settings().dwMpuStatus & kMpuStatusFlag0, 0u);
    EXPECT_THAT(TakeRequests(), ElementsAre(3));
}

TEST_F(UIVolumeTest, PlayersAreLoweredOnlyWhileTheVoiceFlagIsSetWithAModule) {
    struct Case {
        uint8_t module;
        uint32_t mpuStatus;
        uint32_t sysStatus;
        uint32_t attenuation;
    } const cases[] = {
        {0, kMpuStatusFlag0, kSysMediaViewOpen, 0},  // no navigation module
        {1, 0, kSysMediaViewOpen, 0},                // the navigation voice is silent
        {1, kMpuStatusFlag0, kSysMediaViewOpen, 8},  // it speaks over the media library
        {1, kMpuStatusFlag0, 0, 0},                  // no player that the program lowers
    };
    for (const Case& c : cases) {
        m_root->m_byModule = c.module;
        Settings().dwMpuStatus = c.mpuStatus;
        Settings().dwSysStatus = kSysStartupDone | c.sysStatus;
        EXPECT_EQ(Ui().GetNaviAttenuation(), c.attenuation)
            << int(c.module) << " " << c.mpuStatus << " " << c.sysStatus;
    }
}

TEST_F(UIVolumeTest, TheMixSettingReachesTheNavigationVolumeThroughTheVoiceFlag) {
    m_root->m_byModule = 1;
    // Silent: the flag is raised for the change and lowered again, each reported.
    Ui().OnNaviMixSetting(1);
    EXPECT_EQ(Settings().dwMpuStatus & kMpuStatusFlag0, 0u);
    EXPECT_THAT(TakeRequests(), ElementsAre(3, 3));
    // Speaking: the flag stays as it is.
    Settings().dwMpuStatus |= kMpuStatusFlag0;
    Ui().OnNaviMixSetting(0);
    EXPECT_NE(Settings().dwMpuStatus & kMpuStatusFlag0, 0u);
    EXPECT_THAT(TakeRequests(), IsEmpty());
}

}  // namespace
