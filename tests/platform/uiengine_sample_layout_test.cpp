// The shipped layout file: every line runs, and it binds every message id the UI manager and the
// tuner screen send.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>

#include "platform/os/utf16.h"
#include "platform/uiengine/ui_engine_api.h"
#include "platform/win/window.h"

namespace {

using namespace platform::uiengine;
namespace win = platform::win;

// Filled while the layout runs. It holds one entry per id, so a later binding of the same id
// replaces the earlier one.
std::map<uint32_t, std::string> g_bound;

// Stands in for the program's "RegisteMsgElement" and records the bindings.
BOOL FakeRegisteMsgElement(void*, const char16_t* name, uint32_t argc, ScriptValue* argv,
                           ScriptValue* result) {
    if (std::u16string_view(name) != u"RegisteMsgElement" || argc != 2 ||
        argv[0].type != ScriptValue::kInteger || argv[1].type != ScriptValue::kElement)
        return 0;
    // Resolves the name at once, while the engine is running, because handles become invalid when
    // it stops.
    g_bound[static_cast<uint32_t>(argv[0].value)] = UIEngine::Instance().ElementName(argv[1].ElementValue());
    *result = ScriptValue::Integer(1);
    return 1;
}

win::LResult LayoutTestProc(win::WindowHandle w, uint32_t m, win::WParam wp, win::LParam lp) {
    return win::DefWindowProc(w, m, wp, lp);
}

TEST(UIEngineSampleLayoutTest, BindsEveryMessageOfTheManagerAndTheTuner) {
    win::RegisterClass(u"Layout test", LayoutTestProc);
    const win::WindowHandle window = win::CreateWindow(u"Layout test", u"", 0);
    // Must precede UIEInitialize, which runs the layout. No has-method query is given, so a 0 from
    // the dispatcher reads as "not mine", and a malformed binding shows up on stderr as an unknown
    // call.
    const MethodHandle handle = UIERegisterMethod(FakeRegisteMsgElement);
    UIEngine::Instance().SetConsoleOptions({});
    const std::u16string path =
        platform::os::FromUtf8(std::string(TK58_SOURCE_DIR) + "/resources/sample.dui");

    testing::internal::CaptureStderr();
    ASSERT_TRUE(UIEInitialize(path.c_str(), window));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");  // no line failed

    std::set<uint32_t> wanted = {2000,  5001,  7800,  8600,  8601,  10500, 10501,
                                 10504, 10506, 10507, 10508, 10510, 10511, 10509};
    // Both ends are included: 5701 to 5719 are 19 ids.
    for (uint32_t id = 5701; id <= 5719; ++id) wanted.insert(id);
    wanted.insert({7012, 7013});                                   // the wallpaper screen
    for (uint32_t id = 7100; id <= 7124; ++id) wanted.insert(id);  // the Bluetooth screens
    wanted.insert({8001, 8002, 8003, 8005, 8008, 8009});           // the settings menu
    wanted.insert({4300, 4301, 4302, 4303, 4305, 4307, 4308, 4309, 4310, 4311});  // the TV screen
    std::set<uint32_t> bound;
    for (const auto& [id, element] : g_bound) {
        bound.insert(id);
        EXPECT_FALSE(element.empty()) << id;
    }
    // Whole sets are compared, so an id that is bound but not wanted fails just like a missing
    // one.
    EXPECT_EQ(bound, wanted);
    // operator[] would add an empty entry for an absent id, which does no harm here because bound
    // is already built.
    EXPECT_EQ(g_bound[10507], "volume");
    EXPECT_EQ(g_bound[7012], "wallpaper");
    EXPECT_EQ(g_bound[7013], "wallpaper");
    EXPECT_EQ(g_bound[8005], "setup");
    EXPECT_EQ(g_bound[10500], "clock");
    EXPECT_EQ(g_bound[5701], "radio");
    EXPECT_EQ(g_bound[4308], "tv");

    UIEUninitialize();
    // Stopping the engine keeps registrations, so the dispatcher has to be removed separately.
    UIEUnRegisterMethod(handle);
    win::DestroyWindow(window);
}

}  // namespace
