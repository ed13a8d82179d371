#pragma once
#include <string>

namespace platform::os {

// The program folder: the folder of the running executable (/proc/self/exe), with a trailing slash.
// The layout file, the font and the module libraries ("X.dll" is "X.so" here) are looked up there.
// Tests point it at the build's program folder with SetProgramFolder.
std::string ProgramFolder();
void SetProgramFolder(const std::string& folder);  // empty restores the executable's folder

}  // namespace platform::os
