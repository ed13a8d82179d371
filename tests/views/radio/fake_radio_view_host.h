/*
 * Collects what a tuner view sends out in plain vectors, in call order, so a test can compare
 * whole sequences. The records therefore have equality and a text form for failure messages. The
 * host passes out a mini window only when a test has pointed miniWin at one; until then the view
 * gets null.
 */
#pragma once
// Test fakes of what the tuner view asks of the program: they record the view's messages, beeps,
// mini-window refreshes and mini-window calls instead of passing them on.
#include <cstdint>
#include <functional>
#include <ostream>
#include <vector>

#include "views/radio/radio_view_host.h"

struct SentMessage {
    uint32_t id;
    uint32_t a;
    uint32_t b;
    bool operator==(const SentMessage&) const = default;
};
inline std::ostream& operator<<(std::ostream& os, const SentMessage& m) {
    return os << "{" << m.id << ", " << m.a << ", " << m.b << "}";
}

// One record serves both calls, so their order relative to each other is kept. Fields a call does
// not use are 0: closing layer 3 with reshow 1 is stored as 3, 1, 0, 0.
struct MiniWinCall {
    enum Kind { Show, CloseLayer } kind;
    uint32_t a;  // kind / layer
    uint32_t b;  // layer / reshow
    uint32_t c;  // param
    uint32_t d;  // extra
    bool operator==(const MiniWinCall&) const = default;
};
inline std::ostream& operator<<(std::ostream& os, const MiniWinCall& c) {
    return os << (c.kind == MiniWinCall::Show ? "Show(" : "CloseLayer(") << c.a << ", " << c.b << ", " << c.c
              << ", " << c.d << ")";
}

class FakeMiniWin : public RadioMiniWin {
public:
    void Show(uint32_t kind, uint32_t compact, uint32_t param, uint32_t force) override {
        calls.push_back({MiniWinCall::Show, kind, compact, param, force});
    }
    void CloseLayer(uint32_t layer, BOOL reshow) override {
        calls.push_back({MiniWinCall::CloseLayer, layer, static_cast<uint32_t>(reshow), 0, 0});
    }
    BOOL ShowsTunerAnnouncement() override { return showsAnnouncement; }

    std::vector<MiniWinCall> calls;
    BOOL showsAnnouncement = 0;
};

class FakeRadioViewHost : public RadioViewHost {
public:
    void ViewSendMessage(uint32_t id, uint32_t a, uint32_t b) override {
        messages.push_back({id, a, b});
        // Runs after the message is stored, so the callback can look at the state of the view at
        // the moment of sending with the record already complete.
        if (onMessage) onMessage(messages.back());
    }
    void TxBeep(uint8_t kind) override { beeps.push_back(kind); }
    void RefreshMiniWin() override { ++refreshes; }
    uint8_t DefaultView() override { return defaultView; }
    RadioMiniWin* MiniWin() override { return miniWin; }
    // The view gets the address and can set the flag directly; the test reads the field.
    BOOL* RdsIconsChangedFlag() override { return &rdsIconsChanged; }

    // Drops what was recorded but keeps the test's arrangements: the callback, the default view
    // and the mini window.
    void Clear() {
        messages.clear();
        beeps.clear();
        refreshes = 0;
        rdsIconsChanged = 0;
    }

    std::vector<SentMessage> messages;
    std::function<void(const SentMessage&)> onMessage;  // runs as each message is sent
    std::vector<uint8_t> beeps;
    int refreshes = 0;
    uint8_t defaultView = 5;
    RadioMiniWin* miniWin = nullptr;
    BOOL rdsIconsChanged = 0;
};
