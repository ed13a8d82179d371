#pragma once
// The file of saved song tags: a header and fixed-size records, little-endian, texts UTF-16LE padded
// with zeros. Every source that tags songs (HD Radio, satellite radio) keeps its own file of this one
// format; the source byte of a record says whose it is.
//
//   header (16 bytes)  0 "TAGS"   4 version (1)   5 0   6 record size u16   8 count u32
//                      12 32-bit sum of every record byte
//   record (328 bytes) 0 source   1 programme     2 0 0   4 frequency u32
//                      8 station [16]   40 artist [48]   136 title [48]   232 album [48]   (UTF-16)
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace platform::tagging {

inline constexpr size_t kTagHeaderSize = 16;
inline constexpr size_t kTagRecordSize = 328;
inline constexpr uint8_t kTagFileVersion = 1;
inline constexpr size_t kTagStationChars = 16;
inline constexpr size_t kTagTextChars = 48;
// A file claiming more records is refused before anything is read into memory.
inline constexpr uint32_t kTagRecordsMax = 1u << 20;

static_assert(8 + 2 * (kTagStationChars + 3 * kTagTextChars) == kTagRecordSize);

// Which source a tag comes from.
enum TagSource : uint8_t { kTagSourceHd = 1, kTagSourceSxm = 2 };

struct TagRecord {
    uint8_t source = 0;
    uint8_t programme = 0;
    uint32_t frequency = 0;
    std::u16string station;  // longer texts are cut to their field
    std::u16string artist;
    std::u16string title;
    std::u16string album;
    bool operator==(const TagRecord&) const = default;
};

std::vector<uint8_t> EncodeTagFile(const std::vector<TagRecord>& records);
// The records of a file's bytes, or nothing when any part of it is not what EncodeTagFile writes.
std::optional<std::vector<TagRecord>> DecodeTagFile(const uint8_t* bytes, size_t count);
// The count of a file's header alone, checked against the file's size; nothing when they disagree.
std::optional<uint32_t> TagFileCount(const uint8_t* header, size_t headerCount, uint64_t fileSize);

}  // namespace platform::tagging
