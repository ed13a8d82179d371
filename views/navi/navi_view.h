#pragma once
// NaviView: the program's controller of the outside navigation program (screen 18). It finds and
// starts the program, watches it, brings its window in front or takes the screen back, keeps the
// marker file that says whether navigation is in front, and trades window messages with it.
//
// Threads: everything runs on the main thread (UI manager calls, notices, the 50 ms poll). The watcher
// only waits for the process and posts "navigation ended" to the main window; the exit steps run here.
// Lock order: the view's lock may be held while CProtocol::m_csLock is taken, never the reverse; nothing
// is sent to the program while the view's lock is held.
#include <array>
#include <cstdint>
#include <memory>
#include <string_view>

#include "app/base/view_base.h"
#include "platform/os/recursive_lock.h"
#include "platform/win/win_types.h"
#include "views/navi/navi_program.h"

inline constexpr unsigned kNaviFlagCount = 21;
inline constexpr size_t kNaviTimeSize = 16;
inline constexpr size_t kNaviGuidanceSize = 224;
// Message 3033 to the navigation window and its codes.
inline constexpr uint32_t kNaviMsgCommand = 3033;
inline constexpr uint32_t kNaviCmdSetting = 18;
inline constexpr uint32_t kNaviCmdKeepAlive = 35;
inline constexpr uint32_t kNaviCmdVolume = 36;
inline constexpr uint32_t kNaviCmdKey = 38;
inline constexpr uint32_t kNaviCmdShown = 39;
inline constexpr uint32_t kNaviMsgPowerKey = 2023;
inline constexpr uint32_t kNaviMsgShowRequest = 32868;

class NaviView : public ViewBase {
public:
    // The program's own navigation program (a child process).
    NaviView();
    explicit NaviView(std::unique_ptr<NaviProgram> program);
    ~NaviView() override;

    BOOL KeyHandle(KeyCode key, KeyState state) override;
    void PollData() override;

    BOOL StartNavi(BOOL show);
    void ShowNaviByProcess();
    BOOL IsNaviAvailable();
    void SetShowRequest(BOOL show);
    void SetShowMarker(BOOL on);
    void StartReadyDelay();
    void SetNaviVolume(uint32_t volume);
    void PingNavi();
    void SendNaviSetting(uint32_t n);
    void OnNaviNotify(uint32_t code, int32_t value);
    BOOL GetNaviFlag(uint32_t n);
    void SetNaviFlag(uint32_t n, BOOL on);
    void StartMpuStatusTimeout(uint32_t ms = 500);
    void CancelMpuStatusTimeout();
    platform::win::WindowHandle FindNaviWindow();
    // The navigation program ended (the watcher's message, on the main thread).
    void OnNaviExit();
    // The number of the last start (the watcher's message carries it).
    uint32_t Generation() const { return m_generation; }
    uint32_t EndedMessage() const { return m_endedMessage; }

    // Copy-data kept for the mini window and the clock.
    void SetNaviTime(const std::array<uint8_t, kNaviTimeSize>& time);
    void SetGuidance(const std::array<uint8_t, kNaviGuidanceSize>& record);
    bool TakeGuidance(std::array<uint8_t, kNaviGuidanceSize>* record);
    // The last guidance record (all zero before the first), for the mini window.
    std::array<uint8_t, kNaviGuidanceSize> GetGuidance();
    std::array<uint8_t, kNaviTimeSize> NaviTime();

    int32_t ZoneMinutes() const { return m_zoneMinutes; }
    NaviProgram* Program() { return m_program.get(); }
    // The navigation volume value sent for a volume 0 to 40 with steps of attenuation.
    static uint32_t NaviVolumeValue(uint32_t volume, uint32_t attenuation);

private:
    void TopNavi(BOOL show);
    void HideNavi();
    void LaunchProgram(bool markerExisted);
    void NaviOnFront();  // the "in front" steps of a start with the marker file present
    void HandOverMediaVideo(bool toNavi);
    void ResyncMiniWin();
    void StartupSettings();
    // Posts 3033 (code, value) to the window when it can be found.
    void Post(uint32_t message, uint32_t wParam, int32_t lParam);
    // Sends with the time-out; false when not delivered.
    bool Send(uint32_t message, uint32_t wParam, int32_t lParam);
    std::u16string_view ChosenPath();
    bool MarkerExists();
    bool NaviRunning();
    bool NaviInFront();
    uint32_t Now();

    std::unique_ptr<NaviProgram> m_program;
    platform::os::RecursiveLock m_lock;
    uint32_t m_flags = 0;
    bool m_windowKnown = false;
    uint8_t m_showRequest = 0;
    uint32_t m_readyTick = 0;
    uint32_t m_powerDelayTick = 0;
    uint8_t m_chosen = 0;
    uint32_t m_checkCount = 0;
    uint32_t m_keepAliveCount = 0;
    uint32_t m_mpuTimeoutTick = 0;
    uint32_t m_mpuTimeoutMs = 0;
    bool m_mpuTimeoutArmed = false;
    int32_t m_zoneMinutes = 0;
    platform::win::WindowHandle m_window = nullptr;
    uint32_t m_rehideCount = 0;
    uint32_t m_endedMessage = 0;
    uint32_t m_generation = 0;
    std::array<uint8_t, kNaviTimeSize> m_time{};
    std::array<uint8_t, kNaviGuidanceSize> m_guidance{};
    bool m_guidanceNew = false;
};
