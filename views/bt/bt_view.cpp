/*
 * Runs the life cycle of the Bluetooth view, its page changes, dialling and the call pop-up, by
 * asking CBTData and acting through the host. The library may be absent, and the queries then give
 * a neutral answer such as page 0 or no call. A page change is either announced at once with a
 * message or left to a library flag that is raised for later. Opening and leaving the view set and
 * clear one bit of the system status, which is shared and therefore changed under the protocol's
 * lock.
 */
#include "views/bt/bt_view.h"

#include <string>

#include "platform/os/clock.h"
#include "platform/os/recursive_lock.h"
#include "platform/os/utf16.h"
#include "protocol/bt/bt_data.h"
#include "protocol/mcu/protocol.h"
#include "protocol/system_data.h"
#include "views/bt/bt_view_state.h"

using platform::os::LockGuard;

namespace {

constexpr uint8_t kProfilePhone = 1;
constexpr uint8_t kProfileAudio = 3;
constexpr uint32_t kTelephoneLayer = 5;
constexpr uint32_t kMiniWinKindTelephone = 17;
constexpr size_t kDialNumberMax = 31;

bool Dialable(char c) {
    return (c >= '0' && c <= '9') || c == '*' || c == '#' || c == '+';
}

}  // namespace

// Without a host the view uses its own m_programHost, so m_pHost starts non-null and is used
// unchecked. A host passed in must outlive the view.
BTView::BTView(BTViewHost* host)
    : m_pHost(host ? host : &m_programHost), m_dwTalkTick(platform::os::TickCount()) {
    if (CBTData* bt = Data()) bt->SetViewType(0);
    BTResetViewState();
}

// Follows pSystemData on each call instead of caching the pointer, so callers test the result each
// time.
CBTData* BTView::Data() {
    return pSystemData ? pSystemData->m_pBTData : nullptr;
}

bool BTView::Flag(int flag) {
    CBTData* bt = Data();
    return bt && bt->GetBluetoothFlag(flag);
}

void BTView::SetFlag(int flag, bool on) {
    if (CBTData* bt = Data()) bt->SetBluetoothFlag(flag, on);
}

uint8_t BTView::Page() {
    CBTData* bt = Data();
    return bt ? bt->GetViewType() : 0;
}

void BTView::ShowPage(uint8_t page) {
    if (CBTData* bt = Data()) bt->SetViewType(page);
    // Sends the page read back from the library, not the argument: without a library the message
    // carries 0.
    Send(kBTMsgPage, Page());
}

void BTView::RaisePage(uint8_t page) {
    if (CBTData* bt = Data()) bt->SetViewType(page);
    SetFlag(kBTFlagPage, true);
}

// No library and a failed query also count as kBTCallNone, so callers cannot tell them from an
// idle telephone. Zero would not do as the default, because it means an active call.
int BTView::CallState() {
    int state = kBTCallNone;
    CBTData* bt = Data();
    if (!bt || !bt->GetCallState(&state)) return kBTCallNone;
    return state;
}

uint8_t BTView::PlayerState() {
    uint8_t state = 0;
    CBTData* bt = Data();
    if (!bt || !bt->GetA2dpPlayerState(&state)) return 0;
    return state;
}

uint8_t BTView::GetA2dpPlayerState() {
    return PlayerState();
}

uint8_t BTView::CurrentOpDevice() {
    uint8_t device = 0;
    CBTData* bt = Data();
    if (!bt || !bt->GetCurOpDevID(&device)) return 0;
    return device;
}

bool BTView::PairedListEmpty() {
    uint8_t total = 0;
    CBTData* bt = Data();
    // A query that fails counts as an empty list, which makes Connect refuse.
    return !bt || !bt->GetPairedListTotal(&total) || total == 0;
}

bool BTView::AnyCallStatus(std::initializer_list<uint8_t> states) {
    CBTData* bt = Data();
    if (!bt) return false;
    for (uint8_t s : states) {
        if (bt->IsCallStatus(s)) return true;
    }
    return false;
}

uint8_t BTView::GetServiceSupport() {
    CBTData* bt = Data();
    return bt && bt->GetServiceSupport() ? 1 : 0;
}

BOOL BTView::GetDeviceIndicator() {
    CBTData* bt = Data();
    return bt && bt->GetBTProfileState(kProfilePhone) ? 1 : 0;
}

void BTView::ViewEnter() {
    // Page 7 is not kept when the view is entered again; the page is chosen afresh from
    // g_byBTViewMode and the connections.
    if (Page() == 7) ChooseGroupPage();
}

void BTView::OpenView() {
    CSystemData::WriteLog("BTView::OpenView().\n");
    if (CProtocol* protocol = RootProtocol()) {
        // The status word is read, changed and written back; without the lock a bit set by another
        // thread in between could be lost.
        LockGuard guard(protocol->m_csLock);
        protocol->m_SysSettings.dwSysStatus |= kSysBTViewOpen;
    }
    if (m_pHost->DefaultView() == kBTViewAudio) g_bBTAudioResume = 1;
    // A parameter of 0 or more means the telephone pop-up is up; it is closed as the full view
    // opens.
    if (BTMiniWin* mini = m_pHost->MiniWin(); mini && mini->TelephoneParam() >= 0) {
        mini->CloseLayer(kTelephoneLayer, 1);
    }
}

void BTView::CloseView() {
    CSystemData::WriteLog("BTView::CloseView().\n");
}

void BTView::ViewExit() {
    CSystemData::WriteLog("BTView::ViewExit().\n");
    if (CProtocol* protocol = RootProtocol()) {
        LockGuard guard(protocol->m_csLock);
        protocol->m_SysSettings.dwSysStatus &= ~kSysBTViewOpen;
    }
    const uint8_t source = m_pHost->DefaultView();
    // Music is paused only if the source is neither Bluetooth screen: with 24 or 15 as the default
    // view it plays on.
    if (PlayerState() == kBTPlayerPlaying && source != kBTViewAudio && source != kBTViewTelephone) {
        AudioOffProc(1);
    }
    // Passing true lifts the test for the telephone view being the current one, so a running call
    // can get its pop-up on the way out.
    CallPopupCheck(true);
    CBTData* bt = Data();
    if (bt && bt->GetBTProfileState(kProfileAudio) && m_pHost->ReturnViewID() == kBTViewAudio) {
        bt->SendEndForwardBackKey();
    }
}

bool BTView::SendPlayPause() {
    CBTData* bt = Data();
    return bt && bt->SendPlayPause();
}

// With ctrl 1 it pauses a playing player, with ctrl 0 it starts one that is not playing. Both use
// the same play/pause key, so the state is checked first; otherwise the key would do the opposite.
// The answer is 1 only if the key was sent.
BOOL BTView::AudioOffProc(uint32_t ctrl) {
    CBTData* bt = Data();
    if (!bt || bt->GetBluetoothModule() != 2) return 0;
    const uint8_t state = PlayerState();
    if (ctrl == 1 && state == kBTPlayerPlaying) {
        // Our own pause: the poll may undo it once the other audio is gone.
        if (!SendPlayPause()) return 0;
        // A fresh guard also clears the marks of an earlier resume, so an old attempt does not
        // hold back the new one.
        m_resume = ResumeGuard{true};
        return 1;
    }
    if (ctrl == 0 && state != kBTPlayerPlaying) return SendPlayPause() ? 1 : 0;
    return 0;
}

BOOL BTView::DialNumber(std::string_view text) {
    CBTData* bt = Data();
    if (!bt) return 0;
    std::string digits;
    // Separators are dropped, so "(030) 12-34" becomes 0301234. Another character or a 32nd digit
    // refuses the whole number, as dialling only part of it could reach someone else.
    for (char c : text) {
        if (c == ' ' || c == '-' || c == '(' || c == ')') continue;
        if (!Dialable(c) || digits.size() >= kDialNumberMax) {
            CSystemData::WriteLog("BTView::DialNumber: refused a number of %zu characters.\n", text.size());
            return 0;
        }
        digits += c;
    }
    if (digits.empty()) return 0;
    if (!bt->IsCallStatus(kBTCallActive)) {
        return bt->SendNumberToDial(reinterpret_cast<const uint8_t*>(digits.data()),
                                    static_cast<uint8_t>(digits.size()))
                   ? 1
                   : 0;
    }
    if (digits.size() == 1) return bt->SendExtDial(digits[0]) ? 1 : 0;
    // During an active call a longer number is refused, not sent as a row of tones.
    return 0;
}

// Picks the page for the mode in g_byBTViewMode: mode 1 needs the audio link for page 10, mode 2
// leads to 15 when connected or 14 when ready, and the rest need the telephone for page 3. A page
// still 0 after the switch means the link is missing, and the paired list on page 2 is chosen.
void BTView::ChooseGroupPage() {
    uint8_t page = 0;
    switch (g_byBTViewMode) {
        case 1:
            if (Flag(kBTFlagA2dp)) page = 10;
            break;
        case 2:
            if (Flag(kBTFlagDunConnected)) {
                page = 15;
            } else if (Flag(kBTFlagDunReady)) {
                page = 14;
            } else {
                // This fallback returns early, so unlike the one below it sends no kBTMsgStatus.
                if (CBTData* bt = Data()) bt->SetViewType(2);
                SetFlag(kBTFlagPairedList, true);
                return;
            }
            break;
        default:
            if (Flag(kBTFlagPhone)) page = 3;
            break;
    }
    CBTData* bt = Data();
    if (page == 0) {
        if (bt) bt->SetViewType(2);
        SetFlag(kBTFlagPairedList, true);
    } else {
        if (bt) bt->SetViewType(page);
        SetFlag(kBTFlagGroupPage, true);
    }
    Send(kBTMsgStatus, 0);
}

BOOL BTView::ReturnPrevPage() {
    CBTData* bt = Data();
    if (!bt) return 0;
    const uint8_t prev = bt->GetPrevViewType();
    if (prev == 0) return 0;
    // A stored page out of range leaves the current page in place, yet the flag is still raised
    // and the answer is 1. Only 0 means that there is nothing to go back to.
    if (prev < kBTPageCount) bt->SetViewType(prev);
    SetFlag(kBTFlagPage, true);
    return 1;
}

BOOL BTView::PhoneBookSearch(const char16_t* text) {
    CBTData* bt = Data();
    // Null text empties the buffer, and an empty buffer starts no search. The letters are cleared
    // only when the library took them; after a refusal they stay.
    BTAlphaSetUtf8(platform::os::ToUtf8(text ? std::u16string_view(text) : std::u16string_view()));
    if (bt && g_byAlphaLen > 0 &&
        bt->PBSearchByAlpha(reinterpret_cast<const uint8_t*>(g_szBTAlphaBuffer), g_byAlphaLen)) {
        BTAlphaClear();
    }
    return 0;
}

void BTView::CallPopupCheck(bool leaving) {
    BTMiniWin* mini = m_pHost->MiniWin();
    CBTData* bt = Data();
    if (!bt) return;
    const int state = CallState();
    CProtocol* protocol = RootProtocol();
    const bool calling = state == kBTCallIncoming || state == kBTCallActive || state == kBTCallAlerting;
    // In forced camera mode the telephone layer is handed to PushLayer and Show is not called.
    if (protocol && protocol->IsForceCameraMode() && calling) {
        if (mini) mini->PushLayer(kTelephoneLayer);
        return;
    }
    // With the call over, the dismissal is forgotten, so the next call can raise the pop-up again.
    // State 255 is treated like no call.
    if (state == kBTCallNone || state == 255) {
        if (mini) mini->ClearDismissed();
        return;
    }
    const bool manualCamera = protocol && protocol->IsManualCameraMode();
    // Unless the view is being left, the pop-up is held back while the telephone view is current,
    // navigation is not in front and no manual camera is on, since the view itself then shows the
    // call.
    const bool mayShow =
        leaving || !(m_pHost->ViewID() == kBTViewTelephone && !m_pHost->IsNaviForground() && !manualCamera);
    if (!mayShow || !mini || mini->Dismissed()) return;
    const int32_t shown = mini->TelephoneParam();
    int32_t param = -1;
    // Show is called only when the parameter would change: an incoming call gives 0, and once it
    // is active 0 differs from 1 and 1 is sent. An incoming call does not replace a shown 1, so a
    // second caller leaves the active call's pop-up alone.
    if (state == kBTCallIncoming && shown != 0 && shown != 1) {
        param = 0;
    } else if (state == kBTCallActive && shown != 1) {
        param = 1;
    } else if (state == kBTCallAlerting && shown != 2 && pSystemData && pSystemData->m_byModule == 2 &&
               pSystemData->m_byArea == 4) {
        param = 2;
    }
    // The pop-up opens expanded.
    if (param >= 0) mini->Show(kMiniWinKindTelephone, 0, static_cast<uint32_t>(param), 0);
}
