#pragma once
// The simulated module's own record in settings block 8: its settings, the tuned service and preset of
// each band and the presets. Versioned and summed, and checked field by field when it is loaded, so
// that a record of another version or a damaged one gives the defaults instead of wrong state.
//
//   0  "DABR"            4  version (1)        5  length u16 (kDabRecordSize)
//   7  band              8  search mode        9  settings bits (link, TA, L band, PTY)
//   10 SNR values [2]    12 service index [3]  15 current preset [3] (0 none, 1-6)
//   18 presets [3][6] service id u32          90 16-bit sum of bytes 0-89
// Numbers are little-endian.
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>

#include "platform/dab/dab_services.h"

namespace platform::dab {

inline constexpr size_t kDabRecordSize = 92;
inline constexpr uint8_t kDabRecordVersion = 1;

enum DabSettingBit : uint8_t {
    kDabSettingLink = 1,
    kDabSettingTa = 2,
    kDabSettingLBand = 4,
    kDabSettingPty = 8,
};

struct DabSavedState {
    uint8_t band = 0;
    uint8_t searchMode = 0;
    uint8_t settings = 0;
    std::array<uint8_t, 2> snr{};
    std::array<uint8_t, kDabBandCount> service{};
    std::array<uint8_t, kDabBandCount> preset{};
    std::array<std::array<uint32_t, kDabPresetCount>, kDabBandCount> presets{};
    bool operator==(const DabSavedState&) const = default;
};

std::array<uint8_t, kDabRecordSize> EncodeDabRecord(const DabSavedState& state);
// The state of a record, or nothing when any byte of it is not what a saved record holds.
std::optional<DabSavedState> DecodeDabRecord(const uint8_t* bytes, size_t count);

}  // namespace platform::dab
