#pragma once
// The tuner areas: the frequency range and step of every band in each of the six areas the MCU knows
// (SYSTEM_SETTINGS::byRadioArea), in kHz. Bands 0-2 are FM, 3-4 AM.
#include <cstdint>

inline constexpr uint8_t kRadioAreaCount = 6;
inline constexpr uint8_t kRadioAreaUsa = 0;
inline constexpr uint8_t kRadioAreaOirt = 5;

// Which column of the area table a question is about.
enum class RadioWave : uint8_t { Fm, Am };

// One band's range. All zero where the table has no entry.
struct RadioBandRange {
    int32_t min;
    int32_t max;
    int32_t step;
};

// The range of a column for one band, or {0, 0, 0} where the table has no entry: an area above 5, a
// band above 4, area 4 asked about AM on an FM band or area 5 about FM on an AM band. Elsewhere a
// column does not depend on the band (the FM limits of area 0 hold whatever band is tuned).
RadioBandRange RadioAreaRange(uint8_t area, RadioWave wave, uint8_t band);

// The tuning step of a band (FM step on bands 0-2, AM step on 3-4); -1 for an area above 5 or a band
// outside 0-4, where no step is known.
int32_t RadioAreaStep(uint8_t area, int32_t band);

// 2 for areas 3 to 5 (the European-style areas), 1 otherwise.
uint8_t RadioAreaLocation(uint8_t area);

inline bool IsRadioFmBand(uint32_t band) {
    return band < 3;
}
inline bool IsRadioAmBand(uint32_t band) {
    return band == 3 || band == 4;
}
