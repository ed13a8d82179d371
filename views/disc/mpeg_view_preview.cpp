// The audio preview: the layout browses the folders and files next to the playing one, shows their
// names and plays the choice on leaving. Every scan keeps within the catalogue's counts and tables.
#include <string>

#include "platform/os/recursive_lock.h"
#include "protocol/mpeg/mpeg.h"
#include "views/disc/mpeg_view.h"

using platform::os::LockGuard;
using namespace mpeg_record;

namespace {

constexpr uint16_t kPreviewTicks = 200;  // 20 s of 100 ms ticks
constexpr uint16_t kMoveTicks = 100;     // 10 s after the last move
constexpr uint8_t kKeyPlayFile = 241;
constexpr uint8_t kAudio = 0;

// Kinds 0 to 4 count as audio when the preview moves; the file name lookup below asks
// CMPEG::KindMatches instead.
bool IsAudioKind(uint8_t kind) {
    return kind < 5;
}

// The field is a number of files, since GetNeighbourFileName adds it into a folder's extent; a
// folder with 0 is passed over while browsing.
bool HoldsAudio(const CMPEG& m, uint32_t folder) {
    return m.FolderField(folder, kFolderAudio) != 0;
}

}  // namespace

// Answers 1 on every path, so m_bPreview, not the answer, tells whether the preview began. List
// entries are the folders first and the files after them: with 3 folders, file number 2 is entry
// 5. m_wCurFolder stays as it is until QuitPreview.
BOOL MpegView::EnterPreview() {
    if (!m_pMPEG) return 1;
    LockGuard guard(m_pMPEG->m_csLock);
    uint16_t file = 0;
    // The entry of the current file among the list's files; without one there is nothing to preview.
    if (!xFileOfEntry(static_cast<uint32_t>(m_wFolderCount) + m_wCurFileNo, &file)) return 1;
    m_wPreviewTicks = kPreviewTicks;
    m_bPreview = 1;
    m_wPreviewFolder = m_wCurFolder;
    m_wPreviewFile = file;
    return 1;
}

BOOL MpegView::QuitPreview() {
    // The mode ends and the chosen folder becomes the current one before any test, so both happen
    // even without a player or with nothing to play.
    m_bPreview = 0;
    m_wCurFolder = m_wPreviewFolder;
    if (!m_pMPEG) return 1;
    CMPEG& m = *m_pMPEG;
    LockGuard guard(m.m_csLock);
    const uint16_t file = m_wPreviewFile;
    // MovePreview leaves file 0 for a folder that has no first file; the parent test keeps a file
    // of another folder from being played in that case.
    if (file >= m.FileLimit() || m.FileParent(file) != m_wPreviewFolder) return 1;  // nothing to play
    m.KeyControl(kKeyPlayFile, 1, file);
    // KeyControl is given the catalogue index, while m_wCurFileNo is a number under the present
    // list type, so the index is converted.
    m_wCurFileNo = m.GetFileNoByIndex(file, m_byListType);
    return 1;
}

BOOL MpegView::MovePreview(uint32_t dir) {
    // Set ahead of all tests, so a move that finds nothing still restarts the wait. A move 3 s
    // after entry brings the 170 ticks left down to 100.
    m_wPreviewTicks = kMoveTicks;
    if (!m_pMPEG) return 1;
    CMPEG& m = *m_pMPEG;
    LockGuard guard(m.m_csLock);
    // Signed, so that stepping back from index 0 gives -1 and ends the loop instead of wrapping to
    // a large index.
    const int32_t folders = static_cast<int32_t>(m.FolderLimit());
    const int32_t files = static_cast<int32_t>(m.FileLimit());
    const int32_t folder = m_wPreviewFolder;
    if (folder >= folders) return 1;
    const uint16_t parent = m.FolderField(static_cast<uint32_t>(folder), kFolderParent);
    // The first-file field counts from 1 and 0 means none: a field of 12 selects file 11, a field
    // of 0 leaves file 0 for QuitPreview to check.
    auto choose = [&](int32_t f) {
        m_wPreviewFolder = static_cast<uint16_t>(f);
        const uint16_t first = m.FolderField(static_cast<uint32_t>(f), kFolderFirstFile);
        m_wPreviewFile = first != 0 ? static_cast<uint16_t>(first - 1) : 0;
    };
    if (dir == 0 || dir == 1) {
        const int32_t step = dir == 0 ? 1 : -1;
        for (int32_t f = folder + step; f >= 1 && f < folders; f += step) {
            // Relies on siblings lying side by side: the first folder with another parent ends the
            // search, while siblings without audio are stepped over.
            if (m.FolderField(static_cast<uint32_t>(f), kFolderParent) != parent) break;
            if (HoldsAudio(m, static_cast<uint32_t>(f))) {
                choose(f);
                break;
            }
        }
    } else if (dir == 2 || dir == 3) {
        const int32_t step = dir == 2 ? 1 : -1;
        for (int32_t f = m_wPreviewFile + step; f >= 1 && f < files; f += step) {
            if (m.FileParent(static_cast<uint32_t>(f)) != folder) break;
            if (IsAudioKind(m.FileKind(static_cast<uint32_t>(f)))) {
                m_wPreviewFile = static_cast<uint16_t>(f);
                break;
            }
        }
    }
    return 1;
}

// From preview folder 5, dir 0, 1 and 2 start at folders 4, 5 and 6. The text is kept in
// m_strNeighbour, which GetNeighbourFileName writes too, so the next call of either replaces it.
const char16_t* MpegView::GetNeighbourFolderName(uint32_t dir) {
    if (!m_pMPEG || dir > 2) return xAnswer(m_strNeighbour, {});
    CMPEG& m = *m_pMPEG;
    LockGuard guard(m.m_csLock);
    const int32_t folders = static_cast<int32_t>(m.FolderLimit());
    const uint32_t reference = m_bPreview ? m_wPreviewFolder : m_wCurFolder;
    if (static_cast<int32_t>(reference) >= folders) return xAnswer(m_strNeighbour, {});
    const uint16_t parent = m.FolderField(reference, kFolderParent);
    const int32_t j = static_cast<int32_t>(m_wPreviewFolder) + static_cast<int32_t>(dir) - 1;
    // Unlike in MovePreview, a folder with another parent does not end the search; the loop goes
    // on until a folder fits or the table ends.
    auto fits = [&](int32_t f) {
        return m.FolderLoaded(static_cast<uint32_t>(f)) && HoldsAudio(m, static_cast<uint32_t>(f)) &&
               m.FolderField(static_cast<uint32_t>(f), kFolderParent) == parent;
    };
    if (dir == 1) {
        if (j == 0) return xAnswer(m_strNeighbour, u"Root");
        return xAnswer(m_strNeighbour,
                       j < folders ? m.FolderName(static_cast<uint32_t>(j)) : std::u16string_view());
    }
    const int32_t step = dir == 0 ? -1 : 1;
    if (j >= 1 && j < folders) {
        for (int32_t f = j; f >= 1 && f < folders; f += step)
            if (fits(f)) return xAnswer(m_strNeighbour, m.FolderName(static_cast<uint32_t>(f)));
    }
    return xAnswer(m_strNeighbour, {});
}

const char16_t* MpegView::GetNeighbourFileName(uint32_t dir) {
    if (!m_pMPEG || dir > 3) return xAnswer(m_strNeighbour, {});
    CMPEG& m = *m_pMPEG;
    LockGuard guard(m.m_csLock);
    const int32_t files = static_cast<int32_t>(m.FileLimit());
    uint16_t base = m_wPreviewFile;
    uint16_t folder = m_wPreviewFolder;
    if (!m_bPreview) {
        folder = m_wCurFolder;
        if (!xFileOfEntry(static_cast<uint32_t>(m_wFolderCount) + m_wCurFileNo, &base))
            return xAnswer(m_strNeighbour, {});
    }
    if (base >= files || folder >= m.FolderLimit()) return xAnswer(m_strNeighbour, {});
    const uint16_t parent = m.FileParent(base);
    // dir 0 to 3 stand for offsets -1 to 2: with base 10 and dir 3 the scan starts at file 12. dir
    // 0 scans backwards, the others forwards.
    const int32_t j = static_cast<int32_t>(base) + static_cast<int32_t>(dir) - 1;
    int32_t found = -1;
    if (dir == 0) {
        for (int32_t f = j; f > 0 && f < files && m.FileParent(static_cast<uint32_t>(f)) == parent; --f) {
            if (CMPEG::KindMatches(m.FileKind(static_cast<uint32_t>(f)), kAudio)) {
                found = f;
                if (m_bPreview) m_wPreviewFile = static_cast<uint16_t>(f + 1);
                break;
            }
        }
    } else {
        const int32_t first = static_cast<int32_t>(m.FolderField(parent, kFolderFirstFile)) - 1;
        // The exclusive end of the folder's files, from its three counts: a first-file field of 11
        // with counts 5, 3 and 0 gives files 10 to 17 and an end of 18.
        const int32_t end = first + m.FolderField(parent, kFolderAudio) +
                            m.FolderField(parent, kFolderAudio + 2) + m.FolderField(parent, kFolderAudio + 4);
        for (int32_t f = j; f >= 0 && f >= first && f < end && f < files; ++f) {
            if (m.FileParent(static_cast<uint32_t>(f)) != parent) break;
            if (CMPEG::KindMatches(m.FileKind(static_cast<uint32_t>(f)), kAudio)) {
                found = f;
                // In preview the question also moves the preview file, so that the file found lies
                // at the offset asked for: found 12 with dir 2 sets 11.
                if (m_bPreview) m_wPreviewFile = static_cast<uint16_t>(f - static_cast<int32_t>(dir) + 1);
                break;
            }
        }
    }
    if (found < 0) return xAnswer(m_strNeighbour, {});
    // The number comes from the first index of the scan.
    const uint32_t number = m.GetFileNoByIndex(static_cast<uint16_t>(j), m_byListType) + 1u;
    std::u16string text = FormatNumber(number);
    text += u".";
    text += m.FileName(static_cast<uint32_t>(found));
    m_strNeighbour = std::move(text);
    return m_strNeighbour.c_str();
}
