#pragma once
// Test helper: a library root object of the test's own. The root made when the library was loaded
// ends first, so that a case starts from construction values and nothing of an earlier case; the
// library's global points to the new root until DropRootObject.
#include <memory>

#include "protocol/system_data.h"

namespace test_support {

inline std::unique_ptr<CSystemData> OwnRootObject() {
    Dll_Exit();
    auto root = std::make_unique<CSystemData>();
    pSystemData = root.get();
    return root;
}

// The global lets go first: nothing reaches the root while it ends. A global that points elsewhere
// (no root of the test yet) is left alone.
inline void DropRootObject(std::unique_ptr<CSystemData>& root) {
    if (pSystemData == root.get()) pSystemData = nullptr;
    root.reset();
}

}  // namespace test_support
