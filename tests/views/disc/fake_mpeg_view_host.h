/*
 * Passed to an MpegView, this host lets a test read back what a key, a poll or a strip request led
 * to. Outgoing calls are appended to vectors in call order or counted, and the view's questions
 * are answered from plain fields that the test sets beforehand. Clear empties the recordings but
 * leaves those answers as they are, so a test with several cases must set them again for each one.
 * Equality and stream output on DiscMessage let gtest compare whole lists and print them when they
 * differ.
 */
#pragma once
// Test fake of what the disc view asks of the program: it records messages, beeps, mini-window
// refreshes, strips and DVD-bar keys, and answers the screens, the key's origin and hold and the
// overlay's state from its fields.
#include <cstdint>
#include <ostream>
#include <vector>

#include "views/disc/mpeg_view_host.h"

struct DiscMessage {
    uint32_t id;
    uint32_t a;
    uint32_t b;
    bool operator==(const DiscMessage&) const = default;
};
inline std::ostream& operator<<(std::ostream& os, const DiscMessage& m) {
    return os << "{" << m.id << ", " << m.a << ", " << m.b << "}";
}

class FakeMpegViewHost : public MpegViewHost {
public:
    void ViewSendMessage(uint32_t id, uint32_t a, uint32_t b) override { messages.push_back({id, a, b}); }
    void TxBeep(uint8_t kind) override { beeps.push_back(kind); }
    void SetMiniWinRefresh(uint32_t kind) override { refreshes.push_back(kind); }
    uint8_t DefaultView() override { return defaultView; }
    uint8_t ViewID() override { return viewId; }
    uint8_t PrevDefaultView() override { return prevDefaultView; }
    BOOL IsNaviForground() override { return naviInFront; }
    uint8_t KeySource() override { return keySource; }
    uint16_t KeyRepeatCount() override { return repeatCount; }
    uint32_t KeyData() override { return keyData; }
    BOOL HasOverlay() override { return overlay; }
    BOOL IsMiniWinShown() override { return miniWinShown; }
    BOOL IsKeypadShown() override { return keypadShown; }
    // Keeps the code only and accepts every request, so a refusal has to come from the view before
    // this call and shows as an empty list.
    BOOL RequestInfoStrip(uint32_t code, uint32_t, uint32_t) override {
        strips.push_back(code);
        return 1;
    }
    void DvdBarKeyInput(uint32_t key) override { dvdKeys.push_back(key); }
    void ResetOsd() override { ++osdResets; }

    void Clear() {
        messages.clear();
        beeps.clear();
        refreshes.clear();
        strips.clear();
        dvdKeys.clear();
        osdResets = 0;
    }
    // Messages of one id.
    std::vector<DiscMessage> Of(uint32_t id) const {
        std::vector<DiscMessage> out;
        // The order of sending is kept, so the result can be compared with an ordered list.
        for (const DiscMessage& m : messages)
            if (m.id == id) out.push_back(m);
        return out;
    }

    std::vector<DiscMessage> messages;
    std::vector<uint8_t> beeps;
    std::vector<uint32_t> refreshes;
    std::vector<uint32_t> strips;
    std::vector<uint32_t> dvdKeys;
    int osdResets = 0;
    uint8_t defaultView = 1;
    uint8_t viewId = 1;
    uint8_t prevDefaultView = 0;
    BOOL naviInFront = 0;
    uint8_t keySource = 0;
    uint16_t repeatCount = 0;
    uint32_t keyData = 0;
    // Starts at 1 because the view gives no strip when this answer is 0, as ShowInfoStripRefusals
    // checks.
    BOOL overlay = 1;
    BOOL miniWinShown = 0;
    BOOL keypadShown = 0;
};
