#pragma once
// What the Pandora view asks of the rest of the program: the Pandora client, the UI manager's
// screens, the key hold count, messages to the layout, key beeps, the Pandora mini window's refresh
// flag and the log. PndrViewHost is the program's own path; tests put a recording one in its place.
#include <cstdint>

class CPndrData;

class PndrViewHost {
public:
    PndrViewHost() = default;
    PndrViewHost(const PndrViewHost&) = delete;
    PndrViewHost& operator=(const PndrViewHost&) = delete;
    virtual ~PndrViewHost() = default;

    // The root's Pandora client; null without a root.
    virtual CPndrData* Data();
    virtual uint8_t DefaultView();
    virtual uint8_t PrevDefaultView();
    virtual uint16_t KeyRepeatCount();
    // UI::ViewSendMessage (id, a, b, 0).
    virtual void ViewSendMessage(uint32_t id, uint32_t a, uint32_t b);
    // UI::TxBeep: 0 normal, 1 error.
    virtual void TxBeep(uint8_t kind);
    // UI::SetMiniWinRefresh (8, 1).
    virtual void RefreshMiniWin();
    virtual void Log(const char* text);

    // The one that goes through the program.
    static PndrViewHost& Program();
};
