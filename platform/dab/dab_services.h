#pragma once
// The stations the simulated DAB module receives: services grouped in ensembles, on Band III and on
// the L band, with programme types, audio modes and texts (some beyond ASCII).
#include <cstddef>
#include <cstdint>
#include <span>

namespace platform::dab {

struct DabService {
    uint32_t id;  // service identifier, never 0
    uint8_t ensemble;
    const char16_t* label;
    const char16_t* ensembleLabel;
    const char16_t* channel;
    uint8_t pty;
    uint8_t audioMode;  // 0 mono, 1 stereo, 2 joint stereo
    const char16_t* text;
};

// Preset pages: 0 and 1 list the Band III services, 2 the L-band ones (reachable while L band is on).
inline constexpr uint8_t kDabBandCount = 3;
inline constexpr uint8_t kDabLBand = 2;
inline constexpr uint8_t kDabPresetCount = 6;
inline constexpr uint8_t kDabSearchModeCount = 4;
inline constexpr uint8_t kDabSeekSearchMode = 3;
inline constexpr uint8_t kDabPtyCount = 16;

std::span<const DabService> DabServicesOfBand(uint8_t band);
const char16_t* DabPtyName(uint8_t pty);  // "None" for an unknown one

}  // namespace platform::dab
