/*
 * Splits ini text into lines that keep their own line ends, and looks up or changes keys on those
 * lines. No index is kept: ParseLine classifies the raw text again on each search, so m_lines is
 * the single source of truth and an edit needs no other bookkeeping. Set validates its input
 * first, then reuses FindLine to choose between rewriting and adding. Serialize joins the pieces
 * again, so an unchanged document gives back the bytes it was parsed from.
 */
#include "platform/ini/ini_document.h"

#include "platform/os/utf16.h"

namespace platform::ini {
namespace {

constexpr std::string_view kBom = "\xEF\xBB\xBF";
constexpr std::string_view kBlanks = " \t";

std::string_view Trim(std::string_view s) {
    const auto first = s.find_first_not_of(kBlanks);
    if (first == std::string_view::npos) return {};
    const auto last = s.find_last_not_of(kBlanks);
    return s.substr(first, last - first + 1);
}

enum class Kind { Other, Section, Key };

struct Parsed {
    Kind kind = Kind::Other;
    std::string_view name;   // section or key name
    std::string_view value;  // key lines only
};

// The returned views point into the given text, so they must not outlive it or a change to it. A
// line that fits no rule comes back as Other, which the searches skip. The first '=' splits the
// line: "a = b=c" gives the name "a" and the value "b=c".
Parsed ParseLine(std::string_view text) {
    const std::string_view t = Trim(text);
    if (t.empty() || t.front() == ';' || t.front() == '#') return {};
    if (t.front() == '[') {
        const auto close = t.find(']');
        if (close == std::string_view::npos) return {};
        return {Kind::Section, Trim(t.substr(1, close - 1)), {}};
    }
    const auto eq = t.find('=');
    if (eq == std::string_view::npos) return {};
    const std::string_view key = Trim(t.substr(0, eq));
    if (key.empty()) return {};
    return {Kind::Key, key, Trim(t.substr(eq + 1))};
}

bool HasAny(std::string_view s, std::string_view chars) { return s.find_first_of(chars) != std::string_view::npos; }

// Names with outer blanks are refused because ParseLine trims names, so such a name could not be
// found again after writing.
bool ValidName(std::string_view s, std::string_view forbidden) {
    return !s.empty() && Trim(s).size() == s.size() && !HasAny(s, forbidden);
}

// The explicit length keeps the NUL in the set; built from the literal alone, the view would stop
// before it.
const std::string_view kBreaks("\r\n\0", 3);

}  // namespace

IniDocument IniDocument::Parse(std::string_view bytes) {
    IniDocument doc;
    if (bytes.substr(0, kBom.size()) == kBom) {
        doc.m_bom = true;
        bytes.remove_prefix(kBom.size());
    }
    while (!bytes.empty()) {
        const auto nl = bytes.find('\n');
        Line line;
        // The last line has no line end. Its end stays empty, so Serialize does not add one.
        if (nl == std::string_view::npos) {
            line.text = bytes;
            bytes = {};
        } else {
            std::string_view text = bytes.substr(0, nl);
            if (!text.empty() && text.back() == '\r') {
                text.remove_suffix(1);
                line.end = "\r\n";
            } else {
                line.end = "\n";
            }
            line.text = text;
            bytes.remove_prefix(nl + 1);
        }
        doc.m_lines.push_back(std::move(line));
    }
    return doc;
}

// A section that occurs in several blocks is searched through all of them, so a key missing from
// the first block can still be found in a later one.
long IniDocument::FindLine(std::string_view section, std::string_view key) const {
    bool inSection = false;
    for (size_t i = 0; i < m_lines.size(); ++i) {
        const Parsed p = ParseLine(m_lines[i].text);
        if (p.kind == Kind::Section)
            inSection = os::EqualsNoCase(p.name, section);
        else if (p.kind == Kind::Key && inSection && os::EqualsNoCase(p.name, key))
            return static_cast<long>(i);
    }
    return -1;
}

std::optional<std::string> IniDocument::Find(std::string_view section, std::string_view key) const {
    const long i = FindLine(section, key);
    if (i < 0) return std::nullopt;
    return std::string(ParseLine(m_lines[static_cast<size_t>(i)].text).value);
}

const std::string& IniDocument::LineEnd() const {
    static const std::string kDefault = "\n";
    for (const Line& l : m_lines)
        if (!l.end.empty()) return l.end;
    return kDefault;
}

bool IniDocument::Set(std::string_view section, std::string_view key, std::string_view value) {
    if (!ValidName(section, std::string(kBreaks) + "]")) return false;
    // A key with one of these first characters would be read back as a section or a comment.
    if (!ValidName(key, std::string(kBreaks) + "=") || HasAny(key.substr(0, 1), "[;#")) return false;
    if (HasAny(value, kBreaks)) return false;

    const long found = FindLine(section, key);
    if (found >= 0) {
        Line& line = m_lines[static_cast<size_t>(found)];
        // The name keeps the spelling found in the file, but blanks around the '=' go. Everything
        // behind the '=' counts as value, so a trailing "; note" is replaced too. The assignment
        // is fine although the name is a view into line.text, because the new string is complete
        // before it is stored.
        line.text = std::string(ParseLine(line.text).name) + "=" + std::string(value);
        return true;
    }
    // A copy, since LineEnd can return a reference into m_lines and the insertions below may move
    // or reallocate those strings.
    const std::string end = LineEnd();
    Line added{std::string(key) + "=" + std::string(value), end};

    // The first block of the section: insert behind its last non-blank line.
    long insertAfter = -1;
    bool inSection = false;
    for (size_t i = 0; i < m_lines.size(); ++i) {
        const Parsed p = ParseLine(m_lines[i].text);
        if (p.kind == Kind::Section) {
            if (inSection) break;
            inSection = os::EqualsNoCase(p.name, section);
            // Starting at the header lets an empty section take the key directly below it. With
            // "[A]", "x=1", "", "[B]", a new key for A goes behind index 1, and the blank line
            // stays in front of "[B]".
            if (inSection) insertAfter = static_cast<long>(i);
        } else if (inSection && !Trim(m_lines[i].text).empty()) {
            insertAfter = static_cast<long>(i);
        }
    }
    if (insertAfter < 0) {
        // Without a line end here, the new section header would be glued to the file's last line.
        if (!m_lines.empty() && m_lines.back().end.empty()) m_lines.back().end = end;
        m_lines.push_back({"[" + std::string(section) + "]", end});
        m_lines.push_back(std::move(added));
        return true;
    }
    Line& before = m_lines[static_cast<size_t>(insertAfter)];
    if (before.end.empty()) before.end = end;
    m_lines.insert(m_lines.begin() + insertAfter + 1, std::move(added));
    return true;
}

std::string IniDocument::Serialize() const {
    std::string out;
    if (m_bom) out += kBom;
    for (const Line& l : m_lines) {
        out += l.text;
        out += l.end;
    }
    return out;
}

}  // namespace platform::ini
