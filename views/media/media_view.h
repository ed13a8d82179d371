#pragma once
// MediaView: the screen of the SD card's music and videos (screen and source 2), played by the
// media library. The view keeps the UI state (m_nMediaUIStatus, mirrored in byMediaState) and the
// last reported play data, turns the library's notifications into the layout messages 5400 to 5411
// or, over a parked video, into the overlay's icons, and takes the unit's keys, the layout's media
// keys, the volume and the audio hand-over. Everything runs on the main thread: the library delivers
// its notifications and callbacks there; the lock serialises the callbacks with the rest anyway.
#include <cstdint>
#include <memory>
#include <string>

#include "app/base/media_face.h"
#include "platform/os/recursive_lock.h"
#include "platform/os/types.h"
#include "views/media/media_layer.h"
#include "views/media/media_view_host.h"

// ViewMessageIds of the media view.
inline constexpr uint32_t kMediaMsgState = 5400;
inline constexpr uint32_t kMediaMsgList = 5402;
inline constexpr uint32_t kMediaMsgFile = 5403;
inline constexpr uint32_t kMediaMsgTime = 5404;
inline constexpr uint32_t kMediaMsgPlayState = 5405;
inline constexpr uint32_t kMediaMsgMode = 5406;
inline constexpr uint32_t kMediaMsgKey = 5407;
inline constexpr uint32_t kMediaMsgEvent = 5410;
inline constexpr uint32_t kMediaMsgBack = 5411;

inline constexpr uint8_t kMediaViewId = 2;
// MediaUIState.
inline constexpr uint8_t kMediaIdle = 0;
inline constexpr uint8_t kMediaList = 1;
inline constexpr uint8_t kMediaVideo = 3;
inline constexpr uint8_t kMediaNoMedium = 4;
inline constexpr uint8_t kMediaAudio = 5;
inline constexpr uint8_t kMediaNoCard = 3;  // sub-code of state 4
inline constexpr uint8_t kMediaNothingPlayable = 10;
inline constexpr uint8_t kMediaFlagCount = 8;
inline constexpr uint8_t kMediaVolumeSteps = 40;

class MediaView : public MediaFace {
public:
    // layer, host: null for the program's own.
    explicit MediaView(MediaLayer* layer = nullptr, MediaViewHost* host = nullptr);
    ~MediaView() override;

    void ViewEnter() override;
    void OpenView() override;
    void CloseView() override;
    void ViewExit() override;
    void UpdateView() override;
    void PollData() override;
    BOOL KeyHandle(KeyCode key, KeyState state) override;
    BOOL AudioOffProc(uint32_t ctrl) override;

    // The library's notification (message 0x8086); codes above 14 are ignored.
    void OnMediaNotify(uint32_t code, uint32_t param) override;
    // The library's callbacks.
    void OnMediaCallback(uint8_t code, uint32_t param);
    BOOL OnOverlayAsked();

    // The layout's media key (then the key beep).
    void MediaKey(uint8_t key, uint32_t value);
    void RearKeyHandle(KeyCode key, KeyState state) override;
    void ApplyVolume() override;
    void ApplyVolumeFaded(uint32_t volume, uint32_t steps) override;
    void StopMedia(uint32_t mode) override;
    void ShowMediaVideo(uint32_t show) override;
    void ReleaseVideoOverlay(BOOL on) override;
    void ExitMediaMode() override;

    uint8_t GetMediaUIStatus() const { return m_nMediaUIStatus; }
    uint16_t GetCurrentFileIndex() const { return m_wCurrentIndex; }
    uint16_t GetTotalFiles() const { return m_wTotalFiles; }
    uint16_t GetCurPlayTime() const { return m_wCurrentTime; }
    uint16_t GetTotalTime() const { return m_wTotalTime; }
    uint32_t GetFFFBInfo() const { return m_dwWind; }
    uint32_t GetPlayMode(uint8_t kind);
    uint8_t GetPlayState() const override { return m_byPlayState; }
    uint32_t GetDirectoryFileCount(uint8_t kind);
    std::u16string GetVideoInfoText(uint8_t item) const;
    BOOL IsMediaExitDone() const override { return m_byExitDone; }
    uint8_t GetMediaType() const { return m_byMediaType; }
    BOOL IsVideoShown() const override { return m_byVideoShown; }
    BOOL IsVideoFile() const override { return m_byVideoFlag; }
    void SetViewFlag(uint8_t index, uint8_t value);
    uint8_t GetViewFlag(uint8_t index) const;

    // The script methods' work ("MediaView").
    std::u16string CurFolderName();
    std::u16string NameAt(uint32_t index);
    uint32_t TotalNum(int kind);
    std::u16string Id3(uint8_t field);
    int32_t ScriptPlayState();
    int32_t CurPlayNo(uint8_t kind);
    BOOL SetMediaType(uint32_t type);
    BOOL Select(uint32_t index);
    BOOL ProcessBarKeyState(uint8_t value);
    BOOL IsThePlayingFolder();
    BOOL HaveAudioOrVideo(uint8_t kind);
    std::u16string CurFileTitle();
    BOOL PlayVideoAfterWaitEnd();
    BOOL EraseVideoOsd();
    BOOL NavigationIsFinish();
    MediaLayer& Layer() { return *m_pLayer; }

private:
    void xStartMediaControl();
    void xSetState(uint8_t state);
    void xSend(uint32_t id, uint32_t a, uint32_t b) { m_pHost->ViewSendMessage(id, a, b); }
    void xSendState(uint32_t second);
    bool xParked(const MediaStatus& s) const;
    // A video plays over the parked picture: icons instead of layout messages.
    bool xOverParkedPicture();
    void xPlayStateIcon();
    void xWindIcon();
    void xIcon(uint32_t code);
    void xFolderRead();
    void xMediumNotify(uint32_t param);
    void xWindKey(uint32_t direction);
    void xStepKey(KeyCode key);
    BOOL xToLayout(KeyCode key, KeyState state);
    BOOL xNextPrevious(KeyCode key, KeyState state);
    uint32_t xListPosition();
    // The media keys, one handler each: (key, value, telephone audio).
    using KeyHandler = void (MediaView::*)(uint8_t key, uint32_t value, bool tel);
    static constexpr uint8_t kMediaKeyCount = 18;
    static const KeyHandler s_keyTable[kMediaKeyCount];
    void xKeyPlayPause(uint8_t key, uint32_t value, bool tel);
    void xKeyStep(uint8_t key, uint32_t value, bool tel);
    void xKeyWind(uint8_t key, uint32_t value, bool tel);
    void xKeyStop(uint8_t key, uint32_t value, bool tel);
    void xKeyPlayList(uint8_t key, uint32_t value, bool tel);
    void xKeyRandom(uint8_t key, uint32_t value, bool tel);
    void xKeyRepeat(uint8_t key, uint32_t value, bool tel);
    void xKeyBack(uint8_t key, uint32_t value, bool tel);
    void xKeyRoot(uint8_t key, uint32_t value, bool tel);
    void xKeyEntry(uint8_t key, uint32_t value, bool tel);
    void xKeyPlayFolder(uint8_t key, uint32_t value, bool tel);
    void xKeySeek(uint8_t key, uint32_t value, bool tel);
    // The notifications, one handler each.
    using NotifyHandler = void (MediaView::*)(uint32_t param);
    static constexpr uint32_t kMediaNotifyCount = 15;
    static const NotifyHandler s_notifyTable[kMediaNotifyCount];
    void xOnFolderRead(uint32_t param);
    void xOnPlayState(uint32_t param);
    void xOnFileChange(uint32_t param);
    void xOnPlayTime(uint32_t param);
    void xOnMedium(uint32_t param);
    void xOnCardPresent(uint32_t param);
    void xOnPlayListMode(uint32_t param);
    void xOnVideo(uint32_t param);
    void xOnWind(uint32_t param);
    void xOnRepeat(uint32_t param);
    void xOnRandom(uint32_t param);
    void xOnTimeResume(uint32_t param);

    ProgramMediaLayer m_programLayer;
    MediaViewHost m_programHost;
    MediaLayer* m_pLayer;
    MediaViewHost* m_pHost;
    platform::os::RecursiveLock m_csLock;

    uint8_t m_byFlags[kMediaFlagCount] = {};
    uint8_t m_byResumeBlocked = 0;
    uint8_t m_bySkipCountdown = 0;
    uint8_t m_bySkipTicks = 0;
    uint8_t m_byAutoPlay = 0;
    uint8_t m_byAutoPlayTicks = 0;

    uint8_t m_nMediaUIStatus = kMediaIdle;
    uint8_t m_byMediaType = 0;
    uint8_t m_byPlayState = 0;
    uint8_t m_byVideoFlag = 0;
    uint8_t m_byLoading = 0;
    uint8_t m_byTimeReports = 0;
    uint8_t m_byOneAhead = 0;
    uint8_t m_byNextPrevious = 0;
    uint8_t m_byStoppedByUser = 0;
    uint8_t m_byVideoShown = 0;
    uint8_t m_byExitDone = 1;
    uint8_t m_byPlayListMode = 0;
    uint8_t m_byRepeatMode = 0;
    uint16_t m_wTotalFiles = 0;
    uint16_t m_wCurrentIndex = 0;
    uint16_t m_wCurrentTime = 0;
    uint16_t m_wTotalTime = 0;
    uint32_t m_dwWind = 0;
    uint8_t m_byCardPresent = 0;
};

// The UI manager's media view, or null while there is none.
MediaView* TheMediaView();

// The volume value sent to the library for volume 0 to 40.
uint32_t MediaVolumeValue(uint32_t volume);
