#pragma once
// CPndrData: the Pandora model over the docking library. It connects the docked player in Pandora
// mode, keeps the connection state, play status, the playing track and station and a one-item cache
// of the station list, turns the library's Pandora window messages into state changes and into
// notices 9300 to 9306 for the Pandora view, maps the view's keys to Pandora events with their checks
// and copies the album art into named shared memory. The message side is in pndr_data_messages.cpp.
//
// Threads: everything runs on the main thread. The lock guards the fields; it is never held across a
// call into the host (protocol, Bluetooth, the iPod client), nor across a wait, nor while a notice
// leaves.
#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "platform/docking/core_api.h"
#include "platform/docking/docking_records.h"
#include "platform/docking/pndr_records.h"
#include "platform/os/recursive_lock.h"
#include "platform/uiengine/shared_memory.h"
#include "platform/win/win_types.h"
#include "protocol/ipod/ipod_data.h"

class PndrHost;

// Notices to the Pandora view.
inline constexpr uint32_t kPndrNoticeUIState = 9300;
inline constexpr uint32_t kPndrNoticeStationList = 9301;
inline constexpr uint32_t kPndrNoticeTrack = 9302;
inline constexpr uint32_t kPndrNoticeTime = 9303;
inline constexpr uint32_t kPndrNoticePlayStatus = 9304;
inline constexpr uint32_t kPndrNotice5 = 9305;
inline constexpr uint32_t kPndrNoticeTip = 9306;

// PndrUIState.
enum PndrUIState : uint8_t {
    kPndrStateEntered = 0,
    kPndrStateStationList = 1,
    kPndrStateNowPlaying = 2,
    kPndrStateNoPlayer = 3,
    kPndrStateEnded = 4,
    kPndrStateWaitList = 5,
    kPndrStateCount = 6,
};

// PndrStatusFlag.
inline constexpr int kPndrFlagReady = 0;
inline constexpr int kPndrFlagConnecting = 1;
inline constexpr int kPndrFlagNotPandoraMode = 2;
inline constexpr int kPndrFlagEntered = 3;
inline constexpr int kPndrFlagNewData = 8;
inline constexpr int kPndrFlagCount = 9;

inline constexpr uint16_t kPndrUnknownCount = 0xFFFF;
inline constexpr uint8_t kPndrUnknownOrder = 255;

class CPndrData {
public:
    static constexpr uint32_t kStationBuffers = 7;

    // calls: the docking library, host: the rest of the library (null: the real ones).
    explicit CPndrData(platform::docking::DockingCalls* calls = nullptr, PndrHost* host = nullptr);
    ~CPndrData();
    CPndrData(const CPndrData&) = delete;
    CPndrData& operator=(const CPndrData&) = delete;

    UINotifyCallback m_pfnUINotify = nullptr;

    int PndrMessageRegistor(platform::win::WindowHandle window, uint32_t base, uint32_t count);
    int AnalyzedWndMessage(uint32_t index, platform::win::WParam wParam, platform::win::LParam lParam);

    uint8_t GetPndrUIState();
    void SetPndrUIState(uint8_t state);
    bool GetPndrStatusFlag(int flag);
    void SetPndrStatusFlag(int flag, bool on);

    uint16_t GetStationTotal();
    uint8_t GetStationOrder();
    int OnSetStationOrder(uint8_t order);
    uint8_t GetStationFocus();
    void SetStationFocus(uint8_t index);
    void OnGotoStationList();
    // The name (valid until the next station read) or null.
    const char16_t* GetStationItemName(uint16_t index);
    uint8_t GetStationItemFlags(uint16_t index);
    const char16_t* GetActiveStationName();
    uint8_t GetActiveStationFlags();
    uint16_t GetPlayingStationIndex();

    uint16_t GetTrackCurrTime();
    uint16_t GetTrackTotalTime();
    uint8_t GetTrackFlags();
    uint8_t GetTrackUserFlags();
    uint8_t GetPlayingTrackRating();
    // The text of kind 0 to 2 (valid until the next track read), or null.
    const char16_t* GetTrackID3(uint8_t kind);
    uint8_t GetPlayStatus();

    int OnPndrKeyControl(uint8_t key, uint32_t value);
    int OnNewPndrStation(uint8_t kind);
    int OnEnterPndrSource();
    int OnExitPndrSource(uint8_t next);
    int OnPndrConnect(int connect, platform::win::LParam lParam);
    void ReceivediPodReady(platform::win::WParam wParam, platform::win::LParam lParam);

    int DrawAblumArt(const char16_t* name, uint32_t width, uint32_t height);
    // The art length the player reported last, cut to the art buffer.
    uint32_t GetAlbumArtLength();

    platform::docking::SelectedMode GetSelectedMode();

private:
    struct StationList {
        std::array<std::array<uint8_t, platform::docking::kPndrStationSize>, kStationBuffers> buffers{};
        uint16_t cachedIndex = 0;
        uint16_t cachedCount = 0;  // 0: none
        uint16_t count = kPndrUnknownCount;
        uint8_t order = kPndrUnknownOrder;
        bool available = false;
        platform::docking::PndrStation playing;
        std::u16string name;  // the cached item's name, handed out
    };
    struct KeyRule;
    struct TipRule;

    void Notify(uint32_t message, uint32_t wParam, intptr_t lParam);
    void NotifyState(uint8_t state, uint32_t lParam = 0);
    void Tip(uint32_t code) { Notify(kPndrNoticeTip, code, 0); }
    bool Flag(int flag) { return GetPndrStatusFlag(flag); }
    bool Ready() { return Flag(kPndrFlagReady); }
    void xPndrDataInit();
    int SelectMode(uint8_t controlMode);
    // Reads station index alone into the cache when it is not there; false when the read fails.
    bool xCacheStation(uint16_t index);
    int SendEvent(uint8_t event, uint32_t value);

    void OnConnectionMessage(uint32_t wParam);
    void OnPlayStatusMessage(uint8_t status);
    void OnTrackMessage(uint32_t wParam);
    void OnTimeMessage(uint32_t elapsed, uint32_t duration);
    void OnStationMessage(uint32_t index, uint32_t count);
    void OnTipMessage(uint32_t type, uint32_t kind);
    void OnStationListMessage(uint32_t available, uint32_t order);

    platform::docking::DockingCalls* m_calls;
    PndrHost* m_host;
    platform::os::RecursiveLock m_lock;

    platform::docking::SelectedMode m_mode;
    platform::docking::PndrTrackInfo m_track;
    StationList m_list;
    uint8_t m_playStatus = 0;
    uint8_t m_uiState = 0;
    uint8_t m_focus = 0;
    uint32_t m_flags = 0;
    uint32_t m_artLength = 0;
    std::array<std::u16string, 3> m_texts;  // handed out by GetTrackID3
    std::unique_ptr<platform::uiengine::NamedSharedMemory> m_artMemory;
    std::u16string m_artName;  // the block m_artMemory holds
    std::vector<uint8_t> m_artBuffer;
};
