#pragma once
// The UI engine's value type of script calls, and the dispatcher through which the engine calls the
// program's script objects.
#include <bit>
#include <cstddef>
#include <cstdint>

#include "platform/os/types.h"

namespace platform::uiengine {

// An element of the layout, as the engine hands it out. Handles are numbers, never addresses: a
// handle of an element that no longer exists is unknown to every call.
struct ElementObject;
using ElementHandle = ElementObject*;

}  // namespace platform::uiengine

// {type, value}. The value is pointer-sized so that a string or an element handle fits in it.
//   type 1 integer: the low 32 bits hold the integer (two's complement), the rest is 0
//   type 2 float:   the low 32 bits hold the IEEE single-precision bits
//   type 3 string:  pointer to a zero-terminated char16_t string
//   type 4 element: an ElementHandle
struct ScriptValue {
    enum : uint32_t { kInteger = 1, kFloat = 2, kString = 3, kElement = 4 };

    uint32_t type;
    uintptr_t value;

    static ScriptValue Integer(int32_t v) { return {kInteger, static_cast<uint32_t>(v)}; }
    static ScriptValue Float(float v) { return {kFloat, std::bit_cast<uint32_t>(v)}; }
    static ScriptValue String(const char16_t* text) { return {kString, reinterpret_cast<uintptr_t>(text)}; }
    static ScriptValue Element(platform::uiengine::ElementHandle element) {
        return {kElement, reinterpret_cast<uintptr_t>(element)};
    }
    float FloatBits() const { return std::bit_cast<float>(static_cast<uint32_t>(value)); }
    int32_t IntegerBits() const { return static_cast<int32_t>(static_cast<uint32_t>(value)); }
    const char16_t* StringPointer() const { return reinterpret_cast<const char16_t*>(value); }
    platform::uiengine::ElementHandle ElementValue() const {
        return reinterpret_cast<platform::uiengine::ElementHandle>(value);
    }
};
static_assert(sizeof(ScriptValue) == 2 * sizeof(uintptr_t), "ScriptValue is {u32 type; pointer-sized value}");
static_assert(offsetof(ScriptValue, value) == sizeof(uintptr_t), "the value follows the padded type word");

namespace platform::uiengine {

// A script object's dispatcher: answers non-zero when it ran the method (result written), 0 when the
// method is not its own or the method failed. context is the one given at registration.
using ScriptDispatcher = BOOL (*)(void* context, const char16_t* name, uint32_t argc, ScriptValue* argv,
                                  ScriptValue* result);
// Optional companion of a dispatcher: non-zero when the object has a method of that name. It lets the
// engine tell "no such method" from "the method failed" (see UIEngine::RegisterMethod).
using HasMethodQuery = BOOL (*)(void* context, const char16_t* name);

struct MethodRegistration;
using MethodHandle = MethodRegistration*;

}  // namespace platform::uiengine
