#pragma once
// The song-tagging layer that the program and the module libraries link (one copy in the platform
// library, so both see the same stores). One store per tagging source.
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

// Where the satellite-radio tags live, and how many it keeps.
inline constexpr char16_t kSxmTagFile[] = u"\\Data\\TK58\\SXMTagging.dat";
inline constexpr uint32_t kSxmTagsMax = 100;

TagStore& SxmTagStore();

// The number of saved satellite-radio song tags.
uint32_t GetSXMTaggingDataCount();
// Lets go of the satellite tag file before power-off; the next use reads it again.
void CloseSXMTaggingFile();
// Stores one tag record of the library (kSxmTagRecordSize bytes, sxm_tag_record.h); false when the
// record is not valid, kSxmTagsMax tags are kept already or the file cannot be written.
bool AddSXMTagData(const uint8_t* record);
// Deletes the tag at index; false for an index outside the stored tags.
bool DeleteSXMTagData(uint32_t index);
bool ClearAllSXMTaggingDataBuffer();

}  // namespace platform::tagging
