/*
 * Keeps the folders and files of the playing medium in two flat byte tables, answers list
 * questions about them and parks requests for the decoder link. Setters fill records by index;
 * Preorder turns the sub-folder ranges into depth-first order, which the next, previous and
 * availability searches scan using the per-type counts. Indices start at 0, but the stored
 * first-file and first-sub-folder links and the results of those searches are index + 1, so that 0
 * can mean none. Requests, resets and frames run under the recursive m_csLock; the catalogue
 * queries take no lock, so a caller holds it through Lock to see one consistent state.
 */
#include "protocol/mpeg/mpeg.h"

#include <algorithm>
#include <bitset>
#include <cstring>
#include <new>

#include "protocol/mcu/protocol.h"
#include "protocol/system_data.h"
#include "protocol/uart.h"

namespace {

using platform::os::LockGuard;
using namespace mpeg_record;

constexpr uint8_t kKeyPlay = 17;
constexpr uint8_t kPlayStatePaused = 2;
// Keys refused while the telephone has the audio channel.
constexpr uint8_t kTelRefusedKeys[] = {20, 21, 22, 23, 30};
constexpr uint32_t kModeKey = 3;
constexpr uint32_t kModeList = 4;
constexpr uint16_t kReportRepeats = 3;

// Built from single bytes, so the record's little-endian order holds on any host: 0x34, 0x12 gives
// 0x1234.
uint16_t Get16(const uint8_t* p) {
    return static_cast<uint16_t>(p[0] | p[1] << 8);
}
void Put16(uint8_t* p, uint16_t v) {
    p[0] = static_cast<uint8_t>(v & 0xFF);
    p[1] = static_cast<uint8_t>(v >> 8);
}

// The returned view points into scratch, so its characters last only until scratch is written
// again. A name without a terminator ends after 50 units.
std::u16string_view ReadName(const uint8_t* record, char16_t* scratch) {
    size_t n = 0;
    for (; n < kMpegNameChars; ++n) {
        scratch[n] = static_cast<char16_t>(Get16(record + kName + 2 * n));
        if (scratch[n] == 0) break;
    }
    return {scratch, n};
}

// Keeps at most 49 units so that the zeroed 50th stays as the terminator: a name of 60 units is
// cut to 49, or to 48 when the 49th is a high surrogate.
void WriteName(uint8_t* record, std::u16string_view name) {
    size_t n = std::min<size_t>(name.size(), kMpegNameChars - 1);
    // A cut never leaves the first half of a surrogate pair behind.
    if (n < name.size() && n > 0 && name[n - 1] >= 0xD800 && name[n - 1] <= 0xDBFF) --n;
    // The whole field is cleared first because no terminator is written after the characters;
    // otherwise the tail of a longer old name would follow a shorter new one.
    std::memset(record + kName, 0, 2 * kMpegNameChars);
    for (size_t i = 0; i < n; ++i) Put16(record + kName + 2 * i, name[i]);
    // An empty name is marked loaded too, so the idle and list requests do not ask for it again.
    record[kLoaded] = 1;
}

// Names are read by the views on another thread; each view of a name lives in a per-thread buffer
// per table so that a second read does not overwrite the first one's characters.
thread_local char16_t t_fileName[kMpegNameChars];
thread_local char16_t t_folderName[kMpegNameChars];

}  // namespace

// A failed allocation leaves a null pointer instead of throwing, and the record accessors check
// for it. FileInit must come after the allocations, because new leaves the bytes uninitialised and
// FileInit zeroes them.
CMPEG::CMPEG() {
    m_pFileTable = new (std::nothrow) uint8_t[kMpegFileRecords * kMpegFileRecordSize];
    m_pFolderTable = new (std::nothrow) uint8_t[kMpegFolderRecords * kMpegFolderRecordSize];
    StateInit();
    FileInit();
}

CMPEG::~CMPEG() {
    delete[] m_pFileTable;
    delete[] m_pFolderTable;
}

// The bound is the size of the table, not m_wFileCount, so records can be filled before the count
// is set.
uint8_t* CMPEG::FileRecord(uint32_t file) const {
    if (m_pFileTable == nullptr || file >= kMpegFileRecords) return nullptr;
    return m_pFileTable + file * kMpegFileRecordSize;
}

uint8_t* CMPEG::FolderRecord(uint32_t folder) const {
    if (m_pFolderTable == nullptr || folder >= kMpegFolderRecords) return nullptr;
    return m_pFolderTable + folder * kMpegFolderRecordSize;
}

bool CMPEG::FileLoaded(uint32_t file) const {
    const uint8_t* r = FileRecord(file);
    return r != nullptr && r[kLoaded] != 0;
}
uint8_t CMPEG::FileKind(uint32_t file) const {
    const uint8_t* r = FileRecord(file);
    return r != nullptr ? r[kKind] : 0;
}
uint16_t CMPEG::FileParent(uint32_t file) const {
    const uint8_t* r = FileRecord(file);
    return r != nullptr ? Get16(r + kFileParent) : 0;
}
// The next FileName call on the same thread reuses the buffer behind this view, so a caller that
// needs two file names at once has to copy the first.
std::u16string_view CMPEG::FileName(uint32_t file) const {
    const uint8_t* r = FileRecord(file);
    return r != nullptr ? ReadName(r, t_fileName) : std::u16string_view();
}
// Leaves the name and its loaded mark untouched, so the entry and the name can be stored in either
// order.
void CMPEG::SetFileEntry(uint32_t file, uint8_t kind, uint16_t parent) {
    if (uint8_t* r = FileRecord(file)) {
        r[kKind] = kind;
        Put16(r + kFileParent, parent);
    }
}
void CMPEG::SetFileName(uint32_t file, std::u16string_view name) {
    if (uint8_t* r = FileRecord(file)) WriteName(r, name);
}
bool CMPEG::FolderLoaded(uint32_t folder) const {
    const uint8_t* r = FolderRecord(folder);
    return r != nullptr && r[kLoaded] != 0;
}
std::u16string_view CMPEG::FolderName(uint32_t folder) const {
    const uint8_t* r = FolderRecord(folder);
    return r != nullptr ? ReadName(r, t_folderName) : std::u16string_view();
}
void CMPEG::SetFolderName(uint32_t folder, std::u16string_view name) {
    if (uint8_t* r = FolderRecord(folder)) WriteName(r, name);
}
// The check keeps both bytes inside the 116-byte record: 114, the video count, is the last offset
// that passes.
uint16_t CMPEG::FolderField(uint32_t folder, size_t offset) const {
    const uint8_t* r = FolderRecord(folder);
    return r != nullptr && offset + 2 <= kMpegFolderRecordSize ? Get16(r + offset) : 0;
}
void CMPEG::SetFolderField(uint32_t folder, size_t offset, uint16_t value) {
    uint8_t* r = FolderRecord(folder);
    if (r != nullptr && offset + 2 <= kMpegFolderRecordSize) Put16(r + offset, value);
}

// A count of 7000 gives 6000 and a missing table gives 0, so loops bounded by this value stay
// inside the table.
uint32_t CMPEG::FileLimit() const {
    return m_pFileTable ? std::min<uint32_t>(m_wFileCount, kMpegFileRecords) : 0;
}
uint32_t CMPEG::FolderLimit() const {
    return m_pFolderTable ? std::min<uint32_t>(m_wFolderCount, kMpegFolderRecords) : 0;
}

// Kind 0 is refused first; otherwise a type of 0xFF would match the 0xFF that KindType returns for
// it.
bool CMPEG::KindMatches(uint8_t kind, uint8_t type) {
    return kind != 0 && KindType(kind) == type;
}
uint8_t CMPEG::KindType(uint8_t kind) {
    if (kind == 0) return 0xFF;
    if (kind <= 4) return 0;
    return kind == 5 ? 1 : 2;
}

// The three counts lie 2 bytes apart from offset 110, so type 2 reads offset 114; a higher type
// would run past them and gives 0.
uint16_t CMPEG::TypeCount(uint32_t folder, uint8_t type) const {
    if (type > 2 || folder >= FolderLimit()) return 0;
    return FolderField(folder, kFolderAudio + 2u * type);
}

// Uses an explicit stack instead of recursion, and out must have room for 512 entries. With
// sub-folders 1 to 3 under folder 0 and folder 4 under folder 1, the order is 0, 1, 4, 2, 3.
uint32_t CMPEG::Preorder(uint32_t root, uint16_t* out) const {
    const uint32_t limit = FolderLimit();
    if (root >= limit) return 0;
    std::bitset<kMpegFolderRecords> pushed;
    uint16_t stack[kMpegFolderRecords];
    uint32_t depth = 0;
    uint32_t n = 0;
    stack[depth++] = static_cast<uint16_t>(root);
    pushed.set(root);
    while (depth > 0) {
        const uint16_t f = stack[--depth];
        out[n++] = f;
        const uint32_t first = FolderField(f, kFolderFirstSub);
        if (first == 0) continue;
        const uint32_t begin = first - 1;
        // Sub-folders are a run of consecutive indices: a stored first of 2 and a count of 3 mean
        // folders 1, 2 and 3. A run that passes the limit is cut, and one that starts beyond it is
        // empty.
        const uint32_t end = std::min<uint32_t>(begin + FolderField(f, kFolderSubCount), limit);
        // Pushed last to first, so that the first sub-folder comes out next.
        for (uint32_t s = end; s-- > begin;) {
            if (pushed.test(s)) continue;
            // Marked when pushed, not when popped, so that a folder cannot wait on the stack twice
            // and neither stack nor out grows past 512 entries.
            pushed.set(s);
            stack[depth++] = static_cast<uint16_t>(s);
        }
    }
    return n;
}

uint16_t CMPEG::GetFileNum(uint16_t folder, uint8_t type) const {
    return TypeCount(folder, type);
}

// Looks at the folder itself first and then down its subtree, and returns the first hit as index +
// 1: if folder 3 has no file of the type but its only sub-folder 7 has one, the result is 8.
uint16_t CMPEG::IsFolderAvail(uint16_t folder, uint8_t type) const {
    uint16_t order[kMpegFolderRecords];
    const uint32_t n = Preorder(folder, order);
    for (uint32_t i = 0; i < n; ++i)
        if (TypeCount(order[i], type) != 0) return static_cast<uint16_t>(order[i] + 1);
    return 0;
}

// Counts direct sub-folders only, but a sub-folder counts when a file of the type lies anywhere
// beneath it, so one that holds nothing but further folders is still listed.
uint16_t CMPEG::GetFolderNum(uint16_t folder, uint8_t type) const {
    const uint32_t limit = FolderLimit();
    const uint32_t first = FolderField(folder, kFolderFirstSub);
    if (folder >= limit || first == 0) return 0;
    const uint32_t end = std::min<uint32_t>(first - 1 + FolderField(folder, kFolderSubCount), limit);
    uint16_t count = 0;
    // A folder whose range includes its own index is not counted as its own sub-folder.
    for (uint32_t s = first - 1; s < end; ++s)
        if (s != folder && IsFolderAvail(static_cast<uint16_t>(s), type) != 0) ++count;
    return count;
}

// n starts at 0 and numbers exactly the sub-folders that GetFolderNum counts, so the skip
// conditions of the two must stay the same. The result is a plain index, and 0 when there is no
// such entry.
uint16_t CMPEG::GetFolderIndexByNo(uint16_t folder, uint8_t type, uint16_t n) const {
    const uint32_t limit = FolderLimit();
    const uint32_t first = FolderField(folder, kFolderFirstSub);
    if (folder >= limit || first == 0) return 0;
    const uint32_t end = std::min<uint32_t>(first - 1 + FolderField(folder, kFolderSubCount), limit);
    uint32_t seen = 0;
    for (uint32_t s = first - 1; s < end; ++s) {
        if (s == folder || IsFolderAvail(static_cast<uint16_t>(s), type) == 0) continue;
        if (seen++ == n) return static_cast<uint16_t>(s);
    }
    return 0;
}

BOOL CMPEG::IsFileAvail(uint16_t file, uint8_t type) const {
    return file < FileLimit() && KindMatches(FileKind(file), type) ? 1 : 0;
}

// With a stored first of 11 and kinds 1, 5, 2 in files 10 to 12, type 0 and n = 1 skip the picture
// and return 12. A missing entry returns 0.
uint16_t CMPEG::GetFileIndexByNo(uint16_t folder, uint8_t type, uint16_t n) const {
    const uint32_t first = FolderField(folder, kFolderFirstFile);
    if (folder >= FolderLimit() || first == 0) return 0;
    uint32_t seen = 0;
    // A folder's files lie in a row, so the first file with another parent ends the folder.
    for (uint32_t f = first - 1; f < FileLimit() && FileParent(f) == folder; ++f) {
        if (!KindMatches(FileKind(f), type)) continue;
        if (seen++ == n) return static_cast<uint16_t>(f);
    }
    return 0;
}

// Inverse of GetFileIndexByNo: it counts the matching files ahead of this one in its folder. A
// file of another type gets the number of matches before it.
uint16_t CMPEG::GetFileNoByIndex(uint16_t file, uint8_t type) const {
    if (file >= FileLimit()) return 0;
    const uint16_t folder = FileParent(file);
    const uint32_t first = FolderField(folder, kFolderFirstFile);
    if (folder >= FolderLimit() || first == 0) return 0;
    uint16_t count = 0;
    for (uint32_t f = first - 1; f < file && FileParent(f) == folder; ++f)
        if (KindMatches(FileKind(f), type)) ++count;
    return count;
}

// Applies the same skip rules to the parent's range as GetFolderIndexByNo, so for a listed
// sub-folder the number found here leads back to the same folder there.
uint16_t CMPEG::GetFolderNoByIndex(uint16_t folder, uint8_t type) const {
    if (folder >= FolderLimit()) return 0;
    const uint16_t parent = FolderField(folder, kFolderParent);
    const uint32_t first = FolderField(parent, kFolderFirstSub);
    if (parent >= FolderLimit() || first == 0) return 0;
    uint16_t count = 0;
    for (uint32_t s = first - 1; s < folder; ++s)
        if (s != parent && IsFolderAvail(static_cast<uint16_t>(s), type) != 0) ++count;
    return count;
}

// Orders the whole tree from folder 0, so that after the last folder of one branch the search goes
// on into the next. It does not wrap: 0 means that no later folder has the type or that folder
// cannot be reached from the root.
uint16_t CMPEG::GetNextFolderNo(uint16_t folder, uint8_t type) const {
    uint16_t order[kMpegFolderRecords];
    const uint32_t n = Preorder(0, order);
    uint32_t i = 0;
    while (i < n && order[i] != folder) ++i;
    for (++i; i < n; ++i)
        if (TypeCount(order[i], type) != 0) return static_cast<uint16_t>(order[i] + 1);
    return 0;
}

// Scans the subtree backwards, so it yields the last folder holding the type where IsFolderAvail
// yields the first.
uint16_t CMPEG::IsPreFolder(uint16_t folder, uint8_t type) const {
    uint16_t order[kMpegFolderRecords];
    for (uint32_t i = Preorder(folder, order); i-- > 0;)
        if (TypeCount(order[i], type) != 0) return static_cast<uint16_t>(order[i] + 1);
    return 0;
}

// Folder 0 heads the order, so nothing can precede it. The backward scan steps before it tests,
// which leaves the given folder itself out.
uint16_t CMPEG::GetPreFolderNo(uint16_t folder, uint8_t type) const {
    if (folder == 0) return 0;
    uint16_t order[kMpegFolderRecords];
    const uint32_t n = Preorder(0, order);
    uint32_t i = 0;
    while (i < n && order[i] != folder) ++i;
    if (i == n) return 0;
    while (i-- > 0)
        if (TypeCount(order[i], type) != 0) return static_cast<uint16_t>(order[i] + 1);
    return 0;
}

// Only records the key; no frame is written here, and a later request overwrites one that has not
// been taken yet.
BOOL CMPEG::KeyControl(uint8_t key, uint8_t keyArg, uint16_t value) {
    CProtocol* protocol = RootProtocol();
    if (protocol != nullptr && protocol->IsCurrentTelAudioChannel()) {
        if (key == kKeyPlay && m_byPlayState != kPlayStatePaused) return 0;
        for (uint8_t refused : kTelRefusedKeys)
            if (key == refused) return 0;
    }
    LockGuard guard(m_csLock);
    m_dwUserRequest = kModeKey;
    // Key 17 with argument 2 and value 5 is packed as 0x11020005.
    m_dwUserRequestArg = static_cast<uint32_t>(key) << 24 | static_cast<uint32_t>(keyArg) << 16 | value;
    return 1;
}

BOOL CMPEG::GetList(uint16_t folder, uint16_t first, uint8_t count, uint8_t type) {
    LockGuard guard(m_csLock);
    const uint32_t arg = static_cast<uint32_t>(folder) << 16 | first;
    // When the link is already in list mode for the same folder and first entry, the call succeeds
    // without queuing the request again.
    if ((m_dwLinkMode & 0xFF) == kModeList && m_dwLinkModeArg == arg) return 1;
    // Folder 2, first 7, count 7 and type 1 give the request 0x01070004 with the argument
    // 0x00020007.
    m_dwUserRequest = kModeList | static_cast<uint32_t>(count) << 16 | static_cast<uint32_t>(type) << 24;
    m_dwUserRequestArg = arg;
    return 1;
}

void CMPEG::DeviceDisp(uint8_t kind) {
    struct Code {
        uint8_t kind;
        uint8_t CMPEG::*state;
        uint8_t value;
        uint8_t code;
    };
    // A state without a row, such as state 1 of kind 1, leaves the code at 0 and the display flag
    // off.
    static constexpr Code kCodes[] = {
        {1, &CMPEG::m_byDiscState, 0, 1},    {1, &CMPEG::m_byDiscState, 2, 4},
        {1, &CMPEG::m_byDiscState, 3, 14},   {1, &CMPEG::m_byDiscState, 4, 15},
        {2, &CMPEG::m_byUsbState, 0, 3},     {2, &CMPEG::m_byUsbState, 2, 6},
        {3, &CMPEG::m_byDeviceState3, 4, 5},
    };
    LockGuard guard(m_csLock);
    m_byErrorStatus = 0;
    m_dwStatusFlags &= ~kMpegDisplayCode;
    for (const Code& c : kCodes)
        if (c.kind == kind && this->*c.state == c.value) m_byErrorStatus = c.code;
    // While this flag is set, the codec builds no play status, position, structure or names
    // request.
    if (m_byErrorStatus != 0) m_dwStatusFlags |= kMpegDisplayCode;
}

// Each Lock(true) needs a Lock(false) from the same thread. The lock is recursive, so methods that
// take it themselves may be called in between.
void CMPEG::Lock(bool on) {
    if (on)
        m_csLock.Enter();
    else
        m_csLock.Leave();
}

// Drops the pending requests together with the reply wait, so that the link is not left waiting
// for an answer to a dropped request. The tables and device states stay as they are.
void CMPEG::StateInit() {
    LockGuard guard(m_csLock);
    m_dwEventFlags &= ~(kMpegEventId3 | kMpegEventNewTrack);
    m_dwStatusFlags &= ~kMpegCatalogueReady;
    m_dwPlayRequest = m_dwUserRequest = m_dwNextRequest = m_dwLinkMode = 0;
    m_dwPlayRequestArg = m_dwUserRequestArg = m_dwNextRequestArg = m_dwLinkModeArg = 0;
    m_nReplyWait = 0;
    m_byNoticeSpare = m_bRegionError = m_bAudioUnsupported = m_bFrameRateUnsupported = 0;
    m_bResolutionUnsupported = 0;
    m_wReportPending = m_wReportTicks = 0;
}

// A zeroed record reads as kind 0, name not loaded and no links, and with both counts at 0 the
// catalogue walks end at once.
void CMPEG::FileInit() {
    LockGuard guard(m_csLock);
    if (m_pFileTable) std::memset(m_pFileTable, 0, kMpegFileRecords * kMpegFileRecordSize);
    if (m_pFolderTable) std::memset(m_pFolderTable, 0, kMpegFolderRecords * kMpegFolderRecordSize);
    m_wAudioNo = m_wAudioCount = 0;
    m_byInfo3 = 0;
    m_dwInfo4 = 0;
    std::memset(m_szAudioLang, 0, sizeof m_szAudioLang);
    m_wSubtitleNo = m_wSubtitleCount = 0;
    std::memset(m_szSubtitleLang, 0, sizeof m_szSubtitleLang);
    m_wAngleNo = m_wAngleCount = m_wBitRate = 0;
    m_wChapterNo = m_wChapterCount = m_wTitleNo = m_wTitleCount = 0;
    m_wDiscTotalTime = 0;
    m_byZoom = 0;
    m_wCurFileNo = m_wPlayFolder = m_wFileCount = m_wFolderCount = 0;
    m_byMediaType = m_byPlayState = m_byPlayMode = m_byPrevPlayMode = 0;
    m_wPlayTime = m_wTotalTime = 0;
    std::memset(m_szID3, 0, sizeof m_szID3);
    m_dwStatusFlags &= ~kMpegNamesComplete;
}

// StateInit and FileInit take m_csLock again, which works only because it is recursive; holding it
// here makes the whole reset one step for other holders of the lock.
void CMPEG::ResetProc() {
    LockGuard guard(m_csLock);
    m_dwStatusFlags &= ~(kMpegReady | kMpegDisplayCode | kMpegTouchActive);
    m_bySwitchSource = 0;
    StateInit();
    FileInit();
    m_byDiscState = m_byUsbState = m_byDeviceState3 = m_byErrorStatus = 0;
    m_byDeviceInfo = 0;
}

// Only arms the report with three repeats and a fresh tick count; no frame is written here.
BOOL CMPEG::TxMpuDeviceStatusRep() {
    LockGuard guard(m_csLock);
    m_wReportPending = kReportRepeats;
    m_wReportTicks = 0;
    return 1;
}

// The frame methods below ignore this result and return 1 even when there is no UART to write to.
bool CMPEG::WriteFrame(uint8_t* frame, uint16_t length) {
    CSystemData* root = pSystemData;
    if (root == nullptr || root->m_pMpegUart == nullptr) return false;
    return root->m_pMpegUart->TxFrameData(frame, length, kPortMpeg) != 0;
}

BOOL CMPEG::TxMpegKey(uint8_t a, uint8_t b) {
    LockGuard guard(m_csLock);
    // The third byte is the number of bytes passed on minus 2, here 6 - 2 = 4, so it has to change
    // together with the length argument. The second parameter goes out before the first.
    uint8_t frame[7] = {0x5A, 0xA5, 0x04, 24, b, a};
    WriteFrame(frame, 6);
    return 1;
}

BOOL CMPEG::TxMpegComStatus(uint8_t value) {
    LockGuard guard(m_csLock);
    uint8_t frame[6] = {0x5A, 0xA5, 0x03, 31, value};
    WriteFrame(frame, 5);
    return 1;
}

BOOL CMPEG::RepTsPos(uint32_t point, uint32_t state) {
    LockGuard guard(m_csLock);
    // Without an active touch nothing is sent, yet the call still reports success.
    if ((m_dwStatusFlags & kMpegTouchActive) == 0) return 1;
    // The low half of point goes first, each half high byte first: 0x01E00320 leaves as 03 20 01
    // E0.
    uint8_t frame[10] = {0x5A,
                         0xA5,
                         0x07,
                         7,
                         static_cast<uint8_t>(state & 0xFF),
                         static_cast<uint8_t>(point >> 8),
                         static_cast<uint8_t>(point),
                         static_cast<uint8_t>(point >> 24),
                         static_cast<uint8_t>(point >> 16)};
    WriteFrame(frame, 9);
    return 1;
}
