/*
 * Holds the program's script objects in fixed slots, one per registered name, and connects them to
 * the UI engine. Objects enrol themselves first; RegisterAll then walks the slots upwards and
 * keeps the engine's handle for each, and UnregisterAll walks them back down, dropping handles and
 * method tables. Problems checks the enrolled objects for clashes and incomplete methods.
 */
#include "app/script/script_object_registry.h"

#include <algorithm>
#include <utility>

#include "platform/os/utf16.h"
#include "platform/uiengine/ui_engine_api.h"

namespace {

std::string Utf8(const char16_t* text) {
    return text ? platform::os::ToUtf8(text) : std::string("(null)");
}

}  // namespace

ScriptObjectRegistry& ScriptObjectRegistry::Instance() {
    // Built on first use, so objects enrolling from global constructors in other source files find
    // it ready whatever order those run in.
    static ScriptObjectRegistry registry(&UIERegisterMethod, &UIEUnRegisterMethod);
    return registry;
}

bool ScriptObjectRegistry::Enrol(ScriptObjectName name, ScriptObject& object) {
    ScriptObject*& place = m_objects[name.Index()];
    // The first object keeps the slot; a different one is refused and the conflict is remembered
    // for Problems(). Enrolling the same object again succeeds.
    if (place && place != &object) {
        m_conflict[name.Index()] = true;
        return false;
    }
    place = &object;
    return true;
}

void ScriptObjectRegistry::RegisterAll() {
    for (size_t i = 0; i < kScriptObjectCount; ++i) {
        // Slots that already have a handle are passed over, so a repeated call registers only what
        // is still missing.
        if (!m_objects[i] || m_handles[i]) continue;
        m_handles[i] = m_register(&ScriptObject::InvokeMethod, m_objects[i], &ScriptObject::HasMethod);
    }
}

void ScriptObjectRegistry::UnregisterAll() {
    // The test comes before the decrement, so the unsigned index still reaches slot 0 and the loop
    // ends there.
    for (size_t i = kScriptObjectCount; i-- > 0;) {
        if (m_handles[i]) m_unregister(std::exchange(m_handles[i], nullptr));
        // After the dispatcher is gone, so that no call can fill the table again.
        if (m_objects[i]) m_objects[i]->Table().Release();
    }
}

std::vector<ScriptObject*> ScriptObjectRegistry::Objects() const {
    std::vector<ScriptObject*> objects;
    for (ScriptObject* object : m_objects) {
        if (object) objects.push_back(object);
    }
    return objects;
}

// Although const, this fills and sorts the table of each object whose methods are all complete.
std::vector<std::string> ScriptObjectRegistry::Problems() const {
    std::vector<std::string> problems;
    struct Owned {
        const char16_t* method;
        const char16_t* object;
    };
    std::vector<Owned> all;
    for (size_t i = 0; i < kScriptObjectCount; ++i) {
        const std::string objectName = Utf8(kScriptObjectOrder[i].data());
        if (m_conflict[i]) problems.push_back(objectName + ": enrolled by more than one object");
        ScriptObject* object = m_objects[i];
        if (!object) continue;
        bool complete = true;
        for (const ScriptMethodRegistrar& registrar : object->Table().Registrars()) {
            if (!registrar.method.name || !registrar.method.handler) {
                problems.push_back(objectName + ": method " + Utf8(registrar.method.name) + " without " +
                                   (registrar.method.name ? "handler" : "name"));
                complete = false;
            }
        }
        if (!complete) continue;  // a table with a null name cannot be sorted or searched
        ScriptMethodTable& table = object->Table();
        table.Fill();
        const auto methods = table.Methods();
        for (size_t m = 0; m < methods.size(); ++m) {
            // Sorting has put equal names side by side, so comparing neighbours is enough; a name
            // listed three times is reported twice.
            if (m > 0 && platform::os::StrCmp(methods[m - 1].name, methods[m].name) == 0) {
                problems.push_back(objectName + ": " + Utf8(methods[m].name) + " registered twice");
            }
            all.push_back({methods[m].name, object->Name()});
        }
    }
    // Stable, so a method shared by several objects lists them in slot order.
    std::stable_sort(all.begin(), all.end(), [](const Owned& a, const Owned& b) {
        return platform::os::StrCmp(a.method, b.method) < 0;
    });
    for (size_t m = 1; m < all.size(); ++m) {
        // Differing object names are required because a repeat within one object was reported
        // above. A method in objects A, B and C gives two lines: A and B, then B and C.
        if (platform::os::StrCmp(all[m - 1].method, all[m].method) == 0 &&
            platform::os::StrCmp(all[m - 1].object, all[m].object) != 0) {
            problems.push_back(Utf8(all[m].method) + ": in " + Utf8(all[m - 1].object) + " and " +
                               Utf8(all[m].object));
        }
    }
    return problems;
}

void RegisterScriptObjects() {
    ScriptObjectRegistry::Instance().RegisterAll();
}

void UnregisterScriptObjects() {
    ScriptObjectRegistry::Instance().UnregisterAll();
}
