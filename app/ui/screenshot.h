#pragma once
// Screenshots: the screen as a 24-bit BMP file on the storage card ("\Storage card\Picture<n>.bmp").
// A file is only ever created new: an existing name (file or link) is never written through or
// replaced, so earlier screenshots and anything planted in their place stay as they are.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/ddraw/dib_section.h"

// BITMAPFILEHEADER and BITMAPINFOHEADER as they are in the file; the pixels follow at offset 54.
inline constexpr size_t kBmpFileHeaderSize = 14;
inline constexpr size_t kBmpInfoHeaderSize = 40;
inline constexpr size_t kBmpPixelOffset = kBmpFileHeaderSize + kBmpInfoHeaderSize;
static_assert(kBmpPixelOffset == 54);

// Folder and file name of the screenshots.
inline constexpr char16_t kScreenshotFolder[] = u"\\Storage card";
inline constexpr char16_t kScreenshotPrefix[] = u"\\Storage card\\Picture";
inline constexpr char16_t kScreenshotSuffix[] = u".bmp";
// How many taken numbers one screenshot skips at most before it gives up.
inline constexpr uint32_t kMaxScreenshotProbes = 10000;

enum class SaveScreenResult : uint8_t {
    Saved,
    Exists,  // the name is taken (a file, a folder or a link): nothing written
    Failed,  // no file could be made or written: nothing left behind
};

// The whole BMP file of a DIB: "BM", file size (54 + padded rows), two reserved zeros, pixel offset 54;
// the info header (width, height, 1 plane, 24 bits, no compression, the rest 0); then the DIB's rows
// as they are (bottom-up, each padded to a multiple of 4 bytes).
std::vector<uint8_t> EncodeBmp(const platform::ddraw::DibSection& dib);

// Creates hostPath as a new file (never following a link at its last component, never over an
// existing name) and writes bytes into it. A file that cannot be written whole is removed again.
SaveScreenResult WriteNewFile(const std::string& hostPath, const std::vector<uint8_t>& bytes);
