#pragma once
// What the Bluetooth view asks of the rest of the program: layout messages, key beeps, the current and
// source screens, the UI manager's audio hand-over, the mini window, the overlay's Bluetooth icon, the
// navigation program and the upgrade view. BTViewHost is the program's own path; tests put a recording
// one in its place. What is not built yet answers as absent.
#include <cstdint>

#include "platform/os/types.h"

// The overlay's mini window, as far as the telephone goes (layer 5; kinds 9 and 17).
class BTMiniWin {
public:
    virtual void Show(uint32_t kind, uint32_t compact, uint32_t param, uint32_t force) = 0;
    virtual void CloseLayer(uint32_t layer, BOOL reshow) = 0;
    virtual void PushLayer(uint32_t layer) = 0;
    // The parameter the telephone layer shows, or -1 while it is not shown.
    virtual int32_t TelephoneParam() = 0;
    // The user dismissed the telephone pop-up; cleared once no call is left.
    virtual BOOL Dismissed() = 0;
    virtual void ClearDismissed() = 0;

protected:
    ~BTMiniWin() = default;
};

class BTViewHost {
public:
    BTViewHost() = default;
    BTViewHost(const BTViewHost&) = delete;
    BTViewHost& operator=(const BTViewHost&) = delete;
    virtual ~BTViewHost() = default;

    // UI::ViewSendMessage (id, a, b, 0).
    virtual void ViewSendMessage(uint32_t id, uint32_t a, uint32_t b);
    virtual void TxBeep(uint8_t kind);  // 0 normal, 1 error
    virtual void SetMiniWinRefresh(uint32_t kind);
    // UI::DefaultView, UI::ViewID, UI::ReturnViewID; 0 without a UI manager.
    virtual uint8_t DefaultView();
    virtual uint8_t ViewID();
    virtual uint8_t ReturnViewID();
    // UI::AudioOffProc: the current player pauses (1) or resumes (0).
    virtual void AudioOffProc(uint32_t ctrl);
    virtual uint32_t GetSourcePlayState(uint8_t source);
    virtual BOOL IsNaviForground();
    virtual BTMiniWin* MiniWin();  // null while there is none
    virtual void DrawBtIcon(BOOL present);
    virtual void SendNaviSetting(uint32_t item);
    virtual void OnBTUpgradeProgress(uint32_t a, uint32_t b);
};
