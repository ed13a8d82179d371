/*
 * Finds program strings by id with a binary search, which depends on kStringTable staying sorted;
 * LoadProgramString answers a missing row with an empty view.
 */
#include "osd/manager/string_table.h"

#include <algorithm>

const StringTableRow* FindStringRow(uint32_t id) {
    const StringTableRow* end = kStringTable + kStringTableSize;
    const StringTableRow* row =
        std::lower_bound(kStringTable, end, id, [](const StringTableRow& r, uint32_t v) { return r.id < v; });
    return row != end && row->id == id ? row : nullptr;
}

std::u16string_view LoadProgramString(uint32_t id) {
    const StringTableRow* row = FindStringRow(id);
    return row ? std::u16string_view(row->text) : std::u16string_view();
}
