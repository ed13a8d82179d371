#pragma once
// What the satellite-radio view asks of the rest of the program: messages to the layout, key beeps
// and the satellite mini window's refresh flag. SxmViewHost is the program's own path; tests put a
// recording one in its place.
#include <cstdint>

class SxmViewHost {
public:
    SxmViewHost() = default;
    SxmViewHost(const SxmViewHost&) = delete;
    SxmViewHost& operator=(const SxmViewHost&) = delete;
    virtual ~SxmViewHost() = default;

    // UI::ViewSendMessage (id, a, b, 0).
    virtual void ViewSendMessage(uint32_t id, uint32_t a, uint32_t b);
    // UI::TxBeep: 0 normal, 1 error.
    virtual void TxBeep(uint8_t kind);
    // The satellite kind of the mini-window refresh flag (UI::SetMiniWinRefresh (11, 1)).
    virtual void RefreshMiniWin();
};
