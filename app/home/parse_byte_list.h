#pragma once
// ParseByteList: a comma-separated list of decimal numbers ("5,18,15") into bytes.
#include <cstdint>

#include "platform/os/types.h"

// The longest text that is read; characters beyond it are ignored.
inline constexpr uint32_t kParseByteListMaxText = 255;

// Reads the first length characters of text (at most kParseByteListMaxText): each piece between commas
// becomes the low byte of its number, converted as atoi does (leading white space skipped, an optional
// sign, digits up to the first other character; no digits give 0; characters outside ASCII are no
// digits). The bytes go to out in order, at most capacity of them: pieces beyond the capacity are
// dropped. count receives the bytes stored. 0 (count 0, nothing stored) for a length of 0 or no text,
// else 1.
BOOL ParseByteList(uint8_t* out, uint32_t capacity, uint32_t* count, const char16_t* text, uint32_t length);
