// MediaView: the library's notifications and callbacks.
#include <algorithm>
#include <iterator>

#include "protocol/mcu/protocol.h"
#include "views/media/media_view.h"

namespace {

constexpr uint32_t kDefaultTotalTime = 202;  // shown when the library reports no duration
constexpr uint8_t kViewBluetooth = 15;
constexpr uint8_t kViewNavigation = 18;

}  // namespace

// Gives the row of the playing file, counted after the folders: 3 folders and index 4 give row 7.
// Index 65535 means no file of this folder is playing, and the first row after the folders is
// used.
uint32_t MediaView::xListPosition() {
    const uint32_t dirs = m_pLayer->ChildDirectoryCount();
    const uint32_t index = m_pLayer->PlayIndex();
    return index != 65535 ? index + dirs : dirs;
}

// m_byLoading separates two uses: the first read after a medium starts, which chooses the screen,
// and later reads while browsing, which only refresh a list already on show.
void MediaView::xFolderRead() {
    const uint8_t view = m_pHost->DefaultView();
    if (view != kMediaViewId && view != kViewBluetooth && view != kViewNavigation) return;
    const uint32_t entries = m_pLayer->ChildDirectoryCount() + m_pLayer->FileCount(0);
    if (!m_byLoading) {
        // An empty folder sends nothing here, so the layout keeps what it had.
        if (entries && m_nMediaUIStatus == kMediaList) {
            xSend(kMediaMsgState, kMediaList, m_byMediaType);
            xSend(kMediaMsgList, xListPosition(), entries);
        }
        return;
    }
    // The same mapping as in SetMediaType: library mode 1 is type 2, mode 0 is type 0.
    m_byMediaType = m_pLayer->CurrentMode() ? 2 : 0;
    const uint32_t files = m_pLayer->FileCount(0);
    m_wTotalFiles = static_cast<uint16_t>(files);
    if (m_byMediaType == 0) {
        if (files) {
            // Playing isn't started here; the flag is armed and its tick count starts from zero.
            m_byAutoPlay = 1;
            m_byAutoPlayTicks = 0;
            xSend(kMediaMsgState, m_nMediaUIStatus, m_byMediaType);
        } else {
            // For type 0 a folder without files counts as nothing playable even if it has
            // subfolders. Type 2 shows the list instead, so the user can still browse into them.
            xSetState(kMediaNoMedium);
            xSend(kMediaMsgState, kMediaNoMedium, kMediaNothingPlayable);
        }
    } else if (files) {
        xSetState(kMediaList);
        m_byAutoPlay = 1;
        m_byAutoPlayTicks = 0;
    } else {
        xSetState(kMediaList);
        xSend(kMediaMsgState, kMediaList, 2);
        xSend(kMediaMsgList, 0, entries);
    }
}

// Param 0 reports a change in either direction, so the storage card bit decides whether the medium
// came back or went away. Param 2 arms the skip countdown from zero ticks, and other values are
// ignored.
void MediaView::xMediumNotify(uint32_t param) {
    if (param == 0) {
        if (m_pHost->DefaultView() != kMediaViewId) return;
        if (m_pHost->Status().mpuStatus & kMpuStorageCard) {
            // The medium is back: media control starts again from its idle state.
            if (m_nMediaUIStatus == kMediaNoMedium) xSetState(kMediaIdle);
            xStartMediaControl();
        } else {
            xSetState(kMediaNoMedium);
            xSend(kMediaMsgState, kMediaNoMedium, kMediaNoCard);
        }
        return;
    }
    if (param == 2) {
        xSend(kMediaMsgEvent, 14, 0);
        m_bySkipCountdown = 1;
        m_bySkipTicks = 0;
        if (xOverParkedPicture()) xIcon(56);
    }
}

void MediaView::xOnFolderRead(uint32_t /*param*/) {
    xFolderRead();
}

// State 0 returns to the list only after the stop key was used over a picture; otherwise the
// screen stays as it is.
void MediaView::xOnPlayState(uint32_t param) {
    const uint8_t state = static_cast<uint8_t>(param);
    if (state == 0 && m_byStoppedByUser) {
        xSetState(kMediaList);
        xSend(kMediaMsgState, kMediaList, m_byMediaType);
    }
    if (state == 2) {
        // Playing again cancels the earlier stop, so a later state 0 from the library doesn't
        // count as the user's.
        m_byStoppedByUser = 0;
        if (m_pHost->ViewID() == kMediaViewId && m_byVideoFlag && m_nMediaUIStatus == kMediaVideo &&
            xParked(m_pHost->Status()) && m_pHost->VideoWindowOff())
            m_pHost->StartVideoWindow();
    }
    m_byPlayState = state;
    m_byFlags[6] = 1;
    if (xOverParkedPicture()) {
        xPlayStateIcon();
        // Cleared after the icon call, so the flag is still set while the icon is chosen.
        if (state == 2) m_byNextPrevious = 0;
    } else {
        xSend(kMediaMsgPlayState, state, 0);
    }
    if (m_pHost->DefaultView() == kMediaViewId) m_pHost->RefreshMiniWin();
}

// The low half is the number of files, the high half the index from zero: 0x0004000C becomes file
// 5 of 12. A high half of 65535 wraps to 0, which CurFileTitle takes as no file.
void MediaView::xOnFileChange(uint32_t param) {
    m_wTotalFiles = static_cast<uint16_t>(param & 0xFFFF);
    m_wCurrentIndex = static_cast<uint16_t>((param >> 16) + 1);
    // Forgets the old speed, so winding in the new file starts from the first step.
    m_dwWind = 0;
    if (!xOverParkedPicture()) xSend(kMediaMsgFile, m_wCurrentIndex, m_wTotalFiles);
    if (m_pHost->DefaultView() == kMediaViewId) m_pHost->RefreshMiniWin();
}

// The times are stored even while reports are held back, so they stay current for other readers.
void MediaView::xOnPlayTime(uint32_t param) {
    m_wCurrentTime = static_cast<uint16_t>(param);
    const uint32_t duration = m_pLayer->Duration();
    m_wTotalTime = static_cast<uint16_t>(duration ? duration : kDefaultTotalTime);
    if (!m_byTimeReports || xOverParkedPicture()) return;
    uint32_t shown = m_wCurrentTime;
    // The first report after a resume is shown one second ahead, but not past the end: 50 becomes
    // 51, while 202 of 202 stays 202.
    if (m_byOneAhead) {
        m_byOneAhead = 0;
        shown = std::min<uint32_t>(shown + 1, m_wTotalTime);
    }
    xSend(kMediaMsgTime, shown, m_wTotalTime);
}

void MediaView::xOnMedium(uint32_t param) {
    xMediumNotify(param);
}

void MediaView::xOnCardPresent(uint32_t param) {
    m_pHost->SetCardPresent(param != 0);
}

void MediaView::xOnPlayListMode(uint32_t param) {
    m_byPlayListMode = static_cast<uint8_t>(param);
    if (m_byVideoFlag) {
        xIcon(param == 1 ? 15 : 16);
    } else if (param == 1) {
        xSend(kMediaMsgEvent, 7, 0);
        xSend(kMediaMsgMode, 1, 2);
    } else {
        xSend(kMediaMsgMode, param, 2);
        xSend(kMediaMsgEvent, 8, 0);
    }
}

// The high half tells whether the file has video, the low half whether the picture is shown.
// 0x00010000 is thus a video file with no picture yet.
void MediaView::xOnVideo(uint32_t param) {
    m_byVideoShown = (param & 0xFFFF) != 0;
    if (param < 0x10000) {
        if (m_byLoading) {
            // xOnPlayState keeps the state from the layout over a parked picture, so it is caught
            // up once the picture is gone. The flag is cleared next, which stops the same message
            // going out twice.
            if (m_byVideoFlag) xSend(kMediaMsgPlayState, m_byPlayState, 0);
            m_byVideoFlag = 0;
            xSetState(kMediaAudio);
            xSend(kMediaMsgState, kMediaAudio, m_byMediaType);
        }
        m_byLoading = 0;
        if (m_byVideoFlag) xSend(kMediaMsgPlayState, m_byPlayState, 0);
        m_byVideoFlag = 0;
    } else {
        m_byVideoFlag = 1;
        // After a user's stop, a late video report must not pull the screen from the list back to
        // the picture.
        if (m_nMediaUIStatus != kMediaVideo && m_byMediaType == 2 && !m_byStoppedByUser &&
            m_pHost->ViewID() == kMediaViewId) {
            xSetState(kMediaVideo);
            xSend(kMediaMsgState, kMediaVideo, 2);
        }
        m_byLoading = 0;
    }
}

// The low half is the direction and the high half the speed: 0x00030001 sends event 3 with speed
// 3. Direction 0 means winding is over.
void MediaView::xOnWind(uint32_t param) {
    const bool over = xOverParkedPicture();
    const uint32_t direction = param & 0xFFFF;
    // While winding the state is 1, so that the play key sends Command(1) and ends it; direction 0
    // puts it back to 2.
    m_byPlayState = 1;
    if (!over) xSend(kMediaMsgPlayState, 1, 1);
    if (direction == 1 || direction == 2) {
        xSend(kMediaMsgEvent, direction == 1 ? 3 : 4, param >> 16);
    } else if (direction == 0) {
        m_byPlayState = 2;
        if (!over) {
            xSend(kMediaMsgPlayState, 2, 0);
            xSend(kMediaMsgEvent, 3, 0xFFFFFFFFu);
        }
    }
    // xWindKey works out its next speed from this value.
    m_dwWind = param;
    m_byFlags[7] = 1;
    if (m_byVideoFlag) xWindIcon();
    if (m_pHost->NaviInFront() && m_pHost->DefaultView() == kMediaViewId) m_pHost->RefreshMiniWin();
}

void MediaView::xOnRepeat(uint32_t param) {
    m_byRepeatMode = static_cast<uint8_t>(param);
    if (!m_byVideoFlag || !xParked(m_pHost->Status())) {
        xSend(kMediaMsgMode, param, 0);
    } else if (param <= 2) {
        static constexpr uint32_t kIcons[] = {12, 10, 11};
        xIcon(kIcons[param]);
    }
    m_byFlags[0] = 1;
}

void MediaView::xOnRandom(uint32_t param) {
    if (m_byVideoFlag) {
        xIcon(param ? 13 : 14);
    } else {
        xSend(kMediaMsgMode, param, 1);
    }
    m_byFlags[5] = 1;
}

// Undoes the silence set by xKeySeek or ProcessBarKeyState.
void MediaView::xOnTimeResume(uint32_t /*param*/) {
    m_byTimeReports = 1;
    m_byOneAhead = 1;
}

// The handler of each notification code; codes 4, 5 and 9 are not handled.
const MediaView::NotifyHandler MediaView::s_notifyTable[kMediaNotifyCount] = {
    &MediaView::xOnFolderRead,
    &MediaView::xOnPlayState,
    &MediaView::xOnFileChange,
    &MediaView::xOnPlayTime,
    nullptr,
    nullptr,
    &MediaView::xOnMedium,
    &MediaView::xOnCardPresent,
    &MediaView::xOnPlayListMode,
    nullptr,
    &MediaView::xOnVideo,
    &MediaView::xOnWind,
    &MediaView::xOnRepeat,
    &MediaView::xOnRandom,
    &MediaView::xOnTimeResume,
};

// The lock is held through the whole handler, so notifications change the members one at a time.
// Codes past the table and empty entries are dropped.
void MediaView::OnMediaNotify(uint32_t code, uint32_t param) {
    platform::os::LockGuard guard(m_csLock);
    if (code >= kMediaNotifyCount) return;
    const NotifyHandler handler = s_notifyTable[code];
    if (handler) (this->*handler)(param);
}

void MediaView::OnMediaCallback(uint8_t code, uint32_t param) {
    platform::os::LockGuard guard(m_csLock);
    // OnMediaNotify takes m_csLock again on the same thread, so the lock has to allow nested
    // entry; a plain one would hang here.
    if (code == 6) OnMediaNotify(6, param);
    if (code == 17) m_byExitDone = param != 0;
}

// Gives up the overlay only when navigation isn't in front, reverse gear is off, the vehicle is
// parked and the media view is showing. Answer 0 means it was not released.
BOOL MediaView::OnOverlayAsked() {
    platform::os::LockGuard guard(m_csLock);
    const MediaStatus s = m_pHost->Status();
    if (m_pHost->NaviInFront() || (s.deviceStatus & kDevReverseGear) || !xParked(s) ||
        m_pHost->ViewID() != kMediaViewId)
        return 0;
    m_pHost->ReleaseVideoOverlay(1);
    return 1;
}
