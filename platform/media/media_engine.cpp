/*
 * Joins a folder browser to a player and reports each change through a sink. Playing an entry
 * copies the folder shown into a play list, so browsing elsewhere does not disturb playback. The
 * player's events are taken in HandleGraphEvent, which also runs the queued callbacks, while
 * Periodic watches the card, moves a wind along and reports the play time. Wind state, play index
 * and time-report state are shared by these paths, so a stop or a new file resets them together.
 */
#include "platform/media/media_engine.h"

#include <filesystem>
#include <system_error>

#include "platform/board/board.h"

namespace platform::media {

namespace {

// The error_code overload makes a missing or unreadable path come back as false instead of an
// exception.
bool FolderExists(const std::string& host) {
    std::error_code ec;
    return !host.empty() && std::filesystem::is_directory(host, ec);
}

}  // namespace

MediaEngine::MediaEngine() {
    // The hook looks up m_sink at each call, so a sink set later takes effect without registering
    // again.
    m_player.SetWake([this] {
        if (m_sink.wake) m_sink.wake();
    });
}

MediaEngine::~MediaEngine() {
    // The hook captures this, so it is removed before the player is closed and the members go
    // away.
    m_player.SetWake(nullptr);
    m_player.Close();
}

void MediaEngine::SetSink(MediaSink sink) {
    m_sink = std::move(sink);
}

void MediaEngine::SetFilter(bool video, std::vector<std::string> extensions) {
    m_browser.SetFilter(video, std::move(extensions));
    // Reads the folder again so that the lists shown follow the new extensions.
    m_browser.Rescan();
}

void MediaEngine::xNotify(uint8_t code, uint32_t param) {
    if (m_sink.notify) m_sink.notify(code, param);
}

// Only queues the callback. HandleGraphEvent calls it later, so the program is not re-entered from
// inside the operation that raised it.
void MediaEngine::xQueueCallback(uint8_t code, uint32_t param) {
    m_callbacks.emplace_back(code, param);
    if (m_sink.wake) m_sink.wake();
}

// States are 0 stopped, 1 paused and 2 playing; setting the present state again sends nothing.
void MediaEngine::xSetPlayState(int state) {
    if (state == m_playState) return;
    m_playState = state;
    xNotify(kNotifyPlayState, static_cast<uint32_t>(state));
}

bool MediaEngine::SelectDevice(const std::string& hostRoot) {
    xStopPlayer();
    m_playList.clear();
    m_playPath.clear();
    m_playIndex = kNoPlayIndex;
    // Kept even when SetRoot fails, so that Periodic can notice the folder appearing later.
    m_rootHost = hostRoot;
    m_quitLoading = false;
    const bool ok = m_browser.SetRoot(hostRoot);
    m_cardPresent = ok;
    m_active = ok;
    xNotify(kNotifyCardPresent, ok ? 1 : 0);
    if (ok) xNotify(kNotifyFolderRead, 0);
    return ok;
}

bool MediaEngine::ChangeMode(bool video) {
    xStopPlayer();
    m_playList.clear();
    m_playPath.clear();
    m_playIndex = kNoPlayIndex;
    m_browser.SetVideoKind(video);
    m_browser.GoRoot();
    if (m_active) xNotify(kNotifyFolderRead, 0);
    return true;
}

void MediaEngine::Exit(int /*mode*/) {
    xStopPlayer();
    m_playList.clear();
    m_playPath.clear();
    m_playIndex = kNoPlayIndex;
    m_videoShown = false;
    board::SetWholePanelToDriver(false);
    m_active = false;
    xQueueCallback(kCallbackExitDone, 1);
}

// Leaves the play list and index alone, so command 1 can start the same entry again. UINT32_MAX
// matches no real second, which makes the next position count as new.
void MediaEngine::xStopPlayer() {
    m_player.Close();
    m_windDirection = 0;
    m_windSpeed = 0;
    m_lastSecond = UINT32_MAX;
    xSetPlayState(0);
}

// Kind 0 counts the files shown, 1 the play list (or the files shown while it is empty), and 2 and
// 3 the audio and video files of the folder shown, whatever the current kind.
uint32_t MediaEngine::FileCount(int kind) const {
    switch (kind) {
        case 0:
            return static_cast<uint32_t>(m_browser.Files().size());
        case 1:
            return static_cast<uint32_t>(m_playList.empty() ? m_browser.Files().size() : m_playList.size());
        case 2:
        case 3:
            return static_cast<uint32_t>(m_browser.ListFiles(m_browser.Path(), kind == 3).size());
        default:
            return 0;
    }
}

uint32_t MediaEngine::PlayIndex() const {
    if (m_playIndex >= m_playList.size()) return kNoPlayIndex;
    // The index counts within the play list, so it fits the list shown only when folder and kind
    // are both the same.
    if (m_browser.Path() != m_playPath || m_browser.VideoKind() != m_playListVideo) return kNoPlayIndex;
    return m_playIndex;
}

bool MediaEngine::ReturnToPlayFolder() {
    if (m_playList.empty()) return false;
    if (m_browser.VideoKind() != m_playListVideo) m_browser.SetVideoKind(m_playListVideo);
    return m_browser.GoTo(m_playPath);
}

uint32_t MediaEngine::Duration() const {
    const int64_t ms = m_player.DurationMs();
    // Whole seconds, cut down: 215999 ms gives 215. A length of zero or below gives 0.
    return ms > 0 ? static_cast<uint32_t>(ms / 1000) : 0;
}

// 0 stops after the last file, 1 repeats the file and 2 starts the list over. Other values are
// ignored and the old mode stays.
void MediaEngine::SetRepeatMode(int mode) {
    if (mode < 0 || mode > 2) return;
    m_repeat = mode;
    xNotify(kNotifyRepeat, static_cast<uint32_t>(mode));
}

void MediaEngine::SetRandomMode(int mode) {
    if (mode < 0 || mode > 1) return;
    m_random = mode;
    xNotify(kNotifyRandom, static_cast<uint32_t>(mode));
}

bool MediaEngine::xPlayEntry(uint32_t index) {
    if (index >= m_playList.size()) return false;
    m_playIndex = index;
    m_windDirection = 0;
    m_windSpeed = 0;
    m_lastSecond = UINT32_MAX;
    m_timeReports = true;
    const std::string path = m_browser.HostFolder(m_playPath) + "/" + m_playList[index].hostName;
    // Read before the file-change notice, so that whoever answers the notice by asking for the
    // tags gets those of the new file.
    m_tags = ReadMediaTags(path);
    // Total in the low half, zero-based index in the high half: entry 3 of 12 files gives
    // 0x0003000C.
    xNotify(kNotifyFileChange, static_cast<uint32_t>(m_playList.size() & 0xFFFF) | (index << 16));
    const bool video = m_playListVideo;
    // The overlay callback is asked for video files only; without one, or when it returns 0, the
    // picture stays hidden.
    m_videoShown = video && m_overlayCallback && m_overlayCallback() != 0;
    board::SetWholePanelToDriver(m_videoShown);
    xNotify(kNotifyVideo, (m_videoShown ? 1u : 0u) | (video ? 0x10000u : 0u));
    m_player.SetVolume(m_volume);
    if (!m_player.Open(path, video)) {
        xSetPlayState(0);
        xNotify(kNotifyMedium, 2);
        return false;
    }
    // State 2 is not set here; it follows when HandleGraphEvent takes the kPlaying event.
    return true;
}

bool MediaEngine::xStep(int direction, bool byUser) {
    if (m_playList.empty()) return false;
    const uint32_t count = static_cast<uint32_t>(m_playList.size());
    uint32_t next;
    if (m_random && count > 1) {
        // Draws from one value fewer than the count, then skips over the current index. With 5
        // files and index 2 the draw is 0 to 3: 0 and 1 stay, 2 becomes 3 and 3 becomes 4. This
        // branch ignores the direction and does not stop at the end of the list, even with repeat
        // mode 0.
        next = static_cast<uint32_t>(m_randomEngine() % (count - 1));
        if (next >= m_playIndex) ++next;  // never the same file again
    } else if (direction > 0) {
        next = m_playIndex + 1;
        if (next >= count) {
            // Only a file that ran out stops at the end of the list; a user's step wraps to the
            // first entry.
            if (!byUser && m_repeat == 0) {
                xStopPlayer();
                return false;
            }
            next = 0;
        }
    } else {
        next = (m_playIndex == 0 || m_playIndex >= count) ? count - 1 : m_playIndex - 1;
    }
    return xPlayEntry(next);
}

void MediaEngine::xEndOfStream() {
    if (m_repeat == 1) {
        xPlayEntry(m_playIndex);
        return;
    }
    xStep(1, false);
}

// Direction 1 winds forward and 2 back; other values end the wind and resume playing. The player
// is paused meanwhile, and Periodic does the moving by seeks.
void MediaEngine::xWind(uint32_t direction, uint32_t speed) {
    if (!m_player.IsOpen()) return;
    if (direction == 0 || direction > 2) {
        m_windDirection = 0;
        m_windSpeed = 0;
        m_player.Play();
        xNotify(kNotifyWind, 0);
        return;
    }
    m_windDirection = direction;
    // WindWord puts the speed in the upper 16 bits, so it is cut to fit: direction 1 at speed 4
    // gives 0x00040001.
    m_windSpeed = speed & 0xFFFF;
    m_player.Pause();
    // Set without a notification, as the wind notice follows. When the wind ends, the kPlaying
    // event then counts as a change and state 2 is reported.
    m_playState = 1;
    xNotify(kNotifyWind, WindWord());
}

bool MediaEngine::xShowVideo(bool show) {
    // The callback can refuse only a change from hidden to shown; nothing has been altered by
    // then.
    if (show && !m_videoShown && m_overlayCallback && m_overlayCallback() == 0) return false;
    if (m_videoShown == show) return true;
    m_videoShown = show;
    board::SetWholePanelToDriver(show);
    xNotify(kNotifyVideo, (show ? 1u : 0u) | (m_playListVideo && m_player.IsOpen() ? 0x10000u : 0u));
    return true;
}

bool MediaEngine::Command(uint8_t command, uint32_t a, int32_t b) {
    switch (command) {
        case 1:  // play
            if (m_player.IsOpen()) {
                if (m_windDirection) {
                    xWind(0, 0);
                    return true;
                }
                if (!m_player.Play()) return false;
                xSetPlayState(2);
                return true;
            }
            // With no file open, an existing play list is taken up at its index; only an empty one
            // is filled from the folder shown.
            if (m_playList.empty()) {
                if (m_browser.Files().empty()) return false;
                m_playList = m_browser.Files();
                m_playPath = m_browser.Path();
                m_playListVideo = m_browser.VideoKind();
                m_playIndex = 0;
            }
            return xPlayEntry(m_playIndex < m_playList.size() ? m_playIndex : 0);
        case 2:  // pause
            if (!m_player.IsOpen() || !m_player.Pause()) return false;
            xSetPlayState(1);
            return true;
        case 3:  // stop
            xStopPlayer();
            return true;
        case 4:
            return xStep(1, true);
        case 5:
            return xStep(-1, true);
        case 6:  // an entry of the folder shown
            if (a >= m_browser.Files().size()) return false;
            m_playList = m_browser.Files();
            m_playPath = m_browser.Path();
            m_playListVideo = m_browser.VideoKind();
            return xPlayEntry(a);
        case 7:  // seek; the time reports come back when it is done
            if (!m_player.IsOpen() || !m_player.Seek(a)) return false;
            m_timeReports = false;
            return true;
        case 9:
            // The range 0 to 10000 becomes 0.0 to 1.0, so 2500 gives 0.25. The value is kept
            // because xPlayEntry applies it to each new file.
            m_volume = (a > 10000 ? 10000 : a) / 10000.0;
            m_player.SetVolume(m_volume);
            return true;
        case 10:
            return xShowVideo(a != 0);
        case 11:
            m_playListMode = a;
            xNotify(kNotifyPlayListMode, a);
            return true;
        case 12:
            Periodic();
            return true;
        case 13:
            xWind(a, static_cast<uint32_t>(b));
            return true;
        default:
            return false;
    }
}

void MediaEngine::HandleGraphEvent() {
    for (PlayerEvent event : m_player.TakeEvents()) {
        // The end of a file or an error closes its pipeline: what it posted after that is stale.
        if (event == PlayerEvent::kEndOfStream || event == PlayerEvent::kError) {
            if (event == PlayerEvent::kEndOfStream) {
                xEndOfStream();
            } else {
                m_player.Close();
                xSetPlayState(0);
                xNotify(kNotifyMedium, 2);
            }
            break;
        }
        switch (event) {
            case PlayerEvent::kPlaying:
                // A kPlaying event during a wind is ignored, so the state stays at 1 until the
                // wind ends.
                if (!m_windDirection) xSetPlayState(2);
                break;
            case PlayerEvent::kEndOfStream:
            case PlayerEvent::kError:
            case PlayerEvent::kSeekDone:
                if (!m_timeReports) {
                    m_timeReports = true;
                    m_lastSecond = UINT32_MAX;
                    xNotify(kNotifyTimeResume, 0);
                }
                break;
            case PlayerEvent::kPaused:
                break;
        }
    }
    while (!m_callbacks.empty()) {
        const auto [code, param] = m_callbacks.front();
        // Removed before the call, so a callback may queue another one; the loop runs that too.
        m_callbacks.pop_front();
        if (m_callback) m_callback(code, param);
    }
}

void MediaEngine::Periodic() {
    if (!m_rootHost.empty()) {
        const bool present = FolderExists(m_rootHost);
        if (present != m_cardPresent) {
            m_cardPresent = present;
            xNotify(kNotifyCardPresent, present ? 1 : 0);
            // The play list names files on the card, so it goes with the card. m_rootHost stays,
            // which lets a later call see the card return.
            if (!present) {
                xStopPlayer();
                m_playList.clear();
                m_playIndex = kNoPlayIndex;
                m_browser.ClearRoot();
                m_active = false;
            } else {
                m_browser.SetRoot(m_rootHost);
                xQueueCallback(kCallbackMedium, 0);
            }
        }
    }
    if (!m_player.IsOpen()) return;
    const int64_t position = m_player.PositionMs();
    if (m_windDirection && position >= 0) {
        // Speed 0 counts as 1. At speed 4 a step is 4 * 2 * 1000 = 8000 ms, so winding forward
        // from 30000 ms seeks to second 38.
        const int64_t step = static_cast<int64_t>(m_windSpeed ? m_windSpeed : 1) * kWindStepSeconds * 1000;
        int64_t target = m_windDirection == 1 ? position + step : position - step;
        const int64_t duration = m_player.DurationMs();
        if (target <= 0) {
            m_player.Seek(0);
            xWind(0, 0);
            return;
        }
        // The wind is ended first, then the file is treated as played out, so repeat and random
        // modes apply. With an unknown duration this test is skipped.
        if (duration > 0 && target >= duration) {
            xWind(0, 0);
            xEndOfStream();
            return;
        }
        m_player.Seek(static_cast<uint32_t>(target / 1000));
        xNotify(kNotifyPlayTime, static_cast<uint32_t>(target / 1000));
        return;
    }
    if (!m_timeReports || position < 0) return;
    const uint32_t second = static_cast<uint32_t>(position / 1000);
    // Calls come more often than once a second: positions 12250, 12500 and 12750 ms are all second
    // 12 and send one report.
    if (second != m_lastSecond) {
        m_lastSecond = second;
        xNotify(kNotifyPlayTime, second);
    }
}

}  // namespace platform::media
