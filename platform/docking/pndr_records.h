#pragma once
// The Pandora records that cross the docking library's boundary, in a typed form and a byte form of
// fixed size (little-endian, written and read byte by byte). Texts are 31-character UTF-16 fields that
// the player may fill to the last one without a terminator.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

namespace platform::docking {

inline constexpr size_t kPndrTrackInfoSize = 204;
inline constexpr size_t kPndrStationSize = 72;
inline constexpr size_t kPndrMessageCount = 8;
inline constexpr size_t kPndrMessagesSize = kPndrMessageCount * 4;
inline constexpr uint32_t kPndrArtSide = 200;
inline constexpr size_t kPndrAlbumArtSize = size_t{kPndrArtSide} * kPndrArtSide * 4;  // 160000
inline constexpr uint16_t kPndrMaxStations = 100;

// Window messages of the Pandora side, as indexes from the first registered id.
enum PndrMessage : uint32_t {
    kPndrConnection = 0,
    kPndrPlayStatus = 1,
    kPndrTrack = 2,
    kPndrTime = 3,
    kPndrStationMsg = 4,
    kPndrMessage5 = 5,
    kPndrTip = 6,
    kPndrStationList = 7,
};

// _PNDR_TRACK_INFO.
struct PndrTrackInfo {
    std::array<uint8_t, 8> kept{};
    uint16_t duration = 0;
    uint16_t elapsed = 0;
    uint8_t rating = 0;
    uint8_t trackFlags = 0;
    uint8_t userFlags = 0;
    uint8_t spare = 0;
    std::array<std::u16string, 3> texts;  // title, artist, album

    static constexpr size_t kDurationAt = 8;
    static constexpr size_t kElapsedAt = 10;
    static constexpr size_t kRatingAt = 12;
    static constexpr size_t kTrackFlagsAt = 13;
    static constexpr size_t kUserFlagsAt = 14;
    static constexpr size_t kSpareAt = 15;
    static constexpr size_t kTextAt = 16;
    static constexpr size_t kTextBytes = 62;
    static_assert(kTextAt + 3 * kTextBytes + 2 == kPndrTrackInfoSize);

    using Bytes = std::array<uint8_t, kPndrTrackInfoSize>;
    Bytes Encode() const;
    static PndrTrackInfo Decode(const uint8_t* bytes);
};

// _PNDR_STATION.
struct PndrStation {
    std::u16string name;
    uint16_t index = 0;
    uint8_t flags = 0;
    std::array<uint8_t, 7> kept{};

    static constexpr size_t kIndexAt = 62;
    static constexpr size_t kFlagsAt = 64;
    static constexpr size_t kKeptAt = 65;
    static_assert(kKeptAt + 7 == kPndrStationSize);

    using Bytes = std::array<uint8_t, kPndrStationSize>;
    void EncodeInto(uint8_t* bytes) const;
    Bytes Encode() const;
    static PndrStation Decode(const uint8_t* bytes);
};

// _WM_PNDR_MESSAGES: the eight message ids.
struct PndrMessages {
    std::array<uint32_t, kPndrMessageCount> ids{};

    using Bytes = std::array<uint8_t, kPndrMessagesSize>;
    Bytes Encode() const;
    static PndrMessages Decode(const uint8_t* bytes);
};
static_assert(kPndrMessagesSize == 32);

}  // namespace platform::docking
