/*
 * Holds the constant FM and AM station tables and answers which dial and stations belong to a
 * band. The band number picks the table: kHdBandAm gives AM and any other value, even one out of
 * range, gives FM, so a caller that needs a real band must check the number itself. Station
 * lookups return pointers and spans into these constant tables, which stay valid for the whole run
 * and are not to be freed.
 */
#include "platform/hdradio/hd_stations.h"

namespace platform::hdradio {
namespace {

constexpr HdDial kFmDial{8750, 10790, 20};
constexpr HdDial kAmDial{530, 1710, 10};

constexpr HdProgramme kBlue[] = {
    {u"The Tidewater Band", u"Harbour Lights", u"Low Tide", 5, 1},
    {u"Mira Solenne", u"Été indien", u"Saisons", 10, 1},
    {u"Night Desk", u"Headlines at Nine", u"", 1, 2},
};
constexpr HdProgramme kCafe[] = {
    {u"Zoë Ångström", u"Nordlys", u"Polar Café", 14, 1},
    {u"Los Hermanos Peña", u"Mañana", u"Años", 7, 1},
};
constexpr HdProgramme kSunrise[] = {
    {u"Grüne Welle", u"Über den Wolken", u"Höhenflug", 6, 1},
};
constexpr HdProgramme kJazz[] = {
    {u"Quartet Nine", u"Blue Hour", u"After Dark", 14, 1},
    {u"Sofia Brand", u"Slow River", u"Delta", 14, 1},
    {u"Big Band Co.", u"Swing Street", u"Brass", 14, 1},
    {u"東京トリオ", u"夜の雨", u"雨", 14, 1},
};
constexpr HdProgramme kNews[] = {
    {u"Newsroom", u"Top of the Hour", u"", 1, 2},
};
constexpr HdProgramme kTalk[] = {
    {u"Call-in Hour", u"Your Questions", u"", 3, 2},
    {u"Sports Desk", u"Scores", u"", 4, 2},
};
constexpr HdProgramme kWarm[] = {
    {u"Åsa & Co", u"Värme", u"Vinter", 5, 1},
};

constexpr HdStation kFm[] = {
    {8810, u"KBLU-FM", 5, kBlue},        {9190, u"Café 91", 4, kCafe}, {9550, u"WXRT", 3, {}},
    {10110, u"Sünrise FM", 2, kSunrise}, {10470, u"KJAZ", 5, kJazz},
};
constexpr HdStation kAm[] = {
    {640, u"WNEWS", 4, kNews},
    {880, u"Señal 88", 2, {}},
    {1010, u"KTALK", 5, kTalk},
    {1230, u"WÅRM", 1, kWarm},
};

}  // namespace

HdDial HdDialOfBand(uint8_t band) {
    return band == kHdBandAm ? kAmDial : kFmDial;
}

bool HdOnDial(uint8_t band, uint32_t frequency) {
    const HdDial dial = HdDialOfBand(band);
    // The lower bound is tested first because the subtraction is unsigned and would wrap below it.
    // On FM, 8810 - 8750 = 60 is a multiple of 20 and passes; 8815 leaves a remainder of 5 and
    // fails.
    return frequency >= dial.first && frequency <= dial.last && (frequency - dial.first) % dial.step == 0;
}

std::span<const HdStation> HdStationsOfBand(uint8_t band) {
    if (band == kHdBandAm) return kAm;
    return kFm;
}

const HdStation* HdStationAt(uint8_t band, uint32_t frequency) {
    for (const HdStation& s : HdStationsOfBand(band))
        if (s.frequency == frequency) return &s;
    return nullptr;
}

}  // namespace platform::hdradio
