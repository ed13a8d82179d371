// The song-tag file as read back from storage: header, count against size, sum and every record's
// texts; what decodes encodes back to the same bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "platform/tagging/tag_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace platform::tagging;
    (void)TagFileCount(data, size, size);
    const auto records = DecodeTagFile(data, size);
    if (!records) return 0;
    const auto again = EncodeTagFile(*records);
    if (again.size() != size) std::abort();
    for (size_t i = 0; i < size; ++i)
        if (again[i] != data[i]) std::abort();
    return 0;
}
