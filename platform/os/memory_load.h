#pragma once
// The share of memory in use, 0 to 100 percent: from /proc/meminfo (MemTotal and MemAvailable), or from
// a source a test puts in.
#include <cstdint>
#include <functional>

namespace platform::os {

using MemoryLoadSource = std::function<uint32_t()>;

uint32_t MemoryLoad();
// An empty source puts the system's back.
void SetMemoryLoadSource(MemoryLoadSource source);

}  // namespace platform::os
