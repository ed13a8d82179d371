#pragma once
// The system's debug output. On this system it is standard error: standard output carries the UI
// engine's console in --console mode and must carry nothing else.
#include <string_view>

namespace platform::os {

void OutputDebugText(std::string_view text);
void DebugPrintf(const char* format, ...) __attribute__((format(printf, 1, 2)));

}  // namespace platform::os
