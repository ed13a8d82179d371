#pragma once
// A script object of the program: defined at namespace scope next to its methods, it takes its place
// in the registration order when the program loads.
//
//     EnrolledScriptObject g_radioViewScript{u"RadioView", kRadioViewMethods};
#include <span>

#include "app/script/script_object.h"
#include "app/script/script_object_registry.h"

class EnrolledScriptObject : public ScriptObject {
public:
    EnrolledScriptObject(ScriptObjectName name, std::span<const ScriptMethodRegistrar> registrars)
        : ScriptObject(name.Text(), registrars) {
        ScriptObjectRegistry::Instance().Enrol(name, *this);
    }
};
