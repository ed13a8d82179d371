#pragma once
// The ANSI code page of the texts that modules send in a single-byte code page (decoder texts of type
// 0, the DVB-T module's version texts): [Text] AnsiCodePage in the system ini, 1252 by default.
#include <cstdint>

inline constexpr uint32_t kDefaultAnsiCodePage = 1252;

// Reads the setting; a value that is not a positive number is the default.
uint32_t ReadAnsiCodePage();
