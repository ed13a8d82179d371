#pragma once
// The song tag the satellite-radio library hands to the host's store-tag callback: a fixed record,
// little-endian, texts UTF-16LE padded with zeros.
//
//   0 channel u16   2 service id u16   4 category   5 0 0 0
//   8 channel name [16]   40 artist [48]   136 title [48]   (UTF-16)
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "platform/tagging/tag_file.h"

namespace platform::tagging {

inline constexpr size_t kSxmTagRecordSize = 232;
static_assert(8 + 2 * (kTagStationChars + 2 * kTagTextChars) == kSxmTagRecordSize);

struct SxmTag {
    uint16_t channel = 0;
    uint16_t sid = 0;
    uint8_t category = 0;
    std::u16string name;  // longer texts are cut to their field
    std::u16string artist;
    std::u16string title;
    bool operator==(const SxmTag&) const = default;
};

std::array<uint8_t, kSxmTagRecordSize> EncodeSxmTag(const SxmTag& tag);
// Nothing when the padding bytes are not zero or a text field holds anything but zeros behind its text.
std::optional<SxmTag> DecodeSxmTag(const uint8_t* record);
// The tag as a record of the tag file (source kTagSourceSxm; the service id and channel in frequency).
TagRecord SxmTagToRecord(const SxmTag& tag);

}  // namespace platform::tagging
