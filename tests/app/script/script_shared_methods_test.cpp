/*
 * Calls the shared constant-answer handlers directly, without a script object. One table pairs
 * each handler with its argument count and constant; one test uses that count, the other each
 * remaining count from 0 to 3.
 */
#include <gtest/gtest.h>

#include "app/script/script_value_convert.h"
#include "app/script/shared_script_methods.h"

namespace {

struct SharedCase {
    const char* name;
    ScriptMethodHandler* handler;
    uint32_t argc;  // the count it takes
    int32_t answer;
};

const SharedCase kShared[] = {
    {"ScriptMethodReturnFalse", &ScriptMethodReturnFalse, 0, 0},
    {"ScriptMethodReturnTrue", &ScriptMethodReturnTrue, 0, 1},
    {"ScriptMethodReturnFalseArg1", &ScriptMethodReturnFalseArg1, 1, 0},
    {"ScriptMethodReturnTrueArg2", &ScriptMethodReturnTrueArg2, 2, 1},
};

// Three values, so that the largest count tried is still backed by real arguments.
const ScriptValue kArgs[3] = {ScriptValue::Integer(7), ScriptValue::Float(2.5f), ScriptValue::Integer(-1)};

TEST(SharedScriptMethodsTest, AnswerTheirConstantForTheirArgumentCount) {
    for (const SharedCase& c : kShared) {
        SCOPED_TRACE(c.name);
        ScriptValue result{0, 0xDEAD};
        // The return is 1 even where the constant is 0: it reports a handled call, not the answer.
        EXPECT_EQ(c.handler(c.argc, kArgs, &result), 1);
        EXPECT_EQ(result.type, ScriptValue::kInteger);
        EXPECT_EQ(ScriptValueToInt(result), c.answer);
        EXPECT_EQ(c.handler(c.argc, kArgs, nullptr), 1);  // no result to write: still done
    }
}

TEST(SharedScriptMethodsTest, AnyOtherArgumentCountFailsAndWritesNothing) {
    for (const SharedCase& c : kShared) {
        for (uint32_t argc = 0; argc <= 3; ++argc) {
            if (argc == c.argc) continue;
            SCOPED_TRACE(std::string(c.name) + " argc " + std::to_string(argc));
            // Both fields hold markers, so a handler that wrote before checking the count would
            // show.
            ScriptValue result{9, 0xDEAD};
            EXPECT_EQ(c.handler(argc, kArgs, &result), 0);
            EXPECT_EQ(result.type, 9u);
            EXPECT_EQ(result.value, 0xDEADu);
        }
    }
}

}  // namespace
