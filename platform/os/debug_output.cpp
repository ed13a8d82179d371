/*
 * Writes text unchanged to standard error and flushes each time; DebugPrintf formats into a string
 * of exact size first.
 */
#include "platform/os/debug_output.h"

#include <cstdarg>
#include <cstdio>
#include <string>

namespace platform::os {

void OutputDebugText(std::string_view text) {
    std::fwrite(text.data(), 1, text.size(), stderr);
    std::fflush(stderr);
}

void DebugPrintf(const char* format, ...) {
    va_list args;
    va_start(args, format);
    va_list again;
    // The measuring pass uses up args, so the second pass needs its own copy.
    va_copy(again, args);
    const int n = std::vsnprintf(nullptr, 0, format, args);
    va_end(args);
    if (n > 0) {
        // One extra byte takes the terminator and is trimmed afterwards.
        std::string text(static_cast<size_t>(n) + 1, '\0');
        std::vsnprintf(text.data(), text.size(), format, again);
        text.resize(static_cast<size_t>(n));
        OutputDebugText(text);
    }
    va_end(again);
}

}  // namespace platform::os
