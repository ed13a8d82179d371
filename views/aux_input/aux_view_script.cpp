// The script object "AuxView": its one method.
#include <iterator>

#include "app/script/enrolled_script_object.h"
#include "app/script/shared_script_methods.h"

namespace {

constexpr ScriptMethodRegistrar kAuxViewMethods[] = {
    {u"ForbitExit", &ScriptMethodReturnFalse},
};
static_assert(std::size(kAuxViewMethods) == 1);

EnrolledScriptObject g_auxViewScript{u"AuxView", kAuxViewMethods};

}  // namespace
