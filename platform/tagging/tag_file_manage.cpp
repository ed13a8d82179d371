#include "platform/tagging/tag_file_manage.h"

namespace platform::tagging {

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

}  // namespace platform::tagging
