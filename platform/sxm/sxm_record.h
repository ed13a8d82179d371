#pragma once
// The satellite module's saved state, kept in the four areas of settings block 7. Each area holds one
// record, little-endian, zeros after it up to the area's size:
//
//   header (12 bytes)  0 "SX"   2 area   3 version (1)   4 payload length u32   8 32-bit sum of the payload
//   area 0 (general, 14 bytes)   0 channel u16   2 band   3 search mode   4 preset of bands 0-2 [3]
//                                7 lock code i32 (-1: none)   11 mature lock   12 0   13 0
//   area 1 (presets, 108 bytes)  channel u16 of band 0-2, preset 0-17 (0: empty)
//   area 2 (song/artist alerts, 2940 bytes)  30 x { kind (0 song, 1 artist), on, text [48] UTF-16 }
//   area 3 (locks and alerts, 162 bytes)  0 locked channels, a bit per id 0-255 [32]
//                                32 game alert count   33 32 x { league, team u16 }
//                                129 traffic/weather city count   130 16 x city u16
//
// Decoding checks the header, the sum and every field's range; a record that fails counts as absent
// and the area starts from its defaults.
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace platform::sxm {

inline constexpr uint8_t kSxmRecordVersion = 1;
inline constexpr size_t kSxmRecordHeaderSize = 12;
inline constexpr uint8_t kSxmBands = 3;
inline constexpr uint8_t kSxmPresets = 18;
inline constexpr uint8_t kSxmNoPreset = 0xFF;
inline constexpr uint8_t kSxmSearchModes = 2;
inline constexpr size_t kSxmSongAlertsMax = 30;
inline constexpr size_t kSxmAlertTextChars = 48;
inline constexpr size_t kSxmGameAlertsMax = 32;
inline constexpr uint8_t kSxmLeagues = 16;
inline constexpr size_t kSxmTwAlertsMax = 16;
inline constexpr uint16_t kSxmTwCities = 100;
inline constexpr int kSxmNoCode = -1;

inline constexpr size_t kSxmGeneralSize = 14;
inline constexpr size_t kSxmPresetsSize = 2 * kSxmBands * kSxmPresets;
inline constexpr size_t kSxmSongAlertSize = 2 + 2 * kSxmAlertTextChars;
inline constexpr size_t kSxmSongAlertsSize = kSxmSongAlertsMax * kSxmSongAlertSize;
inline constexpr size_t kSxmLocksSize = 32 + 1 + 3 * kSxmGameAlertsMax + 1 + 2 * kSxmTwAlertsMax;
static_assert(kSxmPresetsSize == 108 && kSxmSongAlertsSize == 2940 && kSxmLocksSize == 162);

struct SxmSongAlert {
    uint8_t kind = 0;
    bool on = true;
    std::u16string text;
    bool operator==(const SxmSongAlert&) const = default;
};

struct SxmGameAlert {
    uint8_t league = 0;
    uint16_t team = 0;
    bool operator==(const SxmGameAlert&) const = default;
};

struct SxmGeneral {
    uint16_t channel = 4;
    uint8_t band = 0;
    uint8_t searchMode = 0;
    std::array<uint8_t, kSxmBands> preset{kSxmNoPreset, kSxmNoPreset, kSxmNoPreset};
    int lockCode = kSxmNoCode;
    bool matureLock = false;
    bool operator==(const SxmGeneral&) const = default;
};

struct SxmLocks {
    std::array<uint8_t, 32> locked{};  // a bit per channel id
    std::vector<SxmGameAlert> games;
    std::vector<uint16_t> cities;
    bool operator==(const SxmLocks&) const = default;
};

using SxmPresets = std::array<std::array<uint16_t, kSxmPresets>, kSxmBands>;

std::vector<uint8_t> EncodeSxmGeneral(const SxmGeneral& general);
std::vector<uint8_t> EncodeSxmPresets(const SxmPresets& presets);
std::vector<uint8_t> EncodeSxmSongAlerts(const std::vector<SxmSongAlert>& alerts);
std::vector<uint8_t> EncodeSxmLocks(const SxmLocks& locks);

// Each answers nothing when the bytes (count of them, at least the record) do not hold a valid record.
std::optional<SxmGeneral> DecodeSxmGeneral(const uint8_t* bytes, size_t count);
std::optional<SxmPresets> DecodeSxmPresets(const uint8_t* bytes, size_t count);
std::optional<std::vector<SxmSongAlert>> DecodeSxmSongAlerts(const uint8_t* bytes, size_t count);
std::optional<SxmLocks> DecodeSxmLocks(const uint8_t* bytes, size_t count);

}  // namespace platform::sxm
