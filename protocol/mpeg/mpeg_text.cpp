/*
 * Turns tagged text bytes into a fixed UTF-16 field. DecodeText chooses the conversion from the
 * type byte; type 0 goes to DecodeShiftJis for one module and area pair and to the ANSI code page
 * otherwise. The successful paths end in StoreText, which cuts the text to the field, while a
 * return of 0 leaves the field untouched.
 */
#include "protocol/mpeg/mpeg_text.h"

#include <cstdio>
#include <cstring>

#include "platform/os/device_path.h"
#include "platform/os/text_converter.h"

namespace mpeg_text {

namespace {

using platform::os::TextConverter;

constexpr uint8_t kShiftJisModule = 2;
constexpr uint8_t kShiftJisArea = 4;
constexpr char16_t kByteOrderMark = 0xFEFF;

bool IsSingle(uint8_t b) {
    return (b >= 0x20 && b <= 0x7E) || (b >= 0xA1 && b <= 0xDF);
}
bool IsLead(uint8_t b) {
    return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
}
// The gap at 0x7F matters: Shift-JIS has no trail byte there, so a pair such as 0x81 0x7F is not
// looked up.
bool IsTrail(uint8_t b) {
    return (b >= 0x40 && b <= 0x7E) || (b >= 0x80 && b <= 0xFC);
}

// The search is bounded by length, so a field without a terminator counts in full.
size_t NulLength(const uint8_t* bytes, size_t length) {
    const void* nul = std::memchr(bytes, 0, length);
    return nul ? static_cast<size_t>(static_cast<const uint8_t*>(nul) - bytes) : length;
}

}  // namespace

void StoreText(std::u16string_view text, char16_t* out, size_t capacity) {
    if (out == nullptr || capacity == 0) return;
    size_t n = std::min(text.size(), capacity - 1);
    // Runs only when text was cut: if the last unit kept is a high surrogate, its partner was cut
    // off, so it goes too.
    if (n < text.size() && n > 0 && text[n - 1] >= 0xD800 && text[n - 1] <= 0xDBFF) --n;
    for (size_t i = 0; i < capacity; ++i) out[i] = i < n ? text[i] : u'\0';
}

char16_t LookupShiftJis(uint16_t code) {
    // Opened and closed per character: the table is 128 KiB and is not kept in memory.
    const auto path = platform::os::ResolveDevicePath(std::u16string_view(kShiftJisTablePath));
    if (!path) return 0;
    FILE* file = std::fopen(path->c_str(), "rb");
    if (file == nullptr) return 0;
    uint8_t value[2] = {};
    // Two bytes per code, low byte first: code 0x8140 is read at offset 0x10280, and bytes 42 30
    // give 0x3042.
    const bool ok = std::fseek(file, 2L * code, SEEK_SET) == 0 && std::fread(value, 1, 2, file) == 2;
    std::fclose(file);
    return ok ? static_cast<char16_t>(value[0] | value[1] << 8) : 0;
}

int DecodeShiftJis(const uint8_t* bytes, int length, char16_t* out, int capacity) {
    if (bytes == nullptr || out == nullptr || length <= 0 || capacity <= 0) return 0;
    std::u16string text;
    for (int i = 0; i < length;) {
        const uint8_t b = bytes[i];
        uint16_t code = 0;
        if (IsSingle(b)) {
            code = b;
            i += 1;
        } else if (IsLead(b) && i + 1 < length && IsTrail(bytes[i + 1])) {
            code = static_cast<uint16_t>(b << 8 | bytes[i + 1]);
            i += 2;
        } else {
            i += 2;  // skipped with the byte after it
            continue;
        }
        // Stops while one unit is still free for the terminator: capacity 4 ends the loop at three
        // characters, before another file read.
        if (text.size() + 1 >= static_cast<size_t>(capacity)) break;
        const char16_t c = LookupShiftJis(code);
        if (c == 0) break;  // a missing table ends the text
        text.push_back(c);
    }
    // Characters decoded before a break are kept, and the answer is 1 even if there were none.
    StoreText(text, out, static_cast<size_t>(capacity));
    return 1;
}

int DecodeText(const uint8_t* bytes, int length, char16_t* out, int capacity, uint8_t type,
               const TextContext& context) {
    if (bytes == nullptr || out == nullptr || length <= 0 || capacity <= 0) return 0;
    const size_t n = static_cast<size_t>(length);
    switch (type) {
        case 0: {
            if (context.module == kShiftJisModule && context.area == kShiftJisArea) {
                return DecodeShiftJis(bytes, length, out, capacity);
            }
            auto text = TextConverter::FromCodePage(context.ansiCodePage, bytes, NulLength(bytes, n));
            if (!text) return 0;
            StoreText(*text, out, static_cast<size_t>(capacity));
            return 1;
        }
        case 1:
        case 2: {
            // Takes the whole length: in UTF-16 a Latin letter has a zero byte, so a cut by
            // NulLength would end the text there.
            std::u16string text = TextConverter::FromUtf16(bytes, n, type == 2);
            if (type == 1) std::erase(text, kByteOrderMark);
            StoreText(text, out, static_cast<size_t>(capacity));
            return 1;
        }
        case 3: {
            auto text = TextConverter::FromUtf8(bytes, NulLength(bytes, n));
            if (!text) return 0;
            StoreText(*text, out, static_cast<size_t>(capacity));
            return 1;
        }
        default:
            return 0;
    }
}

}  // namespace mpeg_text
