#pragma once
// What the tuner view asks of the rest of the program: messages to the layout, key beeps, the mini
// window's refresh flag and layers, the current source and the video window's RDS-icon flag.
// RadioViewHost is the program's own path (the UI manager); tests put a recording one in its place.
#include <cstdint>

#include "platform/os/types.h"

// The overlay's mini window, as far as the tuner's announcements go.
class RadioMiniWin {
public:
    virtual void Show(uint32_t kind, uint32_t compact, uint32_t param, uint32_t force) = 0;
    virtual void CloseLayer(uint32_t layer, BOOL reshow) = 0;
    // The window's current compact state is the announcement layer (kind 16, parameter 0 or 1).
    virtual BOOL ShowsTunerAnnouncement() = 0;

protected:
    ~RadioMiniWin() = default;
};

class RadioViewHost {
public:
    RadioViewHost() = default;
    RadioViewHost(const RadioViewHost&) = delete;
    RadioViewHost& operator=(const RadioViewHost&) = delete;
    virtual ~RadioViewHost() = default;

    // UI::ViewSendMessage (id, a, b, 0).
    virtual void ViewSendMessage(uint32_t id, uint32_t a, uint32_t b);
    // UI::TxBeep: 0 normal, 1 error.
    virtual void TxBeep(uint8_t kind);
    // The tuner's mini-window refresh flag (UI::SetMiniWinRefresh (1, 1)).
    virtual void RefreshMiniWin();
    // UI::DefaultView, 0 without a UI manager.
    virtual uint8_t DefaultView();
    // The mini window and the RDS-icon flag live in the overlay; null while there is none.
    virtual RadioMiniWin* MiniWin();
    virtual BOOL* RdsIconsChangedFlag();
};
