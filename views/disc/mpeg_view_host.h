#pragma once
// What the disc view asks of the rest of the program: messages to the layout, key beeps, the mini
// window's refresh flags, the screens shown, the origin and hold of the last key, and the overlay
// (mini window, keypad, information strip, DVD bar keypad). MpegViewHost is the program's own path
// (the UI manager and its overlay); tests put a recording one in its place.
#include <cstdint>

#include "platform/os/types.h"

class MpegViewHost {
public:
    MpegViewHost() = default;
    MpegViewHost(const MpegViewHost&) = delete;
    MpegViewHost& operator=(const MpegViewHost&) = delete;
    virtual ~MpegViewHost() = default;

    // UI::ViewSendMessage (id, a, b, 0).
    virtual void ViewSendMessage(uint32_t id, uint32_t a, uint32_t b);
    // UI::TxBeep: 0 normal, 1 error.
    virtual void TxBeep(uint8_t kind);
    // UI::SetMiniWinRefresh (kind, 1).
    virtual void SetMiniWinRefresh(uint32_t kind);
    // UI::DefaultView, UI::ViewID and UI::PrevDefaultView; 0 without a UI manager.
    virtual uint8_t DefaultView();
    virtual uint8_t ViewID();
    virtual uint8_t PrevDefaultView();
    // The navigation program is in front of the main window.
    virtual BOOL IsNaviForground();
    // g_byKeySource, g_KeyRepeatCount and g_dwKeyData of the last key.
    virtual uint8_t KeySource();
    virtual uint16_t KeyRepeatCount();
    virtual uint32_t KeyData();

    // The overlay manager of the video window: whether there is one, and what it shows.
    virtual BOOL HasOverlay();
    virtual BOOL IsMiniWinShown();
    virtual BOOL IsKeypadShown();
    // CDDrawControl::RequestInfoStrip (code, sub, mode); 0 without an overlay.
    virtual BOOL RequestInfoStrip(uint32_t code, uint32_t sub, uint32_t mode);
    // CDDrawControl::DvdBarKeyInput (key).
    virtual void DvdBarKeyInput(uint32_t key);
    // CDDrawControl::ResetOsd.
    virtual void ResetOsd();
};
