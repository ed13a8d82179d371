#pragma once
// The song-tagging layer that the program and the module libraries link (one copy in the platform
// library, so both see the same stores). One store per tagging source; the HD Radio functions here.
#include <cstdint>

#include "platform/tagging/tag_store.h"

namespace platform::tagging {

// Where the HD Radio tags live.
inline constexpr char16_t kHdTagFile[] = u"\\Data\\TK58\\HDTagging.dat";

TagStore& HdTagStore();

// The number of saved HD Radio song tags.
uint32_t GetTaggingDataCount();
// Lets go of the HD tag file before power-off; the next use reads it again.
void CloseHDTaggingFile();

}  // namespace platform::tagging
