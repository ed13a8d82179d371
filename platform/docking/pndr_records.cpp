/*
 * Converts the Pandora records between typed form and fixed byte layouts, field by field at the
 * header's offsets, so neither struct padding nor host byte order reaches the other side. The
 * decoders take a bare pointer, and the caller must supply a full record.
 */
#include "platform/docking/pndr_records.h"

#include "platform/docking/docking_records.h"

namespace platform::docking {

// The texts end at 16 + 3 * 62 = 202, so the last two of the 204 bytes stay zero from the
// initializer.
PndrTrackInfo::Bytes PndrTrackInfo::Encode() const {
    Bytes b{};
    for (size_t i = 0; i < kept.size(); ++i) b[i] = kept[i];
    WriteU16(&b[kDurationAt], duration);
    WriteU16(&b[kElapsedAt], elapsed);
    b[kRatingAt] = rating;
    b[kTrackFlagsAt] = trackFlags;
    b[kUserFlagsAt] = userFlags;
    b[kSpareAt] = spare;
    for (size_t k = 0; k < 3; ++k) WriteText(&b[kTextAt + k * kTextBytes], kPlayerTextChars, texts[k]);
    return b;
}

// Bytes 202 and 203 are not read, so encoding the result again writes them as zero.
PndrTrackInfo PndrTrackInfo::Decode(const uint8_t* bytes) {
    PndrTrackInfo t;
    for (size_t i = 0; i < t.kept.size(); ++i) t.kept[i] = bytes[i];
    t.duration = ReadU16(bytes + kDurationAt);
    t.elapsed = ReadU16(bytes + kElapsedAt);
    t.rating = bytes[kRatingAt];
    t.trackFlags = bytes[kTrackFlagsAt];
    t.userFlags = bytes[kUserFlagsAt];
    t.spare = bytes[kSpareAt];
    for (size_t k = 0; k < 3; ++k) t.texts[k] = ReadText(bytes + kTextAt + k * kTextBytes, kPlayerTextChars);
    return t;
}

// Writes in place, which lets a caller fill consecutive 72-byte slots of one buffer.
void PndrStation::EncodeInto(uint8_t* b) const {
    WriteText(b, kPlayerTextChars, name);
    WriteU16(b + kIndexAt, index);
    b[kFlagsAt] = flags;
    for (size_t i = 0; i < kept.size(); ++i) b[kKeptAt + i] = kept[i];
}

PndrStation::Bytes PndrStation::Encode() const {
    Bytes b{};
    EncodeInto(b.data());
    return b;
}

PndrStation PndrStation::Decode(const uint8_t* bytes) {
    PndrStation s;
    s.name = ReadText(bytes, kPlayerTextChars);
    s.index = ReadU16(bytes + kIndexAt);
    s.flags = bytes[kFlagsAt];
    for (size_t i = 0; i < s.kept.size(); ++i) s.kept[i] = bytes[kKeptAt + i];
    return s;
}

PndrMessages::Bytes PndrMessages::Encode() const {
    Bytes b{};
    for (size_t i = 0; i < kPndrMessageCount; ++i) WriteU32(&b[i * 4], ids[i]);
    return b;
}

PndrMessages PndrMessages::Decode(const uint8_t* bytes) {
    PndrMessages m;
    for (size_t i = 0; i < kPndrMessageCount; ++i) m.ids[i] = ReadU32(bytes + i * 4);
    return m;
}

}  // namespace platform::docking
