#pragma once
// Text of outside encodings to the system's UTF-16, on the C library's converters (iconv). Each call
// converts a whole buffer strictly: bytes that do not form a text of the encoding give no result.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace platform::os {

class TextConverter {
public:
    // charset: a converter name of the C library ("UTF-8", "GB18030", "CP1252").
    static std::optional<std::u16string> Decode(const char* charset, const uint8_t* bytes, size_t count);
    static std::optional<std::u16string> FromUtf8(const uint8_t* bytes, size_t count);
    static std::optional<std::u16string> FromGb18030(const uint8_t* bytes, size_t count);
    // A Windows code page number (1252, 1251, 936, ...).
    static std::optional<std::u16string> FromCodePage(uint32_t codePage, const uint8_t* bytes, size_t count);
    // Two bytes per character; an odd last byte is not part of the text.
    static std::u16string FromUtf16(const uint8_t* bytes, size_t count, bool bigEndian);
};

}  // namespace platform::os
