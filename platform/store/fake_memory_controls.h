#pragma once
// The controls of the store library's test fake (fake_memory.cpp), beside its entry points.
#include "platform/os/module_face.h"
#include "platform/os/types.h"

// clang-format off
#define TK58_FAKE_MEMORY_CONTROLS(X)                                                                \
    X(FakeMemoryJournal, const char*, nullptr, (), ())                                              \
    X(FakeMemoryReset, void, void(), (BOOL result), (result))
// clang-format on

namespace platform::store {

// FakeMemoryJournal(): every call so far, one line each ("SaveData 10 165900 22 0x..."), valid until
// the next call. FakeMemoryReset(result): clears the journal; every entry point answers result.
TK58_MODULE_FACE(FakeMemoryControls, TK58_FAKE_MEMORY_CONTROLS);

}  // namespace platform::store
