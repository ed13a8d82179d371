/*
 * Turns hardware keys and audio changes into Pandora key commands, and reports the Pandora state
 * when the view opens. The host object supplies the data, the messages, the log and the beep,
 * while notices from the data object go straight to the UI through a static callback. Key presses
 * and AudioOffProc both end in SendKey, which sends nothing until the data reports ready.
 */
#include "views/pandora/pndr_view.h"

#include "app/ui/ui.h"
#include "protocol/pandora/pndr_data.h"

namespace {

constexpr uint8_t kKeyPlay = 17;
constexpr uint8_t kKeySkip = 20;
constexpr uint8_t kKeyThumbUp = 22;
constexpr uint8_t kKeyThumbDown = 23;
constexpr uint8_t kKeyHoldable = 49;

// Hardware keys taken on release, and the Pandora key each sends.
struct KeyRow {
    uint8_t key;
    uint8_t pandoraKey;
};
constexpr KeyRow kReleaseKeys[] = {
    {kKeyPlay, 1},
    {kKeySkip, 3},
    {kKeyThumbUp, 4},
    {kKeyThumbDown, 5},
};
constexpr uint8_t kHoldKey = 7;
constexpr uint8_t kTapKey = 8;

}  // namespace

// A null host selects the program's own one.
PndrView::PndrView(PndrViewHost* host) : m_pHost(host ? host : &PndrViewHost::Program()) {
    if (CPndrData* data = Data()) data->m_pfnUINotify = &PndrView::ViewSendMessageCallback;
}

void PndrView::ViewSendMessageCallback(uint32_t message, uint32_t wParam, intptr_t lParam) {
    UI::ViewSendMessage(message, wParam, static_cast<uint32_t>(lParam), 0);
}

CPndrData* PndrView::Data() const {
    return m_pHost->Data();
}

void PndrView::OpenView() {
    m_pHost->Log("PndrView::OpenView() \n");
    CPndrData* data = Data();
    if (!data) return;
    const uint8_t state = data->GetPndrUIState();
    // In this state the data object is told that the source is entered, and no state notice is
    // sent from here.
    if (state == kPndrStateEntered) {
        data->OnEnterPndrSource();
        return;
    }
    if (m_pHost->PrevDefaultView() == kViewDisplayOff) AudioOffProc(0);
    // Only the two list states carry the station order; the others send 0.
    const bool withOrder = state == kPndrStateStationList || state == kPndrStateWaitList;
    m_pHost->ViewSendMessage(kPndrNoticeUIState, state, withOrder ? data->GetStationOrder() : 0);
}

void PndrView::ViewExit() {
    m_pHost->Log("PndrView::ViewExit() \n");
    if (CPndrData* data = Data()) data->OnExitPndrSource(m_pHost->DefaultView());
}

void PndrView::UpdateView() {
    CPndrData* data = Data();
    if (!data || m_pHost->DefaultView() != kPndrViewId || !data->GetPndrStatusFlag(kPndrFlagNewData)) return;
    // Cleared before the refresh, so data marked new while it runs is kept for the next call.
    data->SetPndrStatusFlag(kPndrFlagNewData, false);
    m_pHost->RefreshMiniWin();
}

BOOL PndrView::KeyHandle(KeyCode key, KeyState state) {
    if (key == kKeyHoldable) {
        // Only the first hold report sends the key; later repeats have a higher count.
        if (state == kKeyHeldHalfSecond && m_pHost->KeyRepeatCount() == 1) SendKey(kHoldKey, 0);
        // The release after a hold has a count; the hold already sent its key.
        if (state == kKeyRelease && m_pHost->KeyRepeatCount() == 0) SendKey(kTapKey, 0);
        return 1;
    }
    if (state != kKeyRelease) return 1;
    for (const KeyRow& row : kReleaseKeys)
        if (row.key == key) SendKey(row.pandoraKey, 0);
    return 1;
}

// Acts only on a matching play status: 1 sends key 2 when the status is 1, and 0 sends key 1 when
// it is 2. Repeated calls in any other status send nothing.
BOOL PndrView::AudioOffProc(uint32_t ctrl) {
    CPndrData* data = Data();
    if (!data) return 0;
    const uint8_t status = data->GetPlayStatus();
    if (ctrl == 1 && status == 1) SendKey(2, 0);
    if (ctrl == 0 && status == 2) SendKey(1, 0);
    return 0;
}

BOOL PndrView::SendKey(uint32_t key, uint32_t value) {
    CPndrData* data = Data();
    if (!data || !data->GetPndrStatusFlag(kPndrFlagReady)) return 0;
    // The limit is checked before the cast to 8 bits, which would turn 257 into 1. A key out of
    // range or refused by the data beeps; one sent before ready fails silently.
    if (key < kPndrKeyLimit && data->OnPndrKeyControl(static_cast<uint8_t>(key), value)) return 1;
    m_pHost->TxBeep(1);
    return 0;
}
