#pragma once
// What the media view asks of the rest of the program: layout messages, beeps, the screens, the
// overlay's icons and video overlay, the status words, the mini window and the video window.
// MediaViewHost is the program's own path; tests put a recording one in its place.
#include <cstdint>

#include "platform/os/types.h"
#include "platform/win/win_types.h"

// The status words and values the view reads, taken together.
struct MediaStatus {
    uint32_t sysStatus = 0;
    uint32_t deviceStatus = 0;
    uint32_t mpuStatus = 0;
    uint8_t frontSource = 0;
    uint8_t rearSource = 0;
    uint8_t module = 0;
    uint8_t area = 0;
    uint8_t volume = 0;     // GetMultiVolume(0)
    bool telAudio = false;  // the telephone audio channel is current
};

class MediaViewHost {
public:
    MediaViewHost() = default;
    MediaViewHost(const MediaViewHost&) = delete;
    MediaViewHost& operator=(const MediaViewHost&) = delete;
    virtual ~MediaViewHost() = default;

    virtual void ViewSendMessage(uint32_t id, uint32_t a, uint32_t b);
    virtual void TxBeep(uint8_t kind);
    virtual uint8_t ViewID();
    virtual uint8_t DefaultView();
    virtual uint8_t PrevDefaultView();
    virtual BOOL NaviInFront();
    // The navigation program is available, or its window reported ready.
    virtual BOOL NaviFinished();
    virtual MediaStatus Status();
    virtual void SetMediaState(uint8_t state);  // SYSTEM_SETTINGS::byMediaState
    virtual void SetMediaViewOpen(bool on);     // dwSysStatus bit 14
    // dwMpuStatus bit 30 under the protocol's lock, then the device status report.
    virtual void SetCardPresent(bool present);
    virtual void DetectInsertedDevice();
    virtual uint8_t BTCallState();
    virtual void RequestInfoStrip(uint32_t code);
    virtual void CloseOsdIfShown();
    virtual void ResetOsd();
    virtual void ReleaseVideoOverlay(BOOL release);
    virtual void RefreshMiniWin();  // mini-window kind 4
    // The video window is off: it is started again on screen 3.
    virtual BOOL VideoWindowOff();
    virtual void StartVideoWindow();
    virtual void Log(const char* text);
    virtual void Sleep(uint32_t ms);
    virtual platform::win::WindowHandle MainWindow();
};
