// UI manager: touches on the main window. They go to the video window's overlay while it is shown
// and, while the disc decoder takes touch positions, to the MPEG decoder as well.
#include "app/ui/key_globals.h"
#include "app/ui/ui.h"
#include "app/ui/ui_status.h"
#include "osd/manager/draw_control.h"
#include "protocol/mcu/protocol.h"
#include "protocol/system_data.h"
#include "views/video/video_window.h"

using namespace ui_status;

namespace {

// The range is inclusive and takes in id 2, which the screen table maps to the Media view, so
// touches on that screen are treated like those on 1, 3 and 4.
bool IsDiscScreen(uint8_t id) {
    return id >= 1 && id <= 4;
}

// A mouse message to the overlay; its answer -1 hides the OSD as the video window's HideOsd(0) does:
// both countdowns cleared, then CloseOsd.
// The video window hands touches to the overlay (and hides it when the overlay lets one go).
void ForwardToOsd(UI& ui, uint32_t message, platform::win::WParam wParam, platform::win::LParam lParam) {
    if (ui.m_pVideoWindow) ui.m_pVideoWindow->ForwardTouch(message, wParam, lParam);
}

bool VideoShown(const UI& ui) {
    return ui.m_pVideoWindow && !ui.m_pVideoWindow->IsVideoOff();
}

// A null control, a hidden overlay or a mode outside the list gives false, so callers can pass
// OsdControl() unchecked.
bool OsdShownIn(CDDrawControl* osd, std::initializer_list<uint8_t> modes) {
    if (!osd || !osd->IsOverlayShown()) return false;
    for (uint8_t mode : modes)
        if (osd->GetOsdMode() == mode) return true;
    return false;
}

}  // namespace

// Either the status bits or a video window that is not off is enough. ShowVolume relies on this to
// choose between the OSD volume bar and the layout's volume screen.
BOOL UI::IsOverlayMode() {
    return Read([](const SYSTEM_SETTINGS& s) {
               return (s.dwSysStatus & (kSysVideoPlaying | kSysNaviOnTop)) != 0;
           }) ||
           VideoShown(*this);
}

BOOL UI::TouchButtonDownProc(uint32_t message, platform::win::WParam wParam, platform::win::LParam lParam) {
    CSystemData::WriteLog("<TouchButtonDownProc()> Enter ++++++++++++ \r\n");
    if (m_pVideoWindow && m_pVideoWindow->IsOsdShown()) ForwardToOsd(*this, message, wParam, lParam);
    CProtocol* protocol = RootProtocol();
    // The last argument is 1 for a press or a move and 0 for a release; lParam goes on unchanged
    // as the position.
    if (protocol && (SysStatus() & kSysDecoderTouch))
        protocol->RepMpegTsPos(static_cast<uint32_t>(lParam), 1);
    // Remembers that the press began over video, so the matching release takes the video branch of
    // TouchButtonUpProc.
    if (VideoShown(*this)) TouchInVideo = 1;
    return 1;
}

BOOL UI::TouchButtonUpProc(uint32_t message, platform::win::WParam wParam, platform::win::LParam lParam) {
    CSystemData::WriteLog("<TouchButtonUpProc()> Enter ---------- \r\n");
    if (VideoShown(*this) && TouchInVideo) {
        TouchInVideo = 0;
        const bool overlayShown = m_pVideoWindow->IsOsdShown();
        const bool keypadShown = m_pVideoWindow->IsKeypadShown();
        CProtocol* protocol = RootProtocol();
        const bool decoderTouch = protocol && (SysStatus() & kSysDecoderTouch);
        if (overlayShown) {
            // While the keypad is open the release belongs to the overlay alone, so the decoder is
            // not told.
            if (IsDiscScreen(ViewID) && !keypadShown && decoderTouch)
                protocol->RepMpegTsPos(static_cast<uint32_t>(lParam), 0);
            ForwardToOsd(*this, message, wParam, lParam);
        } else if (IsDiscScreen(ViewID)) {
            if (decoderTouch) protocol->RepMpegTsPos(static_cast<uint32_t>(lParam), 0);
            ForwardToOsd(*this, message, wParam, lParam);
        } else if (ViewID == 8 || ViewID == 16) {
            ForwardToOsd(*this, message, wParam, lParam);
        }
    } else {
        // Reached when video is off or the press began outside it; only OSD modes 3, 14 and 16
        // still get the release.
        if (CDDrawControl* osd = OsdControl(); OsdShownIn(osd, {3, 14, 16}))
            ForwardToOsd(*this, message, wParam, lParam);
    }
    // With a delay of 0 the idle count is left alone.
    if (Read([](const SYSTEM_SETTINGS& s) { return s.byScreenOffDelay; }) != 0) g_byIdleTicks = 0;
    return 1;
}

BOOL UI::TouchMoveProc(uint32_t message, platform::win::WParam wParam, platform::win::LParam lParam) {
    if (VideoShown(*this) && (SysStatus() & kSysOsdState)) {
        if (m_pVideoWindow->IsOsdShown()) ForwardToOsd(*this, message, wParam, lParam);
        const uint8_t media = DiscMediaType();
        CDDrawControl* osd = OsdControl();
        CProtocol* protocol = RootProtocol();
        // On screen 3 with media type 2 and no keypad the move is reported; with type 3, or on
        // screen 8, it is not.
        if (protocol && IsDiscScreen(ViewID) && !(osd && osd->IsKeypadShown()) && media != 1 && media != 3 &&
            media != 5)
            protocol->RepMpegTsPos(static_cast<uint32_t>(lParam), 1);
    }
    const uint32_t sys = SysStatus();
    // With the monitor already on, a move leaves the idle count as it is; only the release
    // restarts it.
    if ((sys & kSysMonitorOn) || (sys & kSysWaitPowerOff) || ViewID == kViewHome) return 1;
    g_byIdleTicks = 0;
    if (m_pVideoWindow) m_pVideoWindow->SwitchMonitor(1);
    return 1;
}
