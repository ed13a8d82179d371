#pragma once
// Test fake of the upgrade view's host: records the layout messages and what the hand-over did to
// the font, the media control and the program.
#include <cstdint>
#include <vector>

#include "app/upgrade/upgrade_view.h"

struct UpgradeMessage {
    uint32_t id;
    uint32_t a;
    uint32_t b;
    bool operator==(const UpgradeMessage&) const = default;
};

class FakeUpgradeViewHost : public UpgradeViewHost {
public:
    void ViewSendMessage(uint32_t id, uint32_t a, uint32_t b) override { messages.push_back({id, a, b}); }
    bool RemoveProgramFont() override {
        if (!fontHeld) return false;
        fontHeld = false;
        return true;
    }
    void AddProgramFont() override { fontHeld = true; }
    void EndMediaControl() override { mediaControl = false; }
    void TakeMediaControl() override { mediaControl = true; }
    void PostQuit() override { ++quits; }

    std::vector<UpgradeMessage> messages;
    bool fontHeld = true;
    bool mediaControl = true;
    int quits = 0;
};
