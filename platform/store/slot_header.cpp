/*
 * Turns a save into a checksummed slot header and finds the slot to believe when reading back.
 * Encode and Decode must agree on every field position and on the CRC's range, or slots already on
 * disk stop being valid. CurrentSlot runs Decode on both slots of a region and compares the
 * sequence numbers of those that pass.
 */
#include "platform/store/slot_header.h"

#include <cstring>

#include "platform/store/crc32.h"
#include "platform/store/little_endian.h"

namespace platform::store {

void SlotHeader::Encode(uint8_t* out, const uint8_t* payload) const {
    std::memcpy(out, kSlotMagic, sizeof kSlotMagic);
    PutLe16(out + 4, kFormatVersion);
    PutLe16(out + 6, block);
    PutLe32(out + 8, size);
    PutLe64(out + 12, sequence);
    // Comes last because it covers the 20 bytes written above. The header's CRC is handed on as
    // the start value for the payload, so the two count as one run of bytes.
    PutLe32(out + kSlotCrcOffset, Crc32(payload, size, Crc32(out, kSlotCrcOffset)));
}

bool SlotHeader::Decode(const uint8_t* slot, size_t available, uint16_t block, uint32_t size,
                        SlotHeader& out) {
    // The first test keeps the subtraction in the second from wrapping; together they bound every
    // read below, payload included.
    if (available < kSlotHeaderSize || available - kSlotHeaderSize < size) return false;
    if (std::memcmp(slot, kSlotMagic, sizeof kSlotMagic) != 0) return false;
    if (GetLe16(slot + 4) != kFormatVersion || GetLe16(slot + 6) != block || GetLe32(slot + 8) != size)
        return false;
    const uint32_t crc = Crc32(slot + kSlotHeaderSize, size, Crc32(slot, kSlotCrcOffset));
    if (GetLe32(slot + kSlotCrcOffset) != crc) return false;
    out.block = block;
    out.size = size;
    out.sequence = GetLe64(slot + 12);
    return true;
}

int CurrentSlot(const uint8_t* image, size_t imageSize, uint64_t region, uint16_t block, uint32_t size,
                SlotHeader& out) {
    const uint64_t stride = kSlotHeaderSize + uint64_t{size};
    int current = -1;
    for (int slot = 0; slot < 2; ++slot) {
        const uint64_t at = region + static_cast<uint64_t>(slot) * stride;
        if (at >= imageSize) break;
        SlotHeader h;
        if (!SlotHeader::Decode(image + at, imageSize - at, block, size, h)) continue;
        // Slot 1 replaces a valid slot 0 only with a strictly higher number: 7 and 8 give slot 1,
        // 8 and 7 give slot 0. The test on current comes first because out holds nothing to
        // compare until a slot has passed.
        if (current >= 0 && h.sequence <= out.sequence) continue;
        current = slot;
        out = h;
    }
    return current;
}

}  // namespace platform::store
