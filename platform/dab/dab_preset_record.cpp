/*
 * Turns the saved state into a fixed-size byte record and back. Encoding puts each field at a
 * named offset and closes with a sum over everything before it, without judging the values.
 * Decoding proves the frame first (size, magic, version, length, sum), then checks field values
 * against the service lists, and gives nothing at the first mismatch, so a caller gets a whole
 * state or none. Both directions share the offsets, so a layout change must reach both.
 */
#include "platform/dab/dab_preset_record.h"

#include <algorithm>

namespace platform::dab {
namespace {

constexpr uint8_t kMagic[4] = {'D', 'A', 'B', 'R'};
constexpr size_t kVersionAt = 4;
constexpr size_t kLengthAt = 5;
constexpr size_t kBandAt = 7;
constexpr size_t kModeAt = 8;
constexpr size_t kSettingsAt = 9;
constexpr size_t kSnrAt = 10;
constexpr size_t kServiceAt = 12;
constexpr size_t kPresetAt = 15;
constexpr size_t kPresetsAt = 18;
// With 3 bands of 6 presets: 18 + 4 * 3 * 6 = 90, and the two sum bytes end the record at 92.
constexpr size_t kSumAt = kPresetsAt + 4 * kDabBandCount * kDabPresetCount;
static_assert(kSumAt + 2 == kDabRecordSize);
constexpr uint8_t kSettingsMask = kDabSettingLink | kDabSettingTa | kDabSettingLBand | kDabSettingPty;

// Keeps the low 16 bits; 90 bytes add up to at most 22950, so nothing is cut off for this record.
uint16_t Sum16(const uint8_t* bytes, size_t count) {
    uint32_t sum = 0;
    for (size_t i = 0; i < count; ++i) sum += bytes[i];
    return static_cast<uint16_t>(sum);
}

// Looks only in the given band's list, so an id that exists in another band does not count.
bool KnownService(uint8_t band, uint32_t id) {
    const auto services = DabServicesOfBand(band);
    return std::any_of(services.begin(), services.end(), [&](const DabService& s) { return s.id == id; });
}

}  // namespace

std::array<uint8_t, kDabRecordSize> EncodeDabRecord(const DabSavedState& state) {
    std::array<uint8_t, kDabRecordSize> r{};
    std::copy(std::begin(kMagic), std::end(kMagic), r.begin());
    r[kVersionAt] = kDabRecordVersion;
    r[kLengthAt] = static_cast<uint8_t>(kDabRecordSize & 0xFF);
    r[kLengthAt + 1] = static_cast<uint8_t>(kDabRecordSize >> 8);
    r[kBandAt] = state.band;
    r[kModeAt] = state.searchMode;
    r[kSettingsAt] = state.settings;
    for (size_t i = 0; i < 2; ++i) r[kSnrAt + i] = state.snr[i];
    for (size_t b = 0; b < kDabBandCount; ++b) {
        r[kServiceAt + b] = state.service[b];
        r[kPresetAt + b] = state.preset[b];
        for (size_t p = 0; p < kDabPresetCount; ++p) {
            const uint32_t id = state.presets[b][p];
            // Band 1, preset index 2: 18 + 4 * (1 * 6 + 2) = 50.
            const size_t at = kPresetsAt + 4 * (b * kDabPresetCount + p);
            for (size_t k = 0; k < 4; ++k) r[at + k] = static_cast<uint8_t>(id >> (8 * k));
        }
    }
    // Must come after all fields are written, and leaves out its own two bytes.
    const uint16_t sum = Sum16(r.data(), kSumAt);
    r[kSumAt] = static_cast<uint8_t>(sum & 0xFF);
    r[kSumAt + 1] = static_cast<uint8_t>(sum >> 8);
    return r;
}

std::optional<DabSavedState> DecodeDabRecord(const uint8_t* bytes, size_t count) {
    // Comes first because the reads below rely on it; bytes past the record size are ignored.
    if (!bytes || count < kDabRecordSize) return std::nullopt;
    if (!std::equal(std::begin(kMagic), std::end(kMagic), bytes)) return std::nullopt;
    if (bytes[kVersionAt] != kDabRecordVersion) return std::nullopt;
    if ((bytes[kLengthAt] | bytes[kLengthAt + 1] << 8) != kDabRecordSize) return std::nullopt;
    if ((bytes[kSumAt] | bytes[kSumAt + 1] << 8) != Sum16(bytes, kSumAt)) return std::nullopt;

    DabSavedState s;
    s.band = bytes[kBandAt];
    s.searchMode = bytes[kModeAt];
    s.settings = bytes[kSettingsAt];
    // Bits outside the mask refuse the record, for example a settings byte of 16.
    if (s.band >= kDabBandCount || s.searchMode >= kDabSearchModeCount || (s.settings & ~kSettingsMask))
        return std::nullopt;
    for (size_t i = 0; i < 2; ++i) s.snr[i] = bytes[kSnrAt + i];
    for (uint8_t b = 0; b < kDabBandCount; ++b) {
        s.service[b] = bytes[kServiceAt + b];
        s.preset[b] = bytes[kPresetAt + b];
        // Services count from 0 but presets from 1, hence >= for one and > for the other.
        if (s.service[b] >= DabServicesOfBand(b).size() || s.preset[b] > kDabPresetCount) return std::nullopt;
        for (size_t p = 0; p < kDabPresetCount; ++p) {
            const size_t at = kPresetsAt + 4 * (b * kDabPresetCount + p);
            uint32_t id = 0;
            // Widened before the shift, since a byte promoted to int could run into the sign bit
            // at 24.
            for (size_t k = 0; k < 4; ++k) id |= static_cast<uint32_t>(bytes[at + k]) << (8 * k);
            // Zero marks an empty preset and is not looked up.
            if (id != 0 && !KnownService(b, id)) return std::nullopt;
            s.presets[b][p] = id;
        }
        // A current preset must be one that is stored.
        if (s.preset[b] != 0 && s.presets[b][s.preset[b] - 1] == 0) return std::nullopt;
    }
    return s;
}

}  // namespace platform::dab
