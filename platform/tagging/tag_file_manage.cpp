/*
 * Gives each tagging source its one shared store and wraps the store's calls in plain functions.
 */
#include "platform/tagging/tag_file_manage.h"

#include "platform/tagging/sxm_tag_record.h"

namespace platform::tagging {

// The store is created on the first call, and C++ makes that creation happen once even when
// threads race.
TagStore& HdTagStore() {
    static TagStore store(kHdTagFile);
    return store;
}

uint32_t GetTaggingDataCount() {
    return HdTagStore().Count();
}

void CloseHDTaggingFile() {
    HdTagStore().Close();
}

TagStore& SxmTagStore() {
    static TagStore store(kSxmTagFile);
    return store;
}

uint32_t GetSXMTaggingDataCount() {
    return SxmTagStore().Count();
}

void CloseSXMTaggingFile() {
    SxmTagStore().Close();
}

bool AddSXMTagData(const uint8_t* record) {
    const auto tag = DecodeSxmTag(record);
    // An invalid record stops at the first operand, so the store and its file are not touched.
    return tag && SxmTagStore().Add(SxmTagToRecord(*tag), kSxmTagsMax);
}

bool DeleteSXMTagData(uint32_t index) {
    return SxmTagStore().Delete(index);
}

bool ClearAllSXMTaggingDataBuffer() {
    return SxmTagStore().Clear();
}

}  // namespace platform::tagging
