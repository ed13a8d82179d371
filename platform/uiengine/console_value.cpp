/*
 * Builds script values from C++ ones and prints them in the syntax the console reads. Numbers are
 * kept as 32 raw bits, strings and element names as text, and type says which of the two fields
 * counts.
 */
#include "platform/uiengine/console_value.h"

#include <bit>
#include <charconv>

namespace platform::uiengine {

ConsoleValue ConsoleValue::Integer(int32_t v) {
    return {ScriptValue::kInteger, static_cast<uint32_t>(v), {}};
}
ConsoleValue ConsoleValue::Float(float v) {
    return {ScriptValue::kFloat, std::bit_cast<uint32_t>(v), {}};
}
ConsoleValue ConsoleValue::String(std::string utf8) {
    return {ScriptValue::kString, 0, std::move(utf8)};
}
ConsoleValue ConsoleValue::Element(std::string name) {
    return {ScriptValue::kElement, 0, std::move(name)};
}

std::string ConsoleValue::Format() const {
    switch (type) {
        case ScriptValue::kInteger:
            return std::to_string(static_cast<int32_t>(bits));
        case ScriptValue::kFloat: {
            char buf[64];
            const auto [end, ec] = std::to_chars(buf, buf + sizeof buf, std::bit_cast<float>(bits));
            // to_chars without a precision gives the shortest text that reads back as the same
            // float. 3.0f comes out as 3 and gets .0 appended, while 1e+20 is kept because of its
            // e; the n in the search leaves inf and nan as they are.
            std::string s(buf, ec == std::errc() ? end : buf);
            // "3" would read back as an integer.
            if (s.find_first_of(".eEn") == std::string::npos) s += ".0";
            return s;
        }
        case ScriptValue::kString: {
            std::string s = "\"";
            // The cast below matters where char is signed: UTF-8 bytes from 0x80 up would be
            // negative there and pass for control characters.
            for (const char c : text) {
                if (c == '"' || c == '\\') {
                    s += '\\';
                    s += c;
                } else if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) {
                    s += ' ';
                } else {
                    s += c;
                }
            }
            return s + "\"";
        }
        case ScriptValue::kElement:
            return "@" + text;
        default:
            return {};
    }
}

bool IsElementName(std::string_view name) {
    if (name.empty()) return false;
    for (const char c : name) {
        const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                        c == '_' || c == '-' || c == '.';
        if (!ok) return false;
    }
    return true;
}

}  // namespace platform::uiengine
