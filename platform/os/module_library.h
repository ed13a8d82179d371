#pragma once
#include <string>

namespace platform::os {

// A module library loaded by full path (dlopen) and resolved by name (dlsym); unloaded on destruction.
class ModuleLibrary {
public:
    ModuleLibrary() = default;
    ~ModuleLibrary() { Unload(); }
    ModuleLibrary(const ModuleLibrary&) = delete;
    ModuleLibrary& operator=(const ModuleLibrary&) = delete;

    bool Load(const std::string& path);
    void Unload();
    bool Loaded() const { return m_handle != nullptr; }
    void* Symbol(const char* name) const;

    // The program folder's module library for a name of the system ("Memory.dll" -> "<folder>/Memory.so");
    // empty when the program folder is unknown.
    static std::string PathInProgramFolder(const std::string& dllName);

private:
    void* m_handle = nullptr;
};

}  // namespace platform::os
