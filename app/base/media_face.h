#pragma once
// MediaFace: what the UI manager and the main window ask of the media view (screen 2). The view
// itself lives in views/media; the program's units outside views/ reach it only through this face.
#include <cstdint>

#include "app/base/view_base.h"
#include "platform/os/types.h"

class MediaFace : public ViewBase {
public:
    // The library's notification (message 0x8086); codes above 14 are ignored.
    virtual void OnMediaNotify(uint32_t code, uint32_t param) = 0;
    virtual void RearKeyHandle(KeyCode key, KeyState state) = 0;
    virtual void ApplyVolume() = 0;
    virtual void ApplyVolumeFaded(uint32_t volume, uint32_t steps) = 0;
    // mode 0 also waits 200 ms for the player to stop.
    virtual void StopMedia(uint32_t mode) = 0;
    virtual void ShowMediaVideo(uint32_t show) = 0;
    virtual void ReleaseVideoOverlay(BOOL on) = 0;
    virtual void ExitMediaMode() = 0;
    // Last reported: 0 stopped, 1 paused or winding, 2 playing.
    virtual uint8_t GetPlayState() const = 0;
    // The library shows its own video.
    virtual BOOL IsVideoShown() const = 0;
    // The file being played is a video.
    virtual BOOL IsVideoFile() const = 0;
    virtual BOOL IsMediaExitDone() const = 0;
};
