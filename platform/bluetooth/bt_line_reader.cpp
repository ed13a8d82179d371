/*
 * Turns the module's byte stream into lines, lines into a word with fields, and a word with fields
 * back into a line. Received bytes go through BtLineReader::Feed, which keeps an unfinished line
 * between calls, and its lines then go to ParseBtLine. In the other direction BtCommand joins the
 * fields and runs them through BtField, so that a field's text cannot add a separator or end the
 * line early. The line end itself is not added here; the sender appends it.
 */
#include "platform/bluetooth/bt_line_reader.h"

namespace platform::bluetooth {

// The result is a reference, so the fallback has to be a static string that outlives the call.
// Callers can ask for an optional field without checking the count first.
const std::string& BtLine::Field(size_t i) const {
    static const std::string kEmpty;
    return i < fields.size() ? fields[i] : kEmpty;
}

BtLine ParseBtLine(std::string_view text) {
    BtLine line;
    // Only the first space separates; later ones belong to the fields, so names may contain
    // spaces. Without a space, substr takes the whole text as the word and the field list stays
    // empty.
    const size_t space = text.find(' ');
    line.word = std::string(text.substr(0, space));
    if (space == std::string_view::npos) return line;
    std::string_view rest = text.substr(space + 1);
    // Empty fields are kept, so positions stay fixed: "W A||B" gives "A", "" and "B", and "W "
    // gives one empty field.
    for (;;) {
        const size_t bar = rest.find('|');
        line.fields.emplace_back(rest.substr(0, bar));
        if (bar == std::string_view::npos) break;
        rest = rest.substr(bar + 1);
    }
    return line;
}

std::string BtField(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        if (c == '|' || c == '\r' || c == '\n') c = ' ';
    return out;
}

std::string BtCommand(std::string_view word, const std::vector<std::string>& fields) {
    std::string out(word);
    for (size_t i = 0; i < fields.size(); ++i) {
        out += i == 0 ? ' ' : '|';
        out += BtField(fields[i]);
    }
    return out;
}

// A line may arrive in pieces over several calls: m_partial and m_dropping carry the state across,
// so one reader must see one stream in order. Empty lines are not reported.
std::vector<std::string> BtLineReader::Feed(const uint8_t* bytes, size_t count) {
    std::vector<std::string> lines;
    if (!bytes) return lines;
    for (size_t i = 0; i < count; ++i) {
        const char c = static_cast<char>(bytes[i]);
        if (c == '\n') {
            if (!m_dropping) {
                if (!m_partial.empty() && m_partial.back() == '\r') m_partial.pop_back();
                if (!m_partial.empty()) lines.push_back(std::move(m_partial));
            }
            // Needed after the move above as well, since a moved-from string has no specified
            // content.
            m_partial.clear();
            m_dropping = false;
            continue;
        }
        if (m_dropping) continue;
        // The check runs before the append, so a line may hold 1024 bytes and the next one that is
        // not LF discards it. A CR before the LF counts too. Dropping lasts until that LF, so the
        // rest of the long line is not taken for a new one.
        if (m_partial.size() >= kMaxLine) {
            m_partial.clear();
            m_dropping = true;
            continue;
        }
        m_partial += c;
    }
    return lines;
}

}  // namespace platform::bluetooth
