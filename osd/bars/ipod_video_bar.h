#pragma once
// CiPodVideoBar: the control bar over video from a docked iPod (OSD mode 6, VideoBarKind 3): a main
// bar, an options bar and a reduced simple-control bar. Its buttons act on the iPod client; which
// bar is up is kept in the owner's options and simple-control flags, and the touches follow them.
#include <cstdint>

#include "osd/page/draw_bar_page.h"

inline constexpr uint8_t kiPodBarMode = 6;
inline constexpr uint8_t kiPodBarKind = 3;

class CiPodData;

class CiPodVideoBar : public CDDrawBarPage {
public:
    static CiPodVideoBar* GetInstance();

    // The main bar.
    BOOL Show(int32_t, int32_t, int32_t) override;
    BOOL ShowOptions();
    BOOL ShowSimple();
    void OnTimer() override;
    void OnPenUp(uint32_t point) override;
    // A row of the bar that is up; phase 0 short press, 1 hold start, 2 release after a hold.
    BOOL DrawButton(uint32_t index, uint32_t state) override;
    BOOL DoButton(uint32_t index, uint32_t phase) override;
    void RefreshPlayButton();
    void RefreshRepeatButton();

    // The client the bar acts on (null: the library root's); tests put their own in place.
    static void UseClient(CiPodData* client);

private:
    enum class Bar : uint8_t { kMain, kOptions, kSimple };
    Bar xBar() const;
    void xDrawAll();
    void xDrawMain(uint32_t index, uint32_t state);
    void xDrawOptions(uint32_t index, uint32_t state);
    void xDrawSimple(uint32_t index, uint32_t state);
    void xDoOptions(uint32_t index);
    void xDoSimple(uint32_t index);
    void xHide();
    void xPlayPause();
    void xStep(bool next, uint32_t phase);
    // The strip, present and show that end every bar's drawing.
    void xFinish();
    static CiPodData* xClient();
};
