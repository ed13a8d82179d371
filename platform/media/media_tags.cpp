/*
 * Two readers, one for a path and one for bytes in memory, open the file with TagLib and pass its
 * tag to FromTag, which runs each field through MediaText. A file that cannot be read gives empty
 * tags, not an error.
 */
#include "platform/media/media_tags.h"

#include <taglib/fileref.h>
#include <taglib/id3v2framefactory.h>
#include <taglib/mpegfile.h>
#include <taglib/tag.h>
#include <taglib/tbytevectorstream.h>

#include "platform/os/utf16.h"

namespace platform::media {

namespace {

// The argument true asks TagLib for UTF-8, the encoding MediaText expects.
MediaTags FromTag(const TagLib::Tag* tag) {
    MediaTags tags;
    if (!tag) return tags;
    tags.title = MediaText(tag->title().to8Bit(true));
    tags.artist = MediaText(tag->artist().to8Bit(true));
    tags.album = MediaText(tag->album().to8Bit(true));
    return tags;
}

}  // namespace

std::u16string MediaText(const std::string& utf8) {
    std::u16string text = os::FromUtf8(utf8);
    if (text.size() > kMediaTextMax) {
        // If unit 79 is a high surrogate, the text is cut to 79 units instead of 80.
        size_t cut = kMediaTextMax;
        // A high surrogate at the cut would be left without its pair.
        if (text[cut - 1] >= 0xD800 && text[cut - 1] <= 0xDBFF) --cut;
        text.resize(cut);
    }
    return text;
}

MediaTags ReadMediaTags(const std::string& hostPath) {
    // False skips the audio properties, which are not needed here.
    TagLib::FileRef file(hostPath.c_str(), false);
    if (file.isNull()) return {};
    return FromTag(file.tag());
}

MediaTags ReadMediaTagsFromBytes(const uint8_t* data, size_t size) {
    TagLib::ByteVector bytes(reinterpret_cast<const char*>(data), static_cast<unsigned int>(size));
    // Declared before the file, so that the stream outlives the file reading from it.
    TagLib::ByteVectorStream stream(bytes);
    TagLib::MPEG::File file(&stream, TagLib::ID3v2::FrameFactory::instance(), false);
    if (!file.isValid()) return {};
    return FromTag(file.tag());
}

}  // namespace platform::media
