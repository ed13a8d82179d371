#pragma once
// The records that cross the docking library's boundary. Each has a typed form for code and a byte
// form of fixed size, little-endian, written and read byte by byte. Player texts are UTF-16 fields of
// 31 characters that the player may fill to the last one without a terminator, so a read takes at most
// 31 characters.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace platform::docking {

inline constexpr size_t kSelectedModeSize = 4;
inline constexpr size_t kAccInfoSize = 420;
inline constexpr size_t kItemAttributeSize = 8;
inline constexpr size_t kIpodTrackSize = 190;
inline constexpr size_t kPlayingTrackInfoSize = 254;
inline constexpr size_t kPlayerTextChars = 31;
inline constexpr size_t kPlayerTextBytes = kPlayerTextChars * 2;
inline constexpr size_t kAlbumArtBufferSize = 409600;
inline constexpr size_t kResumeBytes = 6;
inline constexpr uint16_t kNoIndex = 0xFFFF;

// Reads a text field of chars characters: up to the first 0, at most chars.
std::u16string ReadText(const uint8_t* field, size_t chars);
// Writes text into a field of chars characters, cut to fit; the rest is zero.
void WriteText(uint8_t* field, size_t chars, std::u16string_view text);
uint16_t ReadU16(const uint8_t* p);
void WriteU16(uint8_t* p, uint16_t v);
uint32_t ReadU32(const uint8_t* p);
void WriteU32(uint8_t* p, uint32_t v);

// _SELECTED_MODE.
struct SelectedMode {
    uint8_t mediaType = 0;     // 0 music, 1 video
    uint8_t controlMode = 0;   // 0 head-unit, 1 the player's own, 2 restore, 3 release
    uint8_t functionType = 0;  // 0 iPod, 1 Pandora
    uint8_t rearSeat = 0;

    using Bytes = std::array<uint8_t, kSelectedModeSize>;
    Bytes Encode() const;
    static SelectedMode Decode(const uint8_t* bytes);
    bool operator==(const SelectedMode&) const = default;
};

// _ACC_INFO: how the head unit names itself to the player.
struct AccInfo {
    std::u16string name;          // 65 characters
    std::u16string manufacturer;  // 65 characters
    std::u16string model;         // 65 characters
    std::u16string identifier;    // 8 hex digits
    uint16_t value = 0;
    std::array<uint8_t, 6> options{};
    uint32_t capabilities = 0;

    static constexpr size_t kNameChars = 65;
    static constexpr size_t kIdentifierChars = 9;
    static constexpr size_t kManufacturerAt = 130;
    static constexpr size_t kModelAt = 260;
    static constexpr size_t kIdentifierAt = 390;
    static constexpr size_t kValueAt = 408;
    static constexpr size_t kOptionsAt = 410;
    static constexpr size_t kCapabilitiesAt = 416;
    static_assert(kIdentifierAt + kIdentifierChars * 2 == kValueAt);
    static_assert(kCapabilitiesAt + 4 == kAccInfoSize);

    using Bytes = std::array<uint8_t, kAccInfoSize>;
    Bytes Encode() const;
    static AccInfo Decode(const uint8_t* bytes);
};

// _ITEM_ATTRIBUTE: a list address.
struct ItemAttribute {
    uint8_t category = 0;  // 0 to 7 database, 8 video, 9 playback
    uint8_t level = 0;     // 0 to 3
    std::array<uint16_t, 3> index{kNoIndex, kNoIndex, kNoIndex};

    using Bytes = std::array<uint8_t, kItemAttributeSize>;
    Bytes Encode() const;
    static ItemAttribute Decode(const uint8_t* bytes);
    bool operator==(const ItemAttribute&) const = default;
};

// _IPOD_TRACK: one list item, three texts (the second stored last).
struct IpodTrack {
    std::array<std::u16string, 3> texts;

    static constexpr std::array<size_t, 3> kTextAt = {0, 124, 62};
    static_assert(2 * kPlayerTextBytes + kPlayerTextBytes + 4 == kIpodTrackSize);

    using Bytes = std::array<uint8_t, kIpodTrackSize>;
    void EncodeInto(uint8_t* bytes) const;
    static IpodTrack Decode(const uint8_t* bytes);
};

// _PLAYING_TRACK_INFO: the now-playing texts by kind (0 title, 1 artist, 2 album, 3 genre), times
// and the track index.
struct PlayingTrackInfo {
    std::array<std::u16string, 4> texts;
    uint16_t elapsed = 0;
    uint16_t total = 0;
    uint16_t index = kNoIndex;

    // Kind 0 first, then kind 2, kind 1, kind 3.
    static constexpr std::array<size_t, 4> kTextAt = {0, 124, 62, 186};
    static constexpr size_t kElapsedAt = 248;
    static constexpr size_t kTotalAt = 250;
    static constexpr size_t kIndexAt = 252;
    static_assert(kIndexAt + 2 == kPlayingTrackInfoSize);

    using Bytes = std::array<uint8_t, kPlayingTrackInfoSize>;
    Bytes Encode() const;
    static PlayingTrackInfo Decode(const uint8_t* bytes);
};

// _IPOD_CALLBACK_FUNCTION_STRUCT: what the library calls back on its own threads. The first four
// slots are unused.
struct IpodCallbackFunctions {
    void* unused[4] = {};
    uint8_t (*readStatus)() = nullptr;
    bool (*storeResume)(const uint8_t* bytes) = nullptr;  // 6 bytes
    bool (*fetchResume)(uint8_t* bytes) = nullptr;        // 6 bytes
    void (*clearResume)() = nullptr;
};
static_assert(sizeof(IpodCallbackFunctions) == 8 * sizeof(void*));

// Window messages of the library, as indexes from the first registered id.
enum DockingMessage : uint32_t {
    kDockReady = 0,
    kDockSwitchFinished = 1,
    kDockDeviceNotice = 2,
    kDockArtwork = 3,
    kDockAlphabet = 4,
    kDockReserved = 5,
    kDockNotReady = 6,
    kDockTagging = 7,
    kDockMessageCount = 8,
};

}  // namespace platform::docking
