#pragma once
// ConvertBmpToRaw: a BMP file of the screen's size becomes LOGO_RAW_FILE, the boot picture's layout:
// width x height pixels, the top row first, each the little-endian 32-bit value red << 16 | green << 8
// | blue, no header. One source row and one output row are in memory at a time (and the palette).
#include <cstdint>
#include <cstdio>
#include <string_view>

inline constexpr int kBmpToRawDone = 0;
inline constexpr int kBmpToRawNoInput = 1;      // the BMP could not be opened
inline constexpr int kBmpToRawNotBmp = 2;       // not "BM", a header or a row cut short
inline constexpr int kBmpToRawBadSize = 3;      // not the screen's size (or top-down), or no output
inline constexpr int kBmpToRawUnsupported = 5;  // depth, compression or masks not handled
inline constexpr int kBmpToRawNoMemory = 6;

// Device paths; the screen's size from the window layer. A failed conversion leaves no raw file.
int ConvertBmpToRaw(std::u16string_view bmpPath, std::u16string_view rawPath);

// The conversion itself, on open files (in: read from any position; out: written from where it is).
// Answers kBmpToRawBadSize for the size checks only; the caller owns the files.
int ConvertBmpStream(FILE* in, FILE* out, int32_t screenWidth, int32_t screenHeight);
