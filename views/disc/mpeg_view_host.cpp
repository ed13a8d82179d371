/*
 * Passes the disc view's requests on to the UI manager g_pUI, to its overlay, or to the globals
 * that describe the last key, and keeps no state of its own. Without a UI manager or an overlay a
 * query answers 0 and a command does nothing, so the view needs no such checks. The layout message
 * and the navigation test are static UI calls and do not look at g_pUI here.
 */
#include "views/disc/mpeg_view_host.h"

#include "app/ui/key_globals.h"
#include "app/ui/ui.h"
#include "osd/manager/draw_control.h"

namespace {

// Looked up anew for each request, so an overlay that appears or goes away between two calls is
// noticed; null when there is none.
CDDrawControl* Overlay() {
    return g_pUI ? g_pUI->OsdControl() : nullptr;
}

}  // namespace

void MpegViewHost::ViewSendMessage(uint32_t id, uint32_t a, uint32_t b) {
    UI::ViewSendMessage(id, a, b, 0);
}

void MpegViewHost::TxBeep(uint8_t kind) {
    if (g_pUI) g_pUI->TxBeep(kind);
}

void MpegViewHost::SetMiniWinRefresh(uint32_t kind) {
    if (g_pUI) g_pUI->SetMiniWinRefresh(kind, 1);
}

uint8_t MpegViewHost::DefaultView() {
    return g_pUI ? g_pUI->DefaultView : 0;
}

uint8_t MpegViewHost::ViewID() {
    return g_pUI ? g_pUI->ViewID : 0;
}

uint8_t MpegViewHost::PrevDefaultView() {
    return g_pUI ? g_pUI->PrevDefaultView : 0;
}

BOOL MpegViewHost::IsNaviForground() {
    return UI::IsNaviForground();
}

uint8_t MpegViewHost::KeySource() {
    return g_byKeySource;
}

uint16_t MpegViewHost::KeyRepeatCount() {
    return g_KeyRepeatCount;
}

uint32_t MpegViewHost::KeyData() {
    return g_dwKeyData;
}

BOOL MpegViewHost::HasOverlay() {
    return Overlay() != nullptr;
}

BOOL MpegViewHost::IsMiniWinShown() {
    CDDrawControl* osd = Overlay();
    return osd && osd->IsMiniWinShown();
}

BOOL MpegViewHost::IsKeypadShown() {
    CDDrawControl* osd = Overlay();
    return osd && osd->IsKeypadShown();
}

BOOL MpegViewHost::RequestInfoStrip(uint32_t code, uint32_t sub, uint32_t mode) {
    CDDrawControl* osd = Overlay();
    return osd ? osd->RequestInfoStrip(code, sub, mode) : 0;
}

void MpegViewHost::DvdBarKeyInput(uint32_t key) {
    if (CDDrawControl* osd = Overlay()) osd->DvdBarKeyInput(key);
}

void MpegViewHost::ResetOsd() {
    if (CDDrawControl* osd = Overlay()) osd->ResetOsd();
}
