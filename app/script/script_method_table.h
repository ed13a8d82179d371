#pragma once
// The method table of one script object. The object lists its methods as registrars; the table is
// empty until first used, then every registrar appends its method once and the table is sorted once
// by name, in code-unit order, so that each later lookup is a binary search that allocates nothing.
//
// Filling is not locked: script calls come from the engine on the main thread only.
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "app/script/script_method.h"

// One method's run-once registration step: appends {name, handler} to its object's table.
struct ScriptMethodRegistrar {
    ScriptMethod method;
};

class ScriptMethodTable {
public:
    explicit ScriptMethodTable(std::span<const ScriptMethodRegistrar> registrars)
        : m_registrars(registrars) {}
    ScriptMethodTable(const ScriptMethodTable&) = delete;
    ScriptMethodTable& operator=(const ScriptMethodTable&) = delete;

    // Runs the registrars not yet run, in their order, then sorts the table if not yet sorted.
    void Fill();
    // The method of that name (exact match), or null. Fills the table on first use.
    const ScriptMethod* Find(const char16_t* name) {
        if (!Sorted()) Fill();
        return Lookup(name);
    }
    // Frees the table; a later use fills it again.
    void Release();

    bool Sorted() const { return !m_runOnce.empty() && IsDone(m_registrars.size()); }
    // The methods as the table holds them (sorted once filled).
    std::span<const ScriptMethod> Methods() const { return m_methods; }
    std::span<const ScriptMethodRegistrar> Registrars() const { return m_registrars; }

private:
    // Run-once bits: one per registrar, then one for the sort; a set bit means done.
    bool IsDone(size_t bit) const { return (m_runOnce[bit / 32] >> (bit % 32)) & 1u; }
    void SetDone(size_t bit) { m_runOnce[bit / 32] |= 1u << (bit % 32); }
    const ScriptMethod* Lookup(const char16_t* name) const;

    std::span<const ScriptMethodRegistrar> m_registrars;
    std::vector<ScriptMethod> m_methods;
    std::vector<uint32_t> m_runOnce;
};
