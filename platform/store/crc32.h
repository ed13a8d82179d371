#pragma once
#include <cstddef>
#include <cstdint>

namespace platform::store {

// CRC-32 (IEEE 802.3, reflected, as in zip and PNG). Chain calls by passing the previous result:
// Crc32(b, nb, Crc32(a, na)) == Crc32 of a followed by b.
uint32_t Crc32(const uint8_t* data, size_t size, uint32_t previous = 0);

}  // namespace platform::store
