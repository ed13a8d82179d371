/*
 * Carries the TV view's requests to the UI manager and its video window, answering false or 0, or
 * doing nothing, where its own checks find them missing.
 */
#include "views/tv/tv_view_host.h"

#include "app/ui/ui.h"
#include "views/video/video_window.h"

void TvViewHost::ViewSendMessage(uint32_t id, uint32_t a, uint32_t b) {
    UI::ViewSendMessage(id, a, b, 0);
}

void TvViewHost::RefreshMiniWin(uint32_t kind) {
    if (g_pUI) g_pUI->SetMiniWinRefresh(kind, 1);
}

bool TvViewHost::NaviInFront() {
    return UI::IsNaviForground() != 0;
}

bool TvViewHost::PictureBlocked() {
    return g_pUI && g_pUI->m_pVideoWindow && g_pUI->m_pVideoWindow->IsVideoBlockedByParking();
}

uint8_t TvViewHost::CurrentView() {
    return g_pUI ? g_pUI->ViewID : 0;
}
