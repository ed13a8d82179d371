#pragma once
// The base of every screen object. The UI manager creates one object per view, drives it only through
// these operations and destroys it at shutdown; a view overrides what it needs and keeps the defaults
// for the rest.
//
//   ViewEnter  the view becomes the one that plays the current source (before its screen opens)
//   OpenView   its screen has been opened by the layout
//   CloseView  its screen is being left (first step of a screen switch)
//   ViewExit   it stops playing the current source
//   UpdateView every 100 ms while it is the current screen or plays the current source
//   KeyHandle  a key the global handling did not take; non-zero when the view used it
//   AudioOffProc another audio takes over (ctrl 1: pause own playback) or gives it back (ctrl 0)
#include <cstdint>

#include "platform/os/types.h"

// Key code of the MCU's key report.
using KeyCode = uint8_t;

// How far a key press has come.
enum KeyState : uint8_t {
    kKeyPress = 1,
    kKeyRelease = 2,         // a short press, or the end of a hold
    kKeyHeldHalfSecond = 3,  // held 0.5 s
    kKeyHeldOneSecond = 4,   // held 1.0 s
    kKeyHeldTwoSeconds = 5,  // held 2.0 s, and again every 0.5 s after
};

class ViewBase {
public:
    ViewBase() = default;
    ViewBase(const ViewBase&) = delete;
    ViewBase& operator=(const ViewBase&) = delete;

    virtual void ViewEnter() {}
    virtual void OpenView() {}
    virtual void CloseView() {}
    virtual void ViewExit() {}
    virtual void UpdateView() {}
    // The UI manager's data poll (every 100 ms); views without source data of their own poll nothing.
    virtual void PollData() {}
    // Not used: the key falls back to the global handling.
    virtual BOOL KeyHandle(KeyCode /*key*/, KeyState /*state*/) { return 0; }
    virtual BOOL AudioOffProc(uint32_t /*ctrl*/) { return 1; }
    virtual ~ViewBase() = default;
};
