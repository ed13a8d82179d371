#pragma once
// The simulated docked player behind the docking library. Its library is the folder that the port
// name "IPD1:" maps to (player_library.h). A thread on the injectable clock posts the library's window
// messages to the registered window: ready (after a settable delay), the time each second while
// playing, track, play state and artwork changes; the calls post switch-finished and alphabet
// messages. It never calls the program except through posted messages and the callback record.
//
// Control lines (the `--dock-control SOCKET` channel, and tests): dock, undock, status, journal,
// next, ready WORD, ready-delay MS, artwork-size W H, artwork-size file, refuse NAME, accept NAME,
// tag RESULT SOURCE VALUE, and the Pandora application's (pandora_app.h): pandora on|off, stations
// on|off, pndr-end, pndr-status N, pndr-tip TYPE KIND, album-art-length N|true. Each answers one line
// starting "ok" or "error".
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "platform/docking/docking_records.h"
#include "platform/docking/pandora_app.h"
#include "platform/docking/pndr_records.h"
#include "platform/docking/player_library.h"
#include "platform/os/worker_thread.h"
#include "platform/win/win_types.h"

namespace platform::docking {

class DockedPlayer {
public:
    static constexpr uint32_t kDefaultReadyDelayMs = 300;
    static constexpr uint32_t kReadyVideo = 3;  // ready, video capable

    DockedPlayer();
    ~DockedPlayer();
    DockedPlayer(const DockedPlayer&) = delete;
    DockedPlayer& operator=(const DockedPlayer&) = delete;

    // The library's one player.
    static DockedPlayer& Instance();

    // Whether a player is docked: its folder is mapped and exists and it was not undocked.
    bool Present();
    // Reads the mapped folder's description; false (with the reason) when it is refused.
    bool Reload(std::string* error);
    // A folder of its own instead of the mapped one (tests, benchmarks).
    void SetFolder(const std::string& folder);
    const PlayerLibrary& Library() const { return m_library; }

    // --- the library's calls (answers 0 on success) ---
    int Initialize(win::WindowHandle window, const uint32_t* ids, const IpodCallbackFunctions* callbacks);
    int Connect(const uint8_t* acc, const uint8_t* mode);
    int Disconnect();
    int IsReady(uint8_t functionType);
    int SelectControlMode(const uint8_t* mode);
    int DoPlayerControl(uint8_t command);
    int DoSimpleControl(uint8_t command, uint8_t media);
    int GetByte(const char* name, const uint8_t& field, uint8_t* out);
    int SetByte(const char* name, uint8_t& field, uint8_t value, uint8_t max);
    int GetShuffleMode(uint8_t* v) { return GetByte("GetShuffleMode", m_shuffle, v); }
    int SetShuffleMode(uint8_t v) { return SetByte("SetShuffleMode", m_shuffle, v, 2); }
    int GetRepeatMode(uint8_t* v) { return GetByte("GetRepeatMode", m_repeat, v); }
    int SetRepeatMode(uint8_t v) { return SetByte("SetRepeatMode", m_repeat, v, 2); }
    int GetAudiobookSpeed(uint8_t* v) { return GetByte("GetAudiobookSpeed", m_speed, v); }
    int SetAudiobookSpeed(uint8_t v) { return SetByte("SetAudiobookSpeed", m_speed, v, 2); }
    int GetCurrentPlayingTrackInfo(uint8_t* info, uint16_t* count);
    int SetAudioVolume(uint16_t volume);
    int GetAlbumArtDatas(uint8_t* buffer, uint32_t size);
    int SaveiTunesTagging(uint8_t source, uint8_t count);
    int GetListItemCount(const uint8_t* list, uint16_t* count, char16_t* title);
    int GetListItems(const uint8_t* list, uint16_t first, uint16_t count, uint8_t* const* items,
                     uint16_t* read, uint32_t* alphabet);
    int SelectListItemToPlay(const uint8_t* list, uint16_t index);
    int SearchListItem(const uint8_t* list, const char16_t* text, uint16_t* found);

    // --- the Pandora side ---
    int PndrInitialize(win::WindowHandle window, const uint8_t* messages);
    int GetPndrStationCount(uint16_t* count);
    int GetPndrStationOrder(uint8_t* order);
    int SetPndrStationOrder(uint8_t order);
    int GetPndrStationItems(uint16_t first, uint16_t count, uint8_t* const* stations, uint16_t* read);
    int GetPndrPlayingTrackInfo(uint8_t* track, uint8_t* station);
    int DoPndrEventControl(uint8_t event, uint32_t value);
    int PndrCreateNewStation(uint8_t kind);
    int GetPndrAlbumArtDatas(uint8_t* buffer, uint32_t* length);

    // One control line; the answer line.
    std::string Command(std::string_view line);
    // Ends the thread and forgets the window, connection and levers (the library stays).
    void Reset();

private:
    struct Track {
        uint32_t id = 0;
        uint16_t seconds = 0;
    };
    using Lock = std::unique_lock<std::mutex>;

    bool Refused(const char* name);  // journals the call; true when a lever refuses it
    void Journal(std::string entry);
    void Post(uint32_t message, uintptr_t wParam, intptr_t lParam);
    void PostTrackLocked();
    void StartLocked(const std::vector<uint32_t>& tracks, uint16_t index);
    bool QuietLocked() const;  // nothing is timed: the thread needs no look at the clock
    void StepLocked(uint32_t now);
    void ThreadBody(std::stop_token stop);
    void EnsureThreadLocked();
    std::string StatusLocked();
    const PlayerList* ResolveLocked(const ItemAttribute& list);
    bool LoadArtworkLocked();
    std::string FolderLocked();
    void DockLocked(bool docked);
    void PostPndr(uint32_t index, uintptr_t wParam, intptr_t lParam);
    // A Pandora call under the lock: journalled, refused by a lever or while not ready.
    int PndrCall(const char* name, const std::function<int()>& call);

    std::mutex m_mutex;
    std::condition_variable m_wake;
    os::WorkerThread m_thread;

    std::string m_folder;  // empty: the mapped one
    PlayerLibrary m_library;
    bool m_undocked = false;
    win::WindowHandle m_window = nullptr;
    uint32_t m_ids[kDockMessageCount] = {};
    IpodCallbackFunctions m_callbacks{};
    bool m_connected = false;
    bool m_ready = false;
    std::optional<uint32_t> m_readyDue;
    uint32_t m_readyWord = kReadyVideo;
    uint32_t m_readyDelay = kDefaultReadyDelayMs;
    AccInfo m_acc;
    SelectedMode m_mode;
    uint16_t m_volume = 0;
    uint8_t m_shuffle = 0;
    uint8_t m_repeat = 0;
    uint8_t m_speed = 0;
    uint8_t m_playState = 0;
    std::vector<uint32_t> m_queue;  // the playback list's tracks
    uint16_t m_current = kNoIndex;
    uint16_t m_elapsed = 0;
    uint32_t m_secondDue = 0;
    std::set<std::string> m_refused;
    std::deque<std::string> m_journal;                       // the last calls, oldest first
    std::optional<std::pair<uint32_t, uint32_t>> m_artSize;  // lever: a pattern of this size
    uint32_t m_artWidth = 0;
    uint32_t m_artHeight = 0;
    std::vector<uint8_t> m_artPixels;
    std::optional<ItemAttribute::Bytes> m_resolvedAt;  // the list resolved last
    PlayerList m_resolved;
    uint32_t m_resolvedAlphabet = 0;  // its letter index, worked out once
    std::array<uint8_t, kResumeBytes> m_resume{};
    win::WindowHandle m_pndrWindow = nullptr;
    PndrMessages m_pndrIds;
    uint8_t m_connectFunction = 0;  // the function type of the last connect
    PandoraApp m_pandora;
};

}  // namespace platform::docking
