#pragma once
// The UTF-16LE text fields of the tag records: a fixed number of characters, zero-filled behind the
// text.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "platform/store/little_endian.h"

namespace platform::tagging {

// Writes at most chars characters of text; the rest of the field is left as it is (zeros).
inline void PutText(uint8_t* at, size_t chars, const std::u16string& text) {
    const size_t n = std::min(chars, text.size());
    for (size_t i = 0; i < n; ++i) store::PutLe16(at + 2 * i, text[i]);
}

// A field's text: up to its first zero, with nothing but zeros behind it.
inline std::optional<std::u16string> GetText(const uint8_t* at, size_t chars) {
    std::u16string text;
    size_t i = 0;
    for (; i < chars; ++i) {
        const char16_t c = store::GetLe16(at + 2 * i);
        if (c == 0) break;
        text.push_back(c);
    }
    for (; i < chars; ++i)
        if (store::GetLe16(at + 2 * i) != 0) return std::nullopt;
    return text;
}

}  // namespace platform::tagging
