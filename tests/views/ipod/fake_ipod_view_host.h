/*
 * Sits between the iPod view and the program so that a test can steer one side and inspect the
 * other. The view's questions are answered from plain fields that a test sets beforehand, and its
 * requests go into three logs: messages, beeps and named calls. Order is kept within a log but not
 * between them.
 */
#pragma once
// A host for the iPod view that records what the view sends and answers the screen and MCU state
// a test sets.
#include <cstdint>
#include <string>
#include <vector>

#include "views/ipod/ipod_view_host.h"

struct FakeiPodViewHost : iPodViewHost {
    struct Message {
        uint32_t id, a, b;
        bool operator==(const Message&) const = default;
    };
    std::vector<Message> messages;
    std::vector<uint8_t> beeps;
    std::vector<std::string> calls;
    // With these defaults the iPod view counts as the one on screen, so its update runs without
    // further set-up.
    uint8_t viewId = 16, defaultView = 16, prevDefaultView = 0, front = 16;
    uint32_t deviceStatus = 0, sysStatus = 0;
    bool parking = false, telephone = false;

    void ViewSendMessage(uint32_t id, uint32_t a, uint32_t b) override { messages.push_back({id, a, b}); }
    void TxBeep(uint8_t kind) override { beeps.push_back(kind); }
    void RequestInfoStrip(uint32_t code, uint32_t sub) override {
        // The numbers are part of the text, so a search must give them too, as in "strip 9 0".
        calls.push_back("strip " + std::to_string(code) + " " + std::to_string(sub));
    }
    void RefreshPlayButton() override { calls.push_back("play button"); }
    void RefreshRepeatButton() override { calls.push_back("repeat button"); }
    void RefreshPlayTime() override { calls.push_back("play time"); }
    void StopVideo() override { calls.push_back("stop video"); }
    void RefreshMiniWin() override { calls.push_back("mini window"); }
    uint8_t ViewID() override { return viewId; }
    uint8_t DefaultView() override { return defaultView; }
    uint8_t PrevDefaultView() override { return prevDefaultView; }
    uint32_t DeviceStatus() override { return deviceStatus; }
    uint32_t SysStatus() override { return sysStatus; }
    uint8_t FrontSource() override { return front; }
    bool Parking() override { return parking; }
    bool TelephoneAudio() override { return telephone; }

    // Empties the logs but keeps the answers a test has set.
    void Clear() {
        messages.clear();
        beeps.clear();
        calls.clear();
    }
    // Matches the whole text, not a beginning.
    size_t Count(const std::string& call) const {
        size_t n = 0;
        for (const auto& c : calls) n += c == call;
        return n;
    }
};
