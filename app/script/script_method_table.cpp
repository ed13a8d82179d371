/*
 * Fills a method table once, tracking progress in run-once bits, and answers lookups by binary
 * search over the sorted copy.
 */
#include "app/script/script_method_table.h"

#include <algorithm>

#include "platform/os/utf16.h"

namespace {

bool NameLess(const ScriptMethod& a, const ScriptMethod& b) {
    return platform::os::StrCmp(a.name, b.name) < 0;
}

}  // namespace

void ScriptMethodTable::Fill() {
    const size_t count = m_registrars.size();
    if (m_runOnce.empty()) {
        // One bit more than there are methods, for the sort: 31 methods fit one word, 32 need 32 /
        // 32 + 1 = 2.
        m_runOnce.assign(count / 32 + 1, 0);
        m_methods.reserve(count);
    }
    for (size_t i = 0; i < count; ++i) {
        if (IsDone(i)) continue;
        m_methods.push_back(m_registrars[i].method);
        SetDone(i);
    }
    if (!IsDone(count)) {
        // Stable, so that a name registered twice resolves to its first registrar.
        std::stable_sort(m_methods.begin(), m_methods.end(), NameLess);
        SetDone(count);
    }
}

// Swapping with an empty vector gives the memory back, which clear() need not do; empty bits make
// Sorted() false again.
void ScriptMethodTable::Release() {
    std::vector<ScriptMethod>().swap(m_methods);
    std::vector<uint32_t>().swap(m_runOnce);
}

const ScriptMethod* ScriptMethodTable::Lookup(const char16_t* name) const {
    if (!name) return nullptr;
    const auto it = std::lower_bound(
        m_methods.begin(), m_methods.end(), name,
        [](const ScriptMethod& m, const char16_t* n) { return platform::os::StrCmp(m.name, n) < 0; });
    // lower_bound stops at the first name not less than the wanted one, which may be a different
    // name.
    if (it == m_methods.end() || platform::os::StrCmp(it->name, name) != 0) return nullptr;
    return &*it;
}
