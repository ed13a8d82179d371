#pragma once
// Reading script arguments. Every handler reads its arguments through these, so that a value of an
// unexpected type reads as 0 (or null) alike everywhere.
//
// Integers (type 1) give their low bits. Floats (type 2) truncate toward zero; a float that no integer
// of the intermediate type can hold is first brought into its range, because converting it as is would
// be undefined: NaN reads as 0, values beyond either end saturate (the unsigned converters go through
// u32: negative floats read as 0, 2^32 and above as 0xFFFFFFFF, then the low bits are taken;
// ScriptValueToInt goes through i32). Strings (type 3) and element handles (type 4) read as 0 here.
#include <cstdint>

#include "platform/uiengine/script_value.h"

uint8_t ScriptValueToByte(const ScriptValue& value);
uint16_t ScriptValueToWord(const ScriptValue& value);
uint32_t ScriptValueToUInt(const ScriptValue& value);
int32_t ScriptValueToInt(const ScriptValue& value);

// The text of a string argument (type 3), null for every other type.
const char16_t* ScriptValueToString(const ScriptValue& value);
// The handle of an element argument (type 4), null for every other type.
platform::uiengine::ElementHandle ScriptValueToElement(const ScriptValue& value);
