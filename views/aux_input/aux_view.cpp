/*
 * Tells the layout the signal state once on opening, then only when it changes while the default
 * view is the one shown.
 */
#include "views/aux_input/aux_view.h"

#include "app/ui/ui.h"
#include "protocol/system_data.h"

void AuxView::OpenView() {
    CSystemData::WriteLog("AuxView::OpenView.\n");
    m_byNoSignal = g_pUI && g_pUI->IsNoVideoSignal() ? 1 : 0;
    UI::ViewSendMessage(kMsgAuxNoSignal, m_byNoSignal, 0, 0);
}

void AuxView::UpdateView() {
    if (!g_pUI) return;
    const uint8_t noSignal = g_pUI->IsNoVideoSignal() ? 1 : 0;
    // A change seen while another view is shown is not stored, so it still differs and is reported
    // once the default view is back.
    if (noSignal == m_byNoSignal || g_pUI->ViewID != g_pUI->DefaultView) return;
    m_byNoSignal = noSignal;
    UI::ViewSendMessage(kMsgAuxNoSignal, m_byNoSignal, 0, 0);
}
