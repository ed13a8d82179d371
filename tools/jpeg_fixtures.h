#pragma once
// Small JPEG pictures for tests and the device template, made with TurboJPEG: solid colour blocks, a
// truncated file, a file that is no JPEG, and a JPEG whose header claims another size.
#include <cstdint>
#include <string>
#include <vector>

namespace tools {

// A width x height JPEG of one colour (0xRRGGBB), quality 95, no chroma subsampling.
std::vector<uint8_t> SolidJpeg(int width, int height, uint32_t rgb);
// A JPEG of colour blocks: the picture split into cols x rows blocks of the given colours (row by row,
// repeating when fewer are given).
std::vector<uint8_t> BlockJpeg(int width, int height, int cols, int rows,
                               const std::vector<uint32_t>& colours);
// The first half of a JPEG: the header reads, the data ends early.
std::vector<uint8_t> TruncatedJpeg(const std::vector<uint8_t>& jpeg);
// Bytes that are no picture.
std::vector<uint8_t> NotAJpeg();
// A small JPEG whose frame header says width x height: the header reads, the data does not match.
std::vector<uint8_t> JpegClaimingSize(int width, int height);

bool WriteFile(const std::string& path, const std::vector<uint8_t>& bytes);

}  // namespace tools
