// The Pandora view over a fake client and a recording host: sending keys, the hold rule of key 49,
// giving the audio away and back, opening and the mini window.
#include "views/pandora/pndr_view.h"

#include <gtest/gtest.h>

#include "protocol/pandora/pndr_data.h"
#include "tests/protocol/pandora/fake_pndr_world.h"

namespace {

// Answers the view's questions from public fields that a test sets beforehand and records what the
// view sends out. The data object is borrowed and has to outlive the host.
class FakeViewHost : public PndrViewHost {
public:
    explicit FakeViewHost(CPndrData* data) : m_data(data) {}
    CPndrData* Data() override { return m_data; }
    uint8_t DefaultView() override { return defaultView; }
    uint8_t PrevDefaultView() override { return prevView; }
    uint16_t KeyRepeatCount() override { return repeat; }
    void ViewSendMessage(uint32_t id, uint32_t a, uint32_t b) override { messages.push_back({id, a, b}); }
    void TxBeep(uint8_t kind) override { beeps.push_back(kind); }
    void RefreshMiniWin() override { ++miniWin; }
    void Log(const char* text) override { logs.push_back(text); }

    // 22 is the value with which UpdateView refreshes the mini window; tests change it to 5 or 16
    // to see the other paths.
    uint8_t defaultView = 22;
    uint8_t prevView = 0;
    // The view asks for this count while handling a key, so a test sets it before each KeyHandle.
    uint16_t repeat = 0;
    std::vector<std::array<uint32_t, 3>> messages;
    std::vector<uint8_t> beeps;
    std::vector<std::string> logs;
    int miniWin = 0;

private:
    CPndrData* m_data;
};

class PndrViewTest : public ::testing::Test {
protected:
    // Message 0 with 1 is what lets keys through, as the SendKey table shows. The track flags are
    // filled in before message 2, so they are in place when it is handled.
    void Ready() {
        data.AnalyzedWndMessage(0, 1, 0);
        calls.track.trackFlags = 7;
        data.AnalyzedWndMessage(2, 0, 0);
    }
    // The order of these members matters: data takes pointers to calls and host, and view takes
    // one to viewHost. Destruction runs the other way, so no object loses what it points to.
    fake_pndr::FakeDockingCalls calls;
    fake_pndr::FakeHost host;
    CPndrData data{&calls, &host};
    FakeViewHost viewHost{&data};
    PndrView view{&viewHost};
};

TEST_F(PndrViewTest, TheConstructorInstallsTheNotifyFunction) {
    EXPECT_EQ(data.m_pfnUINotify, &PndrView::ViewSendMessageCallback);
}

TEST_F(PndrViewTest, SendKey) {
    struct Case {
        bool ready;
        uint32_t key;
        bool refuse;
        int answer;
        std::vector<uint8_t> beeps;
        size_t events;
    };
    // A beep of kind 1 marks a key that was refused while ready. Key 12 is silent when not ready
    // and beeps when ready, which shows that readiness is looked at before the key.
    const Case cases[] = {
        {false, 6, false, 0, {}, 0},   // not ready: nothing
        {true, 6, false, 1, {}, 1},    // accepted
        {true, 6, true, 0, {1}, 0},    // refused by the player
        {true, 12, false, 0, {1}, 0},  // not a Pandora key
        {false, 12, false, 0, {}, 0},
    };
    for (const Case& c : cases) {
        // Built anew for each row, since readiness and the list of refused calls would otherwise
        // carry over.
        fake_pndr::FakeDockingCalls dock;
        fake_pndr::FakeHost h;
        CPndrData d{&dock, &h};
        FakeViewHost vh{&d};
        PndrView v{&vh};
        if (c.ready) d.AnalyzedWndMessage(0, 1, 0);
        // Refusals are chosen by the name of the call; a refused call does not appear in events.
        if (c.refuse) dock.refused.insert("DoPndrEventControl");
        EXPECT_EQ(v.SendKey(c.key, 0), c.answer) << c.key;
        EXPECT_EQ(vh.beeps, c.beeps) << c.key;
        EXPECT_EQ(dock.events.size(), c.events) << c.key;
    }
}

TEST_F(PndrViewTest, KeysOnRelease) {
    Ready();
    // Pairs of key and the event it sends. The press is taken but sends nothing; the event goes
    // out on release.
    const std::pair<uint8_t, uint8_t> keys[] = {{17, 2}, {20, 3}, {22, 4}, {23, 5}};
    for (auto [key, event] : keys) {
        calls.events.clear();
        EXPECT_EQ(view.KeyHandle(key, kKeyPress), 1);
        EXPECT_TRUE(calls.events.empty());
        EXPECT_EQ(view.KeyHandle(key, kKeyRelease), 1);
        ASSERT_EQ(calls.events.size(), 1u) << int{key};
        EXPECT_EQ(calls.events[0].first, event) << int{key};
    }
    EXPECT_EQ(view.KeyHandle(99, kKeyRelease), 1);  // every key is taken
}

TEST_F(PndrViewTest, KeyFortyNineHoldRule) {
    Ready();
    struct Step {
        KeyState state;
        uint16_t repeat;
        int event;  // -1 none
    };
    // Holding sends event 7 once, at half a second. The one-second step adds nothing, and the
    // release comes with a repeat count of 2, so it does not send the tap's event 8 on top.
    const Step holdThenRelease[] = {
        {kKeyPress, 0, -1}, {kKeyHeldHalfSecond, 1, 7}, {kKeyHeldOneSecond, 2, -1}, {kKeyRelease, 2, -1}};
    const Step tap[] = {{kKeyPress, 0, -1}, {kKeyRelease, 0, 8}};
    // The sequences differ in length, so they are copied into vectors. Both use the same view, and
    // the tap comes second to show that a finished hold does not suppress it.
    for (const auto& seq : {std::vector<Step>(std::begin(holdThenRelease), std::end(holdThenRelease)),
                            std::vector<Step>(std::begin(tap), std::end(tap))}) {
        for (const Step& st : seq) {
            // Cleared at each step, so an event counts for the step that caused it.
            calls.events.clear();
            viewHost.repeat = st.repeat;
            EXPECT_EQ(view.KeyHandle(49, st.state), 1);
            if (st.event < 0) {
                EXPECT_TRUE(calls.events.empty()) << int{st.state};
            } else {
                ASSERT_EQ(calls.events.size(), 1u);
                EXPECT_EQ(calls.events[0].first, st.event);
            }
        }
    }
}

TEST_F(PndrViewTest, AudioOffProc) {
    Ready();
    struct Case {
        uint32_t ctrl;
        uint8_t status;
        int event;
    };
    // Giving the audio away (1) acts in status 1 and sends event 2; taking it back (0) acts in
    // status 2 and sends event 1. Asking for what is already so sends nothing, and neither does
    // status 4 when giving away.
    const Case cases[] = {{1, 1, 2}, {1, 2, -1}, {0, 2, 1}, {0, 1, -1}, {1, 4, -1}};
    for (const Case& c : cases) {
        data.AnalyzedWndMessage(1, c.status, 0);
        // Cleared after the status is delivered, so just the events of AudioOffProc are counted.
        calls.events.clear();
        EXPECT_EQ(view.AudioOffProc(c.ctrl), 0);
        if (c.event < 0) {
            EXPECT_TRUE(calls.events.empty());
        } else {
            ASSERT_EQ(calls.events.size(), 1u);
            EXPECT_EQ(calls.events[0].first, c.event);
        }
    }
}

// The first opening logs and marks the client as entered. The second finds it entered, so it sends
// the state message again instead.
TEST_F(PndrViewTest, OpenViewEntersOrResends) {
    view.OpenView();
    EXPECT_EQ(viewHost.logs, (std::vector<std::string>{"PndrView::OpenView() \n"}));
    EXPECT_TRUE(data.GetPndrStatusFlag(kPndrFlagEntered));
    // Shown again in the station list: the state with its order, resuming after the screen was off.
    Ready();
    calls.order = 1;
    data.AnalyzedWndMessage(7, 1, 1);
    data.OnGotoStationList();
    // Status 2 together with the previous view 94 sets up the resume, seen below as event 1.
    data.AnalyzedWndMessage(1, 2, 0);
    viewHost.prevView = 94;
    calls.events.clear();
    view.OpenView();
    EXPECT_EQ(viewHost.messages.back(), (std::array<uint32_t, 3>{9300, 1, 1}));
    ASSERT_EQ(calls.events.size(), 1u);
    EXPECT_EQ(calls.events[0].first, 1);
}

// With view 5 the new-data flag is left alone, so the first update at 22 still finds it. That
// update refreshes and clears the flag, which is why the second one adds nothing and the count
// stays at 1.
TEST_F(PndrViewTest, UpdateViewRefreshesTheMiniWindowOnNewData) {
    Ready();
    ASSERT_TRUE(data.GetPndrStatusFlag(kPndrFlagNewData));
    viewHost.defaultView = 5;
    view.UpdateView();
    EXPECT_EQ(viewHost.miniWin, 0);
    viewHost.defaultView = 22;
    view.UpdateView();
    view.UpdateView();
    EXPECT_EQ(viewHost.miniWin, 1);
    EXPECT_FALSE(data.GetPndrStatusFlag(kPndrFlagNewData));
}

TEST_F(PndrViewTest, ViewExitLeavesTowardsTheNextSource) {
    calls.ready = 0;
    viewHost.defaultView = 16;
    view.ViewExit();
    EXPECT_EQ(viewHost.logs.back(), "PndrView::ViewExit() \n");
    EXPECT_TRUE(calls.modes.empty());  // the iPod client selects its own mode
    // The same view exits a second time. One recorded mode in all confirms that the exit towards
    // 16 set none, while the one towards 5 sets control mode 3.
    viewHost.defaultView = 5;
    view.ViewExit();
    ASSERT_EQ(calls.modes.size(), 1u);
    EXPECT_EQ(calls.modes[0].controlMode, 3);
}

}  // namespace
