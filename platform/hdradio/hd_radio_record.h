#pragma once
// The simulated tuner's own record in settings block 5: band, the tuned frequency and preset of each
// band, the presets and the switches. Versioned and summed, and checked field by field when loaded,
// so that a record of another version or a damaged one gives the defaults instead of wrong state.
//
//   0  "HDRS"          4  version (1)      5  length u16 (kHdRecordSize)
//   7  band (0-3)      8  local (0/1)      9  blending (0/1)   10 selected PTY (1-31)   11 0
//   12 frequency [4] u32                   28 current preset [4] (0-5, 0xFF none)
//   32 presets [4][6] u32 (0 none)         128 16-bit sum of bytes 0-127
// Numbers are little-endian; every frequency is on its band's dial.
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>

#include "platform/hdradio/hd_stations.h"

namespace platform::hdradio {

inline constexpr size_t kHdRecordSize = 130;
inline constexpr uint8_t kHdRecordVersion = 1;
inline constexpr uint8_t kHdNoPreset = 0xFF;

struct HdSavedState {
    uint8_t band = 0;
    uint8_t local = 0;
    uint8_t blending = 1;
    uint8_t selectedPty = 1;
    std::array<uint32_t, kHdBandCount> frequency{8810, 8810, 8810, 640};
    std::array<uint8_t, kHdBandCount> preset{0, kHdNoPreset, kHdNoPreset, 0};
    std::array<std::array<uint32_t, kHdPresetCount>, kHdBandCount> presets{{
        {8810, 9190, 9550, 10110, 10470, 0},
        {},
        {},
        {640, 880, 1010, 1230, 0, 0},
    }};
    bool operator==(const HdSavedState&) const = default;
};

std::array<uint8_t, kHdRecordSize> EncodeHdRecord(const HdSavedState& state);
// The state of a record, or nothing when any byte of it is not what a saved record holds.
std::optional<HdSavedState> DecodeHdRecord(const uint8_t* bytes, size_t count);

}  // namespace platform::hdradio
