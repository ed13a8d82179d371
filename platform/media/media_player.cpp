/*
 * Each Open builds a fresh playbin, hands it the sinks and volume stored in the player, and starts
 * it; Close tears it down, and Open calls it first, so a player holds one pipeline at most.
 * Playback then reports through the bus: SyncHandler runs on whichever thread posts a message,
 * raises m_wakePending and calls the wake function, and TakeEvents later pops the queue and turns
 * messages into PlayerEvent values. Sinks are read only in Open, so a new description takes effect
 * with the next file, while the volume also reaches a running pipeline.
 */
#include "platform/media/media_player.h"

#include <gst/gst.h>

#include <mutex>

namespace platform::media {

namespace {

// playbin's flags: video, audio, software volume.
constexpr unsigned kFlagVideo = 0x1;
constexpr unsigned kFlagAudio = 0x2;
constexpr unsigned kFlagSoftVolume = 0x10;

}  // namespace

// The result of the first call is kept, so a failed start is not tried again and later calls
// return the same answer.
bool MediaPlayer::Init() {
    static std::once_flag once;
    static bool ok = false;
    std::call_once(once, [] { ok = gst_init_check(nullptr, nullptr, nullptr) != 0; });
    return ok;
}

MediaPlayer::~MediaPlayer() {
    Close();
}

// TRUE gives the bin ghost pads for its unlinked pads, which playbin needs to connect to it. The
// parser can report an error and still return a bin, so the error is freed on its own and only a
// null sink selects fakesink.
GstElement* MediaPlayer::xMakeSink(const std::string& description) const {
    GError* error = nullptr;
    GstElement* sink = gst_parse_bin_from_description(description.c_str(), TRUE, &error);
    if (error) g_error_free(error);
    if (!sink) sink = gst_element_factory_make("fakesink", nullptr);
    return sink;
}

int MediaPlayer::SyncHandler(GstBus*, GstMessage*, void* self) {
    auto* player = static_cast<MediaPlayer*>(self);
    // exchange returns the old value, so of several messages posted before a drain only the first
    // calls m_wake.
    if (!player->m_wakePending.exchange(true) && player->m_wake) player->m_wake();
    // PASS leaves the message queued on the bus, where TakeEvents finds it.
    return GST_BUS_PASS;
}

bool MediaPlayer::Open(const std::string& hostPath, bool video) {
    Close();
    if (!Init()) return false;
    GstElement* pipeline = gst_element_factory_make("playbin", nullptr);
    if (!pipeline) return false;
    gchar* uri = gst_filename_to_uri(hostPath.c_str(), nullptr);
    if (!uri) {
        gst_object_unref(pipeline);
        return false;
    }
    // Without the video flag playbin leaves the picture of a file alone and plays its sound only.
    // The volume set before Open or during an earlier file carries over here.
    g_object_set(pipeline, "uri", uri, "audio-sink", xMakeSink(m_audioSink), "video-sink",
                 xMakeSink(m_videoSink), "flags",
                 video ? (kFlagVideo | kFlagAudio | kFlagSoftVolume) : (kFlagAudio | kFlagSoftVolume),
                 "volume", m_volume, nullptr);
    g_free(uri);
    m_pipeline = pipeline;
    m_bus = gst_element_get_bus(pipeline);
    m_wakePending = false;
    // Installed before the change to PLAYING, so the messages of the start-up already wake the
    // main thread.
    gst_bus_set_sync_handler(m_bus, reinterpret_cast<GstBusSyncHandler>(&MediaPlayer::SyncHandler), this,
                             nullptr);
    // Start-up is usually asynchronous, and that counts as success here; kPlaying or kError
    // follows through TakeEvents.
    if (gst_element_set_state(pipeline, GST_STATE_PLAYING) == GST_STATE_CHANGE_FAILURE) {
        Close();
        return false;
    }
    return true;
}

void MediaPlayer::Close() {
    if (!m_pipeline) return;
    // The pipeline goes to NULL first, which stops its streaming threads before the handler and
    // the bus are taken away. Flushing then discards unread messages, so events not yet taken are
    // lost.
    gst_element_set_state(m_pipeline, GST_STATE_NULL);
    if (m_bus) {
        gst_bus_set_sync_handler(m_bus, nullptr, nullptr, nullptr);
        gst_bus_set_flushing(m_bus, TRUE);
        gst_object_unref(m_bus);
        m_bus = nullptr;
    }
    gst_object_unref(m_pipeline);
    m_pipeline = nullptr;
    m_wakePending = false;
}

bool MediaPlayer::Play() {
    return m_pipeline && gst_element_set_state(m_pipeline, GST_STATE_PLAYING) != GST_STATE_CHANGE_FAILURE;
}

bool MediaPlayer::Pause() {
    return m_pipeline && gst_element_set_state(m_pipeline, GST_STATE_PAUSED) != GST_STATE_CHANGE_FAILURE;
}

bool MediaPlayer::Seek(uint32_t seconds) {
    if (!m_pipeline) return false;
    // FLUSH drops data already queued so that the jump is heard at once; KEY_UNIT lands on a key
    // frame, so the position reached may differ from the one asked for. Five seconds become
    // 5,000,000,000 ns, which needs 64 bits.
    return gst_element_seek_simple(m_pipeline, GST_FORMAT_TIME,
                                   static_cast<GstSeekFlags>(GST_SEEK_FLAG_FLUSH | GST_SEEK_FLAG_KEY_UNIT),
                                   static_cast<gint64>(seconds) * GST_SECOND) != 0;
}

void MediaPlayer::SetVolume(double volume) {
    m_volume = volume < 0 ? 0 : (volume > 1 ? 1 : volume);
    if (m_pipeline) g_object_set(m_pipeline, "volume", m_volume, nullptr);
}

int64_t MediaPlayer::PositionMs() const {
    gint64 position = -1;
    if (!m_pipeline || !gst_element_query_position(m_pipeline, GST_FORMAT_TIME, &position)) return -1;
    // Nanoseconds to whole milliseconds, rounded down: 1,999,999 ns gives 1.
    return position / GST_MSECOND;
}

int64_t MediaPlayer::DurationMs() const {
    gint64 duration = -1;
    if (!m_pipeline || !gst_element_query_duration(m_pipeline, GST_FORMAT_TIME, &duration)) return -1;
    return duration / GST_MSECOND;
}

std::vector<PlayerEvent> MediaPlayer::TakeEvents() {
    std::vector<PlayerEvent> events;
    if (!m_bus) return events;
    // Re-armed before the drain, so that a message posted during it wakes the main thread again.
    m_wakePending = false;
    while (GstMessage* message = gst_bus_pop(m_bus)) {
        switch (GST_MESSAGE_TYPE(message)) {
            case GST_MESSAGE_EOS:
                events.push_back(PlayerEvent::kEndOfStream);
                break;
            case GST_MESSAGE_ERROR:
                events.push_back(PlayerEvent::kError);
                break;
            case GST_MESSAGE_ASYNC_DONE:
                events.push_back(PlayerEvent::kSeekDone);
                break;
            case GST_MESSAGE_STATE_CHANGED:
                // Elements inside playbin post their own state changes; only those of the pipeline
                // itself describe the player.
                if (GST_MESSAGE_SRC(message) == GST_OBJECT(m_pipeline)) {
                    GstState old, now, pending;
                    gst_message_parse_state_changed(message, &old, &now, &pending);
                    if (now == GST_STATE_PLAYING) events.push_back(PlayerEvent::kPlaying);
                    // A starting pipeline also passes through PAUSED, coming from READY; checking
                    // the old state keeps that from being reported as a pause.
                    if (now == GST_STATE_PAUSED && old == GST_STATE_PLAYING)
                        events.push_back(PlayerEvent::kPaused);
                }
                break;
            default:
                break;
        }
        // gst_bus_pop hands over a reference, released here for ignored messages too.
        gst_message_unref(message);
    }
    return events;
}

}  // namespace platform::media
