#pragma once
// The decoder's texts to UTF-16: the four text types of the tagged ID3 layout and the Shift-JIS codes
// looked up in the table file. Every function stores at most capacity - 1 characters and a terminator.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace mpeg_text {

inline constexpr char16_t kShiftJisTablePath[] = u"\\FlashDisk\\TK58\\shiftJIS2unicode.bin";

// What type 0 depends on: the model (Shift-JIS on module 2 in area 4) and the ANSI code page.
struct TextContext {
    uint8_t module = 0;
    uint8_t area = 0;
    uint32_t ansiCodePage = 1252;
};

// 1 when the text was converted, 0 otherwise (nothing stored then).
int DecodeText(const uint8_t* bytes, int length, char16_t* out, int capacity, uint8_t type,
               const TextContext& context);
// Shift-JIS codes, each looked up in the table file; a code the file cannot give ends the text.
int DecodeShiftJis(const uint8_t* bytes, int length, char16_t* out, int capacity);
// Opens the table file, reads the character of one code and closes it; 0 when it cannot be read.
char16_t LookupShiftJis(uint16_t code);
// Copies text into a field of capacity units: at most capacity - 1 and never the first half of a
// surrogate pair alone; the rest of the field is zeroed.
void StoreText(std::u16string_view text, char16_t* out, size_t capacity);

}  // namespace mpeg_text
