#pragma once
// Media files made at test time with GStreamer's test sources: tagged MP3s, a short AVI and a broken
// ".mp3" of zeros. Each helper answers whether the file was written.
#include <gst/gst.h>

#include <fstream>
#include <string>

namespace media_fixtures {

struct FixtureTags {
    std::string title, artist, album;
};

// tags, when given, go to the element named "mux" (a tag setter).
inline bool RunPipeline(const std::string& description, const FixtureTags* tags = nullptr) {
    if (!gst_init_check(nullptr, nullptr, nullptr)) return false;
    GError* error = nullptr;
    GstElement* pipeline = gst_parse_launch(description.c_str(), &error);
    if (error) {
        g_error_free(error);
        if (pipeline) gst_object_unref(pipeline);
        return false;
    }
    if (tags) {
        GstElement* mux = gst_bin_get_by_name(GST_BIN(pipeline), "mux");
        if (!mux) {
            gst_object_unref(pipeline);
            return false;
        }
        gst_tag_setter_add_tags(GST_TAG_SETTER(mux), GST_TAG_MERGE_REPLACE, GST_TAG_TITLE,
                                tags->title.c_str(), GST_TAG_ARTIST, tags->artist.c_str(), GST_TAG_ALBUM,
                                tags->album.c_str(), nullptr);
        gst_object_unref(mux);
    }
    gst_element_set_state(pipeline, GST_STATE_PLAYING);
    GstBus* bus = gst_element_get_bus(pipeline);
    GstMessage* message = gst_bus_timed_pop_filtered(
        bus, GST_CLOCK_TIME_NONE, static_cast<GstMessageType>(GST_MESSAGE_EOS | GST_MESSAGE_ERROR));
    const bool ok = message && GST_MESSAGE_TYPE(message) == GST_MESSAGE_EOS;
    if (message) gst_message_unref(message);
    gst_object_unref(bus);
    gst_element_set_state(pipeline, GST_STATE_NULL);
    gst_object_unref(pipeline);
    return ok;
}

// An MP3 of the given length (a sine), with ID3v2 title, artist and album.
inline bool MakeMp3(const std::string& path, const std::string& title, double seconds,
                    const std::string& artist = "Test Artist", const std::string& album = "Test Album") {
    const int buffers = static_cast<int>(seconds * 44100 / 1152) + 1;
    const FixtureTags tags{title, artist, album};
    return RunPipeline("audiotestsrc num-buffers=" + std::to_string(buffers) +
                           " samplesperbuffer=1152 ! audio/x-raw,rate=44100,channels=1 ! lamemp3enc ! "
                           "id3v2mux name=mux ! filesink location=\"" +
                           path + "\"",
                       &tags);
}

// A motion-JPEG AVI of frames at 10 frames a second.
inline bool MakeAvi(const std::string& path, int frames = 10) {
    return RunPipeline("videotestsrc num-buffers=" + std::to_string(frames) +
                       " ! video/x-raw,width=160,height=120,framerate=10/1 ! jpegenc ! avimux ! "
                       "filesink location=\"" +
                       path + "\"");
}

inline bool MakeBroken(const std::string& path, size_t size = 4096) {
    std::ofstream out(path, std::ios::binary);
    const std::string zeros(size, '\0');
    out.write(zeros.data(), static_cast<std::streamsize>(zeros.size()));
    return static_cast<bool>(out);
}

}  // namespace media_fixtures
