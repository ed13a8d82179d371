/*
 * Drives the iPod client from keys and layout commands and reports the outcome through the host.
 * KeyHandle, RearKeyHandle and UIKey all lead to KeyCommand, which turns a command number into a
 * client call; UIKey alone adds a beep. The client's UI state links the screen calls: the
 * constructor and ViewExit set it to idle, and OpenView enters the source when it finds idle but
 * otherwise only restores what the previous screen interrupted. The private helpers use the client
 * without a null test and rely on KeyCommand having checked Ready first.
 */
#include "views/ipod/ipod_view.h"

#include <array>

#include "app/ui/key_globals.h"
#include "protocol/ipod/ipod_data.h"
#include "protocol/system_data.h"

namespace {

constexpr uint8_t kBeepNormal = 0;
constexpr uint8_t kBeepError = 1;
constexpr int kFlagPlayRequested = 17;
constexpr uint8_t kMediaMusic = 0;
constexpr uint8_t kMediaVideo = 1;
constexpr uint8_t kViewScreenOff = 94;
constexpr uint8_t kViewTelephone = 15;
constexpr int kFlagVideoSignal = 12;
constexpr int kFlagVideoAllowed = 13;

// Player commands.
constexpr uint8_t kPlayPause = 1;
constexpr uint8_t kNext = 3;
constexpr uint8_t kPrevious = 4;
constexpr uint8_t kForward = 5;
constexpr uint8_t kRewind = 6;
constexpr uint8_t kSeekEnd = 7;

// Feedback codes of 5611 and the information strip.
constexpr uint32_t kFeedbackRepeat = 4;
constexpr uint32_t kFeedbackShuffle = 5;
constexpr uint32_t kFeedbackSeekEnd = 6;
constexpr uint32_t kFeedbackPrevious = 8;
constexpr uint32_t kFeedbackNext = 9;
constexpr uint32_t kFeedbackRewind = 10;
constexpr uint32_t kFeedbackForward = 11;

// The database categories behind the layout's category buttons 0 to 8.
constexpr std::array<uint8_t, 9> kCategoryButtons = {9, 0, 7, 1, 2, 3, 4, 6, 5};
// The same category that button 2 of the table above opens.
constexpr uint8_t kCategoryAll = 7;

// Keys.
constexpr KeyCode kKeyPlay = 17;
constexpr KeyCode kKeyNext = 20;
constexpr KeyCode kKeyPrevious = 21;
constexpr KeyCode kKeyRepeat = 27;
constexpr KeyCode kKeyShuffle = 29;
constexpr KeyCode kRearKeyPlay = 70;
constexpr KeyCode kRearKeyPrevious = 71;
constexpr KeyCode kRearKeyNext = 72;

// Shuffle and repeat both step 0 -> 1 -> 2 -> 0; 255 for a mode outside that.
uint8_t NextMode(uint8_t mode) {
    return mode <= 2 ? static_cast<uint8_t>((mode + 1) % 3) : 255;
}

}  // namespace

// Neither pointer is owned. m_pHost may point at this object's own m_programHost, whose deleted
// copy constructor also keeps the view from being copied.
iPodView::iPodView(iPodViewHost* host, CiPodData* data)
    : m_pHost(host ? host : &m_programHost), m_pData(data) {
    // Goes through Data() and not the parameter, so the library root's client is set up too; a
    // client has to exist by now for the callback to be installed here.
    if (CiPodData* ipod = Data()) {
        ipod->m_pfnUINotify = &iPodView::ViewSendMessageCallback;
        ipod->SetiPodUIState(kiPodStateIdle);
    }
}

// The callback carries no view pointer, so it sends through a temporary program host and not
// through the host given to the constructor. lParam is cut to 32 bits.
void iPodView::ViewSendMessageCallback(uint32_t message, uint32_t wParam, intptr_t lParam) {
    iPodViewHost host;
    host.ViewSendMessage(message, wParam, static_cast<uint32_t>(lParam));
}

CiPodData* iPodView::Data() const {
    if (m_pData) return m_pData;
    // Read afresh on each call, so a root that appears after construction is still found.
    CSystemData* root = pSystemData;
    return root ? root->m_piPodData : nullptr;
}

bool iPodView::Ready() const {
    CiPodData* ipod = Data();
    return ipod && ipod->GetiPodFlag(kiPodFlagReady);
}

uint32_t iPodView::xStateParam() const {
    CiPodData* ipod = Data();
    // Media type 1 in the root menu gives 1 | 1 << 8 = 257. Without a client the answer is 0, the
    // same as music outside the root menu.
    return ipod ? ipod->GetDispMediaType() | (ipod->IsiPodInRootMenu() ? 1u : 0u) << 8 : 0;
}

void iPodView::OpenView() {
    CiPodData* ipod = Data();
    const uint8_t state = ipod ? ipod->GetiPodUIState() : 0;
    CSystemData::WriteLog("iPodView::OpenView() -> DefaultView = %d, PrevDefaultView = %d, UIState = %d\n",
                          m_pHost->DefaultView(), m_pHost->PrevDefaultView(), state);
    if (!ipod) return;
    if (state == kiPodStateIdle) {
        ipod->OnEnteriPodSource(m_pHost->DefaultView());
    } else {
        // The source is already running, so only a return from the dark screen or the telephone
        // screen needs work; from other screens nothing is sent.
        const uint8_t previous = m_pHost->PrevDefaultView();
        if (previous == kViewScreenOff) {
            AudioOffProc(0);
        } else if (previous == kViewTelephone) {
            // State 0 goes out first and the current state second; the other way round the layout
            // would be left at state 0.
            m_pHost->ViewSendMessage(kiPodNoticeUIState, 0, xStateParam());
            m_pHost->ViewSendMessage(kiPodNoticeUIState, ipod->GetiPodUIState(), xStateParam());
            if (ipod->GetDispMediaType() == kMediaMusic)
                m_pHost->ViewSendMessage(kiPodMsgArtwork, ipod->GetAlbumArtStatus(), 0);
        }
    }
    // Read again because OnEnteriPodSource may have changed the state since it was first taken.
    const uint8_t now = ipod->GetiPodUIState();
    if (ipod->GetDispMediaType() == kMediaVideo && (now == kiPodStateVideo || now == kiPodStateOwnVideo)) {
        ipod->SetiPodFlag(kFlagVideoSignal, (m_pHost->DeviceStatus() & kiPodVideoSignal) != 0);
        if (m_pHost->Parking()) ipod->SetiPodFlag(kFlagVideoAllowed, false);
    }
}

void iPodView::CloseView() {
    CSystemData::WriteLog("iPodView::CloseView.\n");
}

void iPodView::ViewExit() {
    CSystemData::WriteLog("iPodView::ViewExit.\n");
    CiPodData* ipod = Data();
    if (!ipod) return;
    ipod->OnExitiPodSource(m_pHost->DefaultView());
    // Idle makes the next OpenView enter the source again; with another state left here it would
    // take the source as still running.
    ipod->SetiPodUIState(kiPodStateIdle);
    m_pHost->ViewSendMessage(kiPodNoticeUIState, 0, 0);
}

// The answer is 0 on every path, so it does not tell whether anything was done.
BOOL iPodView::AudioOffProc(uint32_t ctrl) {
    if (!Ready()) return 0;
    CiPodData* ipod = Data();
    // 0 resumes and 1 pauses. The pause goes out only in play state 1, because command 0 toggles
    // and would start a paused track again.
    if (ctrl == 0) {
        ipod->SetStartiPodResumePlay();
    } else if (ctrl == 1 && ipod->GetCurrPlayState() == 1) {
        KeyCommand(0, 0);
    }
    return 0;
}

void iPodView::xFeedback(uint32_t code, uint32_t sub) {
    m_pHost->ViewSendMessage(kiPodMsgEvent, code, sub);
    CiPodData* ipod = Data();
    // The layout always gets the event; the overlay's strip is asked for only while the client
    // reports that video needs detecting.
    if (ipod && ipod->IsNeedDetectVideo()) m_pHost->RequestInfoStrip(code, sub);
}

int iPodView::xEndSeek() {
    // The feedback follows whether or not the client accepted the command; only the return value
    // carries its answer.
    const int done = Data()->OnDoPlayControl(kSeekEnd);
    xFeedback(kFeedbackSeekEnd);
    return done;
}

int iPodView::xPlayPause() {
    CiPodData* ipod = Data();
    // Under simple control the play state is not consulted: the toggle goes straight to the
    // player.
    if (ipod->GetiPodFlag(kiPodSimpleControlFlag)) {
        ipod->SetiPodFlag(kFlagPlayRequested, true);
        return ipod->OnDoPlayControl(kPlayPause);
    }
    switch (ipod->GetCurrPlayState()) {
        case 0:
            return ipod->OnOpenCategoryList(kCategoryAll);
        case 1:
        case 2:
            ipod->SetiPodFlag(kFlagPlayRequested, true);
            return ipod->OnDoPlayControl(kPlayPause);
        // While a seek runs, the play key ends it and does not pause.
        case 3:
        case 4:
            return xEndSeek();
        default:
            return 1;
    }
}

int iPodView::xSeek(uint8_t command, uint32_t value) {
    CiPodData* ipod = Data();
    if (ipod->GetiPodFlag(kiPodSimpleControlFlag)) return 0;
    // A non-zero value ends the seek and zero starts one. The end is sent without looking at the
    // play state.
    if (value != 0) return xEndSeek();
    const uint8_t state = ipod->GetCurrPlayState();
    // Only a playing or paused track seeks; otherwise the command is taken without acting.
    if (state != 1 && state != 2) return 1;
    const int done = ipod->OnDoPlayControl(command);
    xFeedback(command == kForward ? kFeedbackForward : kFeedbackRewind);
    return done;
}

// What value means depends on the command: start or end for a seek, an index for a list, a button
// number for a category. It is ignored by the others that do not read it, such as play and next.
int iPodView::KeyCommand(uint8_t command, uint32_t value) {
    if (!Ready()) return 0;
    CiPodData* ipod = Data();
    switch (command) {
        case 0:
        case 1:
            return xPlayPause();
        case 2:
        case 3: {
            // Takes back the request flag that xPlayPause sets; the shuffle and repeat commands do
            // the same.
            ipod->SetiPodFlag(kFlagPlayRequested, false);
            const bool next = command == 3;
            const int done = ipod->OnDoPlayControl(next ? kNext : kPrevious);
            xFeedback(next ? kFeedbackNext : kFeedbackPrevious);
            return done;
        }
        case 4:
            return xSeek(kForward, value);
        case 5:
            return xSeek(kRewind, value);
        case 6: {
            ipod->SetiPodFlag(kFlagPlayRequested, false);
            const uint8_t mode = NextMode(ipod->GetCurrentShuffleMode());
            // Mode 2 wraps to 0. An unknown mode or a refusal by the client ends here, so the
            // layout hears only of a mode that was accepted.
            if (mode == 255 || !ipod->OnSetShuffleMode(mode)) return 0;
            m_pHost->ViewSendMessage(kiPodMsgEvent, kFeedbackShuffle, mode);
            return 1;
        }
        case 7: {
            ipod->SetiPodFlag(kFlagPlayRequested, false);
            const uint8_t mode = NextMode(ipod->GetCurrentRepeatMode());
            if (mode == 255 || !ipod->OnSetRepeatMode(mode)) return 0;
            m_pHost->ViewSendMessage(kiPodMsgEvent, kFeedbackRepeat, mode);
            // Written out and not left to xFeedback, as the event must follow acceptance; unlike
            // shuffle, repeat is also shown on the strip.
            if (ipod->IsNeedDetectVideo()) m_pHost->RequestInfoStrip(kFeedbackRepeat, mode);
            return 1;
        }
        case 8:
            return ipod->OnNowPlayingButton();
        case 9:
            return ipod->OniPodReturn();
        case 10: {
            const auto index = static_cast<uint16_t>(value);
            // Only the playback state selects from the playback list; any other state treats the
            // index as a database row.
            return ipod->GetiPodUIState() == kiPodStatePlayback ? ipod->OnSelectPlaybackList(index)
                                                                : ipod->OnSelectDatabaseList(index);
        }
        case 11:
            // The layout's button value indexes the table: refuse one past it.
            if (value >= kCategoryButtons.size()) return 0;
            return ipod->OnOpenCategoryList(kCategoryButtons[value]);
        case 12:
            return ipod->OnOpenVideoList(static_cast<uint8_t>(value));
        case 13:
            // Speeds 0 to 2 pass unchanged and anything from 3 up becomes 1.
            return ipod->OnSetAudiobookSpeed(value >= 3 ? 1 : static_cast<uint8_t>(value));
        case 14:
            m_pHost->StopVideo();
            ipod->iPodTouchProc();
            return 1;
        default:
            return 1;
    }
}

void iPodView::UIKey(uint8_t command, uint32_t value) {
    const int done = KeyCommand(command, value);
    // KeyCommand also answers 0 when there is no client, so the pointer is tested again below.
    CiPodData* ipod = Data();
    // A refused seek end in simple control is silent.
    if (!done && (command == 4 || command == 5) && value != 0 && ipod &&
        ipod->GetiPodFlag(kiPodSimpleControlFlag))
        return;
    m_pHost->TxBeep(done ? kBeepNormal : kBeepError);
}

int iPodView::SelectType(uint8_t media) {
    CiPodData* ipod = Data();
    // Keeps the present control mode and changes only the media. Readiness is not asked for;
    // having no client counts as a refusal.
    const int accepted =
        ipod ? ipod->OnSelectControlMode(ipod->GetiPodFlag(kiPodSimpleControlFlag) ? 1 : 0, media) : 0;
    m_pHost->TxBeep(accepted ? kBeepNormal : kBeepError);
    return accepted;
}

// A tap is released with a repeat count of 0 and steps one track. Holding next sends command 4
// with 0 at the first half-second notice, and the release then sends 4 with 1 to end the seek. The
// test for a count of exactly 1 keeps later repeats from starting the seek again.
void iPodView::xStepKey(KeyState state, bool next) {
    const uint8_t seek = next ? 4 : 5;
    if (state == kKeyRelease) {
        if (g_KeyRepeatCount != 0) {
            KeyCommand(seek, 1);
        } else {
            KeyCommand(next ? 3 : 2, 0);
        }
    } else if (state == kKeyHeldHalfSecond && g_KeyRepeatCount == 1) {
        KeyCommand(seek, 0);
    }
}

BOOL iPodView::KeyHandle(KeyCode key, KeyState state) {
    CSystemData::WriteLog("iPodView::KeyHandle() nKey = %d, nState = %d\r\n", key, state);
    switch (key) {
        case kKeyPlay:
            if (state == kKeyRelease) KeyCommand(0, 0);
            break;
        case kKeyNext:
        case kKeyPrevious:
            xStepKey(state, key == kKeyNext);
            break;
        case kKeyRepeat:
            if (state == kKeyRelease) KeyCommand(7, 0);
            break;
        case kKeyShuffle:
            // Shuffle is taken only while music is shown; the repeat key has no such limit.
            if (state == kKeyRelease && Data() && Data()->GetDispMediaType() == kMediaMusic) KeyCommand(6, 0);
            break;
        default:
            break;
    }
    // Every key is reported as handled, including those that did nothing.
    return 1;
}

BOOL iPodView::RearKeyHandle(KeyCode key, KeyState state) {
    // Tested before the key is looked at, so 0 means no ready player and not an unknown key.
    if (!Ready()) return 0;
    switch (key) {
        case kRearKeyPlay:
            if (state == kKeyRelease) KeyCommand(0, 0);
            break;
        case kRearKeyNext:
        case kRearKeyPrevious:
            xStepKey(state, key == kRearKeyNext);
            break;
        default:
            break;
    }
    return 1;
}
