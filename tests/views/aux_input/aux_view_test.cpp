/*
 * Checks when the AUX view reports a missing or returned video signal. The fixture makes AV input
 * 1 both default and current screen, then discards the messages of its own setup. Each test sets
 * the signal bits, calls OpenView or UpdateView and compares the 6000 messages, whose first
 * argument is 1 without a signal and 0 with one.
 */
#include "views/aux_input/aux_view.h"

#include <gtest/gtest.h>

#include <vector>

#include "tests/app/ui/ui_input_fixture.h"

namespace {

constexpr uint32_t kSignalInput0 = kDevVideoSignal0;  // AV input 1 (screen 12)

class AuxViewTest : public UiInputTest {
protected:
    void SetUp() override {
        UiInputTest::SetUp();
        UI::RegisteMsgElement(kMsgAuxNoSignal, platform::uiengine::UIEngine::Instance().ElementByName("av"));
        Ui().DefaultView = kViewAvIn1;
        Ui().ViewID = kViewAvIn1;
        Forget();
    }
    // Keeps only the no-signal messages, in order, so other messages don't fail a test.
    std::vector<Msg> AuxMessages() const {
        std::vector<Msg> out;
        for (const Msg& m : Messages())
            if (m.id == kMsgAuxNoSignal) out.push_back(m);
        return out;
    }
    AuxView m_view;
};

TEST_F(AuxViewTest, OpenReportsTheSignal) {
    struct Case {
        bool signal;
        uint32_t state;
    } cases[] = {{false, 1}, {true, 0}};
    for (const Case& c : cases) {
        SetDev(kSignalInput0, c.signal);
        Forget();
        m_view.ViewEnter();
        m_view.OpenView();
        EXPECT_EQ(AuxMessages(), (std::vector<Msg>{{6000, c.state, 0, 0}}));
        EXPECT_EQ(m_view.NoSignal(), c.state);
    }
}

TEST_F(AuxViewTest, AChangeUnderAnotherScreenWaitsForTheAvScreen) {
    SetDev(kSignalInput0, true);
    m_view.OpenView();
    // The opening report of state 0 is dropped here but stays the state later steps are measured
    // against: lost and regained under the overlay sends nothing.
    Forget();
    struct Step {
        uint8_t screen;
        bool signal;
        std::vector<Msg> sent;
    } steps[] = {
        {kViewVolumeOverlay, false, {}},  // lost under the volume overlay: held back
        {kViewVolumeOverlay, true, {}},   // and back
        {kViewAvIn1, true, {}},           // the AV screen again: nothing differs
        {kViewHome, false, {}},           // lost under the home screen
        {kViewAvIn1, false, {{6000, 1, 0, 0}}},
        {kViewAvIn1, false, {}},  // once only
        {kViewAvIn1, true, {{6000, 0, 0, 0}}},
    };
    for (const Step& s : steps) {
        Ui().ViewID = s.screen;
        SetDev(kSignalInput0, s.signal);
        m_view.UpdateView();
        EXPECT_EQ(AuxMessages(), s.sent) << int(s.screen) << " " << s.signal;
        Forget();
    }
}

TEST_F(AuxViewTest, TheCameraSignalWhileTheCameraIsShown) {
    SetDev(kSignalInput0, true);
    // AV input 1 has a signal, yet 1 is expected: with the camera picture on, bit 13 decides.
    SetSys(kSysCameraPicture, true);
    SetDev(1u << 13, false);  // no camera picture
    m_view.OpenView();
    EXPECT_EQ(AuxMessages(), (std::vector<Msg>{{6000, 1, 0, 0}}));
}

}  // namespace
