/*
 * Turns one line of console text into a ConsoleCommand without running anything. Parse takes
 * tokens from a Tokenizer one at a time: the first picks the command, the rest become its fields,
 * and the arguments of a call go through ParseArgument into ConsoleValues. Next returns nothing
 * both at the end of the line and on a malformed string, so callers look at the shared error
 * string to tell the two apart. Tokens are views into the caller's line; what the command keeps is
 * copied out of them.
 */
#include "platform/uiengine/console_command.h"

#include <charconv>
#include <cmath>
#include <optional>

namespace platform::uiengine {
namespace {

constexpr size_t kQuotedTokenMax = 40;

bool IsSpace(char c) {
    return c == ' ' || c == '\t';
}
bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}
bool IsHexDigit(char c) {
    return IsDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// Keeps a reason short: of a 50-character token it shows the first 40 and then "...".
std::string Quote(std::string_view token) {
    std::string s(token.substr(0, kQuotedTokenMax));
    if (token.size() > kQuotedTokenMax) s += "...";
    return "'" + s + "'";
}

// Splits the line into tokens; a quoted string is one token, kept with its quotes.
class Tokenizer {
public:
    explicit Tokenizer(std::string_view line) : m_line(line) {}

    // Next token, or nothing at the end. Sets error on an unterminated or glued string.
    std::optional<std::string_view> Next(std::string& error) {
        while (m_pos < m_line.size() && IsSpace(m_line[m_pos])) ++m_pos;
        if (m_pos >= m_line.size()) return std::nullopt;
        const size_t start = m_pos;
        if (m_line[m_pos] == '"') {
            ++m_pos;
            while (m_pos < m_line.size() && m_line[m_pos] != '"') {
                // A backslash takes the next character with it, so \" does not end the string. A
                // backslash at the very end of the line moves m_pos past the size, which is why
                // the checks use >= and not ==.
                if (m_line[m_pos] == '\\') ++m_pos;
                ++m_pos;
            }
            if (m_pos >= m_line.size()) {
                error = "unterminated string";
                return std::nullopt;
            }
            ++m_pos;
            // The closing quote must be followed by a blank or the end of the line: "a"b is an
            // error and not two tokens.
            if (m_pos < m_line.size() && !IsSpace(m_line[m_pos])) {
                error = "no space after string";
                return std::nullopt;
            }
        } else {
            while (m_pos < m_line.size() && !IsSpace(m_line[m_pos])) ++m_pos;
        }
        return m_line.substr(start, m_pos - start);
    }

private:
    std::string_view m_line;
    size_t m_pos = 0;
};

bool IsMethodName(std::string_view name) {
    if (name.empty() || IsDigit(name[0])) return false;
    for (const char c : name)
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || IsDigit(c) || c == '_')) return false;
    return true;
}

// 12, -3 (from -2^31 up to 2^32 - 1) and 0x1F (up to 0xFFFFFFFF).
std::optional<uint32_t> ParseInteger(std::string_view t) {
    // 0x alone has only two characters, so it goes on to the decimal branch and fails there at the
    // x.
    if (t.size() > 2 && t[0] == '0' && (t[1] == 'x' || t[1] == 'X')) {
        uint64_t v = 0;
        for (size_t i = 2; i < t.size(); ++i)
            if (!IsHexDigit(t[i])) return std::nullopt;
        const auto [end, ec] = std::from_chars(t.data() + 2, t.data() + t.size(), v, 16);
        if (ec != std::errc() || end != t.data() + t.size() || v > 0xFFFFFFFFull) return std::nullopt;
        return static_cast<uint32_t>(v);
    }
    const size_t digits = (!t.empty() && t[0] == '-') ? 1 : 0;
    if (t.size() == digits) return std::nullopt;
    for (size_t i = digits; i < t.size(); ++i)
        if (!IsDigit(t[i])) return std::nullopt;
    // Signed and unsigned spellings are both taken, so -1 and 4294967295 give the same bits,
    // 0xFFFFFFFF. Parsing in 64 bits lets the range be checked before the cast drops the upper
    // half.
    int64_t v = 0;
    const auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), v);
    if (ec != std::errc() || end != t.data() + t.size() || v < INT32_MIN || v > 0xFFFFFFFFll)
        return std::nullopt;
    return static_cast<uint32_t>(v);
}

// -?D+ then .D+ and/or [eE][-+]?D+ (at least one of them).
std::optional<float> ParseFloat(std::string_view t) {
    // The grammar is checked by hand first because from_chars alone would also take inf, nan, .5
    // and 5. as floats.
    size_t i = (!t.empty() && t[0] == '-') ? 1 : 0;
    const size_t intStart = i;
    while (i < t.size() && IsDigit(t[i])) ++i;
    if (i == intStart) return std::nullopt;
    bool fraction = false;
    bool exponent = false;
    if (i < t.size() && t[i] == '.') {
        const size_t start = ++i;
        while (i < t.size() && IsDigit(t[i])) ++i;
        if (i == start) return std::nullopt;
        fraction = true;
    }
    if (i < t.size() && (t[i] == 'e' || t[i] == 'E')) {
        ++i;
        if (i < t.size() && (t[i] == '+' || t[i] == '-')) ++i;
        const size_t start = i;
        while (i < t.size() && IsDigit(t[i])) ++i;
        if (i == start) return std::nullopt;
        exponent = true;
    }
    // Digits alone are refused, so an integer too large for 32 bits, such as 99999999999, becomes
    // a bad argument and does not turn into a rounded float.
    if (i != t.size() || (!fraction && !exponent)) return std::nullopt;
    float v = 0;
    const auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), v);
    // 1e99 fits the grammar but not a float; from_chars reports that in ec.
    if (ec != std::errc() || end != t.data() + t.size() || !std::isfinite(v)) return std::nullopt;
    return v;
}

// A quoted token without its quotes, escapes resolved.
std::optional<std::string> Unquote(std::string_view token) {
    std::string out;
    // Runs from after the opening quote to before the closing one. The Tokenizer has paired each
    // backslash with a character inside the quotes, so the ++i below stays within the token.
    for (size_t i = 1; i + 1 < token.size(); ++i) {
        char c = token[i];
        if (c == '\\') {
            c = token[++i];
            if (c != '"' && c != '\\') return std::nullopt;
        }
        out += c;
    }
    return out;
}

// The first character decides the kind: a quote, an @, otherwise a number. token[0] exists because
// Next never returns an empty token. The integer and float grammars do not overlap, so 3 is an
// integer and 3.0 a float. When nothing is returned, error holds the reason.
std::optional<ConsoleValue> ParseArgument(std::string_view token, std::string& error) {
    if (token[0] == '"') {
        if (auto text = Unquote(token)) return ConsoleValue::String(std::move(*text));
        error = "bad escape in string";
        return std::nullopt;
    }
    if (token[0] == '@') {
        if (IsElementName(token.substr(1))) return ConsoleValue::Element(std::string(token.substr(1)));
        error = "bad element " + Quote(token);
        return std::nullopt;
    }
    // Built directly because ParseInteger gives raw bits up to 0xFFFFFFFF, while
    // ConsoleValue::Integer takes an int32_t.
    if (const auto i = ParseInteger(token)) return ConsoleValue{ScriptValue::kInteger, *i, {}};
    if (const auto f = ParseFloat(token)) return ConsoleValue::Float(*f);
    error = "bad argument " + Quote(token);
    return std::nullopt;
}

ConsoleCommand Error(std::string reason) {
    ConsoleCommand c;
    c.kind = ConsoleCommand::Kind::Error;
    c.error = std::move(reason);
    return c;
}

struct TouchWord {
    std::string_view word;
    ConsoleCommand::Touch touch;
};
constexpr TouchWord kTouchWords[] = {
    {"down", ConsoleCommand::Touch::Down},
    {"move", ConsoleCommand::Touch::Move},
    {"up", ConsoleCommand::Touch::Up},
};

// Reads the three words first and judges them together, so each mistake gets the same usage text.
// error is not cleared between tokens, so a malformed string is still noticed after the fourth
// Next, which must find nothing.
ConsoleCommand ParseTouch(Tokenizer& tokens) {
    constexpr const char* kUsage = "touch wants down|move|up X Y";
    std::string error;
    const auto word = tokens.Next(error);
    const auto x = tokens.Next(error);
    const auto y = tokens.Next(error);
    if (!word || !x || !y || tokens.Next(error) || !error.empty()) return Error(kUsage);
    ConsoleCommand c;
    c.kind = ConsoleCommand::Kind::Touch;
    bool known = false;
    for (const TouchWord& t : kTouchWords) {
        if (t.word == *word) {
            c.touch = t.touch;
            known = true;
        }
    }
    const auto xv = ParseInteger(*x);
    const auto yv = ParseInteger(*y);
    // Negative numbers wrap to large ones and already fail the 0xFFFF limit, -1 as 0xFFFFFFFF. The
    // test for a minus is what refuses -0, which parses as 0.
    if (!known || !xv || !yv || (*x)[0] == '-' || (*y)[0] == '-' || *xv > 0xFFFF || *yv > 0xFFFF)
        return Error(kUsage);
    c.x = static_cast<uint16_t>(*xv);
    c.y = static_cast<uint16_t>(*yv);
    return c;
}

}  // namespace

ConsoleCommand ConsoleCommand::Parse(std::string_view line) {
    while (!line.empty() && (line.back() == '\r' || line.back() == '\n')) line.remove_suffix(1);
    Tokenizer tokens(line);
    std::string error;
    const auto keyword = tokens.Next(error);
    // No token and no error means a blank line, answered by the default command of kind Empty.
    if (!keyword) return error.empty() ? ConsoleCommand{} : Error(error);

    if (*keyword == "quit") {
        if (tokens.Next(error) || !error.empty()) return Error("quit takes no argument");
        ConsoleCommand c;
        c.kind = Kind::Quit;
        return c;
    }
    if (*keyword == "touch") return ParseTouch(tokens);
    if (*keyword == "capture") {
        const auto path = tokens.Next(error);
        if (!path || tokens.Next(error) || !error.empty()) return Error("capture wants one PATH");
        ConsoleCommand c;
        c.kind = Kind::Capture;
        // Quotes let a path contain blanks. An unquoted path is taken as it stands, backslashes
        // included.
        if ((*path)[0] == '"') {
            auto text = Unquote(*path);
            if (!text || text->empty()) return Error("bad escape in string");
            c.path = std::move(*text);
        } else {
            c.path = std::string(*path);
        }
        return c;
    }
    if (*keyword != "call") return Error("unknown command " + Quote(*keyword));

    const auto name = tokens.Next(error);
    if (!name) return Error(error.empty() ? "call wants a method name" : error);
    if (!IsMethodName(*name)) return Error("bad method name " + Quote(*name));
    ConsoleCommand c;
    c.kind = Kind::Call;
    c.name = std::string(*name);
    // The loop ends at the end of the line but also on a malformed string, so error is looked at
    // again after it. Without that, call f 1 "x would pass as a valid call with the single
    // argument 1.
    while (const auto token = tokens.Next(error)) {
        auto arg = ParseArgument(*token, error);
        if (!arg) return Error(error);
        c.args.push_back(std::move(*arg));
    }
    if (!error.empty()) return Error(error);
    return c;
}

}  // namespace platform::uiengine
