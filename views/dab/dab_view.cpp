/*
 * Turns numbered commands and keys into calls on the DAB library, and the library's flags into
 * layout messages. DabRadioKeyProc and KeyHandle reach the library through Data() and ask it for
 * the band and search mode when they need them, so no copy can grow stale. UpdateView and PollData
 * run the other way and consume flags through TakeFlag: 1, 2, 3 and 5 in the first, 4 in the
 * second. Mode and announcement requests go to the MCU through KeyReq. OpenView starts the service
 * and ViewExit powers it down.
 */
#include "views/dab/dab_view.h"

#include <iterator>

#include "app/ui/key_globals.h"
#include "protocol/dab/dab_data.h"
#include "protocol/mcu/protocol.h"
#include "protocol/system_data.h"

namespace {

constexpr uint8_t kBeepNormal = 0;
constexpr uint8_t kBeepError = 1;
// The search mode in which the seek-or-step commands seek; the held next and previous keys use it
// whatever mode is set.
constexpr uint8_t kSeekMode = 3;
constexpr uint8_t kTaKey = 67;
constexpr uint8_t kTaKeyState = 2;

// What each command asks of the library, by command number.
enum class Call : uint8_t {
    Band,
    SearchMode,
    ChanDown,
    ChanUp,
    ServiceScan,
    Scan,
    PresetStore,
    PresetLoad,
    PresetDelete,
    ServiceLink,
    ModeKey,
    Pty,
    PtySeek,
    AutoStore,
    DirectEntry,
    LBand,
    SeekOrStepDown,
    SeekOrStepUp,
    PtySeekStop,
    LinkSnr,
};
constexpr Call kCommands[] = {
    Call::Band,           Call::SearchMode,   Call::ChanDown,    Call::ChanUp,
    Call::ServiceScan,    Call::Scan,         Call::PresetStore, Call::PresetLoad,
    Call::PresetDelete,   Call::ServiceLink,  Call::ModeKey,     Call::Pty,
    Call::PtySeek,        Call::AutoStore,    Call::DirectEntry, Call::LBand,
    Call::SeekOrStepDown, Call::SeekOrStepUp, Call::PtySeekStop, Call::LinkSnr,
};
// A command number is an index into this table, so rows cannot be reordered; 16, for example, is
// SeekOrStepDown.
static_assert(std::size(kCommands) == kDabCommandCount);

// The digit keys 1 to 9 and the preset index each stands for.
constexpr KeyCode kFirstDigitKey = 33;
constexpr KeyCode kLastDigitKey = 41;

}  // namespace

// Without a host the view uses its own member, so m_pHost is not null and is used untested. A host
// passed in must outlive the view.
DabView::DabView(DabViewHost* host) : m_pHost(host ? host : &m_programHost) {}

CDABData* DabView::Data() {
    return pSystemData ? pSystemData->m_pDABData : nullptr;
}

uint8_t DabView::CurrentBand() {
    uint8_t band = 0;
    CDABData* dab = Data();
    if (!dab || !dab->GetCurrBand(&band)) return 0;
    return band;
}

uint8_t DabView::CurrentSearchMode() {
    uint8_t mode = 0;
    CDABData* dab = Data();
    if (!dab || !dab->GetCurrSearchMode(&mode)) return 0;
    return mode;
}

uint8_t DabView::GetCurrPreset() {
    uint8_t preset = 0;
    CDABData* dab = Data();
    if (!dab || !dab->GetCurrPreset(&preset)) return 0;
    return preset;
}

// Clears the flag before the caller acts, so a change during the handling can raise it again.
bool DabView::TakeFlag(uint8_t flag) {
    CDABData* dab = Data();
    if (!dab || !dab->GetDABFlag(flag)) return false;
    dab->SetDABFlag(flag, false);
    return true;
}

void DabView::KeyReq(uint8_t code, uint32_t value) {
    if (CProtocol* protocol = RootProtocol()) protocol->TxMcuKeyReq(code, value);
}

BOOL DabView::DabRadioKeyProc(uint32_t command, uint32_t p1, uint32_t p2) {
    // Checked before kCommands is indexed; a number out of range gets the error beep.
    if (command >= kDabCommandCount) {
        m_pHost->TxBeep(kBeepError);
        return 0;
    }
    CDABData* dab = Data();
    bool ok = false;
    const auto a = static_cast<uint8_t>(p1);
    const auto b = static_cast<uint8_t>(p2);
    // Handled ahead of the library test because it goes to the MCU and needs no library. Its empty
    // case below keeps the switch complete.
    if (kCommands[command] == Call::ModeKey) {
        KeyReq(kDabMcuKeyMode, 0);
        ok = true;
    } else if (dab) {
        switch (kCommands[command]) {
            case Call::Band:
                ok = dab->BandProc();
                break;
            case Call::SearchMode:
                ok = dab->SearchModeProc();
                break;
            case Call::ChanDown:
                ok = dab->ChanDnProc(CurrentSearchMode());
                break;
            case Call::ChanUp:
                ok = dab->ChanUpProc(CurrentSearchMode());
                break;
            case Call::ServiceScan:
                ok = dab->ServiceScanProc();
                break;
            case Call::Scan:
                ok = dab->ScanProc(CurrentSearchMode(), true);
                break;
            case Call::PresetStore:
                ok = dab->PresetMemoryProc(CurrentBand(), a);
                break;
            case Call::PresetLoad:
                ok = dab->DirectSelectProc(CurrentBand(), a);
                break;
            case Call::PresetDelete:
                // Deletion gets the whole p1, while storing and loading get its low byte.
                ok = dab->PresetDeleteProc(CurrentBand(), static_cast<int>(p1));
                break;
            case Call::ServiceLink:
                ok = dab->SetServiceLinkSetting();
                break;
            case Call::ModeKey:
                break;
            case Call::Pty:
                ok = dab->SetPTYSetting();
                break;
            case Call::PtySeek:
                ok = dab->PTYSeekProc(a);
                break;
            case Call::AutoStore:
                ok = dab->AutoStoreProc();
                break;
            case Call::DirectEntry:
                ok = dab->ServiceDirectEntry(a, b);
                break;
            case Call::LBand:
                ok = dab->SetLBandSetting();
                break;
            case Call::SeekOrStepDown: {
                const uint8_t mode = CurrentSearchMode();
                // Mode 3 seeks; in another mode the same command steps the channel in that mode.
                ok = mode == kSeekMode ? dab->SeekDnProc(kSeekMode) : dab->ChanDnProc(mode);
                break;
            }
            case Call::SeekOrStepUp: {
                const uint8_t mode = CurrentSearchMode();
                ok = mode == kSeekMode ? dab->SeekUpProc(kSeekMode) : dab->ChanUpProc(mode);
                break;
            }
            case Call::PtySeekStop:
                ok = dab->PTYSeekStop();
                break;
            case Call::LinkSnr:
                ok = dab->SetLinkSNRValue(a, b);
                break;
        }
    }
    m_pHost->TxBeep(ok ? kBeepNormal : kBeepError);
    return ok ? 1 : 0;
}

BOOL DabView::KeyHandle(KeyCode key, KeyState state) {
    CDABData* dab = Data();
    // A repeat count of 2 marks a held key. Acting on it sets the count to 3, so the action runs
    // once, and a release at that count is not taken for a short press.
    const bool held = g_KeyRepeatCount == 2;
    const bool shortRelease = state == kKeyRelease && g_KeyRepeatCount < 2;
    switch (key) {
        case 20:  // next
        case 21:  // previous
            if (!dab) return 0;
            if (held) {
                g_KeyRepeatCount = 3;
                return key == 20 ? dab->SeekUpProc(kSeekMode) : dab->SeekDnProc(kSeekMode);
            }
            if (shortRelease) return key == 20 ? dab->ChanUpProc(1) : dab->ChanDnProc(1);
            return 0;
        // Keys 22 and 23 step with mode 0, where a short press of 20 or 21 steps with mode 1.
        case 22:
            return dab && state == kKeyRelease ? dab->ChanUpProc(0) : 0;
        case 23:
            return dab && state == kKeyRelease ? dab->ChanDnProc(0) : 0;
        case 1:
            return dab && state == kKeyRelease ? dab->DABPowerDown(false) : 0;
        // Reported as handled even without the library or on a press.
        case 62:
            if (dab && state == kKeyRelease) dab->BandProc();
            return 1;
        case kTaKey:
            if (state == kKeyRelease) KeyReq(kDabMcuKeyMode, 0);
            return 1;
        default:
            break;
    }
    if (key < kFirstDigitKey || key > kLastDigitKey) return 0;
    BOOL result = 0;
    // Key 33 gives preset index 0, key 35 index 2 and key 41 index 8.
    const auto index = static_cast<uint8_t>(key - kFirstDigitKey);
    if (held) {
        g_KeyRepeatCount = 3;
        result = dab && dab->PresetMemoryProc(CurrentBand(), index);
        m_pHost->ViewSendMessage(kDabMsgPresetStored, key, state);
    } else if (shortRelease) {
        result = dab && dab->DirectSelectProc(CurrentBand(), index);
    }
    // Sent after the library call and whatever its result, so the layout follows both press and
    // release.
    if (state == kKeyPress || state == kKeyRelease) m_pHost->ViewSendMessage(kDabMsgKey, key, state);
    return result;
}

void DabView::UpdateView() {
    CDABData* dab = Data();
    if (TakeFlag(1)) {
        m_pHost->ViewSendMessage(kDabMsgService, 0, 0);
        m_pHost->RefreshMiniWin();
    }
    if (TakeFlag(2)) {
        uint8_t percent = 0;
        if (dab) dab->GetScanPercent(&percent);
        m_pHost->ViewSendMessage(kDabMsgScan, 0, percent);
    }
    if (TakeFlag(3)) {
        m_pHost->ViewSendMessage(kDabMsgInfo, 0, 0);
        m_pHost->RefreshMiniWin();
    }
    // Runs on each update, not on a flag. The library's TA setting and the tuner's are compared as
    // yes or no, a failed query counts as off, and SetTASetting is called only when they differ.
    uint8_t ta = 0;
    if (dab && !dab->GetTASetting(&ta)) ta = 0;
    // Without the library there is nothing to bring in step.
    if (dab && dab->Loaded() && (ta != 0) != m_pHost->TunerTaSetting()) {
        dab->SetTASetting();
        m_pHost->ViewSendMessage(kDabMsgKey, kTaKey, kTaKeyState);
    }
    if (TakeFlag(5)) m_pHost->ViewSendMessage(kDabMsgAdvisory, 0, 0);
}

void DabView::PollData() {
    if (!TakeFlag(4)) return;
    uint8_t on = 0;
    if (CDABData* dab = Data(); !dab || !dab->GetTAStatus(&on)) on = 0;
    // The MCU gets 1 when the announcement is on and 4 when it is off, even if DAB is the default
    // view and the mini window is left alone.
    KeyReq(kDabMcuKeyTa, on ? 1 : 4);
    if (m_pHost->DefaultView() == kDabSourceId) return;
    DabMiniWin* mini = m_pHost->MiniWin();
    if (!mini) return;
    if (on)
        mini->Show(kDabMiniWinKindAnnouncement, 0, kDabMiniWinAnnouncementParam, 0);
    else
        mini->CloseLayer(kDabMiniWinAnnouncementLayer, 1);
}

void DabView::OpenView() {
    if (CDABData* dab = Data()) dab->DABService(true);
    DabMiniWin* mini = m_pHost->MiniWin();
    // PollData leaves the mini window alone while DAB is the default view, so an announcement
    // window opened earlier is closed here.
    if (mini && mini->ShowsDabAnnouncement()) mini->CloseLayer(kDabMiniWinAnnouncementLayer, 1);
}

void DabView::ViewExit() {
    if (CDABData* dab = Data()) dab->DABPowerDown(true);
}
