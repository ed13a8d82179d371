// The disc view's list: one folder of the catalogue for one list type, its sub-folders that hold files
// of the type first, then its files of the type; paged against the decoder in pages of 7.
//
// The catalogue's look-ups answer 0 both for "none" and for file 0 or the root, so every choice of
// an entry or folder first checks that it exists.
#include <algorithm>
#include <iterator>

#include "platform/os/recursive_lock.h"
#include "protocol/mpeg/mpeg.h"
#include "protocol/system_data.h"
#include "views/disc/mpeg_view.h"

using platform::os::LockGuard;

namespace {

constexpr uint32_t kListPageSize = 7;
constexpr uint8_t kKeyPlay = 17;
constexpr uint8_t kKeyPlayFile = 241;
constexpr uint8_t kBeepNormal = 0;
constexpr uint8_t kBeepError = 1;

// Media types 4 and 5 are counted and numbered by the decoder's own m_wFileTotal and m_wCurFileNo.
// GetEntryCount, GetCurrentFileNo and GetFileTotal test this before they touch the catalogue's
// look-ups.
bool NoCatalogueTracks(uint8_t media) {
    return media == 4 || media == 5;
}

}  // namespace

// Both counts are read for the present m_byListType, so a caller that changes the type must set it
// first, as SetListType does. The list then starts from its top. No names are fetched here: a
// caller that wants the page shown follows with RequestListPage. With notify set, a folder with 2
// sub-folders and 5 files sends 2 and 7.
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

// Packs two numbers into one answer: the low 16 bits hold the entry total, the high 16 bits the
// folder count. 2 folders and 5 files give 0x00020007. The halves stay apart only while the total
// fits in 16 bits. Media types 4 and 5 answer with the file total alone.
uint32_t MpegView::GetEntryCount() {
    if (!m_pMPEG) return 0;
    LockGuard guard(m_pMPEG->m_csLock);
    if (NoCatalogueTracks(m_pMPEG->m_byMediaType)) return m_pMPEG->m_wFileTotal;
    m_wFolderCount = m_pMPEG->GetFolderNum(m_wCurFolder, m_byListType);
    m_wFileCount = m_pMPEG->GetFileNum(m_wCurFolder, m_byListType);
    return (static_cast<uint32_t>(m_wFileCount) + m_wFolderCount) | static_cast<uint32_t>(m_wFolderCount)
                                                                        << 16;
}

// Passes on a page that the decoder has delivered. The start comes from the decoder's
// m_wListPageStart, not from what was last requested, because RequestListPage leaves m_wListStart
// alone while it waits.
void MpegView::SendListPage() {
    if (!m_pMPEG) return;
    CMPEG& m = *m_pMPEG;
    LockGuard guard(m.m_csLock);
    m_wFolderCount = m.GetFolderNum(m_wCurFolder, m_byListType);
    m_wFileCount = m.GetFileNum(m_wCurFolder, m_byListType);
    m_wListStart = m.m_wListPageStart;
    Send(kMpegMsgListPage, static_cast<uint32_t>(m_wListStart) + m_wFolderCount,
         static_cast<uint32_t>(m_wFolderCount) + m_wFileCount);
    // Cleared under the same lock hold that read the page start; left set, it would make the poll
    // send this page again on its next tick.
    m.m_dwEventFlags &= ~kMpegEventListData;
}

// Reports the page at once if its names are there. Otherwise the first missing name leads to one
// GetList for the whole page and a return without a message; in the list state xPollList passes
// the data on when it arrives.
void MpegView::RequestListPage(uint32_t start, uint32_t count) {
    if (!m_pMPEG) return;
    CMPEG& m = *m_pMPEG;
    LockGuard guard(m.m_csLock);
    m_wFolderCount = m.GetFolderNum(m_wCurFolder, m_byListType);
    m_wFileCount = m.GetFileNum(m_wCurFolder, m_byListType);
    const uint32_t entries = static_cast<uint32_t>(m_wFolderCount) + m_wFileCount;
    if ((m.m_dwStatusFlags & kMpegNamesComplete) == 0) {
        // The last page is cut to the entries that exist: start 7 and count 7 with 10 entries
        // check 7 to 9. A start at or past the total checks nothing and is reported straight away.
        const uint32_t end = start + count < entries ? start + count : entries;
        for (uint32_t n = start; n < end; ++n) {
            // Entry numbers run through the folders first and then the files: with 2 folders,
            // entry 1 is folder 1 and entry 4 is file 2.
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

// Gives a place counted from 0. For media types 4 and 5 the decoder's number counts from 1, so 3
// becomes 2. Otherwise m_wCurFileNo is a catalogue index, turned into a place among the files of
// the playing type, which can differ from the listed type.
uint32_t MpegView::GetCurrentFileNo() {
    if (!m_pMPEG) return 0;
    LockGuard guard(m_pMPEG->m_csLock);
    if (NoCatalogueTracks(m_pMPEG->m_byMediaType)) return static_cast<uint32_t>(m_pMPEG->m_wCurFileNo) - 1;
    return m_pMPEG->GetFileNoByIndex(m_pMPEG->m_wCurFileNo, m_pMPEG->m_byListPlayType);
}

// Counts in the playing file's own parent folder, not in m_wCurFolder, so browsing elsewhere does
// not change the answer. A file index outside the catalogue gives 0.
uint32_t MpegView::GetFileTotal() {
    if (!m_pMPEG) return 0;
    CMPEG& m = *m_pMPEG;
    LockGuard guard(m.m_csLock);
    if (NoCatalogueTracks(m.m_byMediaType)) return m.m_wFileTotal;
    if (m.m_wCurFileNo >= m.FileLimit()) return 0;
    return m.GetFileNum(m.FileParent(m.m_wCurFileNo), m.m_byListPlayType);
}

// The position counts from 1 and includes the folders: 2 folders and file place 3 give 2 + 3 + 1 =
// 6, which is entry 5. The answer is -2 when the playing file is not in the list on show;
// SetListType subtracts 1 and relies on that staying negative.
int32_t MpegView::GetPlayingEntryPos() {
    if (!m_pMPEG) return -2;
    CMPEG& m = *m_pMPEG;
    LockGuard guard(m.m_csLock);
    if (m.m_wCurFileNo >= m.FileLimit()) return -2;
    if (m.FileParent(m.m_wCurFileNo) != m_wCurFolder || m_byListType != m.m_byListPlayType) return -2;
    return static_cast<int32_t>(m.GetFolderNum(m_wCurFolder, m_byListType)) +
           m.GetFileNoByIndex(m.m_wCurFileNo, m_byListType) + 1;
}

// A folder entry is opened, a file entry is played. The counts are read anew first because
// xFolderOfEntry and xFileOfEntry divide the entries at m_wFolderCount. The answer is 0 for a
// missing entry, and also when the current file is chosen again, unless the list type is 0 and the
// UI is not in the audio state.
BOOL MpegView::SelectEntry(uint32_t n) {
    if (!m_pMPEG) return 0;
    CMPEG& m = *m_pMPEG;
    uint16_t folder = 0;
    {
        LockGuard guard(m.m_csLock);
        m_wFolderCount = m.GetFolderNum(m_wCurFolder, m_byListType);
        m_wFileCount = m.GetFileNum(m_wCurFolder, m_byListType);
        if (!xFolderOfEntry(n, &folder)) {
            uint16_t file = 0;
            if (!xFileOfEntry(n, &file)) return 0;  // no such entry: nothing is played
            if (file != m.m_wCurFileNo) {
                m.KeyControl(kKeyPlayFile, 1, file);
                return 1;
            }
            // Choosing the current file again sends a key only in play states 3 and 4. Both send
            // the play key, except that list type 1 in state 4 names the file once more through
            // kKeyPlayFile.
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
    }
    // SetFolder has put m_wListStart back to 0, so this asks for the new folder's first page.
    SetFolder(folder, 0);
    RequestListPage(m_wListStart, kListPageSize);
    return 1;
}

BOOL MpegView::GoRoot() {
    SetFolder(0, 0);
    RequestListPage(m_wListStart, kListPageSize);
    return 1;
}

// Answers 0 only at the root while in the list state; in other states it answers 1 and changes
// nothing. A folder index outside the catalogue leads to the root, since parent starts at 0.
// Unlike SelectEntry and GoRoot it notifies the layout and requests no page itself.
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

// Moves to the neighbouring folder and starts its first file. The listed folder changes only once
// a file to play has been found, and the answer is 1 in every case.
BOOL MpegView::StepFolder(BOOL next) {
    if (!m_pMPEG) return 1;
    CMPEG& m = *m_pMPEG;
    uint16_t folder = 0;
    {
        LockGuard guard(m.m_csLock);
        const uint16_t f = next ? m.GetNextFolderNo(m_wCurFolder, m_byListType)
                                : m.GetPreFolderNo(m_wCurFolder, m_byListType);
        if (f == 0) return 1;
        // The look-up gives the folder index plus one, which keeps 0 free for "none" and still
        // lets the root be named by 1. An answer of 6 means folder 5.
        folder = static_cast<uint16_t>(f - 1);
        // A folder without a file of the type plays nothing (its index 0 would be file 0).
        if (m.GetFileNum(folder, m_byListType) == 0) return 1;
        m.KeyControl(kKeyPlayFile, 1, m.GetFileIndexByNo(folder, m_byListType, 0));
    }
    SetFolder(folder, 0);
    return 1;
}

// The file count and place are taken for m_wCurFolder and m_byListType, so a caller sets both
// first, as ShowPlayingFolder does. The folder count is zeroed because this screen counts files
// only.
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
        // EnterAudioScreen reads the count and place afresh, so these notices are spent. A
        // remaining ID3 bit would make xPollAudio report the file again on a later tick.
        m.m_dwEventFlags &= ~(kMpegEventId3 | kMpegEventListData | kMpegEventTime);
        m_byListType = 0;
        // The folder is taken from the playing file itself; with an index outside the catalogue
        // the last known m_wPlayFolder is kept.
        if (m.m_wCurFileNo < m.FileLimit()) m.m_wPlayFolder = m.FileParent(m.m_wCurFileNo);
        m_wCurFolder = m.m_wPlayFolder;
    }
    EnterAudioScreen();
    return 1;
}

// --- entries and names ------------------------------------------------------------------------

const char16_t* MpegView::xAnswer(std::u16string& buffer, std::u16string_view text) {
    // The text is copied because a view into the catalogue may only be read under the lock, which
    // the caller gives up on return. The pointer holds until the same buffer is next assigned.
    buffer.assign(text);
    return buffer.c_str();
}

// Under CMPEG's lock. m_wFolderCount and the list type name the list.
bool MpegView::xFileOfEntry(uint32_t n, uint16_t* file) {
    CMPEG& m = *m_pMPEG;
    if (n < m_wFolderCount) return false;
    const uint32_t k = n - m_wFolderCount;
    if (k >= m.GetFileNum(m_wCurFolder, m_byListType)) return false;
    const uint16_t f = m.GetFileIndexByNo(m_wCurFolder, m_byListType, static_cast<uint16_t>(k));
    // The look-up answers 0 also when it found nothing: file 0 must really be that entry.
    if (f >= m.FileLimit() || m.FileParent(f) != m_wCurFolder ||
        !CMPEG::KindMatches(m.FileKind(f), m_byListType))
        return false;
    *file = f;
    return true;
}

// Needs CMPEG's lock and a fresh m_wFolderCount, like xFileOfEntry. Index 0 can be refused
// outright because the root is nobody's sub-folder, whereas file 0 is a real file and needs the
// parent and kind test.
bool MpegView::xFolderOfEntry(uint32_t n, uint16_t* folder) {
    CMPEG& m = *m_pMPEG;
    if (n >= m_wFolderCount) return false;
    const uint16_t f = m.GetFolderIndexByNo(m_wCurFolder, m_byListType, static_cast<uint16_t>(n));
    if (f == 0 || f >= m.FolderLimit()) return false;
    *folder = f;
    return true;
}

// Answers at once with whatever name is there, even if it is not loaded yet, and asks for the page
// at m_wListStart. m_bListRequested then makes UpdateView hold back its later steps until the data
// is in. The next call overwrites the text returned.
const char16_t* MpegView::GetEntryName(uint32_t n) {
    if (!m_pMPEG) return xAnswer(m_strEntryName, {});
    CMPEG& m = *m_pMPEG;
    LockGuard guard(m.m_csLock);
    m_wFolderCount = m.GetFolderNum(m_wCurFolder, m_byListType);
    m_wFileCount = m.GetFileNum(m_wCurFolder, m_byListType);
    uint16_t index = 0;
    bool loaded = false;
    std::u16string_view name;
    if (xFolderOfEntry(n, &index)) {
        loaded = m.FolderLoaded(index);
        name = m.FolderName(index);
    } else if (xFileOfEntry(n, &index)) {
        loaded = m.FileLoaded(index);
        name = m.FileName(index);
    } else {
        return xAnswer(m_strEntryName, {});
    }
    if (!loaded) {
        // The page arrives as list data; the poll then reports it (5402).
        m_bListRequested = 1;
        m.GetList(m_wCurFolder, m_wListStart, kListPageSize, m_byListType);
    }
    return xAnswer(m_strEntryName, name);
}

// Relies on the folder count last read and does not look at the file count, so a number past the
// end also gets the list type. 3 cannot be confused with a list type, as SetListType accepts only
// 0 to 2.
uint32_t MpegView::GetEntryType(uint32_t n) {
    return n < m_wFolderCount ? 3u : m_byListType;
}

const char16_t* MpegView::GetCurFolderName() {
    const size_t kFolderNameChars = std::size(m_szFolderName) - 1;
    std::u16string_view name = u"Root";
    if (m_wCurFolder != 0) {
        name = {};
        if (m_pMPEG) {
            LockGuard guard(m_pMPEG->m_csLock);
            if (m_wCurFolder < m_pMPEG->FolderLimit()) {
                name = m_pMPEG->FolderName(m_wCurFolder);
                // Copied while the lock is held, because the cut and the copy below run after it
                // is released.
                xAnswer(m_strFolderText, name);
                name = m_strFolderText;
            }
        }
    }
    size_t n = std::min(name.size(), kFolderNameChars);
    // A cut never leaves the first half of a surrogate pair behind.
    if (n < name.size() && n > 0 && name[n - 1] >= 0xD800 && name[n - 1] <= 0xDBFF) --n;
    std::copy_n(name.begin(), n, m_szFolderName);
    m_szFolderName[n] = 0;
    return m_szFolderName;
}

// 0 stands both for the root and for no known playing file.
uint32_t MpegView::GetCurPlayingFolderNo() {
    if (!m_pMPEG) return 0;
    LockGuard guard(m_pMPEG->m_csLock);
    const uint16_t file = m_pMPEG->m_wCurFileNo;
    return file < m_pMPEG->FileLimit() ? m_pMPEG->FileParent(file) : 0;
}

const char16_t* MpegView::GetCurFileTitle() {
    if (!m_pMPEG) return xAnswer(m_strTitle, {});
    LockGuard guard(m_pMPEG->m_csLock);
    const uint16_t file = m_pMPEG->m_wCurFileNo;
    return xAnswer(m_strTitle, file < m_pMPEG->FileLimit() ? m_pMPEG->FileName(file) : std::u16string_view());
}

// A repeated type, a type above 2 or a type without files only gives the error beep; the state,
// type and folder are written after those tests have passed.
BOOL MpegView::SetListType(uint32_t type) {
    if (!m_pMPEG || type == m_byListType || type > 2) {
        m_pHost->TxBeep(kBeepError);
        return 0;
    }
    const uint8_t t = static_cast<uint8_t>(type);
    uint16_t first = 0;
    uint8_t playingType = 0;
    uint16_t playFolder = 0;
    {
        LockGuard guard(m_pMPEG->m_csLock);
        // Holds a folder index plus one, as GetNextFolderNo does: 1 is the root, preferred when it
        // has files of the type itself, and 0 means no folder has any.
        first = m_pMPEG->GetFileNum(0, t) != 0 ? 1 : m_pMPEG->GetNextFolderNo(0, t);
        playingType = m_pMPEG->m_byListPlayType;
        playFolder = m_pMPEG->m_wPlayFolder;
    }
    if (first == 0) {
        m_pHost->TxBeep(kBeepError);
        return 0;
    }
    m_byUIState = kUIStateList;
    m_byListType = t;
    m_byLastListType = t;
    const bool playing = (t == 0 && playingType == 0) || (t == 1 && playingType == 2);
    SetFolder(playing ? playFolder : static_cast<uint16_t>(first - 1), 0);
    UIStateChange(kUIStateList, t);
    int32_t page = m_wListStart;
    if (playing) {
        const int32_t entries = static_cast<int32_t>(m_wFolderCount) + m_wFileCount;
        page = GetPlayingEntryPos() - 1;
        // Near the end the page moves back so that five entries remain from its start: with 20
        // entries and the playing one at 17, 20 - 17 = 3 is below 5, so the page starts at 15.
        // With 3 entries the result is -2, which becomes 0 below.
        if (entries - page < 5) page = entries - 5;
        // Outside the playing folder there is no playing entry: the page starts at the top.
        if (page < 0) page = 0;
    }
    RequestListPage(static_cast<uint32_t>(page), kListPageSize);
    m_pHost->TxBeep(kBeepNormal);
    return 1;
}

// Makes the same test as SetListType, the root first and then the next folder, so the two agree on
// which types can be listed.
BOOL MpegView::HasFilesOfType(uint32_t type) {
    if (!m_pMPEG || type > 2) return 0;
    LockGuard guard(m_pMPEG->m_csLock);
    const uint8_t t = static_cast<uint8_t>(type);
    return m_pMPEG->GetFileNum(0, t) != 0 || m_pMPEG->GetNextFolderNo(0, t) != 0 ? 1 : 0;
}
