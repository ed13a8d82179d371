#pragma once
// The DVB-T module's languages, countries and search modes: module codes and the string-table text
// ids the screens show for them.
#include <cstdint>

inline constexpr uint32_t kDvbtLanguageCount = 11;
inline constexpr uint32_t kDvbtCountryCount = 15;
inline constexpr uint16_t kDvbtUnknownLanguageText = 3130;  // "---"

struct DvbtLanguage {
    uint16_t code;    // module language code
    uint16_t textId;  // name in the string table
};

struct DvbtCountry {
    uint16_t code;
    uint16_t textId;
    uint8_t zone;  // default zone in half-hours, ahead of UTC
};

inline constexpr DvbtLanguage kDvbtLanguages[kDvbtLanguageCount] = {
    {122, 3146}, {149, 3147}, {136, 3148}, {200, 3149}, {401, 3150}, {442, 3151},
    {163, 3152}, {361, 3153}, {74, 3154},  {385, 3155}, {345, 3156},
};

inline constexpr DvbtCountry kDvbtCountries[kDvbtCountryCount] = {
    {227, 3133, 0}, {80, 3134, 2},  {73, 3135, 2},   {106, 3136, 2}, {200, 3137, 2},
    {219, 3138, 4}, {173, 3139, 0}, {83, 3140, 4},   {178, 3141, 6}, {57, 3142, 2},
    {152, 3143, 2}, {13, 3144, 20}, {172, 3145, 2},  {193, 3160, 16}, {154, 3161, 24},
};

// DvbtSearchMode: all channels, favourites, manual transponder stepping.
inline constexpr uint16_t kDvbtSearchModeTexts[] = {3106, 3107, 3131};

// The menu languages the module offers, by menu index.
inline constexpr uint16_t kDvbtMenuLanguages[] = {122, 149, 136, 200, 401};
