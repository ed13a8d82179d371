#include "views/radio/radio_area.h"

namespace {

constexpr uint8_t kBands = 5;

// Both columns of one area, band by band. A column that does not depend on the band repeats its
// range; a band the column does not cover holds zeros.
struct RadioAreaColumns {
    RadioBandRange fm[kBands];
    RadioBandRange am[kBands];
};

constexpr RadioBandRange kNone{0, 0, 0};
constexpr RadioBandRange kFmUsa{87500, 107900, 100};
constexpr RadioBandRange kFmWide{87500, 108000, 50};
constexpr RadioBandRange kFmJapan{76000, 90000, 100};
constexpr RadioBandRange kFmOirt{65000, 74000, 30};
constexpr RadioBandRange kAmUsa{530, 1710, 10};
constexpr RadioBandRange kAmAsia{522, 1629, 9};
constexpr RadioBandRange kAmEurope{522, 1620, 9};
constexpr RadioBandRange kLongWave{144, 288, 3};

constexpr RadioAreaColumns kRadioAreas[kRadioAreaCount] = {
    // 0: USA
    {{kFmUsa, kFmUsa, kFmUsa, kFmUsa, kFmUsa}, {kAmUsa, kAmUsa, kAmUsa, kAmUsa, kAmUsa}},
    // 1
    {{kFmWide, kFmWide, kFmWide, kFmWide, kFmWide}, {kAmAsia, kAmAsia, kAmAsia, kAmAsia, kAmAsia}},
    // 2
    {{kFmJapan, kFmJapan, kFmJapan, kFmJapan, kFmJapan}, {kAmAsia, kAmAsia, kAmAsia, kAmAsia, kAmAsia}},
    // 3
    {{kFmWide, kFmWide, kFmWide, kFmWide, kFmWide}, {kAmEurope, kAmEurope, kAmEurope, kAmEurope, kAmEurope}},
    // 4: band 4 is long wave
    {{kFmWide, kFmWide, kFmWide, kFmWide, kFmWide}, {kNone, kNone, kNone, kAmEurope, kLongWave}},
    // 5: OIRT, band 2 is the OIRT band
    {{kFmWide, kFmWide, kFmOirt, kNone, kNone}, {kAmEurope, kAmEurope, kAmEurope, kAmEurope, kAmEurope}},
};

}  // namespace

RadioBandRange RadioAreaRange(uint8_t area, RadioWave wave, uint8_t band) {
    if (area >= kRadioAreaCount || band >= kBands) return kNone;
    const RadioAreaColumns& columns = kRadioAreas[area];
    return wave == RadioWave::Fm ? columns.fm[band] : columns.am[band];
}

int32_t RadioAreaStep(uint8_t area, int32_t band) {
    if (area >= kRadioAreaCount || band < 0 || band >= kBands) return -1;
    const auto b = static_cast<uint8_t>(band);
    return RadioAreaRange(area, IsRadioFmBand(b) ? RadioWave::Fm : RadioWave::Am, b).step;
}

uint8_t RadioAreaLocation(uint8_t area) {
    return area >= 3 && area <= 5 ? 2 : 1;
}
