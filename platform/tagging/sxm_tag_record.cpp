/*
 * Converts a satellite song tag between its fixed 232-byte record and a struct, and from the
 * struct to the common record of the tag file. Incoming bytes go through DecodeSxmTag, which
 * refuses malformed padding or texts, and the result can then go to SxmTagToRecord for storing.
 * The functions share only the field offsets.
 */
#include "platform/tagging/sxm_tag_record.h"

#include <algorithm>

#include "platform/tagging/tag_text_field.h"

namespace platform::tagging {
namespace {

using store::GetLe16;
using store::PutLe16;

constexpr size_t kNameAt = 8;
// Characters take two bytes: 8 + 2 * 16 = 40 for the artist, 40 + 2 * 48 = 136 for the title,
// ending at 232.
constexpr size_t kArtistAt = kNameAt + 2 * kTagStationChars;
constexpr size_t kTitleAt = kArtistAt + 2 * kTagTextChars;
static_assert(kTitleAt + 2 * kTagTextChars == kSxmTagRecordSize);

}  // namespace

std::array<uint8_t, kSxmTagRecordSize> EncodeSxmTag(const SxmTag& tag) {
    std::array<uint8_t, kSxmTagRecordSize> bytes{};
    PutLe16(&bytes[0], tag.channel);
    PutLe16(&bytes[2], tag.sid);
    bytes[4] = tag.category;
    PutText(&bytes[kNameAt], kTagStationChars, tag.name);
    PutText(&bytes[kArtistAt], kTagTextChars, tag.artist);
    PutText(&bytes[kTitleAt], kTagTextChars, tag.title);
    return bytes;
}

// There is no length parameter, so the caller must supply kSxmTagRecordSize readable bytes; null
// gives nothing.
std::optional<SxmTag> DecodeSxmTag(const uint8_t* record) {
    if (!record || record[5] != 0 || record[6] != 0 || record[7] != 0) return std::nullopt;
    SxmTag tag;
    tag.channel = GetLe16(record);
    tag.sid = GetLe16(record + 2);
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
    // Service id 5 and channel 20 give 0x00050014. The widening comes before the shift so that it
    // is done in unsigned 32 bits.
    r.frequency = uint32_t{tag.sid} << 16 | tag.channel;
    // Cut here as PutText would cut it, so a record kept in memory equals the one later read back
    // from the file.
    r.station = tag.name.substr(0, kTagStationChars);
    r.artist = tag.artist.substr(0, kTagTextChars);
    r.title = tag.title.substr(0, kTagTextChars);
    return r;
}

}  // namespace platform::tagging
