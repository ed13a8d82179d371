#pragma once
// MediaEngine: the state of the media library behind its exported functions (media_library.h):
// the folder shown and the play list, the play modes, the player, and the notifications and
// callbacks it raises. Every operation runs on the program's main thread; GStreamer's threads only
// wake it (see MediaPlayer). Notifications and callbacks leave through a MediaSink: the program's
// posts them to its window; tests record them.
#include <cstdint>
#include <deque>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "platform/media/media_browser.h"
#include "platform/media/media_player.h"
#include "platform/media/media_tags.h"

namespace platform::media {

// Notification codes (posted as the window message's wParam; param in lParam).
enum MediaNotify : uint8_t {
    kNotifyFolderRead = 0,
    kNotifyPlayState = 1,
    kNotifyFileChange = 2,  // total | (index - 1) << 16
    kNotifyPlayTime = 3,
    kNotifyMedium = 6,  // 0 medium back, 2 file error
    kNotifyCardPresent = 7,
    kNotifyPlayListMode = 8,
    kNotifyVideo = 10,  // video shown | 0x10000 for a video file
    kNotifyWind = 11,   // direction | speed << 16
    kNotifyRepeat = 12,
    kNotifyRandom = 13,
    kNotifyTimeResume = 14,
};
// Callback codes.
inline constexpr uint8_t kCallbackMedium = 6;
inline constexpr uint8_t kCallbackExitDone = 17;

inline constexpr uint32_t kNoPlayIndex = 65535;
// Seconds moved per periodic step at wind speed 1.
inline constexpr uint32_t kWindStepSeconds = 2;

struct MediaSink {
    // A notification for the window (posted, so it arrives on the main thread's loop).
    std::function<void(uint8_t code, uint32_t param)> notify;
    // Asks the main thread to call HandleGraphEvent (message 0x8085); any thread.
    std::function<void()> wake;
};

class MediaEngine {
public:
    MediaEngine();
    ~MediaEngine();

    void SetSink(MediaSink sink);
    void SetMessageCallback(void (*callback)(uint8_t code, uint32_t param)) { m_callback = callback; }
    void SetOverlayCallback(int (*callback)()) { m_overlayCallback = callback; }
    void SetAudioSink(const std::string& description) { m_player.SetAudioSink(description); }
    void SetVideoSink(const std::string& description) { m_player.SetVideoSink(description); }
    void SetFilter(bool video, std::vector<std::string> extensions);
    void SetMachineMode(int mode) { m_machineMode = mode; }

    // The card's root folder on the host; reads it and notifies 0. False when it is no folder.
    bool SelectDevice(const std::string& hostRoot);
    bool ChangeMode(bool video);
    bool VideoMode() const { return m_browser.VideoKind(); }
    // Stops playback and ends media control; callback 17 follows on the main thread.
    void Exit(int mode);
    void SetQuitLoading(bool on) { m_quitLoading = on; }

    bool Command(uint8_t command, uint32_t a, int32_t b);
    // The main thread's turn: bus messages to notifications, then the queued callbacks.
    void HandleGraphEvent();
    // The periodic step (command 12): play-time report, winding, the card check.
    void Periodic();

    // Browsing.
    MediaBrowser& Browser() { return m_browser; }
    uint32_t FileCount(int kind) const;
    uint32_t PlayIndex() const;  // kNoPlayIndex when the playing file is not in the folder shown
    bool ReturnToPlayFolder();
    const std::vector<MediaEntry>& PlayList() const { return m_playList; }
    const MediaTags& Tags() const { return m_tags; }

    // Status.
    uint32_t Duration() const;
    int PlayState() const { return m_playState; }
    int RepeatMode() const { return m_repeat; }
    void SetRepeatMode(int mode);
    int RandomMode() const { return m_random; }
    void SetRandomMode(int mode);
    bool HasAudioFiles() const { return m_browser.TreeHasFiles(false); }
    bool HasVideoFiles() const { return m_browser.TreeHasFiles(true); }
    uint32_t WindWord() const { return m_windDirection | (m_windSpeed << 16); }

private:
    void xNotify(uint8_t code, uint32_t param);
    void xQueueCallback(uint8_t code, uint32_t param);
    void xSetPlayState(int state);
    bool xPlayEntry(uint32_t index);
    bool xStep(int direction, bool byUser);
    void xEndOfStream();
    void xStopPlayer();
    void xWind(uint32_t direction, uint32_t speed);
    bool xShowVideo(bool show);

    MediaSink m_sink;
    void (*m_callback)(uint8_t, uint32_t) = nullptr;
    int (*m_overlayCallback)() = nullptr;
    MediaBrowser m_browser;
    MediaPlayer m_player;
    MediaTags m_tags;
    std::vector<std::string> m_playPath;  // the playing folder below the root
    std::vector<MediaEntry> m_playList;
    bool m_playListVideo = false;
    uint32_t m_playIndex = kNoPlayIndex;
    int m_playState = 0;
    int m_repeat = 0;
    int m_random = 0;
    uint32_t m_playListMode = 0;
    uint32_t m_windDirection = 0;
    uint32_t m_windSpeed = 0;
    uint32_t m_lastSecond = UINT32_MAX;
    bool m_timeReports = true;
    bool m_videoShown = false;
    bool m_quitLoading = false;
    bool m_cardPresent = false;
    bool m_active = false;
    int m_machineMode = 0;
    double m_volume = 1.0;
    std::string m_rootHost;
    std::deque<std::pair<uint8_t, uint32_t>> m_callbacks;
    std::minstd_rand m_randomEngine{0x5D};
};

}  // namespace platform::media
