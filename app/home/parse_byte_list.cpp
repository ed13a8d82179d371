/*
 * Walks the text once and converts a piece on the spot when a comma or the end of the text closes
 * it, so no copy or terminator is needed.
 */
#include "app/home/parse_byte_list.h"

#include <algorithm>

namespace {

bool IsSpace(char16_t c) {
    return c == u' ' || (c >= u'\t' && c <= u'\r');
}
bool IsDigit(char16_t c) {
    return c >= u'0' && c <= u'9';
}

// One piece as atoi reads it. The value saturates instead of overflowing; only its low byte is kept.
uint8_t PieceValue(const char16_t* begin, const char16_t* end) {
    const char16_t* p = begin;
    while (p < end && IsSpace(*p)) ++p;
    bool negative = false;
    if (p < end && (*p == u'+' || *p == u'-')) negative = *p++ == u'-';
    int64_t value = 0;
    // Clamping at each digit keeps value * 10 far inside int64_t however long the piece is; "300"
    // ends as 44 and "-1" as 255.
    for (; p < end && IsDigit(*p); ++p) value = std::min<int64_t>(value * 10 + (*p - u'0'), INT32_MAX);
    const auto number = static_cast<int32_t>(negative ? -value : value);
    return static_cast<uint8_t>(number);
}

}  // namespace

BOOL ParseByteList(uint8_t* out, uint32_t capacity, uint32_t* count, const char16_t* text, uint32_t length) {
    if (count) *count = 0;
    if (length == 0 || !text) return 0;
    if (!out) capacity = 0;
    const uint32_t n = std::min(length, kParseByteListMaxText);
    uint32_t stored = 0;
    const char16_t* piece = text;
    // i reaches n itself so that the end of the text closes the last piece: "5," stores 5 and 0.
    for (uint32_t i = 0; i <= n && stored < capacity; ++i) {
        if (i < n && text[i] != u',') continue;
        out[stored] = PieceValue(piece, text + i);
        ++stored;
        piece = text + i + 1;
    }
    if (count) *count = stored;
    return 1;
}
