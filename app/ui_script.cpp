// The script object "UI": the layout's methods that belong to no single screen.
#include "app/script/enrolled_script_object.h"
#include "app/script/script_method.h"
#include "app/script/script_value_convert.h"
#include "app/ui.h"

namespace {

// "RegisteMsgElement" (message id, element): binds the element to the id; a value that is not an
// element removes the binding. 1, or 0 when the registration could not be stored.
BOOL RegisteMsgElementMethod(uint32_t argc, const ScriptValue* argv, ScriptValue* result) {
    if (argc != 2) return 0;
    return ScriptAnswer(result,
                        UI::RegisteMsgElement(ScriptValueToUInt(argv[0]), ScriptValueToElement(argv[1])));
}

// "SetSystemData" (key, value): 1, or 0 when the value could not be stored.
BOOL SetSystemDataMethod(uint32_t argc, const ScriptValue* argv, ScriptValue* result) {
    if (argc != 2) return 0;
    return ScriptAnswer(result, UI::SetSystemData(ScriptValueToUInt(argv[0]), ScriptValueToUInt(argv[1])));
}

// "GetSystemData" (key): the value, 0 when absent.
BOOL GetSystemDataMethod(uint32_t argc, const ScriptValue* argv, ScriptValue* result) {
    if (argc != 1) return 0;
    return ScriptAnswer(result, UI::GetSystemData(ScriptValueToUInt(argv[0])));
}

// "SetViewByID" (screen id): the layout switched by itself. 0 for 17, 18 and 93, else 1.
BOOL SetViewByIDMethod(uint32_t argc, const ScriptValue* argv, ScriptValue* result) {
    if (argc != 1) return 0;
    const uint8_t id = ScriptValueToByte(argv[0]);
    return ScriptAnswer(result, g_pUI ? g_pUI->SetViewByID(id) : 0);
}

// "GetDefaultUIView": the current source screen.
BOOL GetDefaultUIViewMethod(uint32_t argc, const ScriptValue*, ScriptValue* result) {
    if (argc != 0) return 0;
    return ScriptAnswer(result, g_pUI ? uint32_t{g_pUI->DefaultView} : 0u);
}

// "GetViewID": the screen shown.
BOOL GetViewIDMethod(uint32_t argc, const ScriptValue*, ScriptValue* result) {
    if (argc != 0) return 0;
    return ScriptAnswer(result, g_pUI ? uint32_t{g_pUI->ViewID} : 0u);
}

// In registration order (the number is the method's place among the object's 22).
constexpr ScriptMethodRegistrar kUIMethods[] = {
    {{u"RegisteMsgElement", &RegisteMsgElementMethod}},  // 1
    {{u"SetSystemData", &SetSystemDataMethod}},          // 2
    {{u"GetSystemData", &GetSystemDataMethod}},          // 3
    {{u"SetViewByID", &SetViewByIDMethod}},              // 4
    {{u"GetDefaultUIView", &GetDefaultUIViewMethod}},    // 8
    {{u"GetViewID", &GetViewIDMethod}},                  // 9
};

}  // namespace

EnrolledScriptObject g_uiScriptObject{u"UI", kUIMethods};
