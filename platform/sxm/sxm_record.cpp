/*
 * Turns four kinds of satellite-radio state into checksummed byte records and back, with one
 * encoder and decoder per area. Each encoder fills a zeroed buffer from Record at fixed payload
 * offsets and hands it to Seal, which has to come last because it sums the finished payload. Each
 * decoder first asks Payload to check header and sum, then checks field values and gives up with
 * nothing at the first that does not fit. No state is kept between calls; range checks sit in the
 * decoders, while the encoders only cut lists and texts to their room.
 */
#include "platform/sxm/sxm_record.h"

#include <algorithm>

#include "platform/store/little_endian.h"
#include "platform/sxm/sxm_channels.h"

namespace platform::sxm {
namespace {

using store::GetLe16;
using store::GetLe32;
using store::PutLe16;
using store::PutLe32;

// The area number is stored in byte 2, so a record read from the wrong area is refused even when
// its sum matches.
constexpr uint8_t kAreaGeneral = 0, kAreaPresets = 1, kAreaSongAlerts = 2, kAreaLocks = 3;
constexpr size_t kGamesAt = 33;
// With 32 game alerts of 3 bytes each this is 33 + 96 = 129, so the cities start at 130 and end at
// 130 + 32 = 162, the payload size asserted below.
constexpr size_t kCityCountAt = kGamesAt + 3 * kSxmGameAlertsMax;
constexpr size_t kCitiesAt = kCityCountAt + 1;
static_assert(kCitiesAt + 2 * kSxmTwAlertsMax == kSxmLocksSize);

uint32_t Sum(const uint8_t* bytes, size_t count) {
    uint32_t sum = 0;
    for (size_t i = 0; i < count; ++i) sum += bytes[i];
    return sum;
}

// The zero fill matters: unused entries, text tails and spare bytes are left unwritten by the
// encoders, and the decoders check many of them for zero.
std::vector<uint8_t> Record(uint8_t area, size_t payload) {
    std::vector<uint8_t> bytes(kSxmRecordHeaderSize + payload, 0);
    bytes[0] = 'S';
    bytes[1] = 'X';
    bytes[2] = area;
    bytes[3] = kSxmRecordVersion;
    PutLe32(&bytes[4], static_cast<uint32_t>(payload));
    return bytes;
}
std::vector<uint8_t> Seal(std::vector<uint8_t> bytes) {
    // Only the payload is summed, so the sum can be written into the header without changing
    // itself.
    PutLe32(&bytes[8], Sum(bytes.data() + kSxmRecordHeaderSize, bytes.size() - kSxmRecordHeaderSize));
    return bytes;
}

// The payload of a valid header and sum, or null.
const uint8_t* Payload(const uint8_t* bytes, size_t count, uint8_t area, size_t payload) {
    // More bytes than the record are accepted, since the area behind it is filled up with zeros.
    // This check precedes every read of the buffer.
    if (!bytes || count < kSxmRecordHeaderSize + payload) return nullptr;
    if (bytes[0] != 'S' || bytes[1] != 'X' || bytes[2] != area || bytes[3] != kSxmRecordVersion)
        return nullptr;
    // The sum leaves out the header, so the stored length is compared on its own.
    if (GetLe32(bytes + 4) != payload) return nullptr;
    if (GetLe32(bytes + 8) != Sum(bytes + kSxmRecordHeaderSize, payload)) return nullptr;
    return bytes + kSxmRecordHeaderSize;
}

// Tells whether a stored flag is 0 or 1; it does not give the flag's value.
bool Bool(uint8_t b) {
    return b <= 1;
}

}  // namespace

std::vector<uint8_t> EncodeSxmGeneral(const SxmGeneral& g) {
    std::vector<uint8_t> bytes = Record(kAreaGeneral, kSxmGeneralSize);
    uint8_t* p = bytes.data() + kSxmRecordHeaderSize;
    PutLe16(p, g.channel);
    p[2] = g.band;
    p[3] = g.searchMode;
    std::copy(g.preset.begin(), g.preset.end(), p + 4);
    // The code travels as its 32-bit pattern: -1 is stored as FF FF FF FF and the cast in the
    // decoder brings -1 back.
    PutLe32(p + 7, static_cast<uint32_t>(g.lockCode));
    p[11] = g.matureLock ? 1 : 0;
    return Seal(std::move(bytes));
}

std::optional<SxmGeneral> DecodeSxmGeneral(const uint8_t* bytes, size_t count) {
    const uint8_t* p = Payload(bytes, count, kAreaGeneral, kSxmGeneralSize);
    if (!p) return std::nullopt;
    SxmGeneral g;
    g.channel = GetLe16(p);
    g.band = p[2];
    g.searchMode = p[3];
    std::copy(p + 4, p + 7, g.preset.begin());
    g.lockCode = static_cast<int>(GetLe32(p + 7));
    // An index equal to kSxmChannelCount is treated as an id that is not in the channel list.
    if (SxmChannelIndex(g.channel) == kSxmChannelCount || g.band >= kSxmBands ||
        g.searchMode >= kSxmSearchModes)
        return std::nullopt;
    // Each band's preset must be 0-17 or the 0xFF that stands for none.
    for (uint8_t preset : g.preset)
        if (preset >= kSxmPresets && preset != kSxmNoPreset) return std::nullopt;
    // Codes run from -1 (none) to 9999. Bytes 12 and 13 are spare and must still hold the zeros
    // Record put there.
    if (g.lockCode < kSxmNoCode || g.lockCode > 9999 || !Bool(p[11]) || p[12] != 0 || p[13] != 0)
        return std::nullopt;
    g.matureLock = p[11] == 1;
    return g;
}

std::vector<uint8_t> EncodeSxmPresets(const SxmPresets& presets) {
    std::vector<uint8_t> bytes = Record(kAreaPresets, kSxmPresetsSize);
    uint8_t* p = bytes.data() + kSxmRecordHeaderSize;
    // Presets lie band after band: band 1, preset 2 is number 1 * 18 + 2 = 20 and so sits at byte
    // 40. The decoder uses the same formula.
    for (size_t b = 0; b < kSxmBands; ++b)
        for (size_t i = 0; i < kSxmPresets; ++i) PutLe16(p + 2 * (b * kSxmPresets + i), presets[b][i]);
    return Seal(std::move(bytes));
}

std::optional<SxmPresets> DecodeSxmPresets(const uint8_t* bytes, size_t count) {
    const uint8_t* p = Payload(bytes, count, kAreaPresets, kSxmPresetsSize);
    if (!p) return std::nullopt;
    SxmPresets presets{};
    for (size_t b = 0; b < kSxmBands; ++b)
        for (size_t i = 0; i < kSxmPresets; ++i) {
            const uint16_t id = GetLe16(p + 2 * (b * kSxmPresets + i));
            // Zero is an empty preset and skips the channel lookup; one unknown id refuses the
            // whole table.
            if (id != 0 && SxmChannelIndex(id) == kSxmChannelCount) return std::nullopt;
            presets[b][i] = id;
        }
    return presets;
}

std::vector<uint8_t> EncodeSxmSongAlerts(const std::vector<SxmSongAlert>& alerts) {
    std::vector<uint8_t> bytes = Record(kAreaSongAlerts, kSxmSongAlertsSize);
    uint8_t* p = bytes.data() + kSxmRecordHeaderSize;
    // Alerts beyond the 30th are dropped; the payload keeps its full size however few there are.
    const size_t n = std::min(alerts.size(), kSxmSongAlertsMax);
    for (size_t i = 0; i < n; ++i) {
        uint8_t* at = p + i * kSxmSongAlertSize;
        at[0] = static_cast<uint8_t>(alerts[i].kind + 1);  // 0 marks an empty entry
        at[1] = alerts[i].on ? 1 : 0;
        // A text of exactly 48 characters fills its field and has no zero behind it, so the reader
        // must stop at the field's end too.
        const size_t chars = std::min(alerts[i].text.size(), kSxmAlertTextChars);
        for (size_t c = 0; c < chars; ++c) PutLe16(at + 2 + 2 * c, alerts[i].text[c]);
    }
    return Seal(std::move(bytes));
}

std::optional<std::vector<SxmSongAlert>> DecodeSxmSongAlerts(const uint8_t* bytes, size_t count) {
    const uint8_t* p = Payload(bytes, count, kAreaSongAlerts, kSxmSongAlertsSize);
    if (!p) return std::nullopt;
    std::vector<SxmSongAlert> alerts;
    bool ended = false;  // entries are packed: nothing but empty ones after the first empty one
    for (size_t i = 0; i < kSxmSongAlertsMax; ++i) {
        const uint8_t* at = p + i * kSxmSongAlertSize;
        if (at[0] == 0) {
            // An empty entry has to be zero in all its 98 bytes, not just in its kind.
            if (std::any_of(at, at + kSxmSongAlertSize, [](uint8_t b) { return b != 0; }))
                return std::nullopt;
            ended = true;
            continue;
        }
        // Stored kinds are 1 and 2, giving 0 and 1 after the subtraction below. A used entry after
        // an empty one refuses the record.
        if (ended || at[0] > 2 || !Bool(at[1])) return std::nullopt;
        SxmSongAlert a;
        a.kind = static_cast<uint8_t>(at[0] - 1);
        a.on = at[1] == 1;
        size_t c = 0;
        for (; c < kSxmAlertTextChars && GetLe16(at + 2 + 2 * c) != 0; ++c)
            a.text.push_back(GetLe16(at + 2 + 2 * c));
        // Goes on from where the text stopped, so characters behind the first zero refuse the
        // record.
        for (; c < kSxmAlertTextChars; ++c)
            if (GetLe16(at + 2 + 2 * c) != 0) return std::nullopt;
        alerts.push_back(std::move(a));
    }
    return alerts;
}

std::vector<uint8_t> EncodeSxmLocks(const SxmLocks& locks) {
    std::vector<uint8_t> bytes = Record(kAreaLocks, kSxmLocksSize);
    uint8_t* p = bytes.data() + kSxmRecordHeaderSize;
    std::copy(locks.locked.begin(), locks.locked.end(), p);
    // The count written is the capped one, so it matches the entries that follow.
    const size_t games = std::min(locks.games.size(), kSxmGameAlertsMax);
    p[32] = static_cast<uint8_t>(games);
    for (size_t i = 0; i < games; ++i) {
        // League and team take 3 bytes without alignment: game 1 has its league at 36 and its team
        // at 37-38.
        p[kGamesAt + 3 * i] = locks.games[i].league;
        PutLe16(p + kGamesAt + 3 * i + 1, locks.games[i].team);
    }
    const size_t cities = std::min(locks.cities.size(), kSxmTwAlertsMax);
    p[kCityCountAt] = static_cast<uint8_t>(cities);
    for (size_t i = 0; i < cities; ++i) PutLe16(p + kCitiesAt + 2 * i, locks.cities[i]);
    return Seal(std::move(bytes));
}

std::optional<SxmLocks> DecodeSxmLocks(const uint8_t* bytes, size_t count) {
    const uint8_t* p = Payload(bytes, count, kAreaLocks, kSxmLocksSize);
    if (!p) return std::nullopt;
    SxmLocks locks;
    std::copy(p, p + 32, locks.locked.begin());
    // Both counts steer the loops below, so they are checked first; a 33rd game would be read from
    // the city count and the cities.
    if (p[32] > kSxmGameAlertsMax || p[kCityCountAt] > kSxmTwAlertsMax) return std::nullopt;
    for (size_t i = 0; i < p[32]; ++i) {
        SxmGameAlert g{p[kGamesAt + 3 * i], GetLe16(p + kGamesAt + 3 * i + 1)};
        if (g.league >= kSxmLeagues) return std::nullopt;
        locks.games.push_back(g);
    }
    for (size_t i = 0; i < p[kCityCountAt]; ++i) {
        const uint16_t city = GetLe16(p + kCitiesAt + 2 * i);
        if (city >= kSxmTwCities) return std::nullopt;
        locks.cities.push_back(city);
    }
    return locks;
}

}  // namespace platform::sxm
