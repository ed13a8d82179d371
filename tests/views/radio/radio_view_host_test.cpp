// The tuner view on the program's own path: the UI manager makes it, its messages reach the layout's
// elements through the engine, its beeps go to the MCU through the beep gate, its refreshes set the
// mini window's flag, and the layout reaches it through the script object "RadioView".
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "app/script/script_object_registry.h"
#include "platform/os/fake_clock.h"
#include "platform/os/recursive_lock.h"
#include "protocol/radio/radio_data.h"
#include "tests/app/ui/ui_fixture.h"
#include "views/radio/radio_view.h"

namespace {

using platform::uiengine::UIEngine;
using ::testing::ElementsAre;

class RadioViewHostTest : public ui_test::UITest {
protected:
    void SetUp() override {
        UITest::SetUp();
        // The program's own views this time.
        g_pUI = nullptr;
        m_ui.reset();
        m_ui = std::make_unique<UI>();
        g_pUI = m_ui.get();
        ASSERT_NE(Tuner(), nullptr) << "the UI manager makes the tuner view";
        Settings().dwSysStatus |= kSysStartupDone;
        m_beepGate = g_bBeepGate;
        ScriptObjectRegistry::Instance().RegisterAll();
        Bind(kRadioMsgBand, "band");
        Bind(kRadioMsgFreq, "freq");
        Bind(kRadioMsgRdsIndicators, "rds");
        Take();
    }
    void TearDown() override {
        ScriptObjectRegistry::Instance().UnregisterAll();
        g_bBeepGate = m_beepGate;
        UITest::TearDown();
    }

    RadioView* Tuner() { return dynamic_cast<RadioView*>(Ui().m_pRadioView); }
    CRadioData& Radio() { return *m_root->m_pRadioData; }
    void Raise(uint32_t bits) {
        platform::os::LockGuard guard(Radio().m_csLock);
        Radio().m_dwChangeMask |= bits;
    }
    // The MCU's status report (radio information, kind 0), through the library's handler.
    void ReportStatus(uint8_t band, uint16_t word) {
        uint8_t payload[16] = {0, band, 0, uint8_t(word & 0xFF), uint8_t(word >> 8)};
        Radio().RxDataHandler(payload);
    }
    static std::string Call(const std::string& line) {
        return UIEngine::Instance().ExecuteLine("call " + line).value_or("(no answer)");
    }
    // The MCU send queue's frames as they will go on the line (without the checksum the tick adds).
    std::vector<std::vector<uint8_t>> TakeFrames() {
        std::vector<std::vector<uint8_t>> frames;
        uint8_t slot[kQueueSlotSize];
        while (m_root->m_pMcuTxQueue->QueueOutCopy(slot, sizeof slot)) {
            frames.emplace_back(slot + kTxSlotFrame, slot + kTxSlotFrame + slot[kTxSlotCount]);
        }
        return frames;
    }

    uint8_t m_beepGate = 0;
};

std::vector<uint8_t> KeyFrame(uint8_t code, uint8_t value) {
    return {0x5A, 0xA5, 0x07, 0x0C, code, value, 0, 0, 0};
}

TEST_F(RadioViewHostTest, MessagesReachTheRegisteredElements) {
    ReportStatus(3, 999);
    Tuner()->UpdateView();
    EXPECT_THAT(Take(), ElementsAre("msg @band 5701 3 0 0", "msg @freq 5702 999 0 0"));
}

TEST_F(RadioViewHostTest, BeepsGoToTheMcuWhileTheGateIsOpen) {
    g_bBeepGate = 1;  // as every screen switch leaves it
    Tuner()->RadioKeyProc(3);
    Tuner()->RadioKeyProc(7, 0);  // no preset number: the error beep
    EXPECT_THAT(TakeFrames(), ElementsAre(KeyFrame(3, 0), KeyFrame(165, 0), KeyFrame(165, 1)));
    g_bBeepGate = 0;  // the key dispatcher answers for the view
    Tuner()->RadioKeyProc(4);
    EXPECT_THAT(TakeFrames(), ElementsAre(KeyFrame(4, 0)));
}

TEST_F(RadioViewHostTest, ABandPresetOrFrequencyChangeAsksTheMiniWindowToRedraw) {
    for (uint32_t bit : {kRadioChangeBand, kRadioChangePreset, kRadioChangeFreq}) {
        SCOPED_TRACE(bit);
        Ui().SetMiniWinRefresh(1, 0);
        Raise(bit);
        Tuner()->UpdateView();
        EXPECT_EQ(Ui().GetMiniWinRefresh(1), 1u);
    }
    Ui().SetMiniWinRefresh(1, 0);
    Raise(kRadioChangeSignal);
    Tuner()->UpdateView();
    EXPECT_EQ(Ui().GetMiniWinRefresh(1), 0u);
    for (uint32_t kind = 2; kind <= kMiniWinKindCount; ++kind) EXPECT_EQ(Ui().GetMiniWinRefresh(kind), 0u);
}

TEST_F(RadioViewHostTest, TheCurrentSourceDecidesWhatThePollReports) {
    ReportStatus(0, 8810);
    Ui().OpenUIView(5);  // the tuner is the source
    Take();
    Raise(kRadioChangeTrafficInfo | kRadioChangeRdsStatus);
    Tuner()->PollData();
    EXPECT_THAT(Take(), ElementsAre("msg @freq 5702 88100 0 0"));

    Ui().OpenUIView(2);  // another source plays
    Take();
    Raise(kRadioChangeRdsStatus);
    Tuner()->PollData();
    EXPECT_THAT(Take(), ElementsAre("msg @rds 10509 0 0 0"));
}

TEST_F(RadioViewHostTest, TheManagersFiftyMillisecondPollRunsTheTunerPoll) {
    Ui().OpenUIView(2);  // away from the tuner source
    Ui().PollViewData();  // the first poll also sends what waited for the start-up exchange
    Take();
    Raise(kRadioChangeRdsStatus);
    Ui().PollViewData();
    EXPECT_THAT(Take(), ElementsAre("msg @rds 10509 0 0 0"));
}

TEST_F(RadioViewHostTest, TheLayoutDrivesTheTunerThroughItsScriptObject) {
    ReportStatus(0, 8810);
    Tuner()->UpdateView();
    Take();
    EXPECT_EQ(Call("GetCurrentFreq"), "ok 88100");

    EXPECT_EQ(Call("OnRadioKey 3 0 0"), "ok 1");
    EXPECT_EQ(TakeFrames().front(), KeyFrame(3, 0));
    // The MCU lands the seek on 91.70 MHz and reports it.
    ReportStatus(0, 9170);
    Tuner()->UpdateView();
    EXPECT_THAT(Take(), ElementsAre("msg @freq 5702 91700 0 0"));
    EXPECT_EQ(Call("GetCurrentFreq"), "ok 91700");
    EXPECT_EQ(Call("GetCurrentPS"), "ok \"0\"");
    EXPECT_EQ(Call("OnRadioKey 3 0"), "fail");
}

// Keys from the MCU's key reports through the UI manager's key handling, held on the fake clock.
class RadioViewKeyPathTest : public RadioViewHostTest {
protected:
    void SetUp() override {
        RadioViewHostTest::SetUp();
        ReportStatus(0, 8810);
        Ui().OpenUIView(5);
        Bind(kRadioMsgKey, "key");
        Take();
        TakeFrames();
    }
    // Presses key, holds it for steps of 500 ms (each step one run of the key repeat), releases it.
    void PressFor(uint8_t key, int halfSeconds) {
        Ui().KeyInputProc(key, 1, 0, 0);
        for (int i = 0; i < halfSeconds; ++i) {
            m_clock->Advance(500);
            Ui().KeyRepeatProc();
        }
        m_clock->Advance(100);
        Ui().KeyInputProc(key, 2, 0, 0);
    }

    platform::os::ScopedFakeClock m_clock{1000};
};

TEST_F(RadioViewKeyPathTest, AShortPressOfNextRecallsTheNextPreset) {
    PressFor(20, 0);
    EXPECT_THAT(TakeFrames(), ElementsAre(KeyFrame(10, 0)))
        << "no beep: the key handling answers for the view";
    EXPECT_THAT(Take(), ElementsAre("msg @key 5714 20 2 0"));
}

TEST_F(RadioViewKeyPathTest, HoldingNextSeeksOnceAndItsReleaseDoesNothingMore) {
    PressFor(20, 6);  // 0.5, 1.0, 2.0, 2.5 and 3.0 s hold steps, then the release
    EXPECT_THAT(TakeFrames(), ElementsAre(KeyFrame(3, 0)));
    EXPECT_THAT(Take(), ElementsAre("msg @key 5714 20 4 0"));
}

TEST_F(RadioViewKeyPathTest, HoldingADigitTwoSecondsStoresItsPresetOnce) {
    PressFor(35, 3);  // held 1.5 s: short of the store
    EXPECT_THAT(TakeFrames(), ElementsAre(KeyFrame(10, 2)));
    PressFor(35, 6);
    EXPECT_THAT(TakeFrames(), ElementsAre(KeyFrame(9, 2)));
}

}  // namespace
