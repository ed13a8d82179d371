#pragma once
// The entry points of the settings-store library (Memory.so), in the order they are resolved. Each
// answers non-zero for success; a missing library or entry point answers 0. See module_face.h.
#include <cstdint>

#include "platform/os/module_face.h"
#include "platform/os/types.h"

// clang-format off
#define TK58_MEMORY_ENTRY_POINTS(X)                                                                 \
    X(InitMemFilePath, BOOL, 0, (const char16_t* path), (path))                                     \
    X(InitMemDllData, BOOL, 0, (uint32_t firstBlock, uint32_t blockCount, uint32_t unused1,         \
                                uint32_t unused2), (firstBlock, blockCount, unused1, unused2))      \
    X(InitMemDataStruct, BOOL, 0, (uint32_t block, uint32_t offset, uint32_t size),                 \
      (block, offset, size))                                                                        \
    X(LoadData, BOOL, 0, (uint32_t block, uint32_t offset, uint32_t length, void* buffer),          \
      (block, offset, length, buffer))                                                              \
    X(SaveData, BOOL, 0, (uint32_t block, uint32_t offset, uint32_t length, const void* buffer),    \
      (block, offset, length, buffer))                                                              \
    X(MemoryExit, BOOL, 0, (), ())                                                                  \
    X(MemoryDestroy, BOOL, 0, (), ())
// clang-format on

namespace platform::store {

// The store library as its callers see it: MemoryFace::LoadData(...) and so on.
TK58_MODULE_FACE(MemoryFace, TK58_MEMORY_ENTRY_POINTS);

}  // namespace platform::store
