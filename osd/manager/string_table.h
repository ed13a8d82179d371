#pragma once
// The program's own string table: skin bitmap file names and the English texts, by id.
#include <cstddef>
#include <cstdint>
#include <string_view>

struct StringTableRow {
    uint32_t id;
    bool bitmap;  // a file name of the skin folder, else a text
    const char16_t* text;
};

// Sorted by id (generated from resources/strings.tsv).
extern const StringTableRow kStringTable[];
extern const size_t kStringTableSize;

// The text of id; empty when the table has no such row.
std::u16string_view LoadProgramString(uint32_t id);
// The row of id, null when there is none.
const StringTableRow* FindStringRow(uint32_t id);
