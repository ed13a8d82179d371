/*
 * Takes the place of the program around the Bluetooth view: what the view sends is added to lists,
 * and what it asks is answered from public fields that a case sets beforehand. The host hands out
 * a mini window only when a case points miniWin at one, and the case remains its owner. The fake
 * window also remembers what was last shown, so the view's next question gets a matching answer.
 */
#pragma once
// Test fakes of what the Bluetooth view asks of the program: they record messages, beeps, mini-window
// refreshes, audio hand-overs and mini-window calls instead of passing them on.
#include <cstdint>
#include <ostream>
#include <vector>

#include "views/bt/bt_view_host.h"

struct BTMessage {
    uint32_t id;
    uint32_t a;
    uint32_t b;
    bool operator==(const BTMessage&) const = default;
};
inline std::ostream& operator<<(std::ostream& os, const BTMessage& m) {
    return os << "{" << m.id << ", " << m.a << ", " << m.b << "}";
}

class FakeBTMiniWin : public BTMiniWin {
public:
    void Show(uint32_t kind, uint32_t compact, uint32_t param, uint32_t) override {
        // The fourth argument is not recorded, so cases cannot check it.
        shows.push_back({kind, compact, param});
        // Kept so that TelephoneParam answers as if the window were open, which lets the view see
        // that its pop-up is already there.
        shown = static_cast<int32_t>(param);
    }
    // Closing is recorded but leaves shown as it is; a case that needs the window gone sets -1
    // itself.
    void CloseLayer(uint32_t layer, BOOL) override { closed.push_back(layer); }
    void PushLayer(uint32_t layer) override { pushed.push_back(layer); }
    int32_t TelephoneParam() override { return shown; }
    BOOL Dismissed() override { return dismissed; }
    void ClearDismissed() override { dismissed = 0; }

    std::vector<std::vector<uint32_t>> shows;  // {kind, layer, param}
    std::vector<uint32_t> closed;
    std::vector<uint32_t> pushed;
    int32_t shown = -1;
    BOOL dismissed = 0;
};

class FakeBTViewHost : public BTViewHost {
public:
    void ViewSendMessage(uint32_t id, uint32_t a, uint32_t b) override { messages.push_back({id, a, b}); }
    void TxBeep(uint8_t kind) override { beeps.push_back(kind); }
    void SetMiniWinRefresh(uint32_t kind) override { refreshes.push_back(kind); }
    uint8_t DefaultView() override { return defaultView; }
    uint8_t ViewID() override { return viewId; }
    uint8_t ReturnViewID() override { return returnViewId; }
    void AudioOffProc(uint32_t ctrl) override { audioOff.push_back(ctrl); }
    uint32_t GetSourcePlayState(uint8_t) override { return sourcePlayState; }
    BOOL IsNaviForground() override { return naviFront; }
    BTMiniWin* MiniWin() override { return miniWin; }
    void DrawBtIcon(BOOL present) override { icons.push_back(present); }
    void SendNaviSetting(uint32_t item) override { navi.push_back(item); }
    void OnBTUpgradeProgress(uint32_t a, uint32_t b) override { upgrade.push_back({a, b}); }

    // Empties the records and keeps the answers, such as viewId and miniWin, so it can be called
    // in the middle of a case.
    void Clear() {
        messages.clear();
        beeps.clear();
        refreshes.clear();
        audioOff.clear();
        icons.clear();
        navi.clear();
        upgrade.clear();
    }

    std::vector<BTMessage> messages;
    std::vector<uint8_t> beeps;
    std::vector<uint32_t> refreshes;
    std::vector<uint32_t> audioOff;
    std::vector<BOOL> icons;
    std::vector<uint32_t> navi;
    std::vector<std::vector<uint32_t>> upgrade;
    uint8_t defaultView = 15;
    // Starts on the telephone view, where an incoming call raises no pop-up while polling; pop-up
    // cases choose another view.
    uint8_t viewId = 15;
    uint8_t returnViewId = 0;
    uint32_t sourcePlayState = 0;
    BOOL naviFront = 0;
    BTMiniWin* miniWin = nullptr;
};
