// The script object "PwdLockView": the anti-theft lock screen's 3 script methods.
#include <iterator>

#include "app/antitheft/pwd_lock_view.h"
#include "app/script/enrolled_script_object.h"
#include "app/script/script_method.h"
#include "app/script/script_value_convert.h"
#include "app/ui/ui.h"

namespace {

// Looked up anew for each call, so the script holds no pointer to the view. Null without a UI, or
// when the object is not a PwdLockView.
PwdLockView* View() {
    return g_pUI ? dynamic_cast<PwdLockView*>(g_pUI->m_pPwdLockView) : nullptr;
}

// The argument count is tested before argv is read. On a wrong count or a missing view the method
// returns 0 and leaves result untouched.
BOOL SetGaftPwdLock(uint32_t argc, const ScriptValue* argv, ScriptValue* result) {
    PwdLockView* view = View();
    if (argc != 1 || !view) return 0;
    return ScriptAnswer(result, view->SetLock(ScriptValueToInt(argv[0])));
}

BOOL ClearGaftPwdLock(uint32_t argc, const ScriptValue* argv, ScriptValue* result) {
    PwdLockView* view = View();
    if (argc != 2 || !view) return 0;
    return ScriptAnswer(result, view->ClearLock(ScriptValueToInt(argv[0]), ScriptValueToByte(argv[1])));
}

// The script passes unlock first, then the password, then its length.
BOOL GaftPwdCompare(uint32_t argc, const ScriptValue* argv, ScriptValue* result) {
    PwdLockView* view = View();
    if (argc != 3 || !view) return 0;
    return ScriptAnswer(result, view->Compare(ScriptValueToByte(argv[0]), ScriptValueToInt(argv[1]),
                                              ScriptValueToByte(argv[2])));
}

constexpr ScriptMethodRegistrar kPwdLockViewMethods[] = {
    {u"SetGaftPwdLock", &SetGaftPwdLock},
    {u"ClearGaftPwdLock", &ClearGaftPwdLock},
    {u"GaftPwdCompare", &GaftPwdCompare},
};
static_assert(std::size(kPwdLockViewMethods) == 3);

// The method table is constexpr, so it is ready before this object's constructor runs during
// static initialization.
EnrolledScriptObject g_pwdLockViewScript{u"PwdLockView", kPwdLockViewMethods};

}  // namespace
