// The disc view's 100 ms poll: the decoder's notices, errors and change bits become the UI state and
// the layout's messages.
#include "platform/os/recursive_lock.h"
#include "protocol/mcu/protocol.h"
#include "protocol/mpeg/mpeg.h"
#include "protocol/system_data.h"
#include "views/disc/mpeg_view.h"

using platform::os::LockGuard;

namespace {

// A hold that starts from 0 is counted up on 31 ticks and ends on the 32nd, about 3.2 s at 100 ms
// a tick.
constexpr uint8_t kSelectHoldTicks = 31;
constexpr uint8_t kMcuKeyDiscError = 172;
// Takes the place of the file count in the extra file message for list type 0; a 16-bit count can
// never reach it.
constexpr uint32_t kAllFiles = 0xFFFFFFFF;

struct SysWords {
    uint32_t sys = 0;
    uint32_t device = 0;
    uint32_t mpu = 0;
};

// The three words are copied under one lock hold, so they belong to the same moment. Without a
// protocol object they are all 0 and every bit test reads as not set. Each call takes a new copy.
SysWords ReadSysWords() {
    SysWords w;
    CProtocol* protocol = RootProtocol();
    if (!protocol) return w;
    LockGuard guard(protocol->m_csLock);
    w.sys = protocol->m_SysSettings.dwSysStatus;
    w.device = protocol->m_SysSettings.dwDeviceStatus;
    w.mpu = protocol->m_SysSettings.dwMpuStatus;
    return w;
}

}  // namespace

// One tick, in order of priority. An error, the keypad menu bit, a deferred state and an
// outstanding list request each end the tick, so play state, play mode and the handler for the UI
// state run only when none of them applies. A handler that is skipped leaves its event bits set
// for a later tick.
void MpegView::UpdateView() {
    if (!m_pMPEG) return;
    CMPEG& m = *m_pMPEG;
    uint8_t listPlayType = 0;
    bool refresh = false;
    bool notice = false;
    {
        LockGuard guard(m.m_csLock);
        // The flags are only copied here and acted on after the block, because RefreshMiniWin
        // needs the UI manager's lock and must not be called with CMPEG's lock held.
        refresh = m.m_bMiniWinRefresh == 1;
        if (refresh) m.m_bMiniWinRefresh = 0;
        notice = m.m_bPlayNotice != 0;
    }
    if (refresh) RefreshMiniWin();
    if (notice) OnDecoderNotice();
    {
        LockGuard guard(m.m_csLock);
        if (m.m_byDiscNotice == 5) {
            // Nothing playable: the message follows from state 4's branch below.
            m_byUIState = kUIStateError;
            m_bySubCode = kSubNothingPlayable;
            m.m_byDiscNotice = 0;
        }
        listPlayType = m.m_byListPlayType;
    }
    if (listPlayType == 2) PollVideoEvents();
    if (m_bSelectHold) {
        if (m_bySelectTicks >= kSelectHoldTicks) {
            m_bSelectHold = 0;
            m_bySelectTicks = 0;
        } else {
            ++m_bySelectTicks;
        }
    }
    if (xPollError()) return;
    // While this bit is set, the tick serves only changed file information and the mini window.
    if (ReadSysWords().mpu & kMpuKeyPadMenu) {
        {
            LockGuard guard(m.m_csLock);
            if (m.m_bFileInfoChanged) {
                Send(kMpegMsgFile, m_wCurFileNo, m_wFileCount);
                m.m_bFileInfoChanged = 0;
            }
        }
        if (m_pHost->IsMiniWinShown()) RefreshMiniWin();
        return;
    }
    if (m_bStateDeferred) {
        // The state asked for last tick, derived once more and sent as it now is.
        m_bStateDeferred = 0;
        DeriveUIState();
        xChangeState(m_byUIState, StateSub(m_byUIState), false);
        return;
    }
    // GetEntryName has asked for names. Each tick ends here until the data comes; SendListPage
    // then clears the event bit, and the flag is dropped so that normal polling resumes on the
    // next tick.
    if (m_bListRequested) {
        bool listData = false;
        {
            LockGuard guard(m.m_csLock);
            listData = (m.m_dwEventFlags & kMpegEventListData) != 0;
        }
        if (listData) {
            SendListPage();
            m_bListRequested = 0;
        }
        return;
    }
    xPollPlayState();
    xPollPlayMode();
    switch (m_byUIState) {
        case kUIStateIdle:
            xPollIdle();
            break;
        case kUIStateList:
            xPollList();
            break;
        case kUIStatePicture:
        case kUIStateVideo:
            xPollPlaying();
            break;
        case kUIStateError:
            xPollError4();
            break;
        case kUIStateAudio:
            xPollAudio();
            break;
        case kUIStateDecoderPicture:
            // xPollPlaying enters this state when the same bit is set; the state lasts until the
            // bit drops.
            if ((ReadSysWords().sys & kSysMpegState1) == 0) {
                m_byUIState = kUIStateVideo;
                UIStateChange(kUIStateVideo, m_byListType);
            }
            break;
        default:
            break;
    }
}

// Step 6: true when the decoder's error ends this tick.
bool MpegView::xPollError() {
    uint32_t status = 0;
    uint8_t error = 0;
    {
        LockGuard guard(m_pMPEG->m_csLock);
        status = m_pMPEG->m_dwStatusFlags;
        error = m_pMPEG->m_byErrorStatus;
    }
    if ((status & kMpegDisplayCode) == 0) return false;
    // The tick still ends here, so xPollError4 gets its turn only after the display code has gone.
    if (m_byUIState == kUIStateError) return true;
    // Error 1 with a disc inserted opens no error screen. It sends one key to the MCU, and
    // disarming the flag keeps the following ticks from sending it again.
    if (error == 1 && (ReadSysWords().device & kDevDiscInserted)) {
        if (m_bErrorKeyArmed) {
            m_bErrorKeyArmed = 0;
            if (CProtocol* protocol = RootProtocol()) protocol->TxMcuKeyReq(kMcuKeyDiscError, 0);
        }
        return true;
    }
    m_byUIState = kUIStateError;
    m_bySubCode = error;
    UIStateChange(kUIStateError, error);
    return true;
}

void MpegView::xPollPlayState() {
    CMPEG& m = *m_pMPEG;
    {
        LockGuard guard(m.m_csLock);
        if ((m.m_dwEventFlags & kMpegEventPlayState) == 0) return;
    }
    // The mini window's flag sits under the UI manager's lock: set with CMPEG's lock not held.
    RefreshMiniWin();
    LockGuard guard(m.m_csLock);
    // Read under the second lock hold, since the decoder may have moved on while the lock was free
    // for RefreshMiniWin.
    const uint8_t play = m.m_byPlayState;
    const uint8_t sub = m.m_byPlaySubState;
    const uint8_t playingType = m.m_byListPlayType;
    if (playingType == 2 && Parked()) {
        SetVideoFlag(kVideoFlagPlayState, 1);
        ShowInfoStrip(1, play);
    }
    const uint8_t media = m.m_byMediaType;
    switch (m_byUIState) {
        case kUIStateList:
            if (play == 2 && (m.m_dwEventFlags & kMpegEventNewTrack) == 0 &&
                (playingType == 1 || playingType == 2)) {
                // Relies on the UI state numbers of list types 1 and 2 being the type plus one;
                // xPollList does the same, so the two numberings must change together.
                m_byUIState = static_cast<uint8_t>(playingType + 1);
                m_byListType = playingType;
                UIStateChange(m_byUIState, 0);
            }
            break;
        case kUIStatePicture:
        case kUIStateVideo:
            if (play == 4 && (m.m_dwStatusFlags & kMpegTouchActive) == 0 &&
                (media == 7 || media == 6 || media == 2))
                ReDerive();
            break;
        case kUIStateAudio:
            if (play == 4 && sub == 9) {
                DeriveUIState();
                UIStateChange(kUIStateList, 0);
            }
            break;
        default:
            break;
    }
    // Sent in whatever UI state the switch has left, and before the event bit is cleared.
    Send(kMpegMsgPlayState, m.m_byPlayState, m.m_byPlaySubState);
    m.m_dwEventFlags &= ~kMpegEventPlayState;
}

// The layout gets the new mode first, then OnPlayModeChange gets both the new and the previous
// one. The lock is held throughout, so the message and the call see the same mode.
void MpegView::xPollPlayMode() {
    CMPEG& m = *m_pMPEG;
    LockGuard guard(m.m_csLock);
    if ((m.m_dwEventFlags & kMpegEventPlayMode) == 0) return;
    Send(kMpegMsgPlayMode, m.m_byPlayMode, 0);
    OnPlayModeChange(m.m_byPlayMode, m.m_byPrevPlayMode);
    m.m_dwEventFlags &= ~kMpegEventPlayMode;
}

// Waits for the catalogue, then for the disc screen to have been up once, which m_bShown
// remembers. Only then is a state derived from the decoder and announced.
void MpegView::xPollIdle() {
    CMPEG& m = *m_pMPEG;
    {
        LockGuard guard(m.m_csLock);
        if ((m.m_dwStatusFlags & kMpegCatalogueReady) == 0) return;
    }
    if (DiscScreen()) m_bShown = 1;
    if (!m_bShown) return;
    DeriveUIState();
    // Video is not started behind another screen: the state returns to idle and m_bShown is
    // dropped, so the next attempt waits until the disc screen is up again.
    if (m_byUIState == kUIStateVideo && !DiscScreen()) {
        m_bShown = 0;
        m_byUIState = kUIStateIdle;
        RefreshMiniWin();
        return;
    }
    {
        LockGuard guard(m.m_csLock);
        m_byLastListType = m.m_byListPlayType;
        // With list type 0 playing, a derived list state becomes the audio screen, unless the play
        // state is 3 or 4. This is settled before UIStateChange, so only the final state is
        // announced.
        if (m_byUIState == kUIStateList && m.m_byListPlayType == 0 && m.m_byPlayState != 4 &&
            m.m_byPlayState != 3)
            m_byUIState = kUIStateAudio;
        m.m_byDiscNotice = 0;
    }
    UIStateChange(m_byUIState, StateSub(m_byUIState));
    RefreshMiniWin();
}

void MpegView::xPollList() {
    CMPEG& m = *m_pMPEG;
    bool listData = false;
    {
        LockGuard guard(m.m_csLock);
        listData = (m.m_dwEventFlags & kMpegEventListData) != 0;
    }
    if (listData) SendListPage();
    LockGuard guard(m.m_csLock);
    if (m.m_dwEventFlags & kMpegEventId3) {
        const uint8_t playingType = m.m_byListPlayType;
        m_byListType = playingType;
        if (playingType != 0) {
            // A file of type 1 or 2 normally brings up its own screen. A selection still pending
            // from list type 0 keeps the list on show instead.
            if (!(m_bSelectPending && m_byLastListType == 0)) {
                m_byUIState = static_cast<uint8_t>(m_byListType + 1);
                UIStateChange(m_byUIState, 0);
            } else if (playingType == 2) {
                m_byListType = 0;
            }
        } else if (!m_bSelectHold && m.m_wPlayFolder != m_wCurFolder && m_byLastListType != 2) {
            // The list moves into the playing folder and the layout is told. During the select
            // hold, or when the last list type was 2, the folder on show stays as it is.
            SetFolder(m.m_wPlayFolder, 1);
        }
        // Comes after the type and folder are settled, because it compares both with what is
        // playing.
        xFileReport();
        m.m_dwEventFlags &= ~kMpegEventId3;
    }
    // Dropped without a report, so that the playing or audio handler does not later answer an old
    // time notice.
    m.m_dwEventFlags &= ~kMpegEventTime;
}

// Under CMPEG's lock.
void MpegView::xFileReport() {
    CMPEG& m = *m_pMPEG;
    const uint8_t playingType = m.m_byListPlayType;
    // A place can only be worked out in a list of the playing type; with another type the state is
    // derived anew and the pending selection is kept.
    if (m_byListType != playingType) {
        ReDerive();
    } else {
        if (m.m_wPlayFolder != m_wCurFolder) {
            m_byListType = playingType;
            if (!m_bSelectHold && !(m_byLastListType == 2 && playingType == 0))
                m_wCurFolder = m.m_wPlayFolder;
            m_wFileCount = m.GetFileNum(m_wCurFolder, playingType);
            if (m.m_bFileInfoChanged) ReDerive();
        }
        // Worked out after the folder and count above, so the number and the total sent below
        // belong together.
        m_wCurFileNo = m.GetFileNoByIndex(m.m_wCurFileNo, m_byListType);
        if (m_bSelectPending && m.m_wCurFileNo == m_wSelectedFile)
            Send(kMpegMsgFile, m_wCurFileNo, m_wFileCount);
        if (m.m_bFileInfoChanged) {
            Send(kMpegMsgFile, m_wCurFileNo, m_wFileCount);
            m.m_bFileInfoChanged = 0;
        }
        m_bSelectPending = 0;
    }
    if (m_byListType == 0) Send(kMpegMsgFile, m_wCurFileNo, kAllFiles);
}

// Under CMPEG's lock: the list follows the playing file into its folder.
void MpegView::xFolderFollow() {
    CMPEG& m = *m_pMPEG;
    if (m.m_wPlayFolder != m_wCurFolder) {
        m_byListType = m.m_byListPlayType;
        m_wCurFolder = m.m_wPlayFolder;
        m_wFileCount = m.GetFileNum(m_wCurFolder, m.m_byListPlayType);
    }
    // Done even when the folder has not changed, since a new file in the same folder has a new
    // place.
    m_wCurFileNo = m.GetFileNoByIndex(m.m_wCurFileNo, m_byListType);
}

// Takes CMPEG's lock itself. A pending step adds one to the play time but never passes the total:
// 59 of 60 becomes 60 and stays there. The event bit is cleared even with reports switched off, or
// every tick would come back here. Media types 4 and 5 are reported against the disc's total.
void MpegView::xTimeReport() {
    CMPEG& m = *m_pMPEG;
    LockGuard guard(m.m_csLock);
    if (m_bTimeStep) {
        if (m.m_wPlayTime < m.m_wTotalTime) ++m.m_wPlayTime;
        m_bTimeStep = 0;
    }
    if (m_bTimeReports) {
        const bool tracks = m.m_byMediaType == 4 || m.m_byMediaType == 5;
        Send(kMpegMsgTime, m.m_wPlayTime, tracks ? m.m_wDiscTotalTime : m.m_wTotalTime);
    }
    m.m_dwEventFlags &= ~kMpegEventTime;
}

void MpegView::xPollPlaying() {
    CMPEG& m = *m_pMPEG;
    if (ReadSysWords().sys & kSysMpegState1) {
        m_byUIState = kUIStateDecoderPicture;
        UIStateChange(kUIStateDecoderPicture, m_byListType);
    }
    // While parked, the list position is still followed but no file or time message goes out. The
    // time and new-track bits stay set for the first tick after parking ends; the ID3 bit is
    // cleared either way.
    const bool parked = Parked();
    bool time = false;
    {
        LockGuard guard(m.m_csLock);
        time = (m.m_dwEventFlags & kMpegEventTime) != 0;
    }
    if (!parked && time) xTimeReport();
    LockGuard guard(m.m_csLock);
    if (m.m_dwEventFlags & kMpegEventId3) {
        if (m_byListType != m.m_byListPlayType) ReDerive();
        xFolderFollow();
        if (!parked) Send(kMpegMsgFile, m_wCurFileNo, m_wFileCount);
        m.m_dwEventFlags &= ~kMpegEventId3;
    }
    const uint8_t media = m.m_byMediaType;
    if ((media == 4 || media == 5) && (m.m_dwEventFlags & kMpegEventNewTrack) && !parked) {
        m.m_dwEventFlags &= ~kMpegEventNewTrack;
        // Both calls take CMPEG's lock again on this thread, so the lock has to be recursive. For
        // these media, number 3 of 12 is sent as 2 and 12.
        Send(kMpegMsgFile, GetCurrentFileNo(), GetFileTotal());
    }
}

// Reads the status again under its own lock hold, as a code may have come up since xPollError
// looked. Once it is gone the state is derived anew, except that a region error keeps the error
// screen and the nothing-playable case is announced here.
void MpegView::xPollError4() {
    {
        LockGuard guard(m_pMPEG->m_csLock);
        if (m_pMPEG->m_dwStatusFlags & kMpegDisplayCode) return;
    }
    if (m_bySubCode == kSubNothingPlayable) {
        UIStateChange(kUIStateError, kSubNothingPlayable);
    } else if (!m_bRegionError) {
        ReDerive();
    }
}

void MpegView::xPollAudio() {
    CMPEG& m = *m_pMPEG;
    if (m_bPreview) {
        // Testing for 1 or less ends the preview on the last tick and keeps a count of 0 from
        // wrapping: a count of 3 goes to 2, then 1, and ends on the third tick.
        if (m_wPreviewTicks <= 1) {
            m_bPreview = 0;
            m_wPreviewTicks = 0;
        } else {
            --m_wPreviewTicks;
        }
    }
    bool time = false;
    {
        LockGuard guard(m.m_csLock);
        time = (m.m_dwEventFlags & kMpegEventTime) != 0;
    }
    if (time) xTimeReport();
    LockGuard guard(m.m_csLock);
    if (m.m_dwEventFlags & kMpegEventId3) {
        // The folder and place are followed only while the list type matches what is playing;
        // otherwise the state is derived anew and they are left alone.
        if (m_byListType == m.m_byListPlayType) {
            xFolderFollow();
            Send(kMpegMsgFile, m_wCurFileNo, m_wFileCount);
        } else {
            ReDerive();
        }
        if (m_byListType == 0) Send(kMpegMsgFile, m_wCurFileNo, kAllFiles);
        m.m_dwEventFlags &= ~kMpegEventId3;
    }
    // No list is on show here, so delivered list data is dropped; left set, it would be sent as a
    // page once the list state returns.
    m.m_dwEventFlags &= ~kMpegEventListData;
}
