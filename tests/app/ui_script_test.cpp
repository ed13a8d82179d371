/*
 * Drives the script object "UI" with console lines and checks both the answer text and the effect
 * on the program. Call hands a line to the engine, which answers "ok" with a number, or "fail"
 * when the argument count is wrong. Take returns what was recorded since the last look, so each
 * test reads it right after the calls it checks. SetUp registers the script objects once the base
 * fixture is up, and TearDown unregisters them before the fixture goes down.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "app/script/script_object_registry.h"
#include "tests/app/ui_fixture.h"

namespace {

using platform::uiengine::UIEngine;
using ::testing::ElementsAre;

// The script object "UI" as the layout calls it: through the engine, by name and console arguments.
class UIScriptTest : public ui_test::UITest {
protected:
    void SetUp() override {
        UITest::SetUp();
        ScriptObjectRegistry::Instance().RegisterAll();
        ASSERT_TRUE(ScriptObjectRegistry::Instance().IsRegistered(u"UI"));
        // Drops what the set-up itself recorded, so a test's first Take holds only its own output.
        Take();
    }
    void TearDown() override {
        ScriptObjectRegistry::Instance().UnregisterAll();
        UITest::TearDown();
    }
    static std::string Call(const std::string& line) {
        const std::optional<std::string> answer = UIEngine::Instance().ExecuteLine("call " + line);
        return answer.value_or("(no answer)");
    }
};

TEST_F(UIScriptTest, RegisteMsgElementBindsAndUnbindsAnElement) {
    EXPECT_EQ(Call("RegisteMsgElement 7100 @phone"), "ok 1");
    EXPECT_EQ(UI::ViewSendMessage(7100, 1, 2, 3), 1);
    EXPECT_THAT(Take(), ElementsAre("msg @phone 7100 1 2 3"));

    EXPECT_EQ(Call("RegisteMsgElement 7100 0"), "ok 1");  // not an element: the binding goes
    EXPECT_EQ(UI::ViewSendMessage(7100, 1, 2, 3), 0);
    EXPECT_EQ(Call("RegisteMsgElement 7100"), "fail");
    EXPECT_EQ(Call("RegisteMsgElement 7100 @a @b"), "fail");
    EXPECT_TRUE(Take().empty());
}

TEST_F(UIScriptTest, SystemDataRoundTrips) {
    EXPECT_EQ(Call("GetSystemData 5"), "ok 0");
    EXPECT_EQ(Call("SetSystemData 5 -1"), "ok 1");
    // The top bit belongs to the key: 42 stored under 0x80000005 leaves the -1 under 5 untouched.
    EXPECT_EQ(Call("SetSystemData 0x80000005 42"), "ok 1");
    EXPECT_EQ(Call("GetSystemData 5"), "ok -1");
    EXPECT_EQ(Call("GetSystemData 0x80000005"), "ok 42");
    EXPECT_EQ(Call("GetSystemData 3.9"), "ok 0");
    EXPECT_EQ(Call("SetSystemData 3.9 8"), "ok 1");  // the key truncates to 3
    EXPECT_EQ(Call("GetSystemData 3"), "ok 8");
    EXPECT_EQ(Call("GetSystemData"), "fail");
    EXPECT_EQ(Call("SetSystemData 1"), "fail");
}

TEST_F(UIScriptTest, SetViewByIDAndTheScreenQueries) {
    Open(5);
    EXPECT_EQ(Call("SetViewByID 17"), "ok 0");
    EXPECT_EQ(Call("SetViewByID 273"), "ok 0");  // a byte: 17 again
    EXPECT_EQ(Call("GetViewID"), "ok 5");
    EXPECT_TRUE(Take().empty());

    EXPECT_EQ(Call("SetViewByID 71"), "ok 1");
    EXPECT_THAT(Take(), ElementsAre("report 3"));
    EXPECT_EQ(Call("GetViewID"), "ok 71");
    EXPECT_EQ(Call("GetDefaultUIView"), "ok 5");
    // The answer 1 does not promise the id asked for: 64 is accepted, yet the screen then reports
    // 12.
    EXPECT_EQ(Call("SetViewByID 64"), "ok 1");
    EXPECT_EQ(Call("GetViewID"), "ok 12");
    EXPECT_EQ(Call("GetViewID 1"), "fail");
    EXPECT_EQ(Call("SetViewByID"), "fail");
}

TEST_F(UIScriptTest, WithoutTheManagerTheScreenMethodsAnswerZero) {
    Open(5);
    // The script methods reach the manager through this global at each call, so clearing it after
    // Open is enough.
    g_pUI = nullptr;
    EXPECT_EQ(Call("GetViewID"), "ok 0");
    EXPECT_EQ(Call("GetDefaultUIView"), "ok 0");
    EXPECT_EQ(Call("SetViewByID 71"), "ok 0");
    EXPECT_TRUE(Take().empty());
}

}  // namespace
