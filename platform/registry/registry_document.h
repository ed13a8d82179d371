#pragma once
// RegistryDocument: the text form of the local-machine registry as it is kept on disk.
//
//     [HARDWARE\DEVICEMAP\TOUCH]
//     "CalibrationData"="1234,5678"        a string value (REG_SZ), stored with its terminator
//     "Flags"=dword:0000002a               a 32-bit value (REG_DWORD)
//     "Raw"=hex(3):01,02,ff                any type, the bytes as they are
//
// UTF-8 text, one entry per line ("\n" or "\r\n"); blank lines and lines starting with ';' are
// ignored. Inside quotes '\' escapes '"' and '\'. Key paths and value names compare
// ASCII-case-insensitively; the first of two equal keys or names wins. A line that is none of these
// forms makes the whole text unreadable, so that a damaged file is never half-taken and rewritten.
// Values keep their bytes exactly (odd counts, no terminator): the writer falls back to the hex form
// whenever the short forms could not give the bytes back.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform::registry {

struct RegistryValue {
    std::u16string name;
    uint32_t type = 0;
    std::vector<uint8_t> data;
};

struct RegistryKey {
    std::u16string path;  // below the root, components separated by '\', no leading or trailing '\'
    std::vector<RegistryValue> values;
};

class RegistryDocument {
public:
    // The largest text taken; a bigger file is refused as damaged.
    static constexpr size_t kMaxTextBytes = 1u << 20;

    // Nothing when the text is not a registry text.
    static std::optional<RegistryDocument> Parse(std::string_view text);
    std::string Serialize() const;

    RegistryKey* FindKey(std::u16string_view path);
    const RegistryKey* FindKey(std::u16string_view path) const;
    // Whether the key exists: stored, or the parent of a stored key.
    bool HasKey(std::u16string_view path) const;
    // The key, created (empty) when missing; null for a path that cannot be a key (empty, empty
    // components, a ']' or a control character).
    RegistryKey* AddKey(std::u16string_view path);

    static const RegistryValue* FindValue(const RegistryKey& key, std::u16string_view name);
    // Sets (or adds) a value; false for a name that cannot be stored (a control character).
    static bool SetValue(RegistryKey& key, std::u16string_view name, uint32_t type,
                         std::vector<uint8_t> data);

    const std::vector<RegistryKey>& Keys() const { return m_keys; }

    // A key path as stored: separators trimmed from both ends; empty when it is not a valid path.
    static std::u16string NormalizePath(std::u16string_view path);

private:
    std::vector<RegistryKey> m_keys;
};

}  // namespace platform::registry
