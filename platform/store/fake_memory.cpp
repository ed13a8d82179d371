// Test fake of the store library: every entry point of the table records its call in a text journal
// ("SaveData 10 165900 22 0x...") and answers a settable result. The build makes one variant with every
// entry point and one per entry point that lacks it (hidden from the export list), so that tests can
// check what the binding passes and how it copes with a missing entry point.
#include <cstdint>
#include <cstdio>
#include <mutex>
#include <string>

#include "platform/os/utf16.h"
#include "platform/store/fake_memory_controls.h"
#include "platform/store/memory_entry_points.h"

TK58_MODULE_EXPORTS(TK58_MEMORY_ENTRY_POINTS)
TK58_MODULE_EXPORTS(TK58_FAKE_MEMORY_CONTROLS)

namespace {

struct Journal {
    std::mutex mutex;
    std::string text;
    BOOL result = 1;
};
Journal& J() {
    static Journal journal;
    return journal;
}

BOOL Record(const std::string& line) {
    std::lock_guard lock(J().mutex);
    J().text += line + "\n";
    return J().result;
}

// One argument as the journal shows it: numbers in decimal, pointers as %p, paths as UTF-8.
std::string Text(uint32_t value) {
    return std::to_string(value);
}
std::string Text(const void* p) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%p", p);
    return buf;
}
std::string Text(const char16_t* path) {
    return path ? platform::os::ToUtf8(path) : std::string("(null)");
}

template <typename... Args>
std::string Arguments(const Args&... args) {
    return ((" " + Text(args)) + ... + std::string());
}

}  // namespace

#define FAKE_MEMORY_ENTRY_(name, result, missing, params, args)     \
    result name params {                                            \
        return static_cast<result>(Record(#name + Arguments args)); \
    }

extern "C" {

const char* FakeMemoryJournal() {
    static std::string copy;
    std::lock_guard lock(J().mutex);
    copy = J().text;
    return copy.c_str();
}

void FakeMemoryReset(BOOL result) {
    std::lock_guard lock(J().mutex);
    J().text.clear();
    J().result = result;
}

TK58_MEMORY_ENTRY_POINTS(FAKE_MEMORY_ENTRY_)

}  // extern "C"
