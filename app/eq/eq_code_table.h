#pragma once
// The audio processor's code tables: each maps a position the layout shows to the code byte the
// processor keeps, and back. Every table is read and written the same way; only table H has a
// code of its own for a position it does not hold.
#include <cstdint>
#include <span>

enum class EqCodeTable : uint8_t { A, B, C, D, E, F, G, H };
inline constexpr unsigned kEqCodeTableCount = 8;

// The codes of a table, by position.
std::span<const uint8_t> EqCodes(EqCodeTable table);
// The first position whose code is code; 0 when none is.
uint8_t EqCodeRead(EqCodeTable table, uint8_t code);
// The code of position; 0 for a position outside the table (table H: 1).
uint8_t EqCodeWrite(EqCodeTable table, uint32_t position);
