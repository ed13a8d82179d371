/*
 * Reads a tagged script value as a C++ number, string pointer or element handle, switching on its
 * type tag. The 8 and 16 bit readers cut down the result of ScriptValueToUInt and so share its
 * float handling, while ScriptValueToInt has a signed path of its own: a float of -3.5 is 0 for
 * the former and -3 for the latter.
 */
#include "app/script/script_value_convert.h"

#include <cmath>
#include <limits>

namespace {

// Truncates toward zero into u32; out-of-range values saturate and NaN reads as 0.
uint32_t FloatToUnsigned(float f) {
    if (std::isnan(f) || f <= -1.0f) return 0;  // (-1, 0) truncates to 0 by itself
    // The bound is 2^32 because 2^32 - 1 has no exact float; the largest float below the bound,
    // 4294967040, still fits.
    if (f >= 4294967296.0f) return std::numeric_limits<uint32_t>::max();
    return static_cast<uint32_t>(f);
}

// Truncates toward zero into i32; out-of-range values saturate and NaN reads as 0.
int32_t FloatToSigned(float f) {
    if (std::isnan(f)) return 0;
    // -2^31 is an exact float that fits i32, so this test is strict, while the upper one includes
    // its bound.
    if (f < -2147483648.0f) return std::numeric_limits<int32_t>::min();
    if (f >= 2147483648.0f) return std::numeric_limits<int32_t>::max();
    return static_cast<int32_t>(f);
}

}  // namespace

uint32_t ScriptValueToUInt(const ScriptValue& value) {
    switch (value.type) {
        case ScriptValue::kInteger:
            return static_cast<uint32_t>(value.value);
        case ScriptValue::kFloat:
            return FloatToUnsigned(value.FloatBits());
        default:
            return 0;
    }
}

uint8_t ScriptValueToByte(const ScriptValue& value) {
    // Wraps instead of saturating: the integer 300 and the float 300.7 both give 44.
    return static_cast<uint8_t>(ScriptValueToUInt(value));
}

uint16_t ScriptValueToWord(const ScriptValue& value) {
    return static_cast<uint16_t>(ScriptValueToUInt(value));
}

int32_t ScriptValueToInt(const ScriptValue& value) {
    switch (value.type) {
        case ScriptValue::kInteger:
            return value.IntegerBits();
        case ScriptValue::kFloat:
            return FloatToSigned(value.FloatBits());
        default:
            return 0;
    }
}

const char16_t* ScriptValueToString(const ScriptValue& value) {
    return value.type == ScriptValue::kString ? value.StringPointer() : nullptr;
}

platform::uiengine::ElementHandle ScriptValueToElement(const ScriptValue& value) {
    return value.type == ScriptValue::kElement ? value.ElementValue() : nullptr;
}
