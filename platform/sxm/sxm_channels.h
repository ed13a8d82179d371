#pragma once
// The simulated line-up of the satellite-radio module: channels in channel order, each with its
// service id, category and the song it plays until the air sends another; and the categories.
#include <cstddef>
#include <cstdint>

namespace platform::sxm {

struct SxmChannel {
    uint16_t id;
    uint16_t sid;
    uint8_t category;
    bool mature;
    const char16_t* name;
    const char16_t* artist;
    const char16_t* title;
};

struct SxmCategory {
    uint8_t id;
    const char16_t* name;
};

inline constexpr SxmChannel kSxmChannels[] = {
    {1, 101, 1, false, u"Preview", u"", u""},
    {4, 104, 2, false, u"Forties Gold", u"The Rhythm Ten", u"Evening Swing"},
    {5, 105, 2, false, u"Fifties Gold", u"Dot Marlow", u"Blue Harbour"},
    {8, 108, 2, false, u"Eighties Hits", u"Neon Coast", u"Night Drive"},
    {20, 120, 3, false, u"Highway Country", u"Clay Rivers", u"Long Road Home"},
    {23, 123, 3, false, u"Prime Country", u"June Hollow", u"Dust and Rain"},
    {33, 133, 4, true, u"Uncut Rock", u"Static Crowns", u"Loud Hours"},
    {36, 136, 4, false, u"Alt Nation", u"Paper Towns", u"Glass Ocean"},
    {70, 170, 5, false, u"Real Jazz", u"Ada Moreno Trio", u"Late Set"},
    {76, 176, 5, false, u"Symphony Hall", u"City Orchestra", u"Adagio in G"},
    {120, 220, 6, false, u"News Now", u"", u"Top of the Hour"},
    {134, 234, 6, false, u"Traffic and Weather", u"", u"Regional Report"},
    {140, 240, 7, true, u"Comedy Uncut", u"Open Mic", u"Late Show"},
    {160, 260, 8, false, u"Sports Talk", u"", u"Game Day"},
};
inline constexpr size_t kSxmChannelCount = sizeof kSxmChannels / sizeof kSxmChannels[0];

inline constexpr SxmCategory kSxmCategories[] = {
    {1, u"Preview"}, {2, u"Decades"}, {3, u"Country"}, {4, u"Rock"},
    {5, u"Jazz and Classical"}, {6, u"News"}, {7, u"Comedy"}, {8, u"Sports"},
};
inline constexpr size_t kSxmCategoryCount = sizeof kSxmCategories / sizeof kSxmCategories[0];

// The index of a channel id, or kSxmChannelCount when there is none.
size_t SxmChannelIndex(uint16_t id);
// The index of a category id, or kSxmCategoryCount when there is none.
size_t SxmCategoryIndex(uint8_t id);

}  // namespace platform::sxm
