// EQView: its pointer to the audio settings, the EQ reset handshake with the library's answer
// handler, and the keys it hands to the layout.
#include <gtest/gtest.h>

#include <vector>

#include "tests/app/eq/eq_view_fixture.h"

namespace {

constexpr uint8_t kSource = 5;
// Taken together the two bits tell the state of the handshake: asked alone means a reset still
// waits, both mean the answer has come, and neither means the reset is finished.
constexpr uint32_t kResetBits = kSysEqResetAsked | kSysEqResetAnswered;

class EQViewTest : public EQViewFixture {
protected:
    // An EQ answer (138, group 1) for source through the library's handler, as the tick hands it on.
    void ReceiveEq(uint8_t source, uint8_t mode) {
        // The handler gets a bare pointer without a length, so the buffer has the full slot size
        // and the bytes after the mode stay zero.
        std::vector<uint8_t> frame(kMcuSlotSize, 0);
        frame[0] = 138;
        frame[1] = 1;
        frame[2] = source;
        frame[3] = mode;
        pSystemData->m_pProtocol->RxMcuAudioCfm(frame.data());
    }
};

TEST_F(EQViewTest, ThePointerToTheAudioSettingsLivesWithTheView) {
    EXPECT_EQ(EQView::AudioSettings(), &Audio());
    m_ui.reset();
    // The global would still point at the destroyed UI, so it is cleared by hand after each reset
    // of m_ui.
    g_pUI = nullptr;
    EXPECT_EQ(EQView::AudioSettings(), nullptr);
    {
        EQView view(&m_host);
        EXPECT_EQ(EQView::AudioSettings(), &Audio());
    }
    EXPECT_EQ(EQView::AudioSettings(), nullptr);
}

TEST_F(EQViewTest, WithoutTheViewTheMethodsFail) {
    m_ui.reset();
    g_pUI = nullptr;
    EXPECT_EQ(Eq(u"GetEQMode"), std::nullopt);
    EXPECT_EQ(Eq(u"ResetEQvalue"), std::nullopt);
    EXPECT_TRUE(TakeRequests().empty());
}

TEST_F(EQViewTest, ResetEndsWithOneMessageOnceTheMcuAnsweredWithType0) {
    Audio().byAspChipType = 0;
    Settings().dwSysStatus |= kSysEqResetAnswered;  // left from an earlier reset
    EXPECT_EQ(Eq(u"ResetEQvalue"), 1);
    // Asking anew must drop the old answered bit. If it stayed, the next UpdateView would find
    // both bits set and report the end before the MCU had answered.
    EXPECT_EQ(Settings().dwSysStatus & kResetBits, kSysEqResetAsked);
    EXPECT_EQ(TakeRequests(), (std::vector<EqRequest>{KeyFrame(164, 2), BeepFrame()}));

    View()->UpdateView();
    EXPECT_TRUE(m_host.messages.empty()) << "no answer yet";

    ReceiveEq(kSource, 1);
    EXPECT_EQ(Settings().dwSysStatus & kResetBits, kResetBits);
    // UpdateView does the reporting: it finds both bits, sends the message and clears both, which
    // is why the later call has nothing left to send.
    View()->UpdateView();
    EXPECT_EQ(m_host.messages, (std::vector<EqMessage>{{kEqMsgResetDone, 0, 0, 0}}));
    EXPECT_EQ(Settings().dwSysStatus & kResetBits, 0u);
    View()->UpdateView();
    EXPECT_EQ(m_host.messages.size(), 1u) << "the message goes once";
    EXPECT_TRUE(TakeRequests().empty());
}

TEST_F(EQViewTest, WithTypes1And2TheResetNeverEndsInTheMessage) {
    for (uint8_t chip : {1, 2}) {
        SCOPED_TRACE(int(chip));
        Audio().byAspChipType = chip;
        EXPECT_EQ(Eq(u"ResetEQvalue"), 1);
        ReceiveEq(kSource, 0);
        View()->UpdateView();
        EXPECT_TRUE(m_host.messages.empty());
        // The answer does not complete the handshake for these types: the asked bit stays alone,
        // and the second pass starts with it still set from the first.
        EXPECT_EQ(Settings().dwSysStatus & kResetBits, kSysEqResetAsked);
    }
}

TEST_F(EQViewTest, KeysGoToTheLayoutWhichAnswersForThem) {
    // Both answers are tried so that a KeyHandle with a fixed return value would fail in one of
    // the passes.
    for (BOOL answer : {1, 0}) {
        m_host.answer = answer;
        EXPECT_EQ(View()->KeyHandle(4, kKeyRelease), answer);
    }
    EXPECT_EQ(m_host.messages,
              (std::vector<EqMessage>{{kEqMsgKey, 4, kKeyRelease, 0}, {kEqMsgKey, 4, kKeyRelease, 0}}));
}

TEST_F(EQViewTest, KeyFourOnTheAudioScreenReachesTheView) {
    m_ui->DefaultView = kViewTuner;
    m_ui->OpenUIView(kViewEQ);
    ASSERT_EQ(m_ui->ViewID, kViewEQ);
    ASSERT_EQ(m_ui->CurrentViewObj, View());
    // Drops whatever opening the view sent, so that only the key's own message is compared.
    m_host.messages.clear();
    m_ui->KeyProc(4, kKeyRelease);
    EXPECT_EQ(m_host.messages, (std::vector<EqMessage>{{kEqMsgKey, 4, kKeyRelease, 0}}));
}

TEST_F(EQViewTest, BothScreensOfTheAudioViewShowTheSameObject) {
    m_ui->DefaultView = kViewTuner;
    // The home screen stands between the two audio screens, so the last step is a real return to
    // the view and not a switch within it.
    for (uint8_t screen : {kViewEQSecond, kViewHome, kViewEQ}) {
        m_ui->OpenUIView(screen);
        EXPECT_EQ(m_ui->CurrentViewObj == View(), screen != kViewHome) << int(screen);
    }
    // The program's own factory makes the view (last: a second view clears the shared pointer).
    EXPECT_NE(dynamic_cast<EQView*>(UI::MakeProgramView(ViewKind::EQ).get()), nullptr);
}

}  // namespace
