#pragma once
// Test fake of what the HD Radio view asks of the program: it records the view's messages, beeps,
// mini-window refreshes and player tag copies instead of passing them on.
#include <cstdint>
#include <ostream>
#include <vector>

#include "views/hd/hd_radio_view_host.h"

struct HdMessage {
    uint32_t id;
    uint32_t a;
    uint32_t b;
    bool operator==(const HdMessage&) const = default;
};
inline std::ostream& operator<<(std::ostream& os, const HdMessage& m) {
    return os << "{" << m.id << ", " << m.a << ", " << m.b << "}";
}

class FakeHdRadioViewHost : public HdRadioViewHost {
public:
    void ViewSendMessage(uint32_t id, uint32_t a, uint32_t b) override { messages.push_back({id, a, b}); }
    void TxBeep(uint8_t kind) override { beeps.push_back(kind); }
    void RefreshMiniWin() override { ++refreshes; }
    void StoreTagOnPlayer() override { ++tagCopies; }

    void Clear() {
        messages.clear();
        beeps.clear();
        refreshes = 0;
        tagCopies = 0;
    }
    std::vector<uint32_t> Ids() const {
        std::vector<uint32_t> ids;
        for (const HdMessage& m : messages) ids.push_back(m.id);
        return ids;
    }

    std::vector<HdMessage> messages;
    std::vector<uint8_t> beeps;
    int refreshes = 0;
    int tagCopies = 0;
};
