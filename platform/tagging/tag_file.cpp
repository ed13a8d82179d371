/*
 * Builds and parses the complete byte image of a tag file; reading and writing the disk is left to
 * the caller. EncodeTagFile lays out header and records and adds the sum last. DecodeTagFile lets
 * TagFileCount check the header and size, then verifies the sum, and only then unpacks records. It
 * is all or nothing: one bad record refuses the file.
 */
#include "platform/tagging/tag_file.h"

#include <algorithm>

#include "platform/tagging/tag_text_field.h"

namespace platform::tagging {
namespace {

using store::GetLe16;
using store::GetLe32;
using store::PutLe16;
using store::PutLe32;

constexpr uint8_t kMagic[4] = {'T', 'A', 'G', 'S'};
constexpr size_t kStationAt = 8;
constexpr size_t kArtistAt = kStationAt + 2 * kTagStationChars;
constexpr size_t kTitleAt = kArtistAt + 2 * kTagTextChars;
// The first three texts lie at 8, 40 and 136, so the album starts at 136 + 96 = 232 and ends at
// 328.
constexpr size_t kAlbumAt = kTitleAt + 2 * kTagTextChars;
static_assert(kAlbumAt + 2 * kTagTextChars == kTagRecordSize);

// Unsigned addition wraps at 32 bits, which a very large file can reach; writer and reader wrap
// alike, so the sums still agree.
uint32_t Sum(const uint8_t* bytes, size_t count) {
    uint32_t sum = 0;
    for (size_t i = 0; i < count; ++i) sum += bytes[i];
    return sum;
}

}  // namespace

std::vector<uint8_t> EncodeTagFile(const std::vector<TagRecord>& records) {
    // Two records make 16 + 2 * 328 = 672 bytes. The zero fill supplies the padding bytes and text
    // tails that decoding insists on.
    std::vector<uint8_t> bytes(kTagHeaderSize + records.size() * kTagRecordSize, 0);
    std::copy(std::begin(kMagic), std::end(kMagic), bytes.begin());
    bytes[4] = kTagFileVersion;
    PutLe16(&bytes[6], kTagRecordSize);
    PutLe32(&bytes[8], static_cast<uint32_t>(records.size()));
    for (size_t r = 0; r < records.size(); ++r) {
        uint8_t* at = &bytes[kTagHeaderSize + r * kTagRecordSize];
        const TagRecord& t = records[r];
        at[0] = t.source;
        at[1] = t.programme;
        PutLe32(at + 4, t.frequency);
        PutText(at + kStationAt, kTagStationChars, t.station);
        PutText(at + kArtistAt, kTagTextChars, t.artist);
        PutText(at + kTitleAt, kTagTextChars, t.title);
        PutText(at + kAlbumAt, kTagTextChars, t.album);
    }
    // Comes after the loop because it covers the finished record bytes; the header is not part of
    // it.
    PutLe32(&bytes[12], Sum(bytes.data() + kTagHeaderSize, bytes.size() - kTagHeaderSize));
    return bytes;
}

// Needs only the first 16 bytes plus the file's size, so a count can be had without reading the
// records.
std::optional<uint32_t> TagFileCount(const uint8_t* header, size_t headerCount, uint64_t fileSize) {
    if (!header || headerCount < kTagHeaderSize) return std::nullopt;
    if (!std::equal(std::begin(kMagic), std::end(kMagic), header)) return std::nullopt;
    if (header[4] != kTagFileVersion || header[5] != 0 || GetLe16(header + 6) != kTagRecordSize)
        return std::nullopt;
    const uint32_t count = GetLe32(header + 8);
    if (count > kTagRecordsMax) return std::nullopt;
    // The size must match exactly, so a truncated or extended file is refused. The product is
    // taken in 64 bits to keep it from wrapping where size_t is narrower.
    if (fileSize != kTagHeaderSize + uint64_t(count) * kTagRecordSize) return std::nullopt;
    return count;
}

std::optional<std::vector<TagRecord>> DecodeTagFile(const uint8_t* bytes, size_t count) {
    // The whole file is in memory, so count serves as both lengths. Null and short input end here,
    // which keeps the subtraction below from going under zero.
    const auto records = TagFileCount(bytes, count, count);
    if (!records) return std::nullopt;
    if (Sum(bytes + kTagHeaderSize, count - kTagHeaderSize) != GetLe32(bytes + 12)) return std::nullopt;
    std::vector<TagRecord> out;
    out.reserve(*records);
    for (uint32_t r = 0; r < *records; ++r) {
        const uint8_t* at = bytes + kTagHeaderSize + size_t(r) * kTagRecordSize;
        if (at[2] != 0 || at[3] != 0) return std::nullopt;
        TagRecord t;
        t.source = at[0];
        t.programme = at[1];
        t.frequency = GetLe32(at + 4);
        auto station = GetText(at + kStationAt, kTagStationChars);
        auto artist = GetText(at + kArtistAt, kTagTextChars);
        auto title = GetText(at + kTitleAt, kTagTextChars);
        auto album = GetText(at + kAlbumAt, kTagTextChars);
        if (!station || !artist || !title || !album) return std::nullopt;
        t.station = std::move(*station);
        t.artist = std::move(*artist);
        t.title = std::move(*title);
        t.album = std::move(*album);
        out.push_back(std::move(t));
    }
    return out;
}

}  // namespace platform::tagging
