// The script object "FactoryVersion": the factory page's version texts and its settings reset.
#include <iterator>
#include <string>

#include "app/factory/factory_versions.h"
#include "app/factory/factory_view.h"
#include "app/script/enrolled_script_object.h"
#include "app/script/script_method.h"
#include "app/script/script_value_convert.h"

namespace {

// The layout reads the text after the call: the last answer stays here.
std::u16string g_versionText;

BOOL GetVersionText(uint32_t argc, const ScriptValue* argv, ScriptValue* result) {
    if (argc != 1) return 0;
    const int32_t i = ScriptValueToInt(argv[0]);
    g_versionText = i < 0 ? std::u16string() : FactoryVersionText(static_cast<uint32_t>(i));
    return ScriptAnswerText(result, g_versionText.c_str());
}

BOOL GetVersionSeleted(uint32_t argc, const ScriptValue*, ScriptValue* result) {
    if (argc != 1) return 0;
    return ScriptAnswer(result, 0);
}

BOOL SetVersionSeleted(uint32_t argc, const ScriptValue* argv, ScriptValue* result) {
    if (argc != 2) return 0;
    if (ScriptValueToInt(argv[1]) == 0) FactoryView::ResetSettings();
    return ScriptAnswer(result, 1);
}

constexpr ScriptMethodRegistrar kFactoryVersionMethods[] = {
    {u"GetVersionText", &GetVersionText},
    {u"GetVersionSeleted", &GetVersionSeleted},
    {u"SetVersionSeleted", &SetVersionSeleted},
};
static_assert(std::size(kFactoryVersionMethods) == 3);

EnrolledScriptObject g_factoryVersionScript{u"FactoryVersion", kFactoryVersionMethods};

}  // namespace
