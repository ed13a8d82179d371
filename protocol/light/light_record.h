#pragma once
// The illumination's saved record: 22 bytes at the start of settings block 10.
#include <array>
#include <cstdint>

#include "protocol/light/light_color.h"

inline constexpr uint32_t kLightRecordBlock = 10;
inline constexpr uint32_t kLightRecordOffset = 165900;
inline constexpr uint32_t kLightRecordSize = 22;

// Modes of byMode.
inline constexpr uint8_t kLightModeScan = 0;
inline constexpr uint8_t kLightModeFixed = 1;
inline constexpr uint8_t kLightModeDefault = 2;
inline constexpr uint8_t kLightNone = 255;  // no default colour / no custom colour chosen
inline constexpr uint8_t kLightScanEnd = 12;

struct LIGHT_SAVE_RECORD {
    uint8_t byMode;
    uint8_t byScanPos;       // the next built-in colour the scan shows, 0 to 12
    uint8_t byDefaultColor;  // 0 to 11, or kLightNone
    uint8_t byCustomColor;   // 0 to 2, or kLightNone
    LIGHT_COLOR_ENTRY aCustom[kLightCustomColorCount];
    bool operator==(const LIGHT_SAVE_RECORD&) const = default;
};
static_assert(sizeof(LIGHT_SAVE_RECORD) == kLightRecordSize);

inline constexpr LIGHT_SAVE_RECORD kLightDefaultRecord = {
    kLightModeFixed,
    0,
    2,
    kLightNone,
    {kLightCustomDefaults[0], kLightCustomDefaults[1], kLightCustomDefaults[2]}};

using LightRecordBytes = std::array<uint8_t, kLightRecordSize>;

LightRecordBytes EncodeLightRecord(const LIGHT_SAVE_RECORD& record);
LIGHT_SAVE_RECORD DecodeLightRecord(const LightRecordBytes& bytes);
// A record the model can run on: every index in range and at least one colour chosen.
bool IsValidLightRecord(const LIGHT_SAVE_RECORD& record);
