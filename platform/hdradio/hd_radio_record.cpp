/*
 * Packs an HdSavedState into a fixed 130-byte record and unpacks it again. Encoding puts the
 * fields at fixed offsets and adds the byte sum last, because it covers all bytes before it.
 * Decoding tests size, magic, version, length and sum first, then each value's range with the help
 * of HdOnDial, and the first mismatch ends it without a state. Encoding checks no value, so a
 * state with an off-dial frequency is written but refused on loading.
 */
#include "platform/hdradio/hd_radio_record.h"

namespace platform::hdradio {
namespace {

constexpr uint8_t kMagic[4] = {'H', 'D', 'R', 'S'};
constexpr size_t kFrequencyAt = 12;
constexpr size_t kPresetAt = 28;
constexpr size_t kPresetsAt = 32;
constexpr size_t kSumAt = 128;
// Ties the offsets to the band and preset counts: 32 + 4 * 4 * 6 = 128, where the sum begins.
// Changing either count stops the build until the layout is moved to match.
static_assert(kPresetsAt + 4 * kHdBandCount * kHdPresetCount == kSumAt);
static_assert(kSumAt + 2 == kHdRecordSize);

void Put32(uint8_t* at, uint32_t v) {
    for (int i = 0; i < 4; ++i) at[i] = static_cast<uint8_t>(v >> (8 * i));
}
uint32_t Get32(const uint8_t* at) {
    return uint32_t(at[0]) | uint32_t(at[1]) << 8 | uint32_t(at[2]) << 16 | uint32_t(at[3]) << 24;
}
uint16_t Sum(const uint8_t* bytes, size_t count) {
    uint16_t sum = 0;
    for (size_t i = 0; i < count; ++i) sum = static_cast<uint16_t>(sum + bytes[i]);
    return sum;
}

}  // namespace

std::array<uint8_t, kHdRecordSize> EncodeHdRecord(const HdSavedState& s) {
    // Zero-filled, so byte 11, which nothing below sets, holds the 0 that DecodeHdRecord demands.
    std::array<uint8_t, kHdRecordSize> b{};
    for (size_t i = 0; i < 4; ++i) b[i] = kMagic[i];
    b[4] = kHdRecordVersion;
    b[5] = static_cast<uint8_t>(kHdRecordSize);
    b[6] = static_cast<uint8_t>(kHdRecordSize >> 8);
    b[7] = s.band;
    b[8] = s.local;
    b[9] = s.blending;
    b[10] = s.selectedPty;
    for (size_t band = 0; band < kHdBandCount; ++band) {
        Put32(&b[kFrequencyAt + 4 * band], s.frequency[band]);
        b[kPresetAt + band] = s.preset[band];
        for (size_t p = 0; p < kHdPresetCount; ++p)
            Put32(&b[kPresetsAt + 4 * (band * kHdPresetCount + p)], s.presets[band][p]);
    }
    const uint16_t sum = Sum(b.data(), kSumAt);
    b[kSumAt] = static_cast<uint8_t>(sum);
    b[kSumAt + 1] = static_cast<uint8_t>(sum >> 8);
    return b;
}

std::optional<HdSavedState> DecodeHdRecord(const uint8_t* b, size_t count) {
    // A longer buffer is accepted; bytes from 130 on are ignored.
    if (!b || count < kHdRecordSize) return std::nullopt;
    for (size_t i = 0; i < 4; ++i)
        if (b[i] != kMagic[i]) return std::nullopt;
    if (b[4] != kHdRecordVersion || (b[5] | b[6] << 8) != kHdRecordSize) return std::nullopt;
    if ((b[kSumAt] | b[kSumAt + 1] << 8) != Sum(b, kSumAt)) return std::nullopt;
    HdSavedState s;
    s.band = b[7];
    s.local = b[8];
    s.blending = b[9];
    s.selectedPty = b[10];
    if (s.band >= kHdBandCount || s.local > 1 || s.blending > 1 || s.selectedPty == 0 ||
        s.selectedPty >= kHdPtyCount || b[11] != 0)
        return std::nullopt;
    for (uint8_t band = 0; band < kHdBandCount; ++band) {
        s.frequency[band] = Get32(&b[kFrequencyAt + 4 * band]);
        if (!HdOnDial(band, s.frequency[band])) return std::nullopt;
        s.preset[band] = b[kPresetAt + band];
        if (s.preset[band] >= kHdPresetCount && s.preset[band] != kHdNoPreset) return std::nullopt;
        for (size_t p = 0; p < kHdPresetCount; ++p) {
            const uint32_t f = Get32(&b[kPresetsAt + 4 * (band * kHdPresetCount + p)]);
            // A preset slot may hold 0 for empty, whereas the tuned frequency above has no such
            // exception.
            if (f != 0 && !HdOnDial(band, f)) return std::nullopt;
            s.presets[band][p] = f;
        }
    }
    return s;
}

}  // namespace platform::hdradio
