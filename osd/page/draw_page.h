#pragma once
// CDDrawPage: the base of every overlay page (the control bars and the mini window). The manager
// calls the page of the current mode through these operations; each page overrides the ones it has.
// The base bodies are what a page without the operation answers.
//
// Ownership: a page is a single object made by its class's GetInstance (PageInstance below) and lives
// until the program ends or the manager that last dispatched to it is destroyed; DestroyPage frees
// only such objects and clears their instance pointer, so a later GetInstance makes a new one. Pages
// that a test builds itself are never freed by the manager.
#include <cstdint>
#include <new>

#include "platform/os/types.h"

class CDDrawControl;

class CDDrawPage {
public:
    CDDrawPage() = default;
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
    // phase is 0 for every page but the iPod bar.
    virtual BOOL DoButton(uint32_t /*index*/, uint32_t /*phase*/) { return 1; }
    virtual BOOL Reserved() { return 1; }

    // TRUE when the manager exists and has its OSD overlay.
    BOOL HasOverlay();
    // Erases the drawing surface (below the mini window while it is shown); FALSE without manager.
    BOOL ClearPage();
    // Makes this page current: kind, mode (written only when it differs) and sub-bar in the manager.
    BOOL EnterPage(uint8_t kind, uint8_t mode, uint8_t subBar);

    // Frees page when a GetInstance made it (clearing its instance pointer); others are left alone.
    static void DestroyPage(CDDrawPage* page);

protected:
    // The manager as it is now: never cached, since the video window may make a new one; never made
    // here either.
    CDDrawControl* Owner() const;

    // Registers the single object of a class and the slot that holds it.
    static void xRegisterInstance(CDDrawPage* page, CDDrawPage** slot);
    template <class T>
    friend T* PageInstance();
};

// The single object of page class T, made with new on first use.
template <class T>
T* PageInstance() {
    static CDDrawPage* s_instance = nullptr;
    if (!s_instance) {
        T* page = new (std::nothrow) T;
        if (page) CDDrawPage::xRegisterInstance(page, &s_instance);
    }
    return static_cast<T*>(s_instance);
}
