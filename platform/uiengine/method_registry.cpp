/*
 * Finds the script object that answers a method call by trying the registered dispatchers in turn.
 */
#include "platform/uiengine/method_registry.h"

#include <algorithm>

namespace platform::uiengine {

MethodHandle MethodRegistry::Register(ScriptDispatcher dispatcher, void* context, HasMethodQuery hasMethod) {
    if (!dispatcher) return nullptr;
    std::lock_guard lock(m_mutex);
    // Ids start at 1, so the null returned for a missing dispatcher never names an entry.
    const uintptr_t id = m_nextId++;
    m_entries.push_back({id, dispatcher, context, hasMethod});
    return reinterpret_cast<MethodHandle>(id);
}

bool MethodRegistry::Unregister(MethodHandle handle) {
    const auto id = reinterpret_cast<uintptr_t>(handle);
    std::lock_guard lock(m_mutex);
    return std::erase_if(m_entries, [&](const Entry& e) { return e.id == id; }) != 0;
}

CallOutcome MethodRegistry::Call(const char16_t* name, uint32_t argc, ScriptValue* argv,
                                 ScriptValue* result) const {
    if (!name) return CallOutcome::Unknown;
    std::vector<Entry> entries;
    {
        // The copy lets a dispatcher register or unregister without disturbing the loop below. An
        // entry unregistered meanwhile can still be called, so its context must outlive the calls
        // under way.
        std::lock_guard lock(m_mutex);
        entries = m_entries;
    }
    for (const Entry& e : entries) {
        if (e.hasMethod) {
            if (!e.hasMethod(e.context, name)) continue;
            // An object that says it has the method settles the call, so a failure stops the
            // search.
            return e.dispatcher(e.context, name, argc, argv, result) ? CallOutcome::Ok : CallOutcome::Fail;
        }
        // Without the query, 0 can mean "not mine" or "failed", so the next object is tried and a
        // failure can end as Unknown.
        if (e.dispatcher(e.context, name, argc, argv, result)) return CallOutcome::Ok;
    }
    return CallOutcome::Unknown;
}

}  // namespace platform::uiengine
