#pragma once
// iPodView: the screen of the docked iPod or iPhone (screen 16; 21 is its video screen). A thin layer
// over CiPodData: it hands the client's notices on to the layout, turns keys and layout commands into
// player commands with their beep and on-screen feedback, watches the iPod input's video signal while
// a video screen is shown and answers the layout's script methods. Main thread only.
#include <cstdint>

#include "app/base/view_base.h"
#include "platform/os/types.h"
#include "views/ipod/ipod_view_host.h"

class CiPodData;

inline constexpr uint8_t kiPodViewId = 16;
inline constexpr uint8_t kiPodVideoViewId = 21;
inline constexpr uint8_t kiPodSourceId = 16;
// Layout messages the view sends itself.
inline constexpr uint32_t kiPodMsgTrack = 5603;
inline constexpr uint32_t kiPodMsgTime = 5604;
inline constexpr uint32_t kiPodMsgPlayState = 5605;
inline constexpr uint32_t kiPodMsgPlayModes = 5606;
inline constexpr uint32_t kiPodMsgArtwork = 5610;
inline constexpr uint32_t kiPodMsgEvent = 5611;
// The iPod input's video signal in dwDeviceStatus.
inline constexpr uint32_t kiPodVideoSignal = 1u << 17;
// Layout commands from this one on answer 1 without acting.
inline constexpr uint8_t kiPodCommandCount = 15;

class iPodView : public ViewBase {
public:
    // host: messages, beeps, overlay, video window and state (null: the program's own); data: the
    // client (null: the library root's).
    explicit iPodView(iPodViewHost* host = nullptr, CiPodData* data = nullptr);
    ~iPodView() override = default;

    void OpenView() override;
    void CloseView() override;
    void ViewExit() override;
    void UpdateView() override;
    void PollData() override;
    BOOL KeyHandle(KeyCode key, KeyState state) override;
    BOOL AudioOffProc(uint32_t ctrl) override;
    // The rear-seat keys while the rear zone plays the iPod; 0 when it does not or no player is ready.
    BOOL RearKeyHandle(KeyCode key, KeyState state);

    // One layout command; 1 when it acted (above 14: 1 without acting), 0 when refused.
    int KeyCommand(uint8_t command, uint32_t value);
    // "SetiPodUIKey": the command with its key beep.
    void UIKey(uint8_t command, uint32_t value);
    // "SetiPodType": the control mode for media with its key beep; 1 when accepted.
    int SelectType(uint8_t media);

    CiPodData* Data() const;
    iPodViewHost& Host() const { return *m_pHost; }
    // The player is connected and ready.
    bool Ready() const;

    // The notify callback the view installs in the client.
    static void ViewSendMessageCallback(uint32_t message, uint32_t wParam, intptr_t lParam);

private:
    int xPlayPause();
    int xSeek(uint8_t command, uint32_t value);
    int xEndSeek();
    void xFeedback(uint32_t code, uint32_t sub = 0);
    // The first-hold, hold-release and plain-release handling of a step key.
    void xStepKey(KeyState state, bool next);
    // media type | root-menu flag << 8: lParam of 5600.
    uint32_t xStateParam() const;

    iPodViewHost m_programHost;
    iPodViewHost* m_pHost;
    CiPodData* m_pData;
};
