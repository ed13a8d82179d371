// Test fake of the store library: records every call in a text journal and answers a settable result.
// Built once with every entry point and once without each of them (FAKE_MEMORY_OMIT_<name>), so that
// tests can check what the binding passes and how it copes with a missing entry point.
#include <cstdint>
#include <cstdio>
#include <mutex>
#include <string>

#include "platform/os/types.h"
#include "platform/os/utf16.h"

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

std::string Numbers(std::initializer_list<uint64_t> values) {
    std::string out;
    for (uint64_t v : values) out += " " + std::to_string(v);
    return out;
}

std::string Pointer(const void* p) {
    char buf[32];
    std::snprintf(buf, sizeof buf, " %p", p);
    return buf;
}

}  // namespace

extern "C" {

// The journal so far, one line per call ("SaveData 10 165900 22 0x..."); valid until the next call.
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

#ifndef FAKE_MEMORY_OMIT_InitMemFilePath
BOOL InitMemFilePath(const char16_t* path) {
    return Record("InitMemFilePath " + (path ? platform::os::ToUtf8(path) : std::string("(null)")));
}
#endif

#ifndef FAKE_MEMORY_OMIT_InitMemDllData
BOOL InitMemDllData(uint32_t a, uint32_t b, uint32_t c, uint32_t d) {
    return Record("InitMemDllData" + Numbers({a, b, c, d}));
}
#endif

#ifndef FAKE_MEMORY_OMIT_InitMemDataStruct
BOOL InitMemDataStruct(uint32_t block, uint32_t offset, uint32_t size) {
    return Record("InitMemDataStruct" + Numbers({block, offset, size}));
}
#endif

#ifndef FAKE_MEMORY_OMIT_LoadData
BOOL LoadData(uint32_t block, uint32_t offset, uint32_t length, void* buffer) {
    return Record("LoadData" + Numbers({block, offset, length}) + Pointer(buffer));
}
#endif

#ifndef FAKE_MEMORY_OMIT_SaveData
BOOL SaveData(uint32_t block, uint32_t offset, uint32_t length, const void* buffer) {
    return Record("SaveData" + Numbers({block, offset, length}) + Pointer(buffer));
}
#endif

#ifndef FAKE_MEMORY_OMIT_MemoryExit
BOOL MemoryExit() {
    return Record("MemoryExit");
}
#endif

#ifndef FAKE_MEMORY_OMIT_MemoryDestroy
BOOL MemoryDestroy() {
    return Record("MemoryDestroy");
}
#endif

}  // extern "C"
