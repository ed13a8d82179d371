#pragma once
// The script objects registered with the engine, tried in registration order.
#include <cstdint>
#include <mutex>
#include <vector>

#include "platform/os/types.h"
#include "platform/uiengine/script_value.h"

namespace platform::uiengine {

enum class CallOutcome { Ok, Fail, Unknown };

class MethodRegistry {
public:
    MethodHandle Register(ScriptDispatcher dispatcher, void* context, HasMethodQuery hasMethod);
    bool Unregister(MethodHandle handle);
    // Dispatchers are called without the registry's lock: they may register or call back.
    CallOutcome Call(const char16_t* name, uint32_t argc, ScriptValue* argv, ScriptValue* result) const;

private:
    struct Entry {
        uintptr_t id;
        ScriptDispatcher dispatcher;
        void* context;
        HasMethodQuery hasMethod;
    };
    mutable std::mutex m_mutex;
    std::vector<Entry> m_entries;
    uintptr_t m_nextId = 1;
};

}  // namespace platform::uiengine
