#pragma once
// Comparison of secrets (typed codes, stored passwords) whose time does not depend on where the two
// differ, so that timing does not tell a guesser how many leading digits were right.
#include <cstdint>
#include <span>

namespace platform::os {

// True when a and b hold the same bytes. Every byte of the shorter length is looked at whatever the
// contents; only the lengths themselves are compared in the open.
bool ConstantTimeEqual(std::span<const uint8_t> a, std::span<const uint8_t> b);

}  // namespace platform::os
