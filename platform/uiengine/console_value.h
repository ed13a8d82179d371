#pragma once
// A script value in the console's own form: what a console line carries, what the journal keeps and
// how answers are printed.
//   12, -3, 0x1F   integer (type 1)      "text"  string (type 3; \" and \\ escapes; UTF-8)
//   3.5, 1e-3      float (type 2)        @name   layout element (type 4)
#include <cstdint>
#include <string>

#include "platform/uiengine/script_value.h"

namespace platform::uiengine {

struct ConsoleValue {
    uint32_t type = ScriptValue::kInteger;
    uint32_t bits = 0;  // integer (two's complement) or float bits
    std::string text;   // string in UTF-8, or element name without '@'

    static ConsoleValue Integer(int32_t v);
    static ConsoleValue Float(float v);
    static ConsoleValue String(std::string utf8);
    static ConsoleValue Element(std::string name);

    // Integers print signed; floats in their shortest exact form, always with '.' or an exponent so
    // that they read back as floats; strings quoted with \" and \\ escaped (control characters print
    // as spaces, keeping the answer on one line); elements as @name.
    std::string Format() const;
    bool operator==(const ConsoleValue&) const = default;
};

// Element names: letters, digits, '_', '-' and '.'.
bool IsElementName(std::string_view name);

}  // namespace platform::uiengine
