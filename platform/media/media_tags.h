#pragma once
// The tags of one media file (title, artist, album), read with TagLib and cut to what the layout
// shows: at most kMediaTextMax UTF-16 units, never half of a surrogate pair.
#include <cstddef>
#include <cstdint>
#include <string>

namespace platform::media {

inline constexpr size_t kMediaTextMax = 80;

struct MediaTags {
    std::u16string title;
    std::u16string artist;
    std::u16string album;
};

MediaTags ReadMediaTags(const std::string& hostPath);
// The same from the bytes of a file (an MP3 stream); the fuzz target's way in.
MediaTags ReadMediaTagsFromBytes(const uint8_t* data, size_t size);
// UTF-8 to UTF-16, cut to kMediaTextMax units.
std::u16string MediaText(const std::string& utf8);

}  // namespace platform::media
