/*
 * Pins how script values turn into numbers, texts and element handles, and how answers are written
 * back. A table gives one value with the expected result of each of the four number converters,
 * and a single loop runs them all. The remaining tests check that pointers are read only under
 * their own type, and that the answer helpers report success with or without a result to fill.
 */
#include "app/script/script_value_convert.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "app/script/script_method.h"

namespace {

struct ConvertCase {
    const char* what;
    ScriptValue value;
    uint8_t byte;
    uint16_t word;
    uint32_t uint;
    int32_t sint;
};

constexpr float kInf = std::numeric_limits<float>::infinity();
// Digits on purpose of the string case in the table: a text is not parsed, so it converts to 0 and
// not to 12.
const char16_t kText[] = u"12";

// Integers keep their low bits: 300 is 0x12C, so the byte is 0x2C, 44. Floats lose their fraction
// and are held within the range of the 32-bit target; byte and word are then the low bits of the
// unsigned result. So 70000.9 gives 70000, 0x11170, with word 0x1170 and byte 0x70, while 1e10
// stops at 0xFFFFFFFF and gives byte 0xFF. Negative floats become 0 unsigned but keep their sign
// in the signed column. NaN and types that are not numbers give 0.
const ConvertCase kCases[] = {
    {"integer", ScriptValue::Integer(0x12345678), 0x78, 0x5678, 0x12345678u, 0x12345678},
    {"negative integer", ScriptValue::Integer(-1), 0xFF, 0xFFFF, 0xFFFFFFFFu, -1},
    {"integer 300", ScriptValue::Integer(300), 44, 300, 300u, 300},
    {"integer with high value bits",
     {ScriptValue::kInteger, static_cast<uintptr_t>(0x0102030405060708ull)},
     0x08,
     0x0708,
     0x05060708u,
     0x05060708},
    {"float 3.7 truncates", ScriptValue::Float(3.7f), 3, 3, 3u, 3},
    {"float -1.0", ScriptValue::Float(-1.0f), 0, 0, 0u, -1},
    {"float -3.7", ScriptValue::Float(-3.7f), 0, 0, 0u, -3},
    {"float -0.5", ScriptValue::Float(-0.5f), 0, 0, 0u, 0},
    {"float 300 keeps the low bits", ScriptValue::Float(300.0f), 44, 300, 300u, 300},
    {"float 70000.9", ScriptValue::Float(70000.9f), static_cast<uint8_t>(70000), static_cast<uint16_t>(70000),
     70000u, 70000},
    {"float 3e9 beyond i32", ScriptValue::Float(3e9f), static_cast<uint8_t>(3000000000u),
     static_cast<uint16_t>(3000000000u), 3000000000u, std::numeric_limits<int32_t>::max()},
    {"float 1e10 beyond u32", ScriptValue::Float(1e10f), 0xFF, 0xFFFF, 0xFFFFFFFFu,
     std::numeric_limits<int32_t>::max()},
    {"float -1e10", ScriptValue::Float(-1e10f), 0, 0, 0u, std::numeric_limits<int32_t>::min()},
    {"float -2^31 fits i32", ScriptValue::Float(-2147483648.0f), 0, 0, 0u,
     std::numeric_limits<int32_t>::min()},
    {"float +inf", ScriptValue::Float(kInf), 0xFF, 0xFFFF, 0xFFFFFFFFu, std::numeric_limits<int32_t>::max()},
    {"float -inf", ScriptValue::Float(-kInf), 0, 0, 0u, std::numeric_limits<int32_t>::min()},
    {"float NaN", ScriptValue::Float(std::nanf("")), 0, 0, 0u, 0},
    {"float -NaN", ScriptValue::Float(-std::nanf("")), 0, 0, 0u, 0},
    {"string", ScriptValue::String(kText), 0, 0, 0u, 0},
    {"element", {ScriptValue::kElement, 0x1234}, 0, 0, 0u, 0},
    {"unknown type", {7, 0x1234}, 0, 0, 0u, 0},
    {"type 0", {0, 5}, 0, 0, 0u, 0},
};

TEST(ScriptValueConvertTest, EveryConverterFollowsTheTable) {
    for (const ConvertCase& c : kCases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(ScriptValueToByte(c.value), c.byte);
        EXPECT_EQ(ScriptValueToWord(c.value), c.word);
        EXPECT_EQ(ScriptValueToUInt(c.value), c.uint);
        EXPECT_EQ(ScriptValueToInt(c.value), c.sint);
    }
}

TEST(ScriptValueConvertTest, StringsAndElementsOnlyFromTheirOwnType) {
    // The handle is a made-up number that is only compared, never followed.
    const auto element = reinterpret_cast<platform::uiengine::ElementHandle>(uintptr_t{0x40});
    EXPECT_EQ(ScriptValueToString(ScriptValue::String(kText)), kText);
    EXPECT_EQ(ScriptValueToElement(ScriptValue::Element(element)), element);

    // The same bits under another type read as null.
    const auto textBits = reinterpret_cast<uintptr_t>(kText);
    // Type 3 is left out here and type 4 in the loop below, as those are the types under which the
    // value would be read as text or as element.
    for (uint32_t type : {0u, 1u, 2u, 4u, 5u}) {
        SCOPED_TRACE(type);
        EXPECT_EQ(ScriptValueToString({type, textBits}), nullptr);
    }
    for (uint32_t type : {0u, 1u, 2u, 3u, 5u}) {
        SCOPED_TRACE(type);
        EXPECT_EQ(ScriptValueToElement({type, 0x40}), nullptr);
    }
}

TEST(ScriptAnswerTest, WritesTheAnswerOnlyWhenThereIsAResult) {
    ScriptValue result{0, 0};
    // A negative answer shows how the value word is filled: sign extension to 64 bits would give
    // 0xFFFFFFFFFFFFFFFB instead of 0xFFFFFFFB.
    EXPECT_EQ(ScriptAnswer(&result, -5), 1);
    EXPECT_EQ(result.type, ScriptValue::kInteger);
    EXPECT_EQ(ScriptValueToInt(result), -5);
    EXPECT_EQ(result.value, 0xFFFFFFFBu);  // the rest of the value word stays 0

    // Above the signed range, yet all 32 bits come back through the unsigned converter.
    EXPECT_EQ(ScriptAnswer(&result, 0xFFFFFFFEu), 1);
    EXPECT_EQ(ScriptValueToUInt(result), 0xFFFFFFFEu);

    EXPECT_EQ(ScriptAnswerText(&result, kText), 1);
    EXPECT_EQ(ScriptValueToString(result), kText);

    const auto element = reinterpret_cast<platform::uiengine::ElementHandle>(uintptr_t{0x40});
    EXPECT_EQ(ScriptAnswerElement(&result, element), 1);
    EXPECT_EQ(ScriptValueToElement(result), element);

    // A null result means the caller wants no answer, which still counts as success.
    EXPECT_EQ(ScriptAnswer(nullptr, 1), 1);
    EXPECT_EQ(ScriptAnswerText(nullptr, kText), 1);
    EXPECT_EQ(ScriptAnswerElement(nullptr, element), 1);
}

}  // namespace
