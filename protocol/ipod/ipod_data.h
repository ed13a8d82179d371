#pragma once
// CiPodData: the model of a docked iPod over the docking library. It connects and disconnects the
// player, chooses its control mode (music or video, head-unit or the player's own control, front or
// rear seat) with the matching audio path, keeps the now-playing data, turns the library's window
// messages into state changes and into notices for the iPod view, sets the player's volume, draws the
// artwork into named shared memory, sends tags of the radio views and keeps the selected mode and the
// resume bytes in settings block 9. The list side (browsing, search, item texts) is in
// ipod_data_lists.cpp.
//
// Threads: everything runs on the main thread (window messages and the view's calls). The lock guards
// the fields; it is never held across a call into CProtocol, CBTData or the other sources' objects,
// nor across a wait, nor while a notice leaves.
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/docking/core_api.h"
#include "platform/docking/docking_records.h"
#include "platform/os/recursive_lock.h"
#include "platform/os/types.h"
#include "platform/uiengine/shared_memory.h"
#include "platform/win/win_types.h"

class IpodHost;

// message, wParam, lParam (pointer-sized).
using UINotifyCallback = void (*)(uint32_t message, uint32_t wParam, intptr_t lParam);

// Notices to the iPod view.
inline constexpr uint32_t kiPodNoticeUIState = 5600;
inline constexpr uint32_t kiPodNoticeListChanged = 5601;
inline constexpr uint32_t kiPodNoticePlayState = 5605;
inline constexpr uint32_t kiPodNoticeEvent = 5611;
inline constexpr uint32_t kiPodNoticeAlphabet = 5612;
inline constexpr uint32_t kiPodNoticeSpeed = 5613;

// iPodFlag values that callers outside name.
inline constexpr int kiPodFlagReady = 0;
inline constexpr int kiPodFlagConnecting = 1;
inline constexpr int kiPodFlagSourceEntered = 2;
inline constexpr int kiPodFlagVideoCapable = 3;
inline constexpr int kiPodSimpleControlFlag = 4;
inline constexpr int kiPodFlagSwitching = 10;
inline constexpr int kiPodFlagSxmTag = 19;
inline constexpr int kiPodFlagCount = 23;

// iPodUIState.
enum iPodUIState : uint8_t {
    kiPodStateIdle = 0,
    kiPodStateDatabase = 1,
    kiPodStateNowPlaying = 2,
    kiPodStatePlayback = 3,
    kiPodStateNoPlayer = 6,
    kiPodStateVideo = 7,
    kiPodStateOwnVideo = 8,
    kiPodStateWaitList = 9,
    kiPodStateSearchResult = 10,
    kiPodStateCount = 12,
};

// Settings block 9: the selected mode then the resume bytes.
inline constexpr uint32_t kiPodBlock = 9;
inline constexpr uint32_t kiPodBlockOffset = 164876;
inline constexpr uint32_t kiPodRecordSize = 10;

class CiPodData {
public:
    static constexpr uint32_t kItemBuffers = 7;

    // calls: the docking library, host: the rest of the library (null: the real ones).
    explicit CiPodData(platform::docking::DockingCalls* calls = nullptr, IpodHost* host = nullptr);
    virtual ~CiPodData();
    CiPodData(const CiPodData&) = delete;
    CiPodData& operator=(const CiPodData&) = delete;

    UINotifyCallback m_pfnUINotify = nullptr;

    // --- connection and modes ---
    int iPodMessageRegistor(platform::win::WindowHandle window, uint32_t base, uint32_t count);
    int AnalyzedWndMessage(uint32_t index, platform::win::WParam wParam, platform::win::LParam lParam);
    int OniPodConnect(int connect, platform::win::LParam lParam);
    int OniPodDisconnect() { return 0; }
    void OnEnteriPodSource(uint8_t source);
    void OnExitiPodSource(uint8_t next);
    int OnOpeniPodRearVideo();
    void OnCloseiPodRearVideo();
    int OnSelectControlMode(uint8_t mode, uint8_t media);
    int OnDoPlayControl(uint8_t command);
    int OnSetShuffleMode(uint8_t mode);
    int OnSetRepeatMode(uint8_t mode);
    uint8_t OnGetShuffleMode();
    uint8_t OnGetRepeatMode();
    uint8_t OnGetAudiobookSpeed();
    int OnSetAudiobookSpeed(uint8_t speed);
    int OnNowPlayingButton();
    bool IsNeedDetectVideo();
    void iPodTouchProc();
    void iPodNoVideoSignalProc();

    // --- volume ---
    void RefreshiPodVolumeControl();
    void SetiPodVolume(uint8_t level, uint8_t steps);
    void iPodAjustVolume(uint16_t value);
    void iPodAndNavigationSound(int on);

    // --- tags and timed waits ---
    bool StorageHDiTunesTag(uint8_t n);
    bool StorageSXMiTunesTag(uint8_t n);
    void SetNeedStoreSXMTagging();
    void RefreshStoreSXMTagging();
    void RefreshWaitEnterVideoState();
    void RefreshWaitiPodResumePlay();
    void SetStartiPodResumePlay();

    // --- persistence ---
    void SetFunctionType(uint8_t type);
    bool IsPrevFunTypePandora();
    void ProcessPowerOff();
    void SaveiPodData();
    void ResetiPodData();

    // --- artwork ---
    int DrawArtwork(const char16_t* name, uint32_t width, uint32_t height);
    uint16_t GetArtworkNeedDisplaySize(int width);

    // --- getters ---
    uint8_t GetCurrPlayState();
    uint8_t GetCurrPlayingMedia();
    void SetCurrPlayingMedia(uint8_t media);
    uint8_t GetAlbumArtStatus();
    uint16_t GetNowPlayingCurrTime();
    uint16_t GetNowPlayingTotalTime();
    uint8_t GetCurrentControlMode();
    uint8_t GetCurrentShuffleMode();
    uint8_t GetCurrentRepeatMode();
    uint8_t GetCurrAudiobookSpeed();
    uint8_t GetVideoPlayingListType();
    uint8_t GetDispMediaType();
    void SetDispMediaType(uint8_t media);
    uint8_t GetiPodUIState();
    void SetiPodUIState(uint8_t state);
    bool GetiPodFlag(int flag);
    void SetiPodFlag(int flag, bool on);
    bool IsiPodConnected();
    uint16_t GetCurrPlayingIndex();
    // The text of kind 0 to 3 (valid until the next track read), or null.
    const char16_t* GetNowPlayingTrackID3(uint8_t kind);
    void GetiPodPlayingInfoStr(char16_t* buffer, uint32_t length);
    platform::docking::SelectedMode GetSelectedMode();

    // --- lists ---
    int OnOpenCategoryList(uint8_t category);
    int OnOpenVideoList(uint8_t kind);
    int OnSelectDatabaseList(uint16_t index);
    int OnSelectPlaybackList(uint16_t index);
    int OniPodReturn();
    uint16_t SearchListItem(const char16_t* text);
    uint16_t SearchTrack(const char16_t* text);
    void OpenListSearchResult(const platform::docking::ItemAttribute& list, uint16_t index);
    void OpenTrackSearchResult(uint16_t index);
    const char16_t* GetDbListItemName(uint16_t index, uint8_t field);
    const char16_t* GetPbListItemName(uint16_t index, uint8_t field);
    const char16_t* GetCurrListItemName(uint16_t index, bool second);
    uint16_t GetDatabaseListTotal();
    uint16_t GetPlaybackListTotal();
    uint16_t GetCurrPlayingTotal();
    uint8_t GetCurrListType();
    uint8_t GetCurrListCategory();
    uint8_t GetListLevel();
    uint8_t GetCurrListItemType();
    const char16_t* GetCurrListTitleName();
    uint32_t GetListAlphabetFlag();
    bool IsiPodInRootMenu();
    bool IsSearchedPlaybackList();
    uint16_t GetCurrentListFocus();
    bool IsiPodInFirstLevel();
    uint16_t SetCurrentListFocus(uint16_t index);
    bool IsVideoPlayingList();
    static bool IsCurrLastLevel(const platform::docking::ItemAttribute& list);
    static bool xIsSameItemAttribute(const platform::docking::ItemAttribute& a,
                                     const platform::docking::ItemAttribute& b);
    static uint8_t ListTypeOf(const platform::docking::ItemAttribute& list);

    // The list addresses (for the view and tests).
    platform::docking::ItemAttribute GetDatabaseList();
    platform::docking::ItemAttribute GetPlaybackList();

    // The one item read last of a list, keyed by list address and index.
    struct ItemCache {
        platform::docking::ItemAttribute list;
        uint16_t index = 0;
        uint16_t count = 0;  // 0: none
        std::vector<std::array<uint8_t, platform::docking::kIpodTrackSize>> buffers;
        std::array<std::u16string, 3> texts;
    };

private:
    struct Notice {
        uint32_t message;
        uint32_t wParam;
        intptr_t lParam;
    };

    void Notify(uint32_t message, uint32_t wParam, intptr_t lParam);
    // Stores state s and sends 5600 (s).
    void NotifyState(uint8_t state, uint32_t extra = 0);
    void xSetState(uint8_t state);
    bool Flag(int flag);
    void Raise(int flag) { SetiPodFlag(flag, true); }
    void Clear(int flag) { SetiPodFlag(flag, false); }
    bool Ready() { return Flag(kiPodFlagReady); }
    int SelectMode(const platform::docking::SelectedMode& mode);
    void SwitchAudioPath();
    void LoadRecord();
    void SaveRecord(uint32_t length);

    void OnReady(platform::win::WParam wParam, platform::win::LParam lParam);
    void OnSwitchFinished(platform::win::WParam wParam, platform::win::LParam lParam);
    void OnDeviceNotice(uint32_t kind, uint32_t data);
    void OnTrackNotice(uint32_t data);
    void OnPlayStateNotice(uint8_t state);
    void OnArtworkMessage(platform::win::WParam wParam, platform::win::LParam lParam);
    void OnAlphabetMessage(uint32_t kind, uint32_t flags);
    void OnTaggingMessage(platform::win::WParam wParam, platform::win::LParam lParam);
    void xRetryWaitedList();

    // Lists.
    void xiPodDataInit();
    static void ResetCache(ItemCache& cache);
    int CountList(const platform::docking::ItemAttribute& list, uint16_t* count, bool title);
    // 5601 (root flag, back) in state 1, else 5600 (1).
    void NotifyListOrState(bool back);
    int xDbListReturn();
    int xOpenPlaybackList();
    const char16_t* ItemName(ItemCache& cache, const platform::docking::ItemAttribute& list, uint16_t& total,
                             uint16_t index, uint8_t field, bool database);
    uint16_t xSearch(const char16_t* text, platform::docking::ItemAttribute* list);
    // The artwork's size fitted into 200 x 200 (0 x 0 for no or unusable artwork).
    void FittedArtworkSize(uint16_t* width, uint16_t* height);

    platform::docking::DockingCalls* m_calls;
    IpodHost* m_host;
    platform::os::RecursiveLock m_lock;

    platform::docking::SelectedMode m_mode;
    uint32_t m_searchFlag = 0;
    uint16_t m_listFocus = 0;
    std::u16string m_listTitle;
    uint8_t m_rootMenu = 0;
    platform::docking::ItemAttribute m_dbList{};
    uint16_t m_dbTotal = platform::docking::kNoIndex;
    ItemCache m_dbCache;
    uint32_t m_dbAlphabet = 0;
    platform::docking::ItemAttribute m_pbList{};
    uint16_t m_pbTotal = platform::docking::kNoIndex;
    ItemCache m_pbCache;
    uint32_t m_pbAlphabet = 0;

    uint8_t m_playState = 0;
    uint8_t m_repeat = 0;
    uint8_t m_shuffle = 0;
    uint8_t m_speed = 0;
    uint8_t m_playingMedia = 0;
    uint8_t m_videoListType = 0;
    platform::docking::PlayingTrackInfo m_track;
    uint8_t m_uiState = 0;
    uint16_t m_artWidth = 0;
    uint16_t m_artHeight = 0;
    uint8_t m_artStatus = 0;
    uint8_t m_entrySource = 0;
    uint8_t m_waitedCategory = 0;
    uint32_t m_sxmTagTick = 0;
    uint32_t m_videoTick = 0;
    uint32_t m_resumeTick = 0;
    uint16_t m_resumeElapsed = 0;
    uint32_t m_flags = 0;
    uint32_t m_messageBase = 0;  // the first registered message id
    std::vector<uint8_t> m_artBuffer;
    // Holds the artwork's block open between draws, so that the view keeps seeing it.
    std::unique_ptr<platform::uiengine::NamedSharedMemory> m_artMemory;
};
