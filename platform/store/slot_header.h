#pragma once
// The settings file "\Data\TK58\Local.Dat" on disk. Every number is little-endian.
//
// The file is a row of regions, one per registered block, in registration order. A region holds two
// slots of its block; a slot is a 24-byte header followed by the block's whole payload:
//
//   offset  size  field
//   0       4     magic "LDAT"
//   4       2     format version, 1
//   6       2     block number
//   8       4     payload size: the registered size of the block
//   12      8     sequence number of the save that wrote the slot (first save 1, then one more)
//   20      4     CRC-32 of bytes 0..19 followed by the payload
//   24      size  payload
//
// Region i starts at the sum of 2 * (24 + size) over the blocks registered before it; slot 1 follows
// slot 0. With the twelve blocks of the settings table the file is 336472 bytes long.
//
// A slot is valid when its magic, version, block number and size match the registration and its CRC
// is right. A block's content is its valid slot with the higher sequence number; a block without a
// valid slot (never saved, file missing, short or damaged) has no content and loads as false.
//
// A save writes the whole block, with the next sequence number, into the slot that does not hold the
// block's current content, and syncs the file before it answers. The current slot is never written,
// so a save cut short by a power loss leaves at worst a slot that fails its CRC: the block then keeps
// what it had before the save, and no other block is touched.
#include <cstddef>
#include <cstdint>

namespace platform::store {

inline constexpr uint32_t kSlotHeaderSize = 24;
inline constexpr uint16_t kFormatVersion = 1;
inline constexpr uint8_t kSlotMagic[4] = {'L', 'D', 'A', 'T'};

struct SlotHeader {
    uint16_t block = 0;
    uint32_t size = 0;
    uint64_t sequence = 0;

    // Writes the header with the CRC over itself and payload (size bytes) into out[kSlotHeaderSize].
    void Encode(uint8_t* out, const uint8_t* payload) const;
    // Checks a slot (header followed by its payload) against the block and size it must hold; on
    // success fills in the header and returns true.
    static bool Decode(const uint8_t* slot, size_t available, uint16_t block, uint32_t size, SlotHeader& out);
};

// The slot of a block's region (slot 0 at image[region], slot 1 right after it) that holds the block's
// content: the valid one with the higher sequence number, slot 0 on a tie; -1 when neither is valid or
// the image ends before them. Fills in out for the slot it answers.
int CurrentSlot(const uint8_t* image, size_t imageSize, uint64_t region, uint16_t block, uint32_t size,
                SlotHeader& out);

// Byte offset of the CRC field: everything before it is covered by the CRC.
inline constexpr uint32_t kSlotCrcOffset = 20;
static_assert(kSlotCrcOffset + 4 == kSlotHeaderSize, "the CRC closes the slot header");

}  // namespace platform::store
