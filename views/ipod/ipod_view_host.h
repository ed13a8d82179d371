#pragma once
// What the iPod view asks of the rest of the program: messages and beeps, the overlay's strip and
// iPod buttons, the video window, the mini window's refresh and the UI manager's and MCU's state.
// iPodViewHost is the program's own path; tests put a recording one in its place.
#include <cstdint>

class iPodViewHost {
public:
    iPodViewHost() = default;
    iPodViewHost(const iPodViewHost&) = delete;
    iPodViewHost& operator=(const iPodViewHost&) = delete;
    virtual ~iPodViewHost() = default;

    // UI::ViewSendMessage (id, a, b, 0).
    virtual void ViewSendMessage(uint32_t id, uint32_t a, uint32_t b);
    // UI::TxBeep: 0 normal, 1 error.
    virtual void TxBeep(uint8_t kind);
    // The overlay's information strip for an action (RequestInfoStrip (code, sub, 1)).
    virtual void RequestInfoStrip(uint32_t code, uint32_t sub);
    // The overlay's iPod play and repeat buttons and play time, when the video window has an overlay.
    virtual void RefreshPlayButton();
    virtual void RefreshRepeatButton();
    virtual void RefreshPlayTime();
    // VideoWindow::StopVideo.
    virtual void StopVideo();
    // The iPod kind of the mini-window refresh flag (UI::SetMiniWinRefresh (3, 1)).
    virtual void RefreshMiniWin();

    // The UI manager's screens.
    virtual uint8_t ViewID();
    virtual uint8_t DefaultView();
    virtual uint8_t PrevDefaultView();
    // SYSTEM_SETTINGS as the MCU reports it.
    virtual uint32_t DeviceStatus();
    virtual uint32_t SysStatus();
    virtual uint8_t FrontSource();
    virtual bool Parking();
    virtual bool TelephoneAudio();
};
