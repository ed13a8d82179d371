#pragma once
// The simulated air: the stations the HD Radio tuner can receive on FM and AM, each with its digital
// programmes (HD1 to HD8) and their song texts. Some names and texts are not ASCII, as on air.
#include <cstdint>
#include <span>

namespace platform::hdradio {

// Bands: three FM preset pages and AM.
inline constexpr uint8_t kHdBandCount = 4;
inline constexpr uint8_t kHdBandAm = 3;
inline constexpr uint8_t kHdPresetCount = 6;
inline constexpr uint8_t kHdProgrammesMax = 8;
inline constexpr uint8_t kHdPtyCount = 32;

// A band's dial: FM in units of 10 kHz, AM in kHz.
struct HdDial {
    uint32_t first;
    uint32_t last;
    uint32_t step;
};
HdDial HdDialOfBand(uint8_t band);
bool HdOnDial(uint8_t band, uint32_t frequency);

struct HdProgramme {
    const char16_t* artist;
    const char16_t* title;
    const char16_t* album;
    uint8_t pty;
    uint8_t audioType;
};

struct HdStation {
    uint32_t frequency;
    const char16_t* name;
    uint8_t signal;                           // 1 weak to 5 strong
    std::span<const HdProgramme> programmes;  // empty: analogue only
};

// The stations of a band, by rising frequency.
std::span<const HdStation> HdStationsOfBand(uint8_t band);
// The station at a frequency of a band, null when there is none.
const HdStation* HdStationAt(uint8_t band, uint32_t frequency);

}  // namespace platform::hdradio
