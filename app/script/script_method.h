#pragma once
// A script method: a name the layout calls and the handler that serves it.
//
// Every handler keeps one contract:
//  1. argc differs from the number of arguments the method takes: return 0 and do nothing;
//  2. read the arguments with the converters of script_value_convert.h (a string only from type 3,
//     an element only from type 4, anything else reads as null or 0);
//  3. do the work, also when result is null;
//  4. write the answer when result is not null (an integer unless the method says otherwise) and
//     return 1 — ScriptAnswer does both.
#include <cstdint>

#include "platform/os/types.h"
#include "platform/uiengine/script_value.h"

using ScriptMethodHandler = BOOL(uint32_t argc, const ScriptValue* argv, ScriptValue* result);

struct ScriptMethod {
    const char16_t* name;  // a constant string of the program
    ScriptMethodHandler* handler;
};

// How every handler ends: writes {1, value} when there is a result to write and reports success.
inline BOOL ScriptAnswer(ScriptValue* result, int32_t value) {
    if (result) *result = ScriptValue::Integer(value);
    return 1;
}
inline BOOL ScriptAnswer(ScriptValue* result, uint32_t value) {
    return ScriptAnswer(result, static_cast<int32_t>(value));
}

// Writes {3, text}. The text must outlive the call: the engine reads it after the handler returned.
inline BOOL ScriptAnswerText(ScriptValue* result, const char16_t* text) {
    if (result) *result = ScriptValue::String(text);
    return 1;
}

// Writes {4, element}.
inline BOOL ScriptAnswerElement(ScriptValue* result, platform::uiengine::ElementHandle element) {
    if (result) *result = ScriptValue::Element(element);
    return 1;
}
