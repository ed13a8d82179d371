#pragma once
// VideoWindow: the program's control of the full-screen picture. It chooses and switches the video
// processor's input for the source shown, shows and hides the picture, hands the screen between the
// video plane and the media library's own video, keeps the picture settings and the backlight, turns
// the monitor on and off, applies the parking rule for video, asks the MCU for the sources the layout
// requests, and gives the overlay its ticks and touches. It owns the overlay manager. Not a view: the
// UI manager holds one and calls it; the layout reaches it through the script object "VideoWindow".
//
// Main thread only. Every change of SYSTEM_SETTINGS is made under CProtocol::m_csLock; CTWCtrl is
// never called while that lock is held.
#include <array>
#include <cstdint>

#include "platform/os/recursive_lock.h"
#include "platform/os/types.h"
#include "platform/win/win_types.h"

class CDDrawControl;
class CTWCtrl;
struct SYSTEM_SETTINGS;

// The video processor's input channels this window selects.
inline constexpr uint8_t kVideoChannelNone = 0;
inline constexpr uint8_t kVideoChannelAv = 1;  // AV input of format 1 (2 wide)
inline constexpr uint8_t kVideoChannelAvWide = 2;
inline constexpr uint8_t kVideoChannelAvOther = 3;  // AV input of another format (4 wide)
inline constexpr uint8_t kVideoChannelAvOtherWide = 4;
inline constexpr uint8_t kVideoChannelDisc = 8;  // disc video (9 wide)
inline constexpr uint8_t kVideoChannelDiscWide = 9;
inline constexpr uint8_t kVideoChannelStart = 50;  // the first switch always takes place
inline constexpr std::array<uint8_t, 7> kVideoChannels{0, 1, 2, 3, 4, 8, 9};

// Switch modes given to the video processor.
inline constexpr uint8_t kVideoModeNormal = 1;
inline constexpr uint8_t kVideoModeMirrored = 3;

// Picture states.
inline constexpr uint8_t kVideoStateInitial = 0;
inline constexpr uint8_t kVideoStateShown = 1;
inline constexpr uint8_t kVideoStateStopped = 3;

// What the window asks of units that may not be in the program: the disc view's one-shot video flags,
// the docked player's media kind and flags. An empty entry answers "absent" (flag 0, no video).
struct VideoWindowPeers {
    uint8_t (*discVideoFlag)(uint8_t index) = nullptr;
    void (*clearDiscVideoFlag)(uint8_t index) = nullptr;
    uint32_t (*iPodPlayingMedia)() = nullptr;  // 1: video
    void (*setiPodFlag)(uint8_t flag, uint8_t on) = nullptr;
};
const VideoWindowPeers& CurrentVideoWindowPeers();
// Puts peers in place of the program's (tests install fakes); null brings the program's back.
void InstallVideoWindowPeers(const VideoWindowPeers* peers);

class VideoWindow {
public:
    // Source rotation of "GetSourceNextViewInfo" and neighbours of "GetNearViewInfo".
    static constexpr std::array<uint8_t, 14> kSourceRotation{5,  1,  2,  3, 16, 15, 12,
                                                             13, 18, 20, 7, 6,  24, 22};
    static constexpr uint8_t kRotationFallback = 5;

    VideoWindow();
    virtual ~VideoWindow();
    VideoWindow(const VideoWindow&) = delete;
    VideoWindow& operator=(const VideoWindow&) = delete;

    // --- the picture ---
    void Play();
    void StopVideo();
    void SelectVideoChannel();
    void SwitchVideoChannel(uint8_t channel);

    // --- sources ---
    void SwitchSource(uint8_t source);
    void SwitchPendingSource();
    // The overlay's source carousel stores its choice here.
    void SetPendingSource(uint8_t source) { m_byPendingSource = source; }

    // --- monitor and backlight ---
    BOOL SwitchMonitor(BOOL on);
    void ApplyBacklight(BOOL on);

    // --- picture settings (levels 0 to 20) ---
    void SetBrightness(uint8_t value);
    void SetContrast(uint8_t value);
    void SetSaturation(uint8_t value);
    // The stored level; an unset one (above 20) reads as the middle.
    uint8_t GetBrightness() const;
    uint8_t GetContrast() const;
    uint8_t GetSaturation() const;
    void SetBackLightLevel(uint8_t level);
    uint8_t GetBackLightLevel() const;

    // --- queries ---
    BOOL IsVideoOff() const;
    BOOL IsVideoBlockedByParking() const;
    uint8_t GetInputFormat() const;
    BOOL IsOsdShown() const;
    BOOL IsVideoOverlayShown() const;
    BOOL IsKeypadShown() const;
    // previous << 16 | next around source (the source itself for both without a row).
    static uint32_t GetNearViewInfo(uint8_t source, bool discChangerBit);
    // The first source after source in the rotation that the UI manager accepts.
    static uint8_t GetSourceNextViewInfo(uint8_t source);

    // --- overlay ---
    void HideOsd(uint32_t mode);
    void ForwardTouch(uint32_t message, platform::win::WParam wParam, platform::win::LParam lParam);
    // The UI manager's 100 ms hook.
    void Update();

    // Set by the tuner view when the RDS states change; the overlay's tick redraws its icons.
    BOOL* RdsIconsChangedFlag() { return &m_bRdsIconsChanged; }

    // The overlay manager while the window has one (null when it could not be made).
    CDDrawControl* Renderer() const;
    uint8_t State() const { return m_byState; }
    uint8_t CurrentChannel() const { return m_byCurrChannel; }
    uint8_t SwitchMode() const { return m_bySwitchMode; }
    uint8_t PendingSource() const { return m_byPendingSource; }

private:
    static CTWCtrl* xTWCtrl();
    // Writes the level to the processor; a changed level is stored and sent to the MCU.
    void xSetPicture(void (CTWCtrl::*write)(uint8_t), uint8_t SYSTEM_SETTINGS::*field, uint8_t value);

    CDDrawControl* m_pRenderer = nullptr;
    bool m_bOwnsRenderer = false;  // false when another window's manager was already there
    platform::os::RecursiveLock m_csLock;
    uint8_t m_byState = kVideoStateInitial;
    uint8_t m_byCurrChannel = kVideoChannelStart;
    uint8_t m_bySwitchMode = kVideoModeNormal;
    uint8_t m_byPendingSource = 0;
    BOOL m_bRdsIconsChanged = 0;
};
