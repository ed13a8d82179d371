/*
 * Each handler checks the argument count first and returns 0 without touching the result when it
 * differs; otherwise it writes its constant through ScriptAnswer and passes on what that call
 * returns.
 */
#include "app/script/shared_script_methods.h"

BOOL ScriptMethodReturnFalse(uint32_t argc, const ScriptValue*, ScriptValue* result) {
    if (argc != 0) return 0;
    return ScriptAnswer(result, 0);
}

BOOL ScriptMethodReturnTrue(uint32_t argc, const ScriptValue*, ScriptValue* result) {
    if (argc != 0) return 0;
    return ScriptAnswer(result, 1);
}

BOOL ScriptMethodReturnFalseArg1(uint32_t argc, const ScriptValue*, ScriptValue* result) {
    if (argc != 1) return 0;
    return ScriptAnswer(result, 0);
}

BOOL ScriptMethodReturnTrueArg2(uint32_t argc, const ScriptValue*, ScriptValue* result) {
    if (argc != 2) return 0;
    return ScriptAnswer(result, 1);
}
