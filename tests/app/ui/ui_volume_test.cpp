#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "app/main_window.h"
#include "app/program.h"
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
