#pragma once
// The system's text is UTF-16 (char16_t); what leaves the process (log, console) is UTF-8.
#include <cstddef>
#include <string>
#include <string_view>

namespace platform::os {

std::string ToUtf8(std::u16string_view text);
std::u16string FromUtf8(std::string_view text);  // invalid bytes become U+FFFD

// Zero-terminated helpers in the manner of wcslen, wcscmp and a bounded copy that always terminates.
size_t StrLen(const char16_t* s);
int StrCmp(const char16_t* a, const char16_t* b);
// Copies at most capacity - 1 characters and terminates; returns the characters copied.
size_t StrCopy(char16_t* dst, size_t capacity, std::u16string_view src);
// ASCII case-insensitive comparison (section and key names, path components).
bool EqualsNoCase(std::string_view a, std::string_view b);
bool EqualsNoCase(std::u16string_view a, std::u16string_view b);

}  // namespace platform::os
