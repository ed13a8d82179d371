// The script object "OsdLanguageView": the first-start language screen's one script method.
#include <iterator>

#include "app/language/osd_language_view.h"
#include "app/script/enrolled_script_object.h"
#include "app/script/script_method.h"
#include "app/script/script_value_convert.h"

namespace {

// The script receives SetLanguage's own result: 1 once the home screen is queued, 0 when there is
// no protocol object. A wrong argument count returns 0 without writing result.
BOOL SetOsdLanguage(uint32_t argc, const ScriptValue* argv, ScriptValue* result) {
    if (argc != 1) return 0;
    return ScriptAnswer(result, OsdLanguageView::SetLanguage(static_cast<uint32_t>(ScriptValueToInt(argv[0]))));
}

constexpr ScriptMethodRegistrar kOsdLanguageViewMethods[] = {
    {u"SetOsdLanguage", &SetOsdLanguage},
};
static_assert(std::size(kOsdLanguageViewMethods) == 1);

// Static, so it exists without any call from main.
EnrolledScriptObject g_osdLanguageViewScript{u"OsdLanguageView", kOsdLanguageViewMethods};

}  // namespace
