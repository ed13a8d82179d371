#pragma once
// Test fakes of what the DAB view asks of the program: they record the view's messages, beeps,
// mini-window refreshes and mini-window calls instead of passing them on.
#include <cstdint>
#include <ostream>
#include <vector>

#include "views/dab/dab_view_host.h"

struct DabMessage {
    uint32_t id;
    uint32_t a;
    uint32_t b;
    bool operator==(const DabMessage&) const = default;
};
inline std::ostream& operator<<(std::ostream& os, const DabMessage& m) {
    return os << "{" << m.id << ", " << m.a << ", " << m.b << "}";
}

class FakeDabMiniWin : public DabMiniWin {
public:
    void Show(uint32_t kind, uint32_t compact, uint32_t param, uint32_t force) override {
        calls.push_back({kind, compact, param, force});
    }
    void CloseLayer(uint32_t layer, BOOL reshow) override {
        calls.push_back({0xC105E, layer, uint32_t(reshow), 0});
    }
    BOOL ShowsDabAnnouncement() override { return showsAnnouncement; }

    // Show: {kind, layer, param, extra}; CloseLayer: {0xC105E, layer, reshow, 0}.
    std::vector<std::vector<uint32_t>> calls;
    BOOL showsAnnouncement = 0;
};

class FakeDabViewHost : public DabViewHost {
public:
    void ViewSendMessage(uint32_t id, uint32_t a, uint32_t b) override { messages.push_back({id, a, b}); }
    void TxBeep(uint8_t kind) override { beeps.push_back(kind); }
    void RefreshMiniWin() override { ++refreshes; }
    uint8_t DefaultView() override { return defaultView; }
    DabMiniWin* MiniWin() override { return miniWin; }
    bool TunerTaSetting() override { return tunerTa; }

    void Clear() {
        messages.clear();
        beeps.clear();
        refreshes = 0;
    }

    std::vector<DabMessage> messages;
    std::vector<uint8_t> beeps;
    int refreshes = 0;
    uint8_t defaultView = 20;
    DabMiniWin* miniWin = nullptr;
    bool tunerTa = false;
};
