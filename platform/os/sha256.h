#pragma once
// SHA-256 of a byte string, for names derived from paths (the per-root prefix of shared memory).
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace platform::os {

std::array<uint8_t, 32> Sha256(std::string_view bytes);
// The digest as 64 lower-case hex digits.
std::string Sha256Hex(std::string_view bytes);

}  // namespace platform::os
