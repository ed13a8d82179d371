#pragma once
// The ini library: read and write single keys of an ini file named by a device path
// (u"\\FlashDisk\\TK58\\system.ini", resolved below the device root).
//
// Choices:
// - Files are UTF-8 on disk (a UTF-8 byte-order mark is skipped); the interface is UTF-16.
// - Section and key names are ASCII-case-insensitive; the line rules are those of IniDocument.
// - The file is read on every call; nothing is cached, so a change by anyone is seen at once.
// - A missing file, section or key, or a path that is refused, yields the default.
// - Integers are decimal with an optional sign; leading digits count ("12 ; note" is 12). A value
//   without digits or outside the range of int yields the default.
// - A write changes only the key's line (or adds it) and keeps the rest of the file byte for byte. It
//   creates the file and its folders when missing and is atomic: the new text goes to a temporary
//   file in the same folder, which is flushed and then renamed over the old one, so a reader never
//   sees half a file. Writers in this process are serialised so that two writes never lose either
//   change; names or values with line breaks are refused so that a value cannot add keys.
#include "platform/os/types.h"

namespace platform::ini {

// The unit's own settings file.
inline constexpr char16_t kSystemIni[] = u"\\FlashDisk\\TK58\\system.ini";

// Copies the value (or the default; null reads as empty) into buffer, at most size - 1 characters
// plus a terminator, and returns the characters copied. A size of 0 or a null buffer copies nothing.
uint32_t ReadPrivateString(const char16_t* section, const char16_t* key, const char16_t* defaultValue,
                           char16_t* buffer, uint32_t size, const char16_t* file);
int ReadPrivateInt(const char16_t* section, const char16_t* key, int defaultValue, const char16_t* file);
// Non-zero when the file now holds the value.
BOOL WritePrivateString(const char16_t* section, const char16_t* key, const char16_t* value,
                        const char16_t* file);
BOOL WritePrivateInt(const char16_t* section, const char16_t* key, int value, const char16_t* file);

}  // namespace platform::ini
