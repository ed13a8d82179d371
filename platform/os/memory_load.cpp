/*
 * Gives the percentage from an installed source when there is one, otherwise from /proc/meminfo,
 * capped at 100.
 */
#include "platform/os/memory_load.h"

#include <fstream>
#include <mutex>
#include <string>

namespace platform::os {

namespace {

std::mutex g_mutex;
MemoryLoadSource g_source;

uint32_t SystemMemoryLoad() {
    std::ifstream in("/proc/meminfo");
    std::string key;
    uint64_t value = 0;
    std::string unit;
    uint64_t total = 0;
    uint64_t available = 0;
    while (in >> key >> value >> unit) {
        if (key == "MemTotal:") total = value;
        if (key == "MemAvailable:") available = value;
    }
    // Without a total there is nothing to divide by, and a larger available value would wrap the
    // unsigned subtraction.
    if (total == 0 || available > total) return 0;
    return static_cast<uint32_t>((total - available) * 100 / total);
}

}  // namespace

uint32_t MemoryLoad() {
    MemoryLoadSource source;
    {
        std::lock_guard lock(g_mutex);
        // Copied out so that the source runs without the lock and may itself call
        // SetMemoryLoadSource.
        source = g_source;
    }
    const uint32_t load = source ? source() : SystemMemoryLoad();
    return load > 100 ? 100 : load;
}

void SetMemoryLoadSource(MemoryLoadSource source) {
    std::lock_guard lock(g_mutex);
    g_source = std::move(source);
}

}  // namespace platform::os
