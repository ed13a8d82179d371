#pragma once
// CMPEG: everything the head unit knows about what the MPEG decoder plays: the catalogue of folders
// and files of the disc or USB device with their names, the playing item and its times, the ID3
// texts, stream information, the decoder's device state and the change flags the disc view polls.
// The decoder link fills it on the protocol thread under m_csLock; the program reads it.
//
// The two tables are byte records (they are handed to the views as records, never as structs):
//   file   (104 bytes): 0 name loaded, 1 kind, 2..101 name (50 UTF-16 LE units), 102 parent (u16 LE)
//   folder (116 bytes): 0 name loaded, 1 unused, 2..101 name, then u16 LE: parent, first file + 1,
//                       first sub-folder + 1, sub-folder count, audio, picture and video file counts
#include <atomic>
#include <cstddef>
#include <string_view>

#include "platform/os/recursive_lock.h"
#include "platform/os/types.h"

inline constexpr uint32_t kMpegFileRecords = 6000;
inline constexpr uint32_t kMpegFolderRecords = 512;
inline constexpr uint32_t kMpegFileRecordSize = 104;
inline constexpr uint32_t kMpegFolderRecordSize = 116;
inline constexpr uint32_t kMpegNameChars = 50;         // 49 characters and a terminator
inline constexpr uint32_t kMpegFolderCodeBase = 6000;  // name code of folder i: 6000 + i

namespace mpeg_record {
inline constexpr size_t kLoaded = 0;
inline constexpr size_t kKind = 1;
inline constexpr size_t kName = 2;
inline constexpr size_t kFileParent = 102;
inline constexpr size_t kFolderParent = 102;
inline constexpr size_t kFolderFirstFile = 104;
inline constexpr size_t kFolderFirstSub = 106;
inline constexpr size_t kFolderSubCount = 108;
inline constexpr size_t kFolderAudio = 110;  // then picture 112, video 114
}  // namespace mpeg_record
static_assert(mpeg_record::kName + 2 * kMpegNameChars == mpeg_record::kFileParent);
static_assert(mpeg_record::kFileParent + 2 == kMpegFileRecordSize);
static_assert(mpeg_record::kFolderAudio + 3 * 2 == kMpegFolderRecordSize);
static_assert(kMpegFileRecords * kMpegFileRecordSize == 624000);
static_assert(kMpegFolderRecords * kMpegFolderRecordSize == 59392);

// m_dwEventFlags
inline constexpr uint32_t kMpegEventId3 = 0x1;
inline constexpr uint32_t kMpegEventPlayState = 0x2;
inline constexpr uint32_t kMpegEventPlayMode = 0x4;
inline constexpr uint32_t kMpegEventTime = 0x8;
inline constexpr uint32_t kMpegEventListData = 0x20;
inline constexpr uint32_t kMpegEventNewTrack = 0x40;
// m_dwStatusFlags
inline constexpr uint32_t kMpegNamesComplete = 0x2;
inline constexpr uint32_t kMpegReady = 0x4;
inline constexpr uint32_t kMpegDisplayCode = 0x8;
inline constexpr uint32_t kMpegCatalogueReady = 0x10;
inline constexpr uint32_t kMpegTouchActive = 0x20;

class CMPEG {
public:
    CMPEG();
    virtual ~CMPEG();
    CMPEG(const CMPEG&) = delete;
    CMPEG& operator=(const CMPEG&) = delete;

    // False when the tables could not be allocated; the root then keeps no catalogue.
    bool HasTables() const { return m_pFileTable != nullptr && m_pFolderTable != nullptr; }

    // Exported to the program.
    BOOL KeyControl(uint8_t key, uint8_t keyArg, uint16_t value);
    BOOL GetList(uint16_t folder, uint16_t first, uint8_t count, uint8_t type);
    uint16_t GetFileNum(uint16_t folder, uint8_t type) const;
    uint16_t IsFolderAvail(uint16_t folder, uint8_t type) const;
    uint16_t GetFolderNum(uint16_t folder, uint8_t type) const;
    uint16_t GetFolderIndexByNo(uint16_t folder, uint8_t type, uint16_t n) const;
    BOOL IsFileAvail(uint16_t file, uint8_t type) const;
    uint16_t GetFileIndexByNo(uint16_t folder, uint8_t type, uint16_t n) const;
    uint16_t GetFileNoByIndex(uint16_t file, uint8_t type) const;
    uint16_t GetFolderNoByIndex(uint16_t folder, uint8_t type) const;
    uint16_t GetNextFolderNo(uint16_t folder, uint8_t type) const;
    uint16_t IsPreFolder(uint16_t folder, uint8_t type) const;
    uint16_t GetPreFolderNo(uint16_t folder, uint8_t type) const;
    void DeviceDisp(uint8_t kind);
    void Lock(bool on);

    // Used inside the library.
    void StateInit();
    void FileInit();
    void ResetProc();
    BOOL TxMpuDeviceStatusRep();
    BOOL TxMpegKey(uint8_t a, uint8_t b);
    BOOL RepTsPos(uint32_t point, uint32_t state);
    BOOL TxMpegComStatus(uint8_t value);

    // Record accessors; an index outside the table reads 0 / empty and writes nothing.
    bool FileLoaded(uint32_t file) const;
    uint8_t FileKind(uint32_t file) const;
    uint16_t FileParent(uint32_t file) const;
    std::u16string_view FileName(uint32_t file) const;  // up to the terminator
    void SetFileEntry(uint32_t file, uint8_t kind, uint16_t parent);
    // Stores at most 49 characters (never half a surrogate pair) and marks the name loaded.
    void SetFileName(uint32_t file, std::u16string_view name);

    bool FolderLoaded(uint32_t folder) const;
    std::u16string_view FolderName(uint32_t folder) const;
    void SetFolderName(uint32_t folder, std::u16string_view name);
    uint16_t FolderField(uint32_t folder, size_t offset) const;
    void SetFolderField(uint32_t folder, size_t offset, uint16_t value);

    // Files and folders the walks may touch: the smaller of the catalogue's counts and the tables.
    uint32_t FileLimit() const;
    uint32_t FolderLimit() const;
    // Whether a file kind belongs to list type 0 (audio), 1 (picture) or 2 (video).
    static bool KindMatches(uint8_t kind, uint8_t type);
    // List type of a kind: 0 for 1..4, 1 for 5, 2 for 6 and above; 0xFF for kind 0.
    static uint8_t KindType(uint8_t kind);

    // Fields, in their order.
    uint32_t m_dwEventFlags = 0;
    uint32_t m_dwAuxFlags = 0;
    // Atomic: the link's send step reads it on the protocol thread without the lock.
    std::atomic<uint32_t> m_dwStatusFlags{0};
    uint8_t m_byNoticeSpare = 0;
    uint8_t m_bRegionError = 0;
    uint8_t m_bAudioUnsupported = 0;
    uint8_t m_bFrameRateUnsupported = 0;
    uint8_t m_bResolutionUnsupported = 0;
    uint16_t m_wNameCursor = 0;
    uint16_t m_wListPageStart = 0;
    uint16_t m_wReportPending = 0;
    uint16_t m_wReportTicks = 0;
    uint32_t m_dwPlayRequest = 0;
    uint32_t m_dwUserRequest = 0;
    uint32_t m_dwLinkMode = 0;
    uint32_t m_dwNextRequest = 0;
    uint32_t m_dwPlayRequestArg = 0;
    uint32_t m_dwUserRequestArg = 0;
    uint32_t m_dwLinkModeArg = 0;
    uint32_t m_dwNextRequestArg = 0;
    int32_t m_nReplyWait = 0;
    uint8_t m_bySwitchSource = 0;
    uint8_t m_bPlayNotice = 0;
    uint8_t m_byDiscNotice = 0;
    uint16_t m_wCurFileNo = 0;
    uint16_t m_wFileTotal = 0;
    uint16_t m_wPlayFolder = 0;
    uint16_t m_wFileCount = 0;
    uint16_t m_wFolderCount = 0;
    uint8_t m_byFileKind = 0;
    uint8_t m_byMediaType = 0;
    uint8_t m_byMenuState = 0;
    uint8_t m_byPlayMode = 0;
    uint8_t m_byPrevPlayMode = 0;
    uint8_t m_byListPlayType = 0;
    uint8_t m_byPlayState = 0;
    uint8_t m_byPlaySubState = 0;
    uint16_t m_wPlayTime = 0;
    uint16_t m_wTotalTime = 0;
    uint8_t* m_pFileTable = nullptr;
    uint8_t* m_pFolderTable = nullptr;
    char16_t m_szID3[3][kMpegNameChars] = {};
    uint8_t m_bFileInfoChanged = 0;
    uint8_t m_bMiniWinRefresh = 0;
    // From here to m_byDiscState: the stream information that FileInit clears.
    uint16_t m_wAudioNo = 0;
    uint16_t m_wAudioCount = 0;
    uint8_t m_byInfo3 = 0;
    uint32_t m_dwInfo4 = 0;
    char16_t m_szAudioLang[10] = {};
    uint16_t m_wSubtitleNo = 0;
    uint16_t m_wSubtitleCount = 0;
    char16_t m_szSubtitleLang[10] = {};
    uint16_t m_wAngleNo = 0;
    uint16_t m_wAngleCount = 0;
    uint16_t m_wBitRate = 0;
    uint16_t m_wChapterNo = 0;
    uint16_t m_wChapterCount = 0;
    uint16_t m_wTitleNo = 0;
    uint16_t m_wTitleCount = 0;
    uint16_t m_wDiscTotalTime = 0;
    uint8_t m_byZoom = 0;
    uint8_t m_byDiscState = 0;
    uint8_t m_byUsbState = 0;
    uint8_t m_byDeviceState3 = 0;
    uint8_t m_byErrorStatus = 0;
    uint8_t m_byDeviceInfo = 0;
    uint8_t m_abyVideoEvent[5] = {};  // [3] is the zoom change
    uint8_t m_bMenuChanged = 0;
    uint8_t m_bAudioChanged = 0;
    uint8_t m_bSubtitleChanged = 0;
    uint8_t m_bAngleChanged = 0;
    // How often the decoder told it had restarted: an update waits for the next one.
    uint32_t m_dwRestarts = 0;
    platform::os::RecursiveLock m_csLock;

    uint8_t& m_bZoomChanged = m_abyVideoEvent[3];

private:
    uint8_t* FileRecord(uint32_t file) const;
    uint8_t* FolderRecord(uint32_t folder) const;
    uint16_t TypeCount(uint32_t folder, uint8_t type) const;
    // Depth-first order of the subtree of root (root first), each folder at most once, so a tree with a
    // cycle or a shared sub-folder still ends. Returns the folders written to out (at most 512).
    uint32_t Preorder(uint32_t root, uint16_t* out) const;
    bool WriteFrame(uint8_t* frame, uint16_t length);
};
