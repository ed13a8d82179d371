#pragma once
// IniDocument: the text of one ini file, parsed into lines so that a change touches only the line it
// concerns and every other byte of the file (comments, blank lines, line ends, order) stays as it was.
//
// Reading rules:
// - "[Name]" starts a section (text behind the first ']' is ignored); "key=value" lines belong to the
//   section above them; lines before the first section, lines starting with ';' or '#' and lines
//   without '=' are ignored.
// - Section and key names compare ASCII-case-insensitively; names and values are trimmed of blanks
//   and tabs. When a section or key occurs twice, the first occurrence wins.
// - Lines end in "\n" or "\r\n"; a leading UTF-8 byte-order mark is skipped (and kept on writing).
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform::ini {

class IniDocument {
public:
    IniDocument() = default;
    // Parses UTF-8 text as read from disk.
    static IniDocument Parse(std::string_view bytes);

    // The value of key in section, or nothing when either is missing.
    std::optional<std::string> Find(std::string_view section, std::string_view key) const;

    // Sets key in section: rewrites the key's line, else adds the line at the end of the section,
    // else appends the section. Refuses (false) names or values that would change the structure of
    // the file: empty names, line breaks or NULs anywhere, ']' in a section name, '=' in a key, a key
    // starting with '[', ';' or '#', and names with blanks at either end.
    bool Set(std::string_view section, std::string_view key, std::string_view value);

    // The bytes to write back.
    std::string Serialize() const;

private:
    struct Line {
        std::string text;  // without its line end
        std::string end;   // "\n", "\r\n" or "" (last line without a line end)
    };
    // Index of the line holding key in section, or -1.
    long FindLine(std::string_view section, std::string_view key) const;
    const std::string& LineEnd() const;

    bool m_bom = false;
    std::vector<Line> m_lines;
};

}  // namespace platform::ini
