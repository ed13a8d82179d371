// The satellite library's song-tag record as the store-tag callback gets it: a record that decodes
// encodes back to the same bytes, and stored in the tag file it reads back the same.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/tagging/sxm_tag_record.h"
#include "platform/tagging/tag_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace platform::tagging;
    if (size < kSxmTagRecordSize) return 0;
    const auto tag = DecodeSxmTag(data);
    if (!tag) return 0;
    const auto again = EncodeSxmTag(*tag);
    if (std::memcmp(again.data(), data, kSxmTagRecordSize) != 0) std::abort();
    const std::vector<TagRecord> records{SxmTagToRecord(*tag)};
    const auto file = EncodeTagFile(records);
    const auto back = DecodeTagFile(file.data(), file.size());
    if (!back || *back != records) std::abort();
    return 0;
}
