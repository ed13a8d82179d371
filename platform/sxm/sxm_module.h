#pragma once
// SxmModule: the simulated satellite-radio tuner behind the entry points of SiriusXm.so. It keeps the
// channel, band, presets with their delete list, search mode, scan and rapid seek, the replay buffer,
// song/artist, game and traffic/weather alerts, mature and channel locks with their code, the flags
// for the view and the tuner's texts; saves its state in the four areas of block 7 through the host's
// callbacks and runs its timed steps (scan, rapid seek, replay buffer) on a thread of its own through
// the shared clock. The port carries control lines (see platform/modules/module_line.h and
// sim/README.md).
//
// State is guarded by one mutex; the host's callbacks are called after it is released, in the order
// they were wanted, so that a callback that calls back in cannot deadlock.
#include <array>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/modules/module_line.h"
#include "platform/os/worker_thread.h"
#include "platform/sxm/sxm_api.h"
#include "platform/sxm/sxm_channels.h"
#include "platform/sxm/sxm_record.h"

namespace platform::sxm {

// Timed steps, in milliseconds of the shared clock.
inline constexpr uint32_t kSxmScanDwellMs = 5000;
inline constexpr uint32_t kSxmRapidStepMs = 300;
inline constexpr uint32_t kSxmReplayStepMs = 1000;

// The flags (1-25) the module raises.
enum SxmFlag : uint8_t {
    kSxmFlagLinkDown = 1,
    kSxmFlagSongAlerts = 2,
    kSxmFlagGameAlerts = 3,
    kSxmFlagTwAlerts = 4,
    kSxmFlagBand = 5,
    kSxmFlagSearchMode = 6,
    kSxmFlagChannel = 7,
    kSxmFlagChannelInfo = 8,
    kSxmFlagPresets = 9,
    kSxmFlagCategory = 10,
    kSxmFlagSubscription = 11,
    kSxmFlagSignal = 12,
    kSxmFlagScan = 13,
    kSxmFlagLockPad = 14,
    kSxmFlagReplayPosition = 15,
    kSxmFlagReplayBuffer = 16,
    kSxmFlagSongAlert = 17,
    kSxmFlagGameAlert = 18,
    kSxmFlagTwAlert = 19,
    kSxmFlagTag = 20,
    kSxmFlagDiagnosticsOn = 21,
    kSxmFlagDiagnosticsOff = 22,
    kSxmFlagAdvisory = 23,
    kSxmFlagOpTip = 24,
    kSxmFlagPresetDelete = 25,
};

// Kinds of "SXiDirectSelectProc".
enum SxmSelect : uint8_t { kSxmSelectChannel = 0, kSxmSelectPreset = 1, kSxmSelectListIndex = 2, kSxmSelectSid = 11 };
// Lists of the list entry points.
enum SxmList : uint8_t { kSxmListChannels = 0, kSxmListCategoryChannels = 1, kSxmListCategories = 2, kSxmListSongAlerts = 3 };
// Items of "GetSXiCurrChanInfo".
enum SxmItem : uint8_t { kSxmItemName = 0, kSxmItemArtist = 1, kSxmItemTitle = 2, kSxmItemCategory = 3 };
// Replay play states.
enum SxmReplay : uint8_t { kSxmReplayLive = 0, kSxmReplayPlay = 1, kSxmReplayPause = 2 };

struct SxmCallbacks {
    SxiScreenVisibleFn visible = nullptr;
    SxiBaudFn baud = nullptr;
    SxiPowerUpFn powerUp = nullptr;
    SxiSaveFn save = nullptr;
    SxiLoadFn load = nullptr;
    SxiFrameOutFn frameOut = nullptr;
    SxiStoreTagFn storeTag = nullptr;
    SxiDeleteTagFn deleteTag = nullptr;
    SxiVersionFn version = nullptr;
};

class SxmModule {
public:
    SxmModule() = default;
    ~SxmModule() { Stop(); }
    SxmModule(const SxmModule&) = delete;
    SxmModule& operator=(const SxmModule&) = delete;

    void Register(const SxmCallbacks& callbacks);
    // Reads the four areas (a record that fails its checks starts from the defaults).
    void Init(const uint8_t* record);
    void Parse(const uint8_t* bytes, uint32_t count);
    void Stop();
    void Reset();

    void SetFlag(uint8_t flag, bool on);
    bool GetFlag(uint8_t flag);

    bool LinkStart();
    bool LinkExit(uint8_t kind);
    bool Band();
    bool SearchMode();
    bool Step(int direction, uint8_t mode);
    bool Scan(uint8_t mode);
    bool DirectSelect(uint8_t kind, int number);
    bool PresetStore(uint8_t band, uint8_t preset);
    bool PresetDeleteInit();
    bool PresetDeleteStatus(uint8_t preset);
    bool PresetDeleteMark(uint8_t preset, bool on);
    bool PresetDelete(uint8_t band);
    bool RapidSeek(int direction, uint8_t mode);
    bool RapidSeekEnd();
    bool CategorySkip(int direction);
    bool UnlockToPlay();
    bool LockPadExit();
    bool KeepAliveLockPad();

    enum class Value { Signal, Band, Preset, SearchMode, Channel, MaxChannel, Sid, Category, AdvChannel, Advisory,
                       ReplayState, ReplayFill, ReplayPosition, ReplayTrackTime, ReplayTrackTotal, ReplayToLive,
                       ReplayTip, OpTip, TwJumpChannel };
    std::optional<int> Get(Value value);
    uint8_t ScanStatus();
    std::optional<std::u16string> ChannelInfo(uint8_t item);
    bool ExistOnPreset(uint8_t band, uint8_t preset);
    std::optional<uint8_t> PresetOfChannel(int channel);
    std::optional<uint16_t> PresetChannel(uint8_t band, uint8_t preset, bool sid);
    std::optional<int> ListTotal(uint8_t list);
    std::optional<uint16_t> ListNumber(uint8_t list, uint16_t index);
    std::optional<std::u16string> ListName(uint8_t list, uint16_t index);
    std::optional<int> PlayIndex(uint8_t list);
    std::optional<uint8_t> CategoryType(uint8_t index);

    bool SetLockCode(int code);
    std::optional<int> LockCode();
    bool SetMatureLock(bool on);
    bool SetChannelLock(int channel, bool on);
    bool ChannelLocked(uint8_t kind, int channel);

    bool Replay(uint8_t what);

    std::optional<uint8_t> MemoSongArtist(uint8_t kind);
    bool EditSongArtist(uint8_t kind, int index, bool on);
    bool SongArtistState(uint8_t kind, int index);
    bool DeleteSongArtist(uint8_t kind, int index);
    bool StoreTag();
    bool DeleteTag(int index);
    bool GameAlert(int league, int team, bool on);
    bool GameAlertState(int league, int team);
    bool TwAlert(int city, bool on);
    bool TwAlertState(int city);
    bool TwAlertPending();
    bool TwJump();
    uint8_t TwPendingMode();
    std::optional<int> AlertSeekMax(uint8_t kind);
    std::optional<int> AlertSeekTotal(uint8_t kind);
    uint8_t MetaDataInd(uint8_t item);
    bool AlertJumpId(uint8_t kind, int* channel, int* alert);
    std::optional<std::u16string> AlertJumpName(uint8_t kind, int index);
    bool AlertJump(uint8_t kind, bool accept, int channel, int alert);
    std::optional<uint8_t> MusicAlertType(int index);
    bool SubscriptionEnter();
    bool Diagnostics(bool on);
    bool ClearNvm();
    bool DataReset(uint8_t kind);
    std::u16string RadioId();

private:
    struct Pending {
        uint8_t kind = 0xFF;  // 0 song/artist, 1 game; 0xFF none
        int channel = 0;
        int alert = 0;
        std::u16string name;
    };
    enum class Job : uint8_t { None, Scan, Rapid };
    using Lock = std::unique_lock<std::mutex>;

    const SxmChannel& ChannelLocked() const;
    bool LockedOut(const SxmChannel& channel) const;
    bool TuneLocked(uint16_t id);
    std::vector<size_t> ListLocked(uint8_t list) const;
    void RaiseLocked(uint8_t flag) { m_flags[flag] = true; }
    void SendLocked(std::string text) { m_outLines.push_back(std::move(text)); }
    void SaveLocked(uint8_t area) { m_outSave[area] = true; }
    void SaveAllLocked();
    void StartThreadLocked();
    void DefaultsLocked();
    void LineLocked(std::string_view line);
    void Flush();
    void ThreadBody(std::stop_token stop);

    std::mutex m_mutex;
    std::condition_variable m_wake;
    SxmCallbacks m_callbacks;
    SxmGeneral m_general;
    SxmPresets m_presets{};
    std::vector<SxmSongAlert> m_songAlerts;
    SxmLocks m_locks;
    // Flag 1 stays raised while the link is down (at first too): power-off need not wait for it.
    std::array<bool, kSxiFlagCount + 1> m_flags{false, true};
    bool m_linked = false;
    uint8_t m_signal = 3;
    uint8_t m_advChannel = 0, m_advisory = 0, m_opTip = 0, m_replayTip = 0;
    bool m_lockPad = false;      // a locked channel waits for its code
    uint16_t m_lockedWanted = 0;  // the channel it waits on
    std::array<bool, kSxmPresets> m_deleteMarks{};
    Job m_job = Job::None;
    int m_jobDirection = 1;
    uint32_t m_jobDue = 0;
    uint8_t m_jobMode = 0;
    uint8_t m_replay = kSxmReplayLive;
    uint8_t m_replayFill = 0, m_replayPosition = 100;
    uint32_t m_replayDue = 0;
    bool m_diagnostics = false;
    bool m_subscriptionNotice = false;
    int m_twJumpChannel = -1;
    uint16_t m_twCity = 0;
    Pending m_pending;
    std::array<std::optional<std::u16string>, 2> m_song;  // artist, title the air replaced
    modules::ModuleLineReader m_reader;

    std::vector<std::string> m_outLines;
    std::array<bool, kSxmAreaCount> m_outSave{};
    std::optional<int> m_outBaud;
    bool m_outPowerUp = false;
    std::optional<std::vector<uint8_t>> m_outTag;
    std::optional<int> m_outDeleteTag;
    os::WorkerThread m_thread;
};

}  // namespace platform::sxm
