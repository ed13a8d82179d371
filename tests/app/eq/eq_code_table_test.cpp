// The audio processor's code tables: every position round-trips, unknown codes and positions outside
// a table fall back to the table's own answer.
#include "app/eq/eq_code_table.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace {

struct TableCase {
    EqCodeTable table;
    const char* name;
    size_t size;
    // The code written for a position outside the table. H's 1 is also its code for position 0, so
    // the fallback reads back as 0.
    uint8_t outsideWrites;
};
// Must stay in the order of the enum's values, since the edge test finds a table's name by using
// the enum as an index.
constexpr TableCase kTables[] = {
    {EqCodeTable::A, "A", 4, 0},  {EqCodeTable::B, "B", 31, 0}, {EqCodeTable::C, "C", 28, 0},
    {EqCodeTable::D, "D", 14, 0}, {EqCodeTable::E, "E", 14, 0}, {EqCodeTable::F, "F", 32, 0},
    {EqCodeTable::G, "G", 21, 0}, {EqCodeTable::H, "H", 5, 1},
};

TEST(EqCodeTableTest, EveryPositionWrittenReadsBack) {
    for (const TableCase& t : kTables) {
        SCOPED_TRACE(std::string("table ") + t.name);
        ASSERT_EQ(EqCodes(t.table).size(), t.size);
        // A code held twice in one table would fail here, as it could not read back as both
        // positions.
        for (uint32_t position = 0; position < t.size; ++position) {
            EXPECT_EQ(EqCodeRead(t.table, EqCodeWrite(t.table, position)), position)
                << "position " << position;
        }
    }
}

TEST(EqCodeTableTest, ACodeInNoPositionReadsZero) {
    for (const TableCase& t : kTables) {
        SCOPED_TRACE(std::string("table ") + t.name);
        const auto codes = EqCodes(t.table);
        unsigned unknown = 0;
        for (unsigned code = 0; code < 256; ++code) {
            if (std::find(codes.begin(), codes.end(), code) != codes.end()) continue;
            ++unknown;
            EXPECT_EQ(EqCodeRead(t.table, static_cast<uint8_t>(code)), 0) << "code " << code;
        }
        // Makes sure that unknown codes were really tried; the count is above 256 - size only if a
        // table repeats a code.
        EXPECT_GE(unknown, 256u - t.size);
    }
}

TEST(EqCodeTableTest, APositionOutsideWritesTheTablesFallback) {
    for (const TableCase& t : kTables) {
        SCOPED_TRACE(std::string("table ") + t.name);
        // 256 + 1 catches a position cut to a byte, which would pass for position 1; 0xFFFFFFFF is
        // what -1 becomes.
        for (uint32_t position : {uint32_t(t.size), uint32_t(t.size + 1), 255u, 256u + 1, 0xFFFFFFFFu}) {
            EXPECT_EQ(EqCodeWrite(t.table, position), t.outsideWrites) << "position " << position;
        }
    }
}

TEST(EqCodeTableTest, CodesAtTheEdgesOfEachTable) {
    struct Edge {
        EqCodeTable table;
        uint32_t position;
        uint8_t code;
    };
    // Some pairs sit beside a gap in the codes: in B, position 7 holds 15 and position 8 holds 17.
    const Edge edges[] = {
        {EqCodeTable::A, 0, 8},   {EqCodeTable::A, 3, 0},   {EqCodeTable::B, 7, 15}, {EqCodeTable::B, 8, 17},
        {EqCodeTable::B, 27, 36}, {EqCodeTable::B, 28, 38}, {EqCodeTable::B, 30, 0}, {EqCodeTable::C, 26, 35},
        {EqCodeTable::C, 27, 0},  {EqCodeTable::D, 0, 23},  {EqCodeTable::D, 13, 0}, {EqCodeTable::E, 0, 1},
        {EqCodeTable::E, 12, 19}, {EqCodeTable::F, 0, 0},   {EqCodeTable::F, 1, 2},  {EqCodeTable::F, 31, 39},
        {EqCodeTable::G, 1, 19},  {EqCodeTable::G, 20, 39}, {EqCodeTable::H, 0, 1},  {EqCodeTable::H, 4, 7},
    };
    for (const Edge& e : edges) {
        EXPECT_EQ(EqCodeWrite(e.table, e.position), e.code)
            << "table " << kTables[static_cast<unsigned>(e.table)].name << " position " << e.position;
    }
    // A code that only another table holds reads 0.
    EXPECT_EQ(EqCodeRead(EqCodeTable::H, 2), 0);
    // An answer of 0 can thus mean position 0 or a code the table lacks.
    EXPECT_EQ(EqCodeRead(EqCodeTable::G, 3), 0);
}

}  // namespace
