#pragma once
#include <cstdint>

namespace platform::os {

// A calendar time as the system sets and reads it.
struct SystemTime {
    uint16_t year = 0;
    uint8_t month = 0;      // 1-12
    uint8_t day = 0;        // 1-31
    uint8_t dayOfWeek = 0;  // 0 Sunday - 6
    uint8_t hour = 0;
    uint8_t minute = 0;
    uint8_t second = 0;
    uint16_t millisecond = 0;
};

// The system's own local time: an offset over the host clock. Setting it never touches the host clock.
// Returns false for a time that is not a valid calendar date.
bool SetLocalTime(const SystemTime& time);
SystemTime GetLocalTime();

}  // namespace platform::os
