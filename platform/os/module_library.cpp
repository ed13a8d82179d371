#include "platform/os/module_library.h"

#include <dlfcn.h>

#include "platform/os/program_folder.h"

namespace platform::os {

bool ModuleLibrary::Load(const std::string& path) {
    Unload();
    m_handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    return m_handle != nullptr;
}

void ModuleLibrary::Unload() {
    if (m_handle) dlclose(m_handle);
    m_handle = nullptr;
}

void* ModuleLibrary::Symbol(const char* name) const { return m_handle ? dlsym(m_handle, name) : nullptr; }

std::string ModuleLibrary::PathInProgramFolder(const std::string& dllName) {
    // Without a program folder a bare name would make the loader search its own path and possibly bind
    // an unrelated library; answer no path instead, so the caller treats the library as missing.
    const std::string folder = ProgramFolder();
    if (folder.empty()) return {};
    std::string name = dllName;
    const auto dot = name.rfind('.');
    if (dot != std::string::npos) name.resize(dot);
    return folder + name + ".so";
}

}  // namespace platform::os
