#pragma once
// What the DAB view asks of the rest of the program: messages to the layout, key beeps, the mini
// window's refresh flag and its announcement layer, the current source and the tuner's TA setting.
// DabViewHost is the program's own path (the UI manager); tests put a recording one in its place.
#include <cstdint>

#include "platform/os/types.h"

// The overlay's mini window, as far as the DAB announcements go.
class DabMiniWin {
public:
    virtual void Show(uint32_t kind, uint32_t compact, uint32_t param, uint32_t force) = 0;
    virtual void CloseLayer(uint32_t layer, BOOL reshow) = 0;
    // The window's current compact state is the DAB announcement layer (kind 16, parameter 2 or 3).
    virtual BOOL ShowsDabAnnouncement() = 0;

protected:
    ~DabMiniWin() = default;
};

class DabViewHost {
public:
    DabViewHost() = default;
    DabViewHost(const DabViewHost&) = delete;
    DabViewHost& operator=(const DabViewHost&) = delete;
    virtual ~DabViewHost() = default;

    // UI::ViewSendMessage (id, a, b, 0).
    virtual void ViewSendMessage(uint32_t id, uint32_t a, uint32_t b);
    // UI::TxBeep: 0 normal, 1 error.
    virtual void TxBeep(uint8_t kind);
    // The DAB kind of the mini-window refresh flag (UI::SetMiniWinRefresh (7, 1)).
    virtual void RefreshMiniWin();
    // UI::DefaultView, 0 without a UI manager.
    virtual uint8_t DefaultView();
    // The mini window lives in the overlay; null while there is none.
    virtual DabMiniWin* MiniWin();
    // The tuner's TA setting (bit 3 of the RDS options).
    virtual bool TunerTaSetting();
};
