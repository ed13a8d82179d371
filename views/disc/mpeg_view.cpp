/*
 * Turns the decoder's condition into a screen state for the layout, and the layout's buttons into
 * decoder keys. DeriveUIState reads the shared CMPEG object under its lock and stores a state;
 * UIStateChange sends it, holds it back for a tick or replaces it with an error. ViewEnter has to
 * come before OpenView, which sends the state derived there. ViewExit sets the state to idle, and
 * that is what makes the next ViewEnter do its full reset.
 */
#include "views/disc/mpeg_view.h"

#include <cstring>

#include "app/ui/first_visible_row.h"
#include "platform/os/clock.h"
#include "platform/os/recursive_lock.h"
#include "protocol/mcu/protocol.h"
#include "protocol/mpeg/mpeg.h"
#include "protocol/system_data.h"

using platform::os::LockGuard;

namespace {

// As the value of a UIKeyAction call this suppresses the closing beep. For action 11 it has a
// second meaning: clear the keypad menu bit and do nothing else.
constexpr uint32_t kNoBeep = 0xFFFFFFFF;
constexpr uint8_t kBeepNormal = 0;
constexpr uint8_t kBeepError = 1;
constexpr uint32_t kMiniWinKindDisc = 5;
constexpr uint32_t kMiniWinKindUsb = 2;
constexpr uint8_t kViewDisplayOffId = 94;
constexpr uint8_t kViewTelephoneId = 15;

// The buttons that only send a decoder key, some with a next/previous notice (5410).
constexpr uint8_t kNoNotice = 0xFF;
struct KeyActionRow {
    uint32_t action;
    uint8_t key;
    // Sent as the first argument of kMpegMsgNotice. 0 is a real notice, so 255 marks a row without
    // one.
    uint8_t notice;
};
constexpr KeyActionRow kKeyActions[] = {
    {2, 21, 1},         {3, 20, 0},         {4, 22, kNoNotice},  {5, 23, kNoNotice},
    {6, 19, kNoNotice}, {9, 29, kNoNotice}, {10, 27, kNoNotice},
};

bool Winding(uint8_t playState) {
    return playState == 6 || playState == 7;
}

bool DiscPresent() {
    CProtocol* protocol = RootProtocol();
    if (!protocol) return false;
    LockGuard guard(protocol->m_csLock);
    return (protocol->m_SysSettings.dwDeviceStatus & kDevDiscInserted) != 0;
}

// The pointer to member picks which settings word to change. Reading and writing back happen under
// one lock, so a change made to another bit by a thread holding the same lock is not lost.
void ChangeWord(uint32_t SYSTEM_SETTINGS::*word, uint32_t mask, bool on) {
    CProtocol* protocol = RootProtocol();
    if (!protocol) return;
    LockGuard guard(protocol->m_csLock);
    uint32_t& w = protocol->m_SysSettings.*word;
    w = on ? (w | mask) : (w & ~mask);
}

}  // namespace

MpegView::MpegView(MpegViewHost* host) : m_pHost(host ? host : &m_programHost) {
    // Fetched from pSystemData at construction, which therefore has to exist by then for the
    // pointer to be set here. The methods check it for null before use.
    m_pMPEG = pSystemData ? pSystemData->m_pMPEG : nullptr;
    m_bRegionError = 0;
}

bool MpegView::Parked() {
    CProtocol* protocol = RootProtocol();
    return protocol && protocol->GetParkingStatus();
}

bool MpegView::DvdVideo() {
    const uint8_t type = GetCurMediaType();
    return type == 1 || type == 3;
}

bool MpegView::VideoPlaying() {
    return m_pMPEG && m_pMPEG->m_byListPlayType == 2;
}

bool MpegView::DiscScreen() {
    const uint8_t id = m_pHost->ViewID();
    return id == 1 || id == 3 || id == 4;
}

void MpegView::Decoder(uint8_t key, uint16_t value) {
    // A key the library refuses (telephone audio) is dropped without a word.
    if (m_pMPEG) m_pMPEG->KeyControl(key, 0, value);
}

// --- UI state ---------------------------------------------------------------------------------

BOOL MpegView::UIStateChange(uint8_t state, uint8_t sub) {
    return xChangeState(state, sub, true);
}

// The checks run in order: region error, error, deferral, plain send. Only the region branch and
// the deferral branch, through DeriveUIState, store m_byUIState; the others send the state without
// keeping it. The answer is 0 only when the message was held back.
BOOL MpegView::xChangeState(uint8_t state, uint8_t sub, bool withDefer) {
    // Requests for the error state are let through, so another error keeps its own sub code
    // instead of being replaced by the region error.
    if (m_bRegionError && m_pHost->DefaultView() == 1 && state != kUIStateError) {
        m_byUIState = kUIStateError;
        m_bySubCode = kSubRegionError;
        Send(kMpegMsgState, kUIStateError, kSubRegionError);
        return 1;
    }
    if (state == kUIStateError) {
        m_bStateDeferred = 0;
        m_bySubCode = sub;
        // Error 1 while a disc is inserted goes out as state 0. DeriveUIState applies the same
        // rule to the stored state, and the two have to agree.
        if (sub == 1 && DiscPresent()) {
            Send(kMpegMsgState, 0, 0);
        } else {
            Send(kMpegMsgState, kUIStateError, sub);
        }
        return 1;
    }
    uint32_t statusFlags = 0;
    if (m_pMPEG) {
        LockGuard guard(m_pMPEG->m_csLock);
        statusFlags = m_pMPEG->m_dwStatusFlags;
    }
    // Without an active touch, a picture or video request is checked against a fresh derivation.
    // If it agrees, the message waits for the tick; if not, the derived state is sent at once. A
    // request for video that derives as a list thus sends the list state.
    if (withDefer && (state == kUIStatePicture || state == kUIStateVideo) &&
        (statusFlags & kMpegTouchActive) == 0) {
        DeriveUIState();
        if (m_byUIState == state) {
            // Sent on the next tick, which derives again.
            m_bStateDeferred = 1;
            return 0;
        }
        m_bStateDeferred = 0;
        Send(kMpegMsgState, m_byUIState, m_byUIState == kUIStateError ? m_bySubCode : sub);
        return 1;
    }
    m_bStateDeferred = 0;
    Send(kMpegMsgState, state, sub);
    return 1;
}

void MpegView::ReDerive() {
    DeriveUIState();
    UIStateChange(m_byUIState, StateSub(m_byUIState));
}

// Starts from idle, so an early return leaves the screen idle unless an error was found first.
// Besides the state it refreshes the list position, counts and focus, so calling it moves the
// focus back to the current file.
void MpegView::DeriveUIState() {
    m_byUIState = kUIStateIdle;
    if (!m_pMPEG) return;
    CMPEG& m = *m_pMPEG;
    uint32_t status = 0;
    uint8_t error = 0;
    {
        // Copied in a short scope so that DiscPresent, which takes the protocol's lock, is not
        // called with this one held.
        LockGuard guard(m.m_csLock);
        status = m.m_dwStatusFlags;
        error = m.m_byErrorStatus;
    }
    if (status & kMpegDisplayCode) {
        m_byUIState = kUIStateError;
        m_bySubCode = error;
        if (error == 1 && DiscPresent()) m_byUIState = m_bySubCode = 0;
        return;
    }
    // Until the catalogue is ready, or while the host shows a view other than 1, 3 or 4, the state
    // stays idle.
    if ((status & kMpegCatalogueReady) == 0 || !DiscScreen()) return;
    LockGuard guard(m.m_csLock);
    const uint8_t media = m.m_byMediaType;
    // Media types other than 2, 6 and 7 go straight to video without filling the list fields. The
    // three list types stay idle when they hold no file.
    if (media != 2 && media != 6 && media != 7) {
        m_byUIState = kUIStateVideo;
    } else if (m.m_wFileCount != 0) {
        m_byListType = m.m_byListPlayType;
        m_wCurFolder = m.m_wPlayFolder;
        m_wFolderCount = m.GetFolderNum(m_wCurFolder, m_byListType);
        // Folders take the first rows and files follow, so file numbers are shifted by the folder
        // count. With 3 folders and 10 files the list has 13 rows, and file number 4 is row 7.
        m_wFileCount = static_cast<uint16_t>(m.GetFileNum(m_wCurFolder, m_byListType) + m_wFolderCount);
        m_wCurFileNo =
            static_cast<uint16_t>(m.GetFileNoByIndex(m.m_wCurFileNo, m_byListType) + m_wFolderCount);
        m_wFocus = m_wCurFileNo;
        m_wListStart = static_cast<uint16_t>(GetFirstVisibleRow(m_wCurFileNo, m_wFileCount));
        const uint8_t play = m.m_byPlayState;
        if (play == 0 || play == 4) {
            m_byUIState = kUIStateList;
        } else {
            static constexpr uint8_t kPlayingState[] = {kUIStateList, kUIStatePicture, kUIStateVideo};
            // The bound keeps a list type of 3 or more from reading past the table; such a type
            // shows the list.
            m_byUIState = m_byListType < 3 ? kPlayingState[m_byListType] : static_cast<uint8_t>(kUIStateList);
        }
    }
    // Cleared while the lock is still held, and only when this point is reached; the early returns
    // above leave these events pending.
    m.m_dwEventFlags &= ~(kMpegEventId3 | kMpegEventListData | kMpegEventTime);
}

// Not a plain read: a region error on source 1 turns a stored video state into the error state,
// and later calls see that change.
uint8_t MpegView::GetUIState() {
    if (m_bRegionError && m_pHost->DefaultView() == 1 && m_byUIState == kUIStateVideo) {
        m_byUIState = kUIStateError;
        m_bySubCode = kSubRegionError;
    }
    return m_byUIState;
}

void MpegView::RefreshMiniWin() {
    const uint8_t source = m_pHost->DefaultView();
    if (source == 1) {
        m_pHost->SetMiniWinRefresh(kMiniWinKindDisc);
    } else if (source == 3 || source == 4) {
        m_pHost->SetMiniWinRefresh(kMiniWinKindUsb);
    }
}

// --- read-outs --------------------------------------------------------------------------------

uint8_t MpegView::GetCurMediaType() {
    return m_pMPEG ? m_pMPEG->m_byMediaType : 0;
}

uint8_t MpegView::GetMenuState() {
    return m_pMPEG ? m_pMPEG->m_byMenuState : 0;
}

uint8_t MpegView::GetPlayMode() {
    return m_pMPEG ? m_pMPEG->m_byPlayMode : 0;
}

uint32_t MpegView::GetPlayState() {
    if (!m_pMPEG) return 0;
    LockGuard guard(m_pMPEG->m_csLock);
    // The play state sits in the upper half and the sub state in the lower: state 6 with sub state
    // 2 gives 0x60002. Callers shift right by 16 to get the play state. One lock covers both, so
    // they belong together.
    return static_cast<uint32_t>(m_pMPEG->m_byPlayState) << 16 | m_pMPEG->m_byPlaySubState;
}

// --- life cycle -------------------------------------------------------------------------------

void MpegView::ViewEnter() {
    if (m_byUIState != kUIStateIdle) {
        // The view stayed set up: only a winding decoder goes back to normal play.
        if (Winding(static_cast<uint8_t>(GetPlayState() >> 16))) Decoder(17);
        return;
    }
    if (m_pMPEG) {
        CMPEG& m = *m_pMPEG;
        // Drops events and notices left from before the view was entered. The scope ends before
        // DeriveUIState takes the same lock.
        LockGuard guard(m.m_csLock);
        m.m_dwEventFlags &= ~(kMpegEventPlayState | kMpegEventPlayMode);
        m.m_dwAuxFlags = 0;
        m.m_bPlayNotice = 0;
        m.m_byDiscNotice = 0;
        m.m_bMiniWinRefresh = 0;
        std::memset(m.m_szID3, 0, sizeof m.m_szID3);
    }
    m_bPreview = 0;
    m_wPreviewTicks = 0;
    m_bSelectHold = 0;
    m_bySelectTicks = 0;
    m_bStateDeferred = 0;
    m_bListRequested = 0;
    m_wPreviewFile = 0;
    m_wPreviewFolder = 0;
    m_bTimeStep = 0;
    m_bSelectPending = 0;
    m_wSelectedFile = 0xFFFF;
    m_bTimeReports = 1;
    m_bShown = 1;
    ClearVideoFlags();
    m_bErrorKeyArmed = 1;
    // Only stores the state; the layout hears of it when OpenView sends it.
    DeriveUIState();
}

void MpegView::OpenView() {
    CSystemData::WriteLog("MpegView::OpenView. UIStateChange( %d, %d ) \n", m_byUIState, m_byListType);
    UIStateChange(m_byUIState, StateSub(m_byUIState));
    bool ready = false;
    if (m_pMPEG) {
        LockGuard guard(m_pMPEG->m_csLock);
        ready = (m_pMPEG->m_dwStatusFlags & kMpegCatalogueReady) != 0;
    }
    if (ready) Send(kMpegMsgCatalogue, 1, 0);
    const uint8_t previous = m_pHost->PrevDefaultView();
    // After the display-off or telephone view, playback that was paused or wound is set going
    // again.
    if (previous == kViewDisplayOffId || previous == kViewTelephoneId) AudioOffProc(0);
}

void MpegView::CloseView() {
    CSystemData::WriteLog("MpegView::CloseView.\n");
    // This has to run before ViewExit: action 0 sends its key only in the list, video or audio
    // state, and ViewExit makes the state idle.
    if (Winding(static_cast<uint8_t>(GetPlayState() >> 16))) UIKeyAction(0, 0);
}

void MpegView::ViewExit() {
    CSystemData::WriteLog("MpegView::ViewExit.\n");
    CProtocol* protocol = RootProtocol();
    // The bit is left alone while the rear source is 1, and also when there is no protocol object
    // to ask.
    if (protocol && protocol->GetRearSource() != 1)
        ChangeWord(&SYSTEM_SETTINGS::dwSysStatus, kSysMpegState1, false);
    m_byUIState = kUIStateIdle;
}

// A ctrl of 1 silences playback and 0 takes it up again; other values do nothing. The return value
// is 0 on every path, so it says nothing about success.
BOOL MpegView::AudioOffProc(uint32_t ctrl) {
    if (!m_pMPEG) return 0;
    uint8_t play = 0;
    {
        LockGuard guard(m_pMPEG->m_csLock);
        const uint8_t media = m_pMPEG->m_byMediaType;
        // Media types 1 and 3 with menu state 1 are left as they are, whichever way ctrl points.
        if ((media == 1 || media == 3) && m_pMPEG->m_byMenuState == 1) return 0;
        play = m_pMPEG->m_byPlayState;
    }
    if (ctrl == 1) {
        // Play state 2 needs one key press. A winding decoder needs two, as the first only brings
        // it back to play.
        if (play == 2) {
            UIKeyAction(1, 0);
        } else if (Winding(play)) {
            // Back to play, then pause; the wait holds no lock so the protocol tick goes on.
            UIKeyAction(1, 0);
            platform::os::Sleep(kWindWaitMs);
            UIKeyAction(1, 0);
        }
    } else if (ctrl == 0) {
        if (play == 3 || play == 4 || Winding(play)) UIKeyAction(0, 0);
    }
    return 0;
}

// --- the layout's buttons ----------------------------------------------------------------------

BOOL MpegView::UIKeyAction(uint32_t action, uint32_t value) {
    BOOL answer = 1;
    // Taken at entry, so the tests below use the state the button was pressed in even if ReDerive
    // changes it on the way.
    const uint8_t state = m_byUIState;
    // The table's actions have no case in the switch below, so they go on to default and the beep.
    // Action 2, for example, sends key 21, then notice 1.
    for (const KeyActionRow& row : kKeyActions) {
        if (row.action != action) continue;
        Decoder(row.key);
        if (row.notice != kNoNotice) Send(kMpegMsgNotice, row.notice, 0);
    }
    switch (action) {
        case 0:
        case 1:
            if (state == kUIStateList || state == kUIStateVideo || state == kUIStateAudio) Decoder(17);
            break;
        case 7: {
            const uint8_t play = static_cast<uint8_t>(GetPlayState() >> 16);
            // A wider range than Winding, which covers only 6 and 7. The decoder is returned to
            // play and given kWindWaitMs before key 30 follows; the calling thread blocks for that
            // time.
            if (play >= 6 && play <= 9) {
                Decoder(17);
                platform::os::Sleep(kWindWaitMs);
            }
            Decoder(30);
            break;
        }
        case 8:
            ChangeWord(&SYSTEM_SETTINGS::dwMpuStatus, kMpuKeyPadMenu, true);
            break;
        case 11:
            if (value == kNoBeep) {
                ChangeWord(&SYSTEM_SETTINGS::dwMpuStatus, kMpuKeyPadMenu, false);
                return 1;
            }
            if (state == kUIStateList) {
                answer = FolderUp();
            } else if (state == kUIStateAudio) {
                ReDerive();
            }
            break;
        case 12:
            if (state == kUIStateList) GoRoot();
            break;
        case 13:
            if (state != kUIStateList) break;
            if (m_byLastListType == 2) m_byListType = 2;
            m_bSelectHold = 1;
            m_bySelectTicks = 0;
            if (m_pMPEG) {
                // The lookup and the pending mark share one lock, which is released before
                // SelectEntry runs. If the lookup finds no file, nothing is marked pending, but
                // SelectEntry is still called.
                LockGuard guard(m_pMPEG->m_csLock);
                uint16_t file = 0;
                if (xFileOfEntry(value, &file)) {
                    m_bSelectPending = 1;
                    m_wSelectedFile = file;
                }
            }
            answer = SelectEntry(value);
            break;
        case 14:
            // Beeps and returns here, so value 5 does not reach the shared ending.
            if (value == 5) {
                m_byLastListType = 0;
                ShowPlayingFolder();
                m_pHost->TxBeep(kBeepNormal);
                return 1;
            }
            if (value == 1) ReDerive();
            break;
        case 15:
            answer = StepFolder(value != 0);
            break;
        case 18:
            // Actions 18 to 20 pass on only a release, with no press before it.
            VideoKeyProc(53, kKeyRelease);
            break;
        case 19:
            VideoKeyProc(54, kKeyRelease);
            break;
        case 20:
            VideoKeyProc(55, kKeyRelease);
            break;
        default:
            break;
    }
    if (value == kNoBeep) return answer;
    // Only FolderUp, SelectEntry and StepFolder can change the answer from 1. A button ignored
    // because of the screen state therefore still gives the normal beep.
    m_pHost->TxBeep(answer == 0 ? kBeepError : kBeepNormal);
    return answer;
}
