/*
 * Converts between registry text and a list of keys with their values, and looks keys and values
 * up in that list. Parse goes line by line: a header selects the current key and ParseValueLine
 * adds values to it. Serialize walks the same list and lets ValueText choose a form that reads
 * back to the same bytes. NormalizePath and SetValue refuse control characters in paths and names,
 * since a line break there would split the entry. Pointers from FindKey and AddKey lead into
 * m_keys and hold only until another key is added.
 */
#include "platform/registry/registry_document.h"

#include <algorithm>
#include <cstdio>

#include "platform/os/utf16.h"

namespace platform::registry {
namespace {

constexpr uint32_t kTypeString = 1;
constexpr uint32_t kTypeDword = 4;

bool IsControl(char16_t c) {
    return c < 0x20 || c == 0x7F;
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Reads a quoted text at the front of line (after the opening quote has been seen at line[0]) and
// answers it, with line moved past the closing quote.
std::optional<std::string> TakeQuoted(std::string_view& line) {
    if (line.empty() || line.front() != '"') return std::nullopt;
    std::string out;
    size_t i = 1;
    for (; i < line.size(); ++i) {
        const char c = line[i];
        if (c == '"') break;
        if (c == '\\') {
            if (i + 1 >= line.size() || (line[i + 1] != '"' && line[i + 1] != '\\')) return std::nullopt;
            out.push_back(line[++i]);
        } else {
            out.push_back(c);
        }
    }
    if (i >= line.size()) return std::nullopt;  // no closing quote
    line.remove_prefix(i + 1);
    return out;
}

std::string Quote(std::u16string_view text) {
    std::string out = "\"";
    // Testing single UTF-8 bytes is enough: the bytes of a multi-byte character are all 0x80 or
    // above and cannot look like a quote or a backslash.
    for (char c : os::ToUtf8(text)) {
        if (c == '"' || c == '\\') out.push_back('\\');
        out.push_back(c);
    }
    out.push_back('"');
    return out;
}

// UTF-8 that FromUtf8 takes without replacing anything.
std::optional<std::u16string> StrictUtf16(std::string_view utf8) {
    std::u16string text = os::FromUtf8(utf8);
    if (os::ToUtf8(text) != utf8) return std::nullopt;
    return text;
}

// Low byte first, then a zero unit as terminator: "12" gives 31 00 32 00 00 00.
std::vector<uint8_t> StringBytes(std::u16string_view text) {
    std::vector<uint8_t> bytes;
    bytes.reserve((text.size() + 1) * 2);
    for (char16_t c : text) {
        bytes.push_back(static_cast<uint8_t>(c & 0xFF));
        bytes.push_back(static_cast<uint8_t>(c >> 8));
    }
    bytes.push_back(0);
    bytes.push_back(0);
    return bytes;
}

// The text of string bytes when the quoted form gives exactly these bytes back.
std::optional<std::u16string> QuotableText(const std::vector<uint8_t>& bytes) {
    if (bytes.size() < 2 || bytes.size() % 2 != 0) return std::nullopt;
    std::u16string text;
    // Stops before the last two bytes, which must be the terminator tested below. 31 00 32 00 00
    // 00 gives "12", while 31 00 alone has no terminator and ends up in the hex form.
    for (size_t i = 0; i + 2 < bytes.size(); i += 2) {
        const char16_t c = static_cast<char16_t>(bytes[i] | (bytes[i + 1] << 8));
        if (IsControl(c)) return std::nullopt;  // also an inner zero
        text.push_back(c);
    }
    if (bytes[bytes.size() - 2] != 0 || bytes.back() != 0) return std::nullopt;
    if (os::FromUtf8(os::ToUtf8(text)) != text) return std::nullopt;  // lone surrogates
    return text;
}

std::optional<std::vector<uint8_t>> ParseHexBytes(std::string_view s) {
    std::vector<uint8_t> out;
    // No bytes at all is a valid value; ValueText writes it as nothing after the colon.
    if (s.empty()) return out;
    while (true) {
        // Also catches a trailing comma: after "01," nothing is left where a pair of digits must
        // follow.
        if (s.size() < 2) return std::nullopt;
        const int hi = HexDigit(s[0]);
        const int lo = HexDigit(s[1]);
        if (hi < 0 || lo < 0) return std::nullopt;
        out.push_back(static_cast<uint8_t>(hi << 4 | lo));
        s.remove_prefix(2);
        if (s.empty()) return out;
        if (s.front() != ',') return std::nullopt;
        s.remove_prefix(1);
    }
}

std::optional<uint32_t> ParseHexNumber(std::string_view s, size_t maxDigits) {
    // The callers allow 8 digits, which just fill 32 bits, so the shifts below lose nothing.
    if (s.empty() || s.size() > maxDigits) return std::nullopt;
    uint32_t v = 0;
    for (char c : s) {
        const int d = HexDigit(c);
        if (d < 0) return std::nullopt;
        v = v << 4 | static_cast<uint32_t>(d);
    }
    return v;
}

// Each part is cut off the front of line, and what remains decides the form. For
// "Flags"=dword:0000002a the name is taken, then the equals sign, then eight digits giving 42,
// stored as 2a 00 00 00. A repeated name is still parsed in full before it is dropped, so a
// malformed repeat is refused too.
bool ParseValueLine(std::string_view line, RegistryKey& key) {
    const auto name = TakeQuoted(line);
    if (!name || line.empty() || line.front() != '=') return false;
    line.remove_prefix(1);
    const auto name16 = StrictUtf16(*name);
    if (!name16) return false;
    uint32_t type = 0;
    std::vector<uint8_t> data;
    if (!line.empty() && line.front() == '"') {
        const auto text = TakeQuoted(line);
        if (!text || !line.empty()) return false;
        const auto text16 = StrictUtf16(*text);
        if (!text16) return false;
        type = kTypeString;
        data = StringBytes(*text16);
    } else if (line.starts_with("dword:")) {
        const auto v = ParseHexNumber(line.substr(6), 8);
        if (!v) return false;
        type = kTypeDword;
        data = {static_cast<uint8_t>(*v), static_cast<uint8_t>(*v >> 8), static_cast<uint8_t>(*v >> 16),
                static_cast<uint8_t>(*v >> 24)};
    } else if (line.starts_with("hex(")) {
        line.remove_prefix(4);
        const size_t close = line.find("):");
        if (close == std::string_view::npos) return false;
        const auto t = ParseHexNumber(line.substr(0, close), 8);
        const auto bytes = ParseHexBytes(line.substr(close + 2));
        if (!t || !bytes) return false;
        type = *t;
        data = *bytes;
    } else {
        return false;
    }
    // The first of two equal names wins.
    if (RegistryDocument::FindValue(key, *name16)) return true;
    return RegistryDocument::SetValue(key, *name16, type, std::move(data));
}

// The short forms are used only when they restore both type and bytes. A type 4 value of the two
// bytes 2a 00 becomes hex(4):2a,00, because the dword form reads back as four bytes.
std::string ValueText(const RegistryValue& v) {
    char buf[32];
    if (v.type == kTypeString) {
        if (const auto text = QuotableText(v.data)) return Quote(*text);
    }
    if (v.type == kTypeDword && v.data.size() == 4) {
        // The top byte is widened before its shift, since 0x80 << 24 does not fit in a signed
        // 32-bit int.
        const uint32_t d =
            v.data[0] | v.data[1] << 8 | v.data[2] << 16 | static_cast<uint32_t>(v.data[3]) << 24;
        std::snprintf(buf, sizeof buf, "dword:%08x", d);
        return buf;
    }
    std::snprintf(buf, sizeof buf, "hex(%x):", v.type);
    std::string out = buf;
    for (size_t i = 0; i < v.data.size(); ++i) {
        std::snprintf(buf, sizeof buf, i == 0 ? "%02x" : ",%02x", v.data[i]);
        out += buf;
    }
    return out;
}

}  // namespace

std::u16string RegistryDocument::NormalizePath(std::u16string_view path) {
    while (!path.empty() && path.front() == u'\\') path.remove_prefix(1);
    while (!path.empty() && path.back() == u'\\') path.remove_suffix(1);
    if (path.empty() || path.find(u"\\\\") != std::u16string_view::npos) return {};
    for (char16_t c : path) {
        // Both would upset the header line: a line break ends it early and ']' is its closing
        // mark.
        if (IsControl(c) || c == u']') return {};
    }
    return std::u16string(path);
}

std::optional<RegistryDocument> RegistryDocument::Parse(std::string_view text) {
    if (text.size() > kMaxTextBytes) return std::nullopt;
    RegistryDocument doc;
    RegistryKey* current = nullptr;
    RegistryKey ignored;  // the values of a key given twice (the first wins)
    while (!text.empty()) {
        const size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (line.empty() || line.front() == ';') continue;
        if (line.front() == '[') {
            // This also refuses a lone "[", so the line has at least two characters when the
            // brackets are cut off below.
            if (line.back() != ']') return std::nullopt;
            const auto path16 = StrictUtf16(line.substr(1, line.size() - 2));
            if (!path16) return std::nullopt;
            const std::u16string path = NormalizePath(*path16);
            if (path.empty()) return std::nullopt;
            if (doc.FindKey(path)) {
                // The values of the repeated key are still parsed, so a malformed line among them
                // is refused as well.
                ignored = RegistryKey{};
                current = &ignored;
            } else {
                current = doc.AddKey(path);
            }
            continue;
        }
        // A value line before the first header has no key to go to and is refused.
        if (!current || !ParseValueLine(line, *current)) return std::nullopt;
    }
    return doc;
}

// Keys and values come out in the order they were added. Comment lines are not part of the
// document, so rewriting a file drops them.
std::string RegistryDocument::Serialize() const {
    std::string out;
    for (const RegistryKey& key : m_keys) {
        if (!out.empty()) out += "\n";
        out += "[" + os::ToUtf8(key.path) + "]\n";
        for (const RegistryValue& v : key.values) out += Quote(v.name) + "=" + ValueText(v) + "\n";
    }
    return out;
}

RegistryKey* RegistryDocument::FindKey(std::u16string_view path) {
    const std::u16string wanted = NormalizePath(path);
    if (wanted.empty()) return nullptr;
    for (RegistryKey& key : m_keys) {
        if (os::EqualsNoCase(key.path, wanted)) return &key;
    }
    return nullptr;
}

const RegistryKey* RegistryDocument::FindKey(std::u16string_view path) const {
    return const_cast<RegistryDocument*>(this)->FindKey(path);
}

bool RegistryDocument::HasKey(std::u16string_view path) const {
    const std::u16string wanted = NormalizePath(path);
    if (wanted.empty()) return false;
    for (const RegistryKey& key : m_keys) {
        if (key.path.size() < wanted.size()) continue;
        if (key.path.size() > wanted.size() && key.path[wanted.size()] != u'\\') continue;
        if (os::EqualsNoCase(std::u16string_view(key.path).substr(0, wanted.size()), wanted)) return true;
    }
    return false;
}

RegistryKey* RegistryDocument::AddKey(std::u16string_view path) {
    // Looking first keeps m_keys free of paths that differ only in ASCII case.
    if (RegistryKey* key = FindKey(path)) return key;
    std::u16string normal = NormalizePath(path);
    if (normal.empty()) return nullptr;
    m_keys.push_back(RegistryKey{std::move(normal), {}});
    return &m_keys.back();
}

const RegistryValue* RegistryDocument::FindValue(const RegistryKey& key, std::u16string_view name) {
    for (const RegistryValue& v : key.values) {
        if (os::EqualsNoCase(v.name, name)) return &v;
    }
    return nullptr;
}

bool RegistryDocument::SetValue(RegistryKey& key, std::u16string_view name, uint32_t type,
                                std::vector<uint8_t> data) {
    if (std::any_of(name.begin(), name.end(), IsControl)) return false;
    if (os::FromUtf8(os::ToUtf8(name)) != name) return false;  // a lone surrogate cannot be written
    for (RegistryValue& v : key.values) {
        if (os::EqualsNoCase(v.name, name)) {
            // The stored name keeps its first spelling and its place; only type and data change.
            v.type = type;
            v.data = std::move(data);
            return true;
        }
    }
    key.values.push_back(RegistryValue{std::u16string(name), type, std::move(data)});
    return true;
}

}  // namespace platform::registry
