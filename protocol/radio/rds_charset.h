#pragma once
// The RDS character sets as the MCU hands them over: bytes below 0x80 are ASCII except 0x24, which is
// the currency sign; bytes 0x80 to 0xFF are looked up in one of three tables.
#include <cstddef>
#include <cstdint>

inline constexpr size_t kRdsCharsetTableCount = 3;
inline constexpr size_t kRdsCharsetTableSize = 128;  // bytes 0x80-0xFF

// [0] character sets 0, 1 and any unknown value; [1] character set 2; [2] character set 3.
extern const char16_t kRdsCharsetTables[kRdsCharsetTableCount][kRdsCharsetTableSize];

// The UTF-16 character of one RDS byte in the given character set.
char16_t RdsCharToUnicode(uint8_t byte, uint8_t charset);
