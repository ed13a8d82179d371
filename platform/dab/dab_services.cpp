/*
 * Looks up constant tables: a preset page number selects a span of stations, and a programme type
 * code selects a name. The tables are static, so the results stay valid for the whole run and
 * callers free nothing.
 */
#include "platform/dab/dab_services.h"

#include <iterator>

namespace platform::dab {
namespace {

constexpr DabService kBandThree[] = {
    {0xD201, 0, u"Radio Zürich", u"Alpen Mux", u"12B", 10, 1, u"Now: Grüezi mitenand"},
    {0xD202, 0, u"Klassik Nördlich", u"Alpen Mux", u"12B", 14, 2, u"Sinfonie Nr. 5"},
    {0xD203, 0, u"News 24", u"Alpen Mux", u"12B", 1, 0, u"Headlines every hour"},
    {0xD311, 1, u"Ελληνικά FM", u"Coast Mux", u"11D", 10, 1, u"Καλημέρα"},
    {0xD312, 1, u"Sport Live", u"Coast Mux", u"11D", 4, 1, u"Match day"},
    {0xD313, 1, u"Traffic & Travel", u"Coast Mux", u"11D", 3, 0, u"Roads clear"},
    {0xD421, 2, u"Rock Antenne", u"City Mux", u"5C", 11, 2, u"Classic rock nonstop"},
};
constexpr DabService kLBand[] = {
    {0xE501, 3, u"L-Band Jazz", u"Lake Mux", u"LA", 15, 1, u"Late night jazz"},
    {0xE502, 3, u"Café Culture", u"Lake Mux", u"LA", 7, 1, u"Interview à Paris"},
};

// Indexed directly by the type code, so the order matters: pty 10 on a station reads "Pop Music".
constexpr const char16_t* kPtyNames[kDabPtyCount] = {
    u"None",        u"News",       u"Current Affairs", u"Information",     u"Sport",
    u"Education",   u"Drama",      u"Culture",         u"Science",         u"Varied",
    u"Pop Music",   u"Rock Music", u"Easy Listening",  u"Light Classical", u"Serious Classical",
    u"Other Music",
};

}  // namespace

std::span<const DabService> DabServicesOfBand(uint8_t band) {
    // Must come before the count test, because 2 is also below 3 and would give Band III. Pages
    // from 3 up give an empty span.
    if (band == kDabLBand) return kLBand;
    if (band < kDabBandCount) return kBandThree;
    return {};
}

const char16_t* DabPtyName(uint8_t pty) {
    return pty < std::size(kPtyNames) ? kPtyNames[pty] : kPtyNames[0];
}

}  // namespace platform::dab
