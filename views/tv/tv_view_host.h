#pragma once
// What the TV view asks of the rest of the program: messages to the layout, the mini window's refresh
// flag, whether navigation is in front or parking blocks the picture, and the current screen.
// TvViewHost is the program's own path (the UI manager); tests put a recording one in its place.
#include <cstdint>

#include "platform/os/types.h"

class TvViewHost {
public:
    TvViewHost() = default;
    TvViewHost(const TvViewHost&) = delete;
    TvViewHost& operator=(const TvViewHost&) = delete;
    virtual ~TvViewHost() = default;

    // UI::ViewSendMessage (id, a, b, 0).
    virtual void ViewSendMessage(uint32_t id, uint32_t a, uint32_t b);
    // UI::SetMiniWinRefresh (kind, 1).
    virtual void RefreshMiniWin(uint32_t kind);
    // UI::IsNaviForground.
    virtual bool NaviInFront();
    // VideoWindow::IsVideoBlockedByParking; false without a video window.
    virtual bool PictureBlocked();
    // UI::ViewID, 0 without a UI manager.
    virtual uint8_t CurrentView();
};
