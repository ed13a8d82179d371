#pragma once
// What the HD Radio view asks of the rest of the program: messages to the layout, key beeps, the HD
// Radio mini window's refresh flag and a song tag copied to the docked player. HdRadioViewHost is
// the program's own path; tests put a recording one in its place.
#include <cstdint>

class HdRadioViewHost {
public:
    HdRadioViewHost() = default;
    HdRadioViewHost(const HdRadioViewHost&) = delete;
    HdRadioViewHost& operator=(const HdRadioViewHost&) = delete;
    virtual ~HdRadioViewHost() = default;

    // UI::ViewSendMessage (id, a, b, 0).
    virtual void ViewSendMessage(uint32_t id, uint32_t a, uint32_t b);
    // UI::TxBeep: 0 normal, 1 error.
    virtual void TxBeep(uint8_t kind);
    // The HD Radio kind of the mini-window refresh flag (UI::SetMiniWinRefresh (6, 1)).
    virtual void RefreshMiniWin();
    // The docking client stores the library's current song tag on the docked player.
    virtual void StoreTagOnPlayer();
};
