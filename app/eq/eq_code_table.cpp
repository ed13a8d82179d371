/*
 * Translates between table positions and processor codes through eight constant arrays, with one
 * row for each table. Reading searches a row for a code and writing indexes it by position, so the
 * two undo each other for positions inside a table. Nothing here changes at run time, so no lock
 * is needed.
 */
#include "app/eq/eq_code_table.h"

#include <iterator>

namespace {

constexpr uint8_t kTableA[] = {8, 11, 14, 0};
constexpr uint8_t kTableB[] = {3,  4,  5,  6,  9,  10, 13, 15, 17, 18, 19, 20, 21, 22, 23, 24,
                               25, 26, 27, 28, 29, 30, 31, 32, 33, 34, 35, 36, 38, 39, 0};
constexpr uint8_t kTableC[] = {3,  4,  5,  6,  9,  10, 13, 15, 17, 18, 19, 20, 21, 22,
                               23, 24, 25, 26, 27, 28, 29, 30, 31, 32, 33, 34, 35, 0};
constexpr uint8_t kTableD[] = {23, 24, 25, 26, 27, 28, 29, 30, 31, 32, 33, 34, 35, 0};
constexpr uint8_t kTableE[] = {1, 2, 3, 4, 5, 6, 9, 10, 13, 15, 17, 18, 19, 0};
constexpr uint8_t kTableF[] = {0,  2,  3,  4,  5,  6,  9,  10, 13, 15, 17, 18, 19, 20, 21, 22,
                               23, 24, 25, 26, 27, 28, 29, 30, 31, 32, 33, 34, 35, 36, 38, 39};
constexpr uint8_t kTableG[] = {0,  19, 20, 21, 22, 23, 24, 25, 26, 27, 28,
                               29, 30, 31, 32, 33, 34, 35, 36, 38, 39};
constexpr uint8_t kTableH[] = {1, 4, 5, 6, 7};
// A code's index is its position, so an entry dropped or added by mistake would shift the meaning
// of those after it.
static_assert(std::size(kTableA) == 4 && std::size(kTableB) == 31 && std::size(kTableC) == 28);
static_assert(std::size(kTableD) == 14 && std::size(kTableE) == 14 && std::size(kTableF) == 32);
static_assert(std::size(kTableG) == 21 && std::size(kTableH) == 5);

struct TableRow {
    std::span<const uint8_t> codes;
    uint8_t outside;  // what a position outside the table writes
};
// Rows follow the order of EqCodeTable, because Row indexes them by the enum's value.
constexpr TableRow kTables[kEqCodeTableCount] = {
    {kTableA, 0}, {kTableB, 0}, {kTableC, 0}, {kTableD, 0},
    {kTableE, 0}, {kTableF, 0}, {kTableG, 0}, {kTableH, 1},
};

const TableRow& Row(EqCodeTable table) {
    // The remainder keeps the index inside kTables for any enum value; 8 would pick table A.
    return kTables[static_cast<unsigned>(table) % kEqCodeTableCount];
}

}  // namespace

std::span<const uint8_t> EqCodes(EqCodeTable table) {
    return Row(table).codes;
}

uint8_t EqCodeRead(EqCodeTable table, uint8_t code) {
    const std::span<const uint8_t> codes = Row(table).codes;
    for (size_t i = 0; i < codes.size(); ++i) {
        if (codes[i] == code) return static_cast<uint8_t>(i);
    }
    // A miss looks like position 0: in table A the codes 8 and 7 both read 0.
    return 0;
}

uint8_t EqCodeWrite(EqCodeTable table, uint32_t position) {
    const TableRow& row = Row(table);
    // Position 9 of table A writes 0, which reads back as 3, the place of that table's final 0.
    return position < row.codes.size() ? row.codes[position] : row.outside;
}
