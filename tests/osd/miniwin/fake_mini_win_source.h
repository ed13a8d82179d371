/*
 * Queries answer from public fields that a test fills in beforehand, while commands only append a
 * line to the journal and change no state. A test that expects a command to have consequences must
 * therefore set the resulting state itself. The refresh flags are the exception: the window clears
 * them in the same array the test reads.
 */
#pragma once
// A test fake of the mini window's sources: each kind's state is set by the test, and the commands,
// beeps and screen requests are journalled as lines.
#include <array>
#include <string>
#include <vector>

#include "osd/miniwin/mini_win_source.h"

class FakeMiniWinSource : public MiniWinSource {
public:
    MiniWinSourceState State(uint8_t kind) override {
        // Kinds 0 to 17 have an entry; a larger one, such as 200, gets a default state instead of
        // a read past the array.
        return kind < states.size() ? states[kind] : MiniWinSourceState{};
    }
    void SourceKey(uint8_t kind, uint32_t a, uint32_t b) override {
        // to_string widens the uint8_t to int, so kind 1 with a = 2 and b = 0 reads "key 1 2 0",
        // not a control character.
        Note("key " + std::to_string(kind) + " " + std::to_string(a) + " " + std::to_string(b));
    }
    bool DvbtDisplayOn() override { return dvbtDisplay; }
    void DvbtChannelStep(uint8_t up) override { Note("dvbt " + std::to_string(up)); }
    MiniWinCall Call() override { return call; }
    MiniWinGuidance Guidance() override { return guidance; }
    MiniWinVideoTap VideoTap() override { return tap; }
    void TxBeep(uint8_t kind) override { Note("beep " + std::to_string(kind)); }
    uint8_t ViewID() override { return viewId; }
    uint8_t DefaultView() override { return defaultView; }
    bool NaviOnTop() override { return naviOnTop; }
    void OpenUIView(uint8_t id) override { Note("open " + std::to_string(id)); }
    void ShowNaviView(uint32_t show, uint32_t keep) override {
        Note("navi " + std::to_string(show) + " " + std::to_string(keep));
    }
    void RequestInterruptView(uint32_t code, uint32_t keep) override {
        Note("interrupt " + std::to_string(code) + " " + std::to_string(keep));
    }
    uint32_t GetMiniWinRefresh(uint8_t kind) override { return kind < refresh.size() ? refresh[kind] : 0; }
    void ClearMiniWinRefresh(uint8_t kind) override {
        if (kind < refresh.size()) refresh[kind] = 0;
    }
    uint8_t Model() override { return model; }
    uint8_t SaleArea() override { return saleArea; }
    uint8_t TunerArea() override { return tunerArea; }
    void RestoreVideoRegisters() override {}

    // Swapping with an empty vector also clears the journal, so a result holds just the lines
    // written since the previous call.
    std::vector<std::string> Take() {
        std::vector<std::string> out;
        out.swap(journal);
        return out;
    }

    std::array<MiniWinSourceState, 18> states{};
    std::array<uint32_t, 18> refresh{};
    MiniWinCall call;
    MiniWinGuidance guidance;
    MiniWinVideoTap tap;
    bool dvbtDisplay = true;
    uint8_t viewId = 0;
    uint8_t defaultView = 0;
    bool naviOnTop = false;
    uint8_t model = 0;
    uint8_t saleArea = 0;
    uint8_t tunerArea = 0;
    std::vector<std::string> journal;

private:
    void Note(const std::string& line) { journal.push_back(line); }
};
