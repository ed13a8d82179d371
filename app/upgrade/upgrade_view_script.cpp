// The script object "UpgradeView": the upgrade screen's three script methods.
#include <iterator>

#include "app/script/enrolled_script_object.h"
#include "app/script/script_method.h"
#include "app/script/script_value_convert.h"
#include "app/upgrade/upgrade_view.h"

namespace {

// A wrong argument count or a missing view returns 0 before the result is touched. The item's own
// 0 or 1 travels through ScriptAnswer instead, so a refused item is still an answered call.
BOOL UpgradeSoft(uint32_t argc, const ScriptValue* argv, ScriptValue* result) {
    if (argc != 1 || !g_pUpgradeView) return 0;
    return ScriptAnswer(result,
                        g_pUpgradeView->UpgradeSoft(static_cast<uint32_t>(ScriptValueToInt(argv[0]))));
}

// The returned pointer is good only until the next GetUpgradeText call, so it goes straight to
// ScriptAnswerText.
BOOL GetUpgradeText(uint32_t argc, const ScriptValue* argv, ScriptValue* result) {
    if (argc != 1 || !g_pUpgradeView) return 0;
    return ScriptAnswerText(result,
                            g_pUpgradeView->GetUpgradeText(static_cast<uint32_t>(ScriptValueToInt(argv[0]))));
}

// Needs no g_pUpgradeView check because the method behind it is static.
BOOL GetUpgradeItem(uint32_t argc, const ScriptValue* argv, ScriptValue* result) {
    if (argc != 1) return 0;
    return ScriptAnswer(result,
                        UpgradeView::GetUpgradeItem(static_cast<uint32_t>(ScriptValueToInt(argv[0]))));
}

constexpr ScriptMethodRegistrar kUpgradeViewMethods[] = {
    {u"UpgradeSoft", &UpgradeSoft},
    {u"GetUpgradeText", &GetUpgradeText},
    {u"GetUpgradeItem", &GetUpgradeItem},
};
static_assert(std::size(kUpgradeViewMethods) == 3);

// The table is constexpr, so it is ready before this object's constructor runs at start-up.
EnrolledScriptObject g_upgradeViewScript{u"UpgradeView", kUpgradeViewMethods};

}  // namespace
