#pragma once
// MediaPlayer: one file played through a GStreamer playbin. GStreamer's own threads touch only the
// bus: its sync handler calls the wake function once until the main thread has drained the bus with
// TakeEvents, so that every state change is seen on the main thread.
#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

typedef struct _GstElement GstElement;
typedef struct _GstBus GstBus;
typedef struct _GstMessage GstMessage;

namespace platform::media {

enum class PlayerEvent : uint8_t { kEndOfStream, kError, kPlaying, kPaused, kSeekDone };

class MediaPlayer {
public:
    MediaPlayer() = default;
    ~MediaPlayer();
    MediaPlayer(const MediaPlayer&) = delete;
    MediaPlayer& operator=(const MediaPlayer&) = delete;

    // gst_init once; false when GStreamer cannot start.
    static bool Init();
    // A sink as a launch description ("autoaudiosink", "fakesink sync=false"); fakesink when it
    // cannot be made.
    void SetAudioSink(const std::string& description) { m_audioSink = description; }
    void SetVideoSink(const std::string& description) { m_videoSink = description; }
    // Called from any thread when the bus holds a message and none was announced since TakeEvents.
    void SetWake(std::function<void()> wake) { m_wake = std::move(wake); }

    // Starts playing a file; false when the pipeline could not be made or refused to start.
    bool Open(const std::string& hostPath, bool video);
    void Close();
    bool IsOpen() const { return m_pipeline != nullptr; }
    bool Play();
    bool Pause();
    bool Seek(uint32_t seconds);
    void SetVolume(double volume);
    // Milliseconds, -1 when unknown.
    int64_t PositionMs() const;
    int64_t DurationMs() const;

    // Main thread: the messages of the bus since the last call, in order.
    std::vector<PlayerEvent> TakeEvents();

private:
    static int SyncHandler(GstBus* bus, GstMessage* message, void* self);
    GstElement* xMakeSink(const std::string& description) const;

    GstElement* m_pipeline = nullptr;
    GstBus* m_bus = nullptr;
    std::string m_audioSink = "autoaudiosink";
    std::string m_videoSink = "fakesink";
    std::function<void()> m_wake;
    std::atomic<bool> m_wakePending{false};
    double m_volume = 1.0;
};

}  // namespace platform::media
