#include "platform/tagging/sxm_tag_record.h"

#include <algorithm>

namespace platform::tagging {
namespace {

constexpr size_t kNameAt = 8;
constexpr size_t kArtistAt = kNameAt + 2 * kTagStationChars;
constexpr size_t kTitleAt = kArtistAt + 2 * kTagTextChars;
static_assert(kTitleAt + 2 * kTagTextChars == kSxmTagRecordSize);

void Put16(uint8_t* at, uint16_t v) {
    at[0] = static_cast<uint8_t>(v);
    at[1] = static_cast<uint8_t>(v >> 8);
}
uint16_t Get16(const uint8_t* at) {
    return static_cast<uint16_t>(at[0] | at[1] << 8);
}

void PutText(uint8_t* at, size_t chars, const std::u16string& text) {
    const size_t n = std::min(chars, text.size());
    for (size_t i = 0; i < n; ++i) Put16(at + 2 * i, text[i]);
}

std::optional<std::u16string> GetText(const uint8_t* at, size_t chars) {
    std::u16string text;
    size_t i = 0;
    for (; i < chars; ++i) {
        const char16_t c = Get16(at + 2 * i);
        if (c == 0) break;
        text.push_back(c);
    }
    for (; i < chars; ++i)
        if (Get16(at + 2 * i) != 0) return std::nullopt;
    return text;
}

}  // namespace

std::array<uint8_t, kSxmTagRecordSize> EncodeSxmTag(const SxmTag& tag) {
    std::array<uint8_t, kSxmTagRecordSize> bytes{};
    Put16(&bytes[0], tag.channel);
    Put16(&bytes[2], tag.sid);
    bytes[4] = tag.category;
    PutText(&bytes[kNameAt], kTagStationChars, tag.name);
    PutText(&bytes[kArtistAt], kTagTextChars, tag.artist);
    PutText(&bytes[kTitleAt], kTagTextChars, tag.title);
    return bytes;
}

std::optional<SxmTag> DecodeSxmTag(const uint8_t* record) {
    if (!record || record[5] != 0 || record[6] != 0 || record[7] != 0) return std::nullopt;
    SxmTag tag;
    tag.channel = Get16(record);
    tag.sid = Get16(record + 2);
    tag.category = record[4];
    auto name = GetText(record + kNameAt, kTagStationChars);
    auto artist = GetText(record + kArtistAt, kTagTextChars);
    auto title = GetText(record + kTitleAt, kTagTextChars);
    if (!name || !artist || !title) return std::nullopt;
    tag.name = std::move(*name);
    tag.artist = std::move(*artist);
    tag.title = std::move(*title);
    return tag;
}

TagRecord SxmTagToRecord(const SxmTag& tag) {
    TagRecord r;
    r.source = kTagSourceSxm;
    r.programme = tag.category;
    r.frequency = uint32_t{tag.sid} << 16 | tag.channel;
    r.station = tag.name.substr(0, kTagStationChars);
    r.artist = tag.artist.substr(0, kTagTextChars);
    r.title = tag.title.substr(0, kTagTextChars);
    return r;
}

}  // namespace platform::tagging
