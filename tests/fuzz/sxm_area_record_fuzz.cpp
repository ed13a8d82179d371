// The simulated satellite library's loaders of its four saved areas: any bytes, the first byte picks
// the area. A record that decodes encodes to a record of the same length that decodes to it again
// (bytes in unused slots of a list are not kept).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/sxm/sxm_record.h"

namespace {

template <typename Decode, typename Encode>
void RoundTrip(const uint8_t* data, size_t size, Decode decode, Encode encode) {
    const auto record = decode(data, size);
    if (!record) return;
    const std::vector<uint8_t> again = encode(*record);
    if (again.size() > size || std::memcmp(again.data(), data, 4) != 0) std::abort();
    const auto back = decode(again.data(), again.size());
    if (!back || !(*back == *record)) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace platform::sxm;
    if (size < 1) return 0;
    const uint8_t area = data[0] & 3;
    ++data;
    --size;
    switch (area) {
        case 0:
            RoundTrip(data, size, DecodeSxmGeneral, EncodeSxmGeneral);
            break;
        case 1:
            RoundTrip(data, size, DecodeSxmPresets, EncodeSxmPresets);
            break;
        case 2:
            RoundTrip(data, size, DecodeSxmSongAlerts, EncodeSxmSongAlerts);
            break;
        default:
            RoundTrip(data, size, DecodeSxmLocks, EncodeSxmLocks);
            break;
    }
    return 0;
}
