#pragma once
// Handlers that several script objects register under names of their own, for methods that have
// nothing to do but answer a constant.
#include "app/script/script_method.h"

// No argument; answers 0.
BOOL ScriptMethodReturnFalse(uint32_t argc, const ScriptValue* argv, ScriptValue* result);
// No argument; answers 1.
BOOL ScriptMethodReturnTrue(uint32_t argc, const ScriptValue* argv, ScriptValue* result);
// One argument, ignored; answers 0.
BOOL ScriptMethodReturnFalseArg1(uint32_t argc, const ScriptValue* argv, ScriptValue* result);
// Two arguments, ignored; answers 1.
BOOL ScriptMethodReturnTrueArg2(uint32_t argc, const ScriptValue* argv, ScriptValue* result);
