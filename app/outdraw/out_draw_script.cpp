// The script object "OutDraw": the layout's three methods for out-draw elements.
#include <iterator>

#include "app/outdraw/out_draw.h"
#include "app/script/enrolled_script_object.h"
#include "app/script/script_method.h"
#include "app/script/script_value_convert.h"

namespace {

// "CreateOutDrawElement" (name, width, height): {4, element}; fails for a refused name or size.
BOOL CreateOutDrawElementMethod(uint32_t argc, const ScriptValue* argv, ScriptValue* result) {
    if (argc != 3) return 0;
    // Checked before the call because the string_view parameter cannot be built from a null
    // pointer; an argument that is no string ends here.
    const char16_t* name = ScriptValueToString(argv[0]);
    if (!name) return 0;
    const auto element = CreateOutDrawElement(name, ScriptValueToInt(argv[1]), ScriptValueToInt(argv[2]));
    if (!element) return 0;
    return ScriptAnswerElement(result, element);
}

BOOL DestroyOutDrawElementMethod(uint32_t argc, const ScriptValue* argv, ScriptValue* result) {
    if (argc != 1) return 0;
    // An unknown element still answers 1, since the map lookup then finds nothing to do; only a
    // wrong argument count gives 0.
    DestroyOutDrawElement(ScriptValueToElement(argv[0]));
    return ScriptAnswer(result, 1);
}

BOOL ReverseAlphaMethod(uint32_t argc, const ScriptValue* argv, ScriptValue* result) {
    if (argc != 1) return 0;
    ReverseOutDrawAlpha(ScriptValueToElement(argv[0]));
    return ScriptAnswer(result, 1);
}

// The order here is free: the method table sorts its own copy by name before the first lookup.
constexpr ScriptMethodRegistrar kOutDrawMethods[] = {
    {{u"CreateOutDrawElement", &CreateOutDrawElementMethod}},
    {{u"DestroyOutDrawElement", &DestroyOutDrawElementMethod}},
    {{u"ReverseAlpha", &ReverseAlphaMethod}},
};
static_assert(std::size(kOutDrawMethods) == 3);

// Its constructor enrols the object at load time; the constexpr method list is constant data and
// so is ready by then.
EnrolledScriptObject g_outDrawScript{u"OutDraw", kOutDrawMethods};

}  // namespace
