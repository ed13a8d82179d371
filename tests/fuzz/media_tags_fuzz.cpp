// Arbitrary file bytes through the tag reader: TagLib's MP3 and ID3 parsing, the UTF-16 conversion and
// the 80-unit cut.
#include <cstddef>
#include <cstdint>

#include "platform/media/media_tags.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const platform::media::MediaTags tags = platform::media::ReadMediaTagsFromBytes(data, size);
    for (const std::u16string* text : {&tags.title, &tags.artist, &tags.album}) {
        if (text->size() > platform::media::kMediaTextMax) __builtin_trap();
        // A cut never leaves the first half of a pair at the end.
        if (!text->empty() && text->back() >= 0xD800 && text->back() <= 0xDBFF) __builtin_trap();
    }
    return 0;
}
