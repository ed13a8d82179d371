// The slot parser of the settings file, in memory. The input is the bytes of a settings file: for
// every block of the settings table the parser picks the current slot of its region, and that pick
// must agree with what each slot decodes to on its own; the same for the rest of the input as the
// region of the block the first byte names, as it is and with its slots' CRCs made right. Then, for a block
// chosen by the first byte, a slot encoded over the input's bytes must decode to itself, and must stop
// decoding when any one of its bytes changes.
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/store/crc32.h"
#include "platform/store/little_endian.h"
#include "platform/store/slot_header.h"
#include "protocol/store/data_manager.h"

namespace {

using platform::store::kSlotHeaderSize;
using platform::store::SlotHeader;

// Long enough for the whole region of every block but the 150 KiB one, whose slots are still parsed
// when they are cut short.
constexpr size_t kMaxLength = 2 * (kSlotHeaderSize + 4096) + 16;

bool Decodes(const uint8_t* image, size_t size, uint64_t at, const SettingsBlock& b, SlotHeader& out) {
    return at < size &&
           SlotHeader::Decode(image + at, size - at, static_cast<uint16_t>(b.block), b.size, out);
}

// The parser's pick against each slot on its own: the valid slot with the higher sequence, slot 0 on
// a tie, none when neither is valid.
void CheckPick(const uint8_t* image, size_t size, uint64_t region, const SettingsBlock& b) {
    SlotHeader picked;
    const int slot =
        platform::store::CurrentSlot(image, size, region, static_cast<uint16_t>(b.block), b.size, picked);
    const uint64_t stride = kSlotHeaderSize + uint64_t{b.size};
    SlotHeader h[2];
    const bool valid[2] = {Decodes(image, size, region, b, h[0]),
                           Decodes(image, size, region + stride, b, h[1])};
    int expected = -1;
    if (valid[0]) expected = 0;
    if (valid[1] && (!valid[0] || h[1].sequence > h[0].sequence)) expected = 1;
    if (slot != expected) std::abort();
    if (slot >= 0 &&
        (picked.sequence != h[slot].sequence || picked.block != b.block || picked.size != b.size))
        std::abort();
}

// A region of block b from the input, with the CRC of each whole slot in it made right, so that the
// fuzzer reaches slots that pass and the choice between two of them.
std::vector<uint8_t> WithRightCrcs(const uint8_t* data, size_t size, const SettingsBlock& b) {
    std::vector<uint8_t> region(data, data + size);
    const size_t stride = kSlotHeaderSize + b.size;
    for (size_t at = 0; at < 2 * stride && at + stride <= region.size(); at += stride) {
        uint8_t* slot = region.data() + at;
        const uint32_t crc = platform::store::Crc32(
            slot + kSlotHeaderSize, b.size, platform::store::Crc32(slot, platform::store::kSlotCrcOffset));
        platform::store::PutLe32(slot + platform::store::kSlotCrcOffset, crc);
    }
    return region;
}

void CheckRoundTrip(const uint8_t* data, size_t size) {
    if (size < 10) return;
    const SettingsBlock& b = kSettingsBlocks[data[0] % std::size(kSettingsBlocks)];
    SlotHeader header;
    header.block = static_cast<uint16_t>(b.block);
    header.size = b.size;
    std::memcpy(&header.sequence, data + 1, sizeof header.sequence);
    const size_t change = data[9];  // which byte to change, spread over the slot below
    data += 10;
    size -= 10;

    std::vector<uint8_t> slot(kSlotHeaderSize + b.size, 0);
    std::memcpy(slot.data() + kSlotHeaderSize, data, std::min<size_t>(size, b.size));
    header.Encode(slot.data(), slot.data() + kSlotHeaderSize);
    SlotHeader decoded;
    if (!SlotHeader::Decode(slot.data(), slot.size(), header.block, header.size, decoded) ||
        decoded.sequence != header.sequence)
        std::abort();
    if (SlotHeader::Decode(slot.data(), slot.size() - 1, header.block, header.size, decoded)) std::abort();
    const size_t at = change * 7919 % slot.size();
    slot[at] ^= static_cast<uint8_t>(1 + change % 255);
    if (SlotHeader::Decode(slot.data(), slot.size(), header.block, header.size, decoded)) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    for (int i = 1; i < *argc; ++i)
        if (std::strncmp((*argv)[i], "-max_len=", 9) == 0) return 0;
    static std::vector<char*> args;
    static std::string maxLen = "-max_len=" + std::to_string(kMaxLength);
    args.assign(*argv, *argv + *argc);
    args.push_back(maxLen.data());
    args.push_back(nullptr);
    *argc = static_cast<int>(args.size()) - 1;
    *argv = args.data();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // As a whole file, and as the region of one block (so that small inputs reach every block).
    uint64_t region = 0;
    for (const SettingsBlock& b : kSettingsBlocks) {
        CheckPick(data, size, region, b);
        region += 2 * (kSlotHeaderSize + uint64_t{b.size});
    }
    if (size) {
        const SettingsBlock& b = kSettingsBlocks[data[0] % std::size(kSettingsBlocks)];
        CheckPick(data + 1, size - 1, 0, b);
        const std::vector<uint8_t> mended = WithRightCrcs(data + 1, size - 1, b);
        CheckPick(mended.data(), mended.size(), 0, b);
    }
    CheckRoundTrip(data, size);
    return 0;
}
