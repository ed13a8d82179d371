#pragma once
// PNG files through libpng: 8-bit RGB, no alpha.
#include <cstdint>
#include <string>
#include <vector>

namespace platform::gdi {

// Writes width x height pixels 0x00RRGGBB (rows top-down) to hostPath + ".tmp" and renames it over
// hostPath. False when the folder is missing or not writable or the encoder fails; no file is left.
bool WritePng(const std::string& hostPath, int width, int height, const std::vector<uint32_t>& pixels);

}  // namespace platform::gdi
