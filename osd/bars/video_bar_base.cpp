/*
 * Gathers what video bars share: keys for the disc view, hold-to-wind logic, drawing helpers, tick
 * checks and the keypad register calls. During a hold xHoldSeek notes the row and the table it
 * belongs to, and OnPenUp uses that note to end the winding when the pen lifts somewhere else.
 * m_dwHoldCount runs across ticks and goes back to 0 on release or once the decoder is seeking.
 */
#include "osd/bars/video_bar_base.h"

#include "app/ui/ui.h"
#include "app/ui/ui_status.h"
#include "osd/manager/draw_control.h"
#include "protocol/system_data.h"
#include "protocol/video/tw_ctrl.h"
#include "views/disc/mpeg_view.h"

namespace {

constexpr uint32_t kTouchReleased = 2;
constexpr uint32_t kTouchHeld = 3;  // held 2000 ms
constexpr uint16_t kSubStateSeeking = 4;
constexpr uint8_t kKeyPlayPause = 17;
constexpr uint8_t kKeyNext = 20;
constexpr uint8_t kKeyPrevious = 21;
constexpr uint8_t kKeyForward = 22;
constexpr uint8_t kKeyBackward = 23;
// Each step raises the decoder's winding speed by one.
constexpr uint32_t kStepCounts[] = {5, 35, 65, 95};
constexpr uint32_t kValueFont = 3;
constexpr uint32_t kAlignCentre = 0;

bool IsStepCount(uint32_t count) {
    for (uint32_t c : kStepCounts)
        if (c == count) return true;
    return false;
}

}  // namespace

MpegView* CVideoBarBase::Disc() {
    return g_pUI ? g_pUI->MpegObject() : nullptr;
}

void CVideoBarBase::Key(uint8_t code) {
    if (MpegView* disc = Disc()) disc->KeyHandle(code, kKeyRelease);
}

void CVideoBarBase::OnPenUp(uint32_t point) {
    CDDrawControl* owner = Owner();
    // The note is copied and cleared first, so whichever path follows, it can't be applied to a
    // later touch.
    const uint8_t seek = m_bySeekRow;
    const bool seekTable = m_pSeekTable == m_pButtons;
    m_bySeekRow = kNoButton;
    m_pSeekTable = nullptr;
    // The table must still be the one the hold began on, or the row number would name another
    // button. With no hold noted, kNoButton fails the range test. A lift on the held row itself
    // goes to the base class.
    if (owner && seekTable && seek < m_byButtonCount && owner->m_dwRepeat && xHitRow(point, false) != seek) {
        // Lifted off the held button: without its release the decoder would keep winding.
        if (g_pUI) g_pUI->TxBeep(0);
        xDrawRow(seek, kButtonNormal);
        owner->Present(0);
        DoButton(seek, 0);
        m_byPressed = kNoButton;
        return;
    }
    CDDrawBarPage::OnPenUp(point);
}

// Needs calling on each tick of the hold and once for the release; the owner's touch state decides
// which half runs.
void CVideoBarBase::xHoldSeek(uint8_t row, bool forward, uint8_t kind) {
    CDDrawControl* owner = Owner();
    if (!owner) return;
    if (owner->m_dwTouchState == kTouchReleased) {
        // Nonzero means the button was held, so the release ends the winding instead of changing
        // track.
        if (owner->m_dwRepeat) {
            Key(kKeyPlayPause);  // back to normal play
            owner->SetHoldSeek(0);
        } else {
            Key(forward ? kKeyNext : kKeyPrevious);
        }
        m_dwHoldCount = 0;
        m_bySeekRow = kNoButton;
        m_pSeekTable = nullptr;
    } else if (owner->m_dwTouchState == kTouchHeld) {
        m_bySeekRow = row;
        m_pSeekTable = m_pButtons;
        MpegView* disc = Disc();
        if (owner->IsHoldSeek()) {
            m_dwHoldCount = 0;
        } else if (disc && (disc->GetPlayState() & 0xFFFF) == kSubStateSeeking) {
            owner->SetHoldSeek(1);
        } else {
            ++m_dwHoldCount;
            if (IsStepCount(m_dwHoldCount)) Key(forward ? kKeyForward : kKeyBackward);
        }
        owner->RefreshPlayTimePanel(kind);
    }
}

void CVideoBarBase::xHide() {
    CDDrawControl* owner = Owner();
    if (!owner || !owner->IsOverlayShown()) return;
    if (owner->IsMiniWinShown()) {
        owner->ClearBelowMiniWin(1);
    } else {
        owner->CloseOsd();
    }
}

// A bitmap id of 0 means the row has no picture. addState is false for a row whose picture doesn't
// change with its state, and row 0 ignores the state anyway.
void CVideoBarBase::xDrawRowBitmap(uint8_t index, uint32_t bitmap, uint32_t state, bool addState) {
    CDDrawControl* owner = Owner();
    if (!owner || !m_pButtons || index >= m_byButtonCount || bitmap == 0) return;
    const OsdLabelButton& row = m_pButtons[index];
    const uint32_t id = bitmap + (index == 0 || !addState ? 0 : state);
    owner->DrawBitmapById(id, row.left, row.top, -1, -1, 0);
}

void CVideoBarBase::xDrawLabel(uint8_t index, uint32_t font, uint32_t colour) {
    CDDrawControl* owner = Owner();
    if (!owner || !m_pButtons || index >= m_byButtonCount || !m_pButtons[index].labelTextId) return;
    owner->DrawTextItem(m_pButtons, index, font, colour);
}

// Row 0 comes first so that the background lies under the buttons.
void CVideoBarBase::xDrawAll() {
    for (uint8_t i = 0; i < m_byButtonCount; ++i)
        DrawButton(i, m_pButtons[i].enabled ? kButtonNormal : kButtonDisabled);
}

void CVideoBarBase::xPresentAndShow() {
    if (CDDrawControl* owner = Owner()) {
        owner->Present(0);
        owner->ShowOverlay(1);
    }
}

// The text id is 0 because the string itself is handed over.
void CVideoBarBase::xDrawValue(const std::u16string& text, int32_t left, int32_t top, int32_t right,
                               int32_t bottom, uint32_t colour) {
    if (CDDrawControl* owner = Owner())
        owner->DrawTextById(0, left, top, right, bottom, kValueFont, colour, 1, text.c_str(), kAlignCentre);
}

// An otherView of 0 means that only view is accepted, so a current view of 0 can't match by way of
// the empty second slot.
bool CVideoBarBase::xTickAllowed(uint8_t view, uint8_t otherView) const {
    const CDDrawControl* owner = Owner();
    if (!owner || !owner->IsOverlayShown() || !g_pUI || !m_pButtons) return false;
    const uint8_t current = g_pUI->ViewID;
    if (current != view && (otherView == 0 || current != otherView)) return false;
    return !UI::IsNaviForground();
}

// Reads and clears in one step, so each raised flag is reported to one caller once.
bool CVideoBarBase::xTakeFlag(MpegView* disc, uint8_t flag) {
    if (!disc || !disc->GetVideoFlag(flag)) return false;
    disc->SetVideoFlag(flag, 0);
    return true;
}

uint8_t CVideoBarBase::xWideBit() {
    return static_cast<uint8_t>(ui_status::Read([](const SYSTEM_SETTINGS& s) { return s.dwVideoOptions; }) &
                                1u);
}

void CVideoBarBase::xWriteKeypadRegisters() {
    // The wide-screen bit is read before the processor's lock is taken: never inside each other.
    const uint8_t wide = xWideBit();
    if (CTWCtrl* tw = pSystemData ? pSystemData->m_pTWCtrl : nullptr) tw->xWriteRegisters(wide);
}

void CVideoBarBase::xRestoreKeypadRegisters() {
    const uint8_t wide = xWideBit();
    CTWCtrl* tw = pSystemData ? pSystemData->m_pTWCtrl : nullptr;
    // Registers are restored only in keypad mode. The wide-screen bit is again read before the
    // processor is called, as in xWriteKeypadRegisters.
    if (tw && tw->ChecKeypadMode()) tw->xRestoreRegisters(wide);
}

// Both codes must match, module 2 and area 4; without system data the answer is false.
bool CVideoBarBase::xCustomerArea() {
    const CSystemData* root = GetSystemDataPointer();
    return root && root->m_byModule == 2 && root->m_byArea == 4;
}
