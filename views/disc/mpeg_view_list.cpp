// The disc view's list: one folder of the catalogue for one list type, its sub-folders that hold files
// of the type first, then its files of the type; paged against the decoder in pages of 7.
//
// The catalogue's look-ups answer 0 both for "none" and for file 0 or the root, so every choice of
// an entry or folder first checks that it exists.
#include "platform/os/recursive_lock.h"
#include "protocol/mpeg/mpeg.h"
#include "protocol/system_data.h"
#include "views/disc/mpeg_view.h"

using platform::os::LockGuard;

namespace {

constexpr uint32_t kListPageSize = 7;
constexpr uint8_t kKeyPlay = 17;
constexpr uint8_t kKeyPlayFile = 241;
constexpr uint8_t kBeepError = 1;

bool NoCatalogueTracks(uint8_t media) {
    return media == 4 || media == 5;
}

}  // namespace

void MpegView::SetFolder(uint16_t folder, BOOL notify) {
    m_wCurFolder = folder;
    if (m_pMPEG) {
        LockGuard guard(m_pMPEG->m_csLock);
        m_wFolderCount = m_pMPEG->GetFolderNum(folder, m_byListType);
        m_wFileCount = m_pMPEG->GetFileNum(folder, m_byListType);
    }
    m_wFocus = m_wListStart = m_wCurFileNo = 0;
    if (notify) Send(kMpegMsgFolder, m_wFolderCount, static_cast<uint32_t>(m_wFolderCount) + m_wFileCount);
}

uint32_t MpegView::GetEntryCount() {
    if (!m_pMPEG) return 0;
    LockGuard guard(m_pMPEG->m_csLock);
    if (NoCatalogueTracks(m_pMPEG->m_byMediaType)) return m_pMPEG->m_wFileTotal;
    m_wFolderCount = m_pMPEG->GetFolderNum(m_wCurFolder, m_byListType);
    m_wFileCount = m_pMPEG->GetFileNum(m_wCurFolder, m_byListType);
    return (static_cast<uint32_t>(m_wFileCount) + m_wFolderCount) | static_cast<uint32_t>(m_wFolderCount)
                                                                        << 16;
}

void MpegView::SendListPage() {
    if (!m_pMPEG) return;
    CMPEG& m = *m_pMPEG;
    LockGuard guard(m.m_csLock);
    m_wFolderCount = m.GetFolderNum(m_wCurFolder, m_byListType);
    m_wFileCount = m.GetFileNum(m_wCurFolder, m_byListType);
    m_wListStart = m.m_wListPageStart;
    Send(kMpegMsgListPage, static_cast<uint32_t>(m_wListStart) + m_wFolderCount,
         static_cast<uint32_t>(m_wFolderCount) + m_wFileCount);
    m.m_dwEventFlags &= ~kMpegEventListData;
}

void MpegView::RequestListPage(uint32_t start, uint32_t count) {
    if (!m_pMPEG) return;
    CMPEG& m = *m_pMPEG;
    LockGuard guard(m.m_csLock);
    m_wFolderCount = m.GetFolderNum(m_wCurFolder, m_byListType);
    m_wFileCount = m.GetFileNum(m_wCurFolder, m_byListType);
    const uint32_t entries = static_cast<uint32_t>(m_wFolderCount) + m_wFileCount;
    if ((m.m_dwStatusFlags & kMpegNamesComplete) == 0) {
        const uint32_t end = start + count < entries ? start + count : entries;
        for (uint32_t n = start; n < end; ++n) {
            const bool loaded =
                n < m_wFolderCount
                    ? m.FolderLoaded(
                          m.GetFolderIndexByNo(m_wCurFolder, m_byListType, static_cast<uint16_t>(n)))
                    : m.FileLoaded(m.GetFileIndexByNo(m_wCurFolder, m_byListType,
                                                      static_cast<uint16_t>(n - m_wFolderCount)));
            if (!loaded) {
                // Reported once the decoder delivers it (the poll's list data).
                m.GetList(m_wCurFolder, static_cast<uint16_t>(start), static_cast<uint8_t>(count),
                          m_byListType);
                return;
            }
        }
    }
    m_wListStart = static_cast<uint16_t>(start);
    Send(kMpegMsgListPage, start + m_wFolderCount, entries);
}

uint32_t MpegView::GetCurrentFileNo() {
    if (!m_pMPEG) return 0;
    LockGuard guard(m_pMPEG->m_csLock);
    if (NoCatalogueTracks(m_pMPEG->m_byMediaType)) return static_cast<uint32_t>(m_pMPEG->m_wCurFileNo) - 1;
    return m_pMPEG->GetFileNoByIndex(m_pMPEG->m_wCurFileNo, m_pMPEG->m_byListPlayType);
}

uint32_t MpegView::GetFileTotal() {
    if (!m_pMPEG) return 0;
    CMPEG& m = *m_pMPEG;
    LockGuard guard(m.m_csLock);
    if (NoCatalogueTracks(m.m_byMediaType)) return m.m_wFileTotal;
    if (m.m_wCurFileNo >= m.FileLimit()) return 0;
    return m.GetFileNum(m.FileParent(m.m_wCurFileNo), m.m_byListPlayType);
}

int32_t MpegView::GetPlayingEntryPos() {
    if (!m_pMPEG) return -2;
    CMPEG& m = *m_pMPEG;
    LockGuard guard(m.m_csLock);
    if (m.m_wCurFileNo >= m.FileLimit()) return -2;
    if (m.FileParent(m.m_wCurFileNo) != m_wCurFolder || m_byListType != m.m_byListPlayType) return -2;
    return static_cast<int32_t>(m.GetFolderNum(m_wCurFolder, m_byListType)) +
           m.GetFileNoByIndex(m.m_wCurFileNo, m_byListType) + 1;
}

BOOL MpegView::SelectEntry(uint32_t n) {
    if (!m_pMPEG) return 0;
    CMPEG& m = *m_pMPEG;
    uint16_t folders = 0;
    uint16_t files = 0;
    {
        LockGuard guard(m.m_csLock);
        folders = m.GetFolderNum(m_wCurFolder, m_byListType);
        files = m.GetFileNum(m_wCurFolder, m_byListType);
    }
    m_wFolderCount = folders;
    m_wFileCount = files;
    if (n < folders) {
        uint16_t folder = 0;
        {
            LockGuard guard(m.m_csLock);
            folder = m.GetFolderIndexByNo(m_wCurFolder, m_byListType, static_cast<uint16_t>(n));
        }
        SetFolder(folder, 0);
        RequestListPage(m_wListStart, kListPageSize);
        return 1;
    }
    if (n - folders >= files) return 0;  // no such entry: nothing is played
    LockGuard guard(m.m_csLock);
    const uint16_t file = m.GetFileIndexByNo(m_wCurFolder, m_byListType, static_cast<uint16_t>(n - folders));
    if (file != m.m_wCurFileNo) {
        m.KeyControl(kKeyPlayFile, 1, file);
        return 1;
    }
    const uint8_t play = m.m_byPlayState;
    if (play == 3) {
        Decoder(kKeyPlay);
    } else if (play == 4) {
        if (m_byListType == 1) {
            m.KeyControl(kKeyPlayFile, 1, file);
        } else {
            Decoder(kKeyPlay);
        }
    }
    return m_byListType == 0 && m_byUIState != kUIStateAudio ? 1 : 0;
}

BOOL MpegView::GoRoot() {
    SetFolder(0, 0);
    RequestListPage(m_wListStart, kListPageSize);
    return 1;
}

BOOL MpegView::FolderUp() {
    if (m_byUIState != kUIStateList) return 1;
    if (m_wCurFolder == 0) return 0;
    uint16_t parent = 0;
    if (m_pMPEG) {
        LockGuard guard(m_pMPEG->m_csLock);
        if (m_wCurFolder < m_pMPEG->FolderLimit())
            parent = m_pMPEG->FolderField(m_wCurFolder, mpeg_record::kFolderParent);
    }
    SetFolder(parent, 1);
    return 1;
}

BOOL MpegView::StepFolder(BOOL next) {
    if (!m_pMPEG) return 1;
    CMPEG& m = *m_pMPEG;
    uint16_t folder = 0;
    {
        LockGuard guard(m.m_csLock);
        const uint16_t f = next ? m.GetNextFolderNo(m_wCurFolder, m_byListType)
                                : m.GetPreFolderNo(m_wCurFolder, m_byListType);
        if (f == 0) return 1;
        folder = static_cast<uint16_t>(f - 1);
        // A folder without a file of the type plays nothing (its index 0 would be file 0).
        if (m.GetFileNum(folder, m_byListType) == 0) return 1;
        m.KeyControl(kKeyPlayFile, 1, m.GetFileIndexByNo(folder, m_byListType, 0));
    }
    SetFolder(folder, 0);
    return 1;
}

void MpegView::EnterAudioScreen() {
    m_byUIState = kUIStateAudio;
    m_wFolderCount = 0;
    if (m_pMPEG) {
        LockGuard guard(m_pMPEG->m_csLock);
        m_wFileCount = m_pMPEG->GetFileNum(m_wCurFolder, m_byListType);
        m_wCurFileNo = m_pMPEG->GetFileNoByIndex(m_pMPEG->m_wCurFileNo, m_byListType);
    }
    UIStateChange(kUIStateAudio, 0);
}

BOOL MpegView::ShowPlayingFolder() {
    if (m_byUIState != kUIStateList || !m_pMPEG) return 1;
    CMPEG& m = *m_pMPEG;
    {
        LockGuard guard(m.m_csLock);
        if (m.m_byListPlayType != 0) return 1;
        m.m_dwEventFlags &= ~(kMpegEventId3 | kMpegEventListData | kMpegEventTime);
        m_byListType = 0;
        if (m.m_wCurFileNo < m.FileLimit()) m.m_wPlayFolder = m.FileParent(m.m_wCurFileNo);
        m_wCurFolder = m.m_wPlayFolder;
    }
    EnterAudioScreen();
    return 1;
}
