#pragma once
// A script object: a named set of script methods that the engine calls through one dispatcher.
//
// A script object is its table of {name, handler} and one definition:
//
//     constexpr ScriptMethodRegistrar kMethods[] = {
//         {u"GetRadioState", &GetRadioState},
//         {u"OnRadioKey", &OnRadioKey},
//     };
//     EnrolledScriptObject g_radioViewScript{u"RadioView", kMethods};   // script_object_registry.h
//
// The engine is handed InvokeMethod and HasMethod with the object as their context.
#include <cstdint>
#include <span>

#include "app/script/script_method_table.h"
#include "platform/uiengine/script_value.h"

class ScriptObject {
public:
    ScriptObject(const char16_t* name, std::span<const ScriptMethodRegistrar> registrars)
        : m_name(name), m_table(registrars) {}
    ScriptObject(const ScriptObject&) = delete;
    ScriptObject& operator=(const ScriptObject&) = delete;

    const char16_t* Name() const { return m_name; }
    ScriptMethodTable& Table() { return m_table; }

    // The dispatcher: fills and sorts the table on the first call (also for a name it does not have),
    // then answers 0 for a name that is not the object's, else the handler's answer.
    BOOL Invoke(const char16_t* name, uint32_t argc, const ScriptValue* argv, ScriptValue* result) {
        const ScriptMethod* method = m_table.Find(name);
        return method ? method->handler(argc, argv, result) : 0;
    }
    // Whether the object has a method of that name, so that the engine can tell a method that failed
    // from one that is not there.
    BOOL Has(const char16_t* name) { return m_table.Find(name) != nullptr; }

    // The engine's entry points (platform::uiengine::ScriptDispatcher and HasMethodQuery); context is
    // the ScriptObject.
    static BOOL InvokeMethod(void* context, const char16_t* name, uint32_t argc, ScriptValue* argv,
                             ScriptValue* result) {
        return static_cast<ScriptObject*>(context)->Invoke(name, argc, argv, result);
    }
    static BOOL HasMethod(void* context, const char16_t* name) {
        return static_cast<ScriptObject*>(context)->Has(name);
    }

private:
    const char16_t* m_name;
    ScriptMethodTable m_table;
};
