#pragma once
// CDDrawPage: the base of every overlay page (the control bars and the mini window). The manager
// calls the page of the current mode through these operations; each page overrides the ones it has.
// The base bodies are what a page without the operation answers.
#include <cstdint>

#include "platform/os/types.h"

class CDDrawControl;

class CDDrawPage {
public:
    CDDrawPage();
    virtual ~CDDrawPage() = default;
    CDDrawPage(const CDDrawPage&) = delete;
    CDDrawPage& operator=(const CDDrawPage&) = delete;

    // Draws the page and shows the overlay; the arguments are not used by any page.
    virtual BOOL Show(int32_t, int32_t, int32_t) { return 1; }
    virtual void OnTimer() {}
    virtual void Poll() {}
    // point: x | y << 16.
    virtual void OnTouch(uint32_t /*point*/) {}
    virtual void OnPenUp(uint32_t /*point*/) {}
    virtual void OnPenDown(uint32_t /*point*/) {}
    virtual BOOL DrawButton(uint32_t /*index*/, uint32_t /*state*/) { return 1; }
    virtual BOOL DoButton(uint32_t /*index*/) { return 1; }
    virtual BOOL Reserved() { return 1; }

protected:
    CDDrawControl* owner;
};
