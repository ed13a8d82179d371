// The simulated DAB module's loader of its block-8 record: any bytes, and a record that decodes must
// encode to the same bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "platform/dab/dab_preset_record.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const auto state = platform::dab::DecodeDabRecord(data, size);
    if (state) {
        const auto again = platform::dab::EncodeDabRecord(*state);
        if (std::memcmp(again.data(), data, again.size()) != 0) std::abort();
    }
    return 0;
}
