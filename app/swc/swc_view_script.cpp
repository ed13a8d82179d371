// The script object "SwcView": the steering-wheel learning screen's 7 script methods.
#include <iterator>

#include "app/script/enrolled_script_object.h"
#include "app/script/script_method.h"
#include "app/script/script_value_convert.h"
#include "app/swc/swc_view.h"
#include "app/ui/ui.h"

namespace {

// Looked up on each call, so the methods hold no pointer of their own; null when there is no UI
// manager or no such view.
SwcView* View() {
    return g_pUI ? dynamic_cast<SwcView*>(g_pUI->m_pSwcView) : nullptr;
}

BOOL SwcOpenView(uint32_t argc, const ScriptValue* argv, ScriptValue* result) {
    SwcView* view = View();
    // The count is tested before argv is read. On a mismatch or without a view the method returns
    // 0 and leaves result untouched, as do the methods below.
    if (argc != 1 || !view) return 0;
    return ScriptAnswer(result, view->OpenLearning(ScriptValueToInt(argv[0])));
}

BOOL GetSwcSeleted(uint32_t argc, const ScriptValue* argv, ScriptValue* result) {
    SwcView* view = View();
    if (argc != 1 || !view) return 0;
    return ScriptAnswer(result, view->Position(ScriptValueToInt(argv[0])));
}

// The second argument is a position in the function table, not a key code: position 4 stores code
// 7.
BOOL SetSwcKeyID(uint32_t argc, const ScriptValue* argv, ScriptValue* result) {
    SwcView* view = View();
    if (argc != 2 || !view) return 0;
    return ScriptAnswer(result, view->SetFunction(ScriptValueToInt(argv[0]), ScriptValueToInt(argv[1])));
}

BOOL SetSwcSeleted(uint32_t argc, const ScriptValue* argv, ScriptValue* result) {
    SwcView* view = View();
    if (argc != 2 || !view) return 0;
    return ScriptAnswer(result, view->SetLearned(ScriptValueToInt(argv[0]), ScriptValueToInt(argv[1])));
}

// Entries count from 0 here as in the other methods; StartStep adds the 1 the wire needs, so entry
// 2 goes out as 3.
BOOL StartSwcPin(uint32_t argc, const ScriptValue* argv, ScriptValue* result) {
    SwcView* view = View();
    if (argc != 2 || !view) return 0;
    return ScriptAnswer(result, view->StartStep(ScriptValueToByte(argv[0]), ScriptValueToByte(argv[1])));
}

BOOL ResetSwcSimple(uint32_t argc, const ScriptValue*, ScriptValue* result) {
    SwcView* view = View();
    if (argc != 0 || !view) return 0;
    return ScriptAnswer(result, view->ResetTable());
}

// Needs no view: the answer is 0 whenever the argument count is right.
BOOL GetSwcModule(uint32_t argc, const ScriptValue*, ScriptValue* result) {
    if (argc != 0) return 0;
    return ScriptAnswer(result, 0);
}

// The quoted names are what scripts call, so their spelling must stay in step with the layout.
constexpr ScriptMethodRegistrar kSwcViewMethods[] = {
    {u"SwcOpenView", &SwcOpenView},     {u"GetSwcSeleted", &GetSwcSeleted},   {u"SetSwcKeyID", &SetSwcKeyID},
    {u"SetSwcSeleted", &SetSwcSeleted}, {u"StartSwcPin", &StartSwcPin},       {u"ResetSwcSimple", &ResetSwcSimple},
    {u"GetSwcModule", &GetSwcModule},
};
static_assert(std::size(kSwcViewMethods) == 7);

// Refers to the method table, which is constexpr and therefore ready before this object is
// constructed at start-up.
EnrolledScriptObject g_swcViewScript{u"SwcView", kSwcViewMethods};

}  // namespace
