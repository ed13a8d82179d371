#pragma once
// The strict reader of BMP files: skin bitmaps are bytes from outside the program. It takes
// BITMAPFILEHEADER + info headers of 40, 108 or 124 bytes; 1, 4 and 8-bit palettes; 16-bit (555, or
// 565 with bit fields); 24-bit; 32-bit (BI_RGB, or contiguous bit fields); either row order; 1 to 2048
// pixels a side; pixel data wholly inside the file. It refuses RLE, embedded JPEG or PNG and short
// or inconsistent files. Channels narrower than 8 bits are widened by repeating their top bits.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string_view>

#include "platform/gdi/bitmap.h"

namespace platform::gdi {

inline constexpr int kBmpMaxSide = 2048;

// Null when the bytes are not a BMP file the reader accepts.
std::unique_ptr<Bitmap> ReadBmp(std::span<const uint8_t> bytes);
// Loads a BMP file by device path ("\FlashDisk\..."); null when missing, unreadable or refused.
std::unique_ptr<Bitmap> SHLoadDIBitmap(std::u16string_view devicePath);

}  // namespace platform::gdi
