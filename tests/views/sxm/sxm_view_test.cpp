// SxmView against the simulated satellite library: the command table, the tag store's limit, the
// keys handed to the layout and the flags turned into messages.
#include "views/sxm/sxm_view.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/os/program_folder.h"
#include "platform/tagging/sxm_tag_record.h"
#include "platform/tagging/tag_file_manage.h"
#include "protocol/library_entry.h"
#include "protocol/sxm/sxm_data.h"
#include "protocol/system_data.h"
#include "tests/support/sxm_controls.h"
#include "tests/support/temp_device_root.h"
#include "tests/views/sxm/fake_sxm_view_host.h"

namespace {

const std::string kBin = std::string(TK58_BIN_DIR) + "/";

class SxmViewTest : public ::testing::Test {
protected:
    // The program folder is set before the library is attached, and the view is built only once
    // the satellite data is known to be loaded. The controls are reset again at the end, so a test
    // doesn't start with traces of the attach or of the view's construction.
    void SetUp() override {
        platform::os::SetProgramFolder(kBin);
        ASSERT_TRUE(m_controls.Ok());
        m_controls.Reset();
        platform::tagging::CloseSXMTaggingFile();
        ProtocolLibraryAttach();
        ASSERT_NE(pSystemData, nullptr);
        ASSERT_NE(pSystemData->m_pSXmData, nullptr);
        ASSERT_TRUE(pSystemData->m_pSXmData->Loaded());
        m_view = std::make_unique<SxmView>(&m_host);
        m_controls.Reset();
    }
    // Undoes SetUp in reverse: the view goes before the library it works on, and the program
    // folder is emptied last. The tag file is closed here too, since it belongs to the process and
    // not to the fixture.
    void TearDown() override {
        m_view.reset();
        Dll_Exit();
        m_controls.Reset();
        platform::tagging::CloseSXMTaggingFile();
        platform::os::SetProgramFolder("");
    }
    CSXmData& Sxm() { return *pSystemData->m_pSXmData; }
    // Clears flags 1 to 25, so that the next UpdateView reports only what the test raises
    // afterwards.
    void DropFlags() {
        for (uint8_t f = 1; f <= 25; ++f) Sxm().SetSxiFlag(f, false);
    }

    test_support::TempDeviceRoot m_device{"sxmview"};
    test_support::SxmControls m_controls{kBin};
    // Declared before the view, which keeps a pointer to it, so the host is destroyed after the
    // view.
    FakeSxmViewHost m_host;
    std::unique_ptr<SxmView> m_view;
};

TEST_F(SxmViewTest, CommandsReachTheLibraryByTheTable) {
    ASSERT_TRUE(Sxm().SetLockPwd(1234));
    struct Case {
        uint8_t command;
        uint32_t p1, p2;
        const char* line;  // the journal line the command leaves ("" for none)
        BOOL answer;
    };
    // Some commands repack their parameters. Command 21 splits p1 into halves, so 5 << 16 | 258
    // arrives as 5 and 258. Command 19 reads p1 as signed, so 0xFFFFFFFE arrives as -2. Commands
    // 43 and 200 reach no library call and answer 0.
    const Case cases[] = {
        {0, 0, 0, "SXiBandProc -> 1", 1},
        {1, 0, 0, "SXiSearchModeProc -> 1", 1},
        {2, 0, 0, "SXiChanDownProc 0 -> 1", 1},
        {3, 0, 0, "SXiChanUpProc 0 -> 1", 1},
        {5, 0, 20, "SXiDirectSelectProc 0 20 -> 1", 1},
        {5, 0, 21, "SXiDirectSelectProc 0 21 -> 0", 0},
        {6, 0, 136, "SXiDirectSelectProc 11 136 -> 1", 1},
        {7, 2, 0, "SXiPresetMemeryProc 1 2 -> 1", 1},
        {8, 0, 2, "SXiDirectSelectProc 1 2 -> 1", 1},
        {9, 4321, 0, "SetSXiLockPassword -> 1", 1},
        {10, 23, 1, "SXiSetChannelLockAttr 23 1 -> 1", 1},
        {10, 24, 1, "SXiSetChannelLockAttr 24 1 -> 0", 0},
        {14, 99, 1, "SXiEditSongArtistID 0 99 1 -> 0", 0},
        {19, 0xFFFFFFFE, 0, "SXiTaggingDeleteProc -2 -> 0", 0},
        {19, 0xFFFFFFFF, 0, "SXiTaggingDeleteProc -1 -> 1", 1},
        {21, 5u << 16 | 258, 1, "SXiMonGameAlert 5 258 1 -> 1", 1},
        {23, 7, 1, "SXiMonTrafficWeather 7 1 -> 1", 1},
        {26, 0, 0, "SXiIRPlayProc -> 0", 0},
        {35, 0, 0, "SXiRapidSeekEnd -> 0", 0},
        {38, 0, 0, "SXiCategorySkipUp -> 1", 1},
        {39, 0, 0, "SXiCategorySkipDown -> 1", 1},
        {40, 0, 0, "SXiTrafficWeatherJumpProc -> 0", 0},
        {41, 0, 0, "SXiChanUnLockToPlay -> 0", 0},
        {43, 0, 0, "", 0},
        {200, 0, 0, "", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.command));
        m_host.Clear();
        // The journal keeps growing over the loop, so only the part behind this snapshot belongs
        // to the current command.
        const std::string before = m_controls.Journal();
        EXPECT_EQ(m_view->SxmRadioKeyProc(c.command, c.p1, c.p2), c.answer);
        // Exactly one beep per command: kind 0 when it succeeded, kind 1 when it failed, and that
        // includes commands that call nothing.
        EXPECT_EQ(m_host.beeps, std::vector<uint8_t>{static_cast<uint8_t>(c.answer ? 0 : 1)});
        const std::string added = m_controls.Journal().substr(before.size());
        EXPECT_EQ(added, *c.line ? std::string(c.line) + "\n" : std::string());
    }
    // The journal line of command 9 doesn't show the password, so the library is asked whether
    // 4321 has replaced the 1234 set at the start.
    EXPECT_EQ(Sxm().VerifyLockPwd(4321), 1);
    EXPECT_TRUE(Sxm().GetGameAlertState(5, 258));
}

TEST_F(SxmViewTest, TheTagStoreStopsAtOneHundredTags) {
    platform::tagging::SxmTag tag;
    tag.title = u"t";
    const auto record = platform::tagging::EncodeSxmTag(tag);
    platform::tagging::ClearAllSXMTaggingDataBuffer();
    // Fills 99 places, so the first row below takes the hundredth and the second finds the store
    // full.
    for (int i = 0; i < 99; ++i) ASSERT_TRUE(platform::tagging::AddSXMTagData(record.data()));
    struct Case {
        BOOL answer;
        uint8_t beep;
        SxmMessage message;
        uint16_t tagsAfter;
    };
    // Both outcomes send message 9017; its first value is 0 for a stored tag and 1 for a refused
    // one. The count stays at 100 after the refusal.
    const Case cases[] = {{1, 0, {9017, 0, 0}, 100}, {0, 1, {9017, 1, 0}, 100}};
    for (const Case& c : cases) {
        DropFlags();
        m_host.Clear();
        EXPECT_EQ(m_view->SxmRadioKeyProc(18, 0, 0), c.answer);
        EXPECT_EQ(m_host.beeps, std::vector<uint8_t>{c.beep});
        EXPECT_EQ(Sxm().GetCurrentTags(), c.tagsAfter);
        m_view->UpdateView();
        EXPECT_EQ(m_host.messages, std::vector<SxmMessage>{c.message});
    }
}

TEST_F(SxmViewTest, KeysGoToTheLayoutWithoutTheHalfSecondStateOfTheViewKeys) {
    struct Case {
        KeyCode key;
        std::vector<KeyState> reported;
    };
    const std::vector<KeyState> all = {kKeyPress, kKeyRelease, kKeyHeldHalfSecond, kKeyHeldOneSecond,
                                       kKeyHeldTwoSeconds};
    // Keys 20 and 67 lose the half-second state, while 16 and 19 pass on all five.
    const Case cases[] = {
        {20, {kKeyPress, kKeyRelease, kKeyHeldOneSecond, kKeyHeldTwoSeconds}},
        {67, {kKeyPress, kKeyRelease, kKeyHeldOneSecond, kKeyHeldTwoSeconds}},
        {16, all},
        {19, all},
    };
    for (const Case& c : cases) {
        m_host.Clear();
        // The answer is 1 for a dropped state too, so the key counts as handled even when the
        // layout hears nothing.
        for (KeyState s : all) EXPECT_EQ(m_view->KeyHandle(c.key, s), 1);
        std::vector<SxmMessage> want;
        for (KeyState s : c.reported) want.push_back({9000, c.key, s});
        EXPECT_EQ(m_host.messages, want) << int(c.key);
        EXPECT_TRUE(m_host.beeps.empty());
    }
}

TEST_F(SxmViewTest, FlagsBecomeMessagesInTheirOrderAndAreCleared) {
    DropFlags();
    // Twenty-one flags must give twenty-one messages, in the order UpdateView checks them and not
    // the order they are set here.
    for (uint8_t f : {24, 11, 22, 21, 25, 20, 19, 18, 17, 16, 15, 13, 12, 23, 14, 9, 10, 8, 7, 6, 5})
        Sxm().SetSxiFlag(f, true);
    m_host.Clear();
    m_view->UpdateView();
    std::vector<uint32_t> ids;
    for (const SxmMessage& m : m_host.messages) ids.push_back(m.id);
    const std::vector<uint32_t> want = {9001, 9010, 9002, 9006, 9007, 9003, 9011, 9005, 9004, 9009, 9013,
                                        9012, 9014, 9015, 9016, 9017, 9008, 9018, 9018, 9020, 9021};
    EXPECT_EQ(ids, want);
    EXPECT_EQ(m_host.refreshes, 3);
    // 9018 is the one id sent twice, for two flags told apart by the first value: 0, then 1.
    EXPECT_EQ(m_host.messages[17], (SxmMessage{9018, 0, 0}));
    EXPECT_EQ(m_host.messages[18], (SxmMessage{9018, 1, 0}));
    m_host.Clear();
    // A second update with nothing new must be silent, which shows that the first one cleared each
    // flag it reported.
    m_view->UpdateView();
    EXPECT_TRUE(m_host.messages.empty());
}

TEST_F(SxmViewTest, OpenAndCloseFollowTheScreen) {
    m_view->OpenView();
    EXPECT_TRUE(Sxm().GetViewOpened());
    EXPECT_FALSE(m_controls.HasLine("SXi_LnkStart -> 1"));  // no tuner reported
    m_view->CloseView();
    EXPECT_FALSE(Sxm().GetViewOpened());
    // Closing the view only drops its opened state; the link is ended by ViewExit.
    m_view->ViewExit();
    EXPECT_TRUE(m_controls.HasLine("SXi_LnkExit 0 -> 1"));
}

}  // namespace
