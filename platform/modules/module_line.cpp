/*
 * Bytes from a port pass through ModuleLineReader, which cuts them into lines for its sink;
 * ParseModuleLine then splits a line into a verb and words, and Number and Switch read single
 * words as values. The reader limits only length, while the parser enforces the grammar.
 * ModuleLineText builds lines for the other direction.
 */
#include "platform/modules/module_line.h"

namespace platform::modules {
namespace {

bool IsVerbChar(char c) {
    return c >= 'a' && c <= 'z';
}

bool IsWordChar(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '_' || c == '.';
}

}  // namespace

std::optional<uint32_t> ModuleLine::Number(size_t index, uint32_t max) const {
    if (index >= count) return std::nullopt;
    const std::string& word = words[index];
    uint64_t value = 0;
    // With max 100, "123" goes 1, 12, 123 and is refused at the last digit. Leading zeros are
    // accepted, so "007" is 7.
    for (char c : word) {
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + static_cast<uint64_t>(c - '0');
        if (value > max) return std::nullopt;  // also keeps the sum from overflowing
    }
    return static_cast<uint32_t>(value);
}

std::optional<bool> ModuleLine::Switch(size_t index) const {
    if (index >= count) return std::nullopt;
    if (words[index] == "on") return true;
    if (words[index] == "off") return false;
    return std::nullopt;
}

std::optional<ModuleLine> ParseModuleLine(std::string_view text) {
    if (text.empty() || text.size() > kModuleLineMax) return std::nullopt;
    ModuleLine line;
    size_t at = 0;
    while (at < text.size() && IsVerbChar(text[at])) ++at;
    if (at == 0 || at > kModuleVerbMax) return std::nullopt;
    line.verb.assign(text.substr(0, at));
    while (at < text.size()) {
        // The verb and each word must be followed by a space or the end, so "tune,5" is refused at
        // the comma.
        if (text[at] != ' ') return std::nullopt;
        while (at < text.size() && text[at] == ' ') ++at;
        if (at == text.size()) break;  // trailing spaces
        const size_t start = at;
        while (at < text.size() && IsWordChar(text[at])) ++at;
        // An empty word here means a character outside the word set; a ninth word is refused
        // before it could be written past the array.
        if (at == start || at - start > kModuleWordMax || line.count == kModuleWordsMax) return std::nullopt;
        line.words[line.count++].assign(text.substr(start, at - start));
    }
    return line;
}

// An unfinished line stays in m_pending between calls. The view given to the sink is valid only
// during that call, because the buffer is cleared right after it.
void ModuleLineReader::Feed(const uint8_t* bytes, size_t count, const Sink& sink) {
    if (!bytes) return;
    for (size_t i = 0; i < count; ++i) {
        const char c = static_cast<char>(bytes[i]);
        if (c == '\n') {
            if (!m_dropping) {
                if (!m_pending.empty() && m_pending.back() == '\r') m_pending.pop_back();
                sink(m_pending);
            }
            m_pending.clear();
            m_dropping = false;
            continue;
        }
        if (m_dropping) continue;
        // One byte of room for a CR before the LF.
        if (m_pending.size() > kModuleLineMax) {
            // The buffer holds up to 121 bytes, and one more before the LF discards the line. A
            // line of 121 bytes without a CR still reaches the sink, and ParseModuleLine refuses
            // it by its length.
            m_pending.clear();
            m_dropping = true;
            continue;
        }
        m_pending.push_back(c);
    }
}

void ModuleLineReader::Clear() {
    m_pending.clear();
    m_dropping = false;
}

std::string ModuleLineText(std::string_view verb, std::string_view rest) {
    std::string text(verb);
    // rest may hold several words, already separated by spaces.
    if (!rest.empty()) {
        text += ' ';
        text += rest;
    }
    text += '\n';
    return text;
}

}  // namespace platform::modules
