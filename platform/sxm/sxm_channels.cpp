/*
 * Both lookups scan their constant table from the front and return its count on a miss, so test
 * before indexing.
 */
#include "platform/sxm/sxm_channels.h"

namespace platform::sxm {

size_t SxmChannelIndex(uint16_t id) {
    for (size_t i = 0; i < kSxmChannelCount; ++i)
        if (kSxmChannels[i].id == id) return i;
    return kSxmChannelCount;
}

size_t SxmCategoryIndex(uint8_t id) {
    for (size_t i = 0; i < kSxmCategoryCount; ++i)
        if (kSxmCategories[i].id == id) return i;
    return kSxmCategoryCount;
}

}  // namespace platform::sxm
