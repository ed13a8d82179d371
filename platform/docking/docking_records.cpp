/*
 * Converts the docking library's records to fixed-size little-endian bytes and back. The small
 * text and integer helpers do the byte work, and each Encode and Decode pair applies them at the
 * same offsets, so a layout change has to be made on both sides. No state is kept and no length is
 * checked: the caller must supply pointers to the record's full size.
 */
#include "platform/docking/docking_records.h"

#include <algorithm>

namespace platform::docking {

std::u16string ReadText(const uint8_t* field, size_t chars) {
    std::u16string text;
    for (size_t i = 0; i < chars; ++i) {
        // The shift binds tighter than the or, so bytes 0x34 0x12 give 0x1234.
        const char16_t c = static_cast<char16_t>(field[2 * i] | field[2 * i + 1] << 8);
        if (c == 0) break;
        text.push_back(c);
    }
    return text;
}

// Text of chars units or more fills the field and leaves no terminator; a caller that needs one
// passes one less than the field holds. The loop covers the whole field, so nothing of a reused
// buffer's old content remains behind a shorter text.
void WriteText(uint8_t* field, size_t chars, std::u16string_view text) {
    const size_t n = std::min(chars, text.size());
    for (size_t i = 0; i < chars; ++i) {
        const char16_t c = i < n ? text[i] : u'\0';
        field[2 * i] = static_cast<uint8_t>(c & 0xFF);
        field[2 * i + 1] = static_cast<uint8_t>(c >> 8);
    }
}

uint16_t ReadU16(const uint8_t* p) {
    return static_cast<uint16_t>(p[0] | p[1] << 8);
}

void WriteU16(uint8_t* p, uint16_t v) {
    p[0] = static_cast<uint8_t>(v & 0xFF);
    p[1] = static_cast<uint8_t>(v >> 8);
}

uint32_t ReadU32(const uint8_t* p) {
    // The casts come before the shifts because a byte promotes to signed int, where a top byte of
    // 0x80 or more would reach the sign bit.
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
           static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
}

void WriteU32(uint8_t* p, uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}

SelectedMode::Bytes SelectedMode::Encode() const {
    return {mediaType, controlMode, functionType, rearSeat};
}

SelectedMode SelectedMode::Decode(const uint8_t* bytes) {
    return {bytes[0], bytes[1], bytes[2], bytes[3]};
}

AccInfo::Bytes AccInfo::Encode() const {
    Bytes b{};
    // One character short of the field, so the last one keeps the zero from b{}: names hold up to
    // 64 characters and the identifier 8, always terminated.
    WriteText(b.data(), kNameChars - 1, name);
    WriteText(b.data() + kManufacturerAt, kNameChars - 1, manufacturer);
    WriteText(b.data() + kModelAt, kNameChars - 1, model);
    WriteText(b.data() + kIdentifierAt, kIdentifierChars - 1, identifier);
    WriteU16(b.data() + kValueAt, value);
    std::copy(options.begin(), options.end(), b.begin() + kOptionsAt);
    WriteU32(b.data() + kCapabilitiesAt, capabilities);
    return b;
}

AccInfo AccInfo::Decode(const uint8_t* bytes) {
    AccInfo a;
    // Reads may use the whole field, so a name that fills all 65 characters without a terminator
    // still stops at the next field.
    a.name = ReadText(bytes, kNameChars);
    a.manufacturer = ReadText(bytes + kManufacturerAt, kNameChars);
    a.model = ReadText(bytes + kModelAt, kNameChars);
    a.identifier = ReadText(bytes + kIdentifierAt, kIdentifierChars);
    a.value = ReadU16(bytes + kValueAt);
    std::copy(bytes + kOptionsAt, bytes + kOptionsAt + 6, a.options.begin());
    a.capabilities = ReadU32(bytes + kCapabilitiesAt);
    return a;
}

ItemAttribute::Bytes ItemAttribute::Encode() const {
    Bytes b{};
    b[0] = category;
    b[1] = level;
    // The indexes follow the two single bytes at offsets 2, 4 and 6, which ends exactly at the
    // record's 8 bytes.
    for (size_t i = 0; i < 3; ++i) WriteU16(b.data() + 2 + 2 * i, index[i]);
    return b;
}

ItemAttribute ItemAttribute::Decode(const uint8_t* bytes) {
    ItemAttribute a;
    a.category = bytes[0];
    a.level = bytes[1];
    for (size_t i = 0; i < 3; ++i) a.index[i] = ReadU16(bytes + 2 + 2 * i);
    return a;
}

void IpodTrack::EncodeInto(uint8_t* bytes) const {
    // The three texts cover 3 * 62 = 186 of the 190 bytes; clearing first gives the last four a
    // defined value.
    std::fill(bytes, bytes + kIpodTrackSize, uint8_t{0});
    for (size_t i = 0; i < 3; ++i) WriteText(bytes + kTextAt[i], kPlayerTextChars, texts[i]);
}

IpodTrack IpodTrack::Decode(const uint8_t* bytes) {
    IpodTrack t;
    for (size_t i = 0; i < 3; ++i) t.texts[i] = ReadText(bytes + kTextAt[i], kPlayerTextChars);
    return t;
}

PlayingTrackInfo::Bytes PlayingTrackInfo::Encode() const {
    Bytes b{};
    for (size_t i = 0; i < 4; ++i) WriteText(b.data() + kTextAt[i], kPlayerTextChars, texts[i]);
    WriteU16(b.data() + kElapsedAt, elapsed);
    WriteU16(b.data() + kTotalAt, total);
    WriteU16(b.data() + kIndexAt, index);
    return b;
}

PlayingTrackInfo PlayingTrackInfo::Decode(const uint8_t* bytes) {
    PlayingTrackInfo p;
    for (size_t i = 0; i < 4; ++i) p.texts[i] = ReadText(bytes + kTextAt[i], kPlayerTextChars);
    p.elapsed = ReadU16(bytes + kElapsedAt);
    p.total = ReadU16(bytes + kTotalAt);
    p.index = ReadU16(bytes + kIndexAt);
    return p;
}

}  // namespace platform::docking
