/*
 * Encodes the two texts into a zero-filled record, so PutText writes only characters and the
 * terminators and padding are the zeros already there.
 */
#include "app/upgrade/update_tmp_record.h"

namespace {

void PutText(UpdateTmpRecord& record, size_t at, size_t bytes, std::u16string_view text) {
    // One unit is kept for the terminator: 32 bytes take 15 characters, 20 bytes take 9.
    const size_t chars = bytes / 2 - 1;
    for (size_t i = 0; i < text.size() && i < chars; ++i) {
        record[at + 2 * i] = static_cast<uint8_t>(text[i] & 0xFF);
        record[at + 2 * i + 1] = static_cast<uint8_t>(text[i] >> 8);
    }
}

}  // namespace

UpdateTmpRecord EncodeUpdateTmpRecord(std::u16string_view version, std::u16string_view port) {
    UpdateTmpRecord record{};
    PutText(record, 0, kUpdateTmpVersionBytes, version);
    PutText(record, kUpdateTmpVersionBytes, kUpdateTmpPortBytes, port);
    return record;
}
