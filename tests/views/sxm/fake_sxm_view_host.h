#pragma once
// Test fake of what the satellite view asks of the program: it records the view's messages, beeps
// and mini-window refreshes instead of passing them on.
#include <cstdint>
#include <ostream>
#include <vector>

#include "views/sxm/sxm_view_host.h"

struct SxmMessage {
    uint32_t id;
    uint32_t a;
    uint32_t b;
    bool operator==(const SxmMessage&) const = default;
};
inline std::ostream& operator<<(std::ostream& os, const SxmMessage& m) {
    return os << "{" << m.id << ", " << m.a << ", " << m.b << "}";
}

class FakeSxmViewHost : public SxmViewHost {
public:
    void ViewSendMessage(uint32_t id, uint32_t a, uint32_t b) override { messages.push_back({id, a, b}); }
    void TxBeep(uint8_t kind) override { beeps.push_back(kind); }
    void RefreshMiniWin() override { ++refreshes; }
    void Clear() {
        messages.clear();
        beeps.clear();
        refreshes = 0;
    }
    std::vector<SxmMessage> messages;
    std::vector<uint8_t> beeps;
    int refreshes = 0;
};
