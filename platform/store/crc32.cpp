/*
 * Computes a CRC-32 eight bytes per step through tables built at compile time, then takes the last
 * 0 to 7 bytes singly.
 */
#include "platform/store/crc32.h"

#include <array>

namespace platform::store {
namespace {

// Slicing-by-8 tables: the largest block is 150 KiB and is checksummed on every save.
using Tables = std::array<std::array<uint32_t, 256>, 8>;

constexpr Tables MakeTables() {
    Tables t{};
    for (uint32_t i = 0; i < 256; ++i) {
        uint32_t c = i;
        for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
        t[0][i] = c;
    }
    // Row s holds the register for byte i followed by s zero bytes, so t[0] must be complete
    // first.
    for (uint32_t i = 0; i < 256; ++i)
        for (size_t s = 1; s < 8; ++s) t[s][i] = (t[s - 1][i] >> 8) ^ t[0][t[s - 1][i] & 0xFF];
    return t;
}
constexpr Tables kTables = MakeTables();

}  // namespace

uint32_t Crc32(const uint8_t* data, size_t size, uint32_t previous) {
    // With size 0 the two inversions cancel and previous is returned.
    uint32_t c = ~previous;
    while (size >= 8) {
        const uint32_t lo = c ^ (data[0] | (data[1] << 8) | (data[2] << 16) | (uint32_t{data[3]} << 24));
        // data[0] has seven bytes after it in the step, hence row 7; data[7] has none, hence row
        // 0.
        c = kTables[7][lo & 0xFF] ^ kTables[6][(lo >> 8) & 0xFF] ^ kTables[5][(lo >> 16) & 0xFF] ^
            kTables[4][lo >> 24] ^ kTables[3][data[4]] ^ kTables[2][data[5]] ^ kTables[1][data[6]] ^
            kTables[0][data[7]];
        data += 8;
        size -= 8;
    }
    while (size--) c = kTables[0][(c ^ *data++) & 0xFF] ^ (c >> 8);
    return ~c;
}

}  // namespace platform::store
