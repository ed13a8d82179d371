/*
 * Passes the Pandora view's requests on to the program's globals. These are read again on each
 * call; without the root or the UI manager the getters give null or 0 and the beep and refresh do
 * nothing.
 */
#include "views/pandora/pndr_view_host.h"

#include "app/ui/key_globals.h"
#include "app/ui/ui.h"
#include "protocol/system_data.h"

namespace {

constexpr uint32_t kMiniWinKindPandora = 8;

}  // namespace

CPndrData* PndrViewHost::Data() {
    return pSystemData ? pSystemData->m_pPndrData : nullptr;
}

uint8_t PndrViewHost::DefaultView() {
    return g_pUI ? g_pUI->DefaultView : 0;
}

uint8_t PndrViewHost::PrevDefaultView() {
    return g_pUI ? g_pUI->PrevDefaultView : 0;
}

uint16_t PndrViewHost::KeyRepeatCount() {
    return g_KeyRepeatCount;
}

void PndrViewHost::ViewSendMessage(uint32_t id, uint32_t a, uint32_t b) {
    UI::ViewSendMessage(id, a, b, 0);
}

void PndrViewHost::TxBeep(uint8_t kind) {
    if (g_pUI) g_pUI->TxBeep(kind);
}

void PndrViewHost::RefreshMiniWin() {
    if (g_pUI) g_pUI->SetMiniWinRefresh(kMiniWinKindPandora, 1);
}

// The "%s" keeps a percent sign in the text from being read as a format.
void PndrViewHost::Log(const char* text) {
    CSystemData::WriteLog("%s", text);
}

PndrViewHost& PndrViewHost::Program() {
    static PndrViewHost host;
    return host;
}
