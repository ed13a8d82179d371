#pragma once
// The face of a module library, made from one table of its entry points. A library's table is an
// X-macro, one line per entry point in the order they are resolved:
//
//   #define TK58_NAME_ENTRY_POINTS(X)
//       X(Name, result type, answer when missing, (typed parameters), (parameter names))
//       ...   (each line but the last continued with a backslash)
//
// From the table come:
//   TK58_MODULE_FACE(Class, TABLE)    a class with an index per entry point (Class::kName), the names in
//                                     table order (Class::kNames), Load(path), Has(index) and one
//                                     forwarder per entry point that gives the library's answer, or the
//                                     table's answer when the library or that entry point is missing;
//   TK58_MODULE_EXPORTS(TABLE)        the extern "C" declarations the library itself implements, so that
//                                     a definition with another signature does not compile.
//
// A face whose methods are named apart from the entry points (a data object of the library with state
// of its own) uses a table with a method column:
//
//   X(Name, Method, result type, answer when missing, (typed parameters), (parameter names))
//
// with TK58_METHOD_TABLE_INDEX_, _NAME_ and _DECLARE_ inside its class (an enum, the names, the
// methods), TK58_METHOD_TABLE_FORWARD_ in its source (with TK58_METHOD_TABLE_CLASS defined as the class,
// which keeps its slots in a member m_entryPoints filled by ResolveEntryPoints) and
// TK58_METHOD_TABLE_EXPORTS(TABLE) in the library. A table whose lines are of two kinds (plain and
// locked) takes two expansions, TABLE(X, L), and its locked lines are forwarded with
// TK58_METHOD_TABLE_LOCKED_FORWARD_.
#include <array>
#include <cstddef>
#include <string>

#include "platform/os/module_library.h"
#include "platform/os/recursive_lock.h"

namespace platform::os {

// The loaded library and its entry points, resolved once by name in table order; a slot stays empty
// when its symbol is missing, and all are empty while no library is loaded.
template <size_t N>
class ModuleEntryPoints {
public:
    // Loads the library at path (a full path; an empty one counts as missing) and resolves every name.
    bool Load(const std::string& path, const std::array<const char*, N>& names) {
        Unload();
        if (path.empty() || !m_library.Load(path)) return false;
        for (size_t i = 0; i < N; ++i) m_symbols[i] = m_library.Symbol(names[i]);
        return true;
    }
    void Unload() {
        m_symbols.fill(nullptr);
        m_library.Unload();
    }
    bool Loaded() const { return m_library.Loaded(); }
    bool Has(size_t index) const { return index < N && m_symbols[index] != nullptr; }

    template <typename Fn>
    Fn Get(size_t index) const {
        // dlsym hands out functions as object pointers; POSIX guarantees the round trip.
        return reinterpret_cast<Fn>(m_symbols[index]);
    }

private:
    ModuleLibrary m_library;
    std::array<void*, N> m_symbols{};
};

// Fills the slots of a face that keeps its library and its slots apart: every slot is empty unless the
// library is loaded and has the name.
template <size_t N>
void ResolveEntryPoints(const ModuleLibrary& library, const std::array<const char*, N>& names,
                        std::array<void*, N>& slots) {
    slots.fill(nullptr);
    if (!library.Loaded()) return;
    for (size_t i = 0; i < N; ++i) slots[i] = library.Symbol(names[i]);
}

}  // namespace platform::os

// Expansions of one table line.
#define TK58_MODULE_INDEX_(name, result, missing, params, args) k##name,
#define TK58_MODULE_NAME_(name, result, missing, params, args) #name,
#define TK58_MODULE_DECLARE_(name, result, missing, params, args) result name params;
#define TK58_MODULE_FORWARD_(name, result, missing, params, args) \
    result name params const {                                    \
        using Fn = result(*) params;                              \
        const Fn fn = m_entryPoints.Get<Fn>(k##name);             \
        return fn ? fn args : missing;                            \
    }

#define TK58_MODULE_EXPORTS(TABLE) \
    extern "C" {                   \
    TABLE(TK58_MODULE_DECLARE_)    \
    }

#define TK58_MODULE_FACE(Class, TABLE)                                                        \
    class Class {                                                                             \
    public:                                                                                   \
        enum Index : size_t { TABLE(TK58_MODULE_INDEX_) kCount };                             \
        static constexpr std::array<const char*, kCount> kNames = {TABLE(TK58_MODULE_NAME_)}; \
                                                                                              \
        bool Load(const std::string& path) { return m_entryPoints.Load(path, kNames); }       \
        void Unload() { m_entryPoints.Unload(); }                                             \
        bool Loaded() const { return m_entryPoints.Loaded(); }                                \
        bool Has(Index index) const { return m_entryPoints.Has(index); }                      \
                                                                                              \
        TABLE(TK58_MODULE_FORWARD_)                                                           \
                                                                                              \
    private:                                                                                  \
        ::platform::os::ModuleEntryPoints<kCount> m_entryPoints;                              \
    }

// Expansions of one line of a table with a method column.
#define TK58_METHOD_TABLE_INDEX_(name, method, result, missing, params, args) k##name,
#define TK58_METHOD_TABLE_NAME_(name, method, result, missing, params, args) #name,
#define TK58_METHOD_TABLE_DECLARE_(name, method, result, missing, params, args) result method params;
#define TK58_METHOD_TABLE_EXPORT_(name, method, result, missing, params, args) result name params;
#define TK58_METHOD_TABLE_FORWARD_(name, method, result, missing, params, args)                 \
    result TK58_METHOD_TABLE_CLASS::method params {                                             \
        using Fn = result(*) params;                                                            \
        /* dlsym hands out functions as object pointers; POSIX guarantees the round trip. */    \
        const Fn fn = reinterpret_cast<Fn>(m_entryPoints[TK58_METHOD_TABLE_CLASS::k##name]); \
        return fn ? fn args : missing;                                                          \
    }

// The same forwarder run inside the face's lock (a member of the class named by TK58_METHOD_TABLE_LOCK,
// with Enter and Leave); the lock is taken also when the entry point is missing.
#define TK58_METHOD_TABLE_LOCKED_FORWARD_(name, method, result, missing, params, args)         \
    result TK58_METHOD_TABLE_CLASS::method params {                                             \
        using Fn = result(*) params;                                                            \
        /* dlsym hands out functions as object pointers; POSIX guarantees the round trip. */    \
        const Fn fn = reinterpret_cast<Fn>(m_entryPoints[TK58_METHOD_TABLE_CLASS::k##name]); \
        ::platform::os::LockGuard guard(TK58_METHOD_TABLE_LOCK);                                \
        return fn ? fn args : missing;                                                          \
    }

#define TK58_METHOD_TABLE_EXPORTS(TABLE) \
    extern "C" {                         \
    TABLE(TK58_METHOD_TABLE_EXPORT_)     \
    }
