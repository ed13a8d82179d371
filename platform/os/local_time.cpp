/*
 * Keeps the local time as one atomic millisecond offset over the host clock, so a time once set
 * runs on with that clock. Setting stores the difference and reading adds it back. Both treat the
 * calendar fields as UTC (timegm, gmtime_r), which keeps the host's time zone and daylight saving
 * out of the result.
 */
#include "platform/os/local_time.h"

#include <atomic>
#include <chrono>
#include <ctime>

namespace platform::os {
namespace {

std::atomic<int64_t> g_offsetMs{0};

int64_t HostNowMs() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

}  // namespace

bool SetLocalTime(const SystemTime& t) {
    // dayOfWeek is neither checked nor used here; GetLocalTime derives it from the date.
    if (t.year < 1900 || t.month < 1 || t.month > 12 || t.day < 1 || t.day > 31 || t.hour > 23 ||
        t.minute > 59 || t.second > 59)
        return false;
    std::tm tm{};
    tm.tm_year = t.year - 1900;
    tm.tm_mon = t.month - 1;
    tm.tm_mday = t.day;
    tm.tm_hour = t.hour;
    tm.tm_min = t.minute;
    tm.tm_sec = t.second;
    const std::time_t secs = timegm(&tm);
    std::tm check{};
    gmtime_r(&secs, &check);
    // timegm carries an overflowing day into the next month instead of failing: 31 February 2023
    // becomes 3 March, and 3 differs from 31.
    if (check.tm_mday != t.day) return false;  // e.g. 31 February
    const int64_t wanted = static_cast<int64_t>(secs) * 1000 + t.millisecond;
    g_offsetMs.store(wanted - HostNowMs());
    return true;
}

SystemTime GetLocalTime() {
    const int64_t ms = HostNowMs() + g_offsetMs.load();
    const std::time_t secs = static_cast<std::time_t>(ms / 1000);
    std::tm tm{};
    gmtime_r(&secs, &tm);
    SystemTime t;
    t.year = static_cast<uint16_t>(tm.tm_year + 1900);
    t.month = static_cast<uint8_t>(tm.tm_mon + 1);
    t.day = static_cast<uint8_t>(tm.tm_mday);
    t.dayOfWeek = static_cast<uint8_t>(tm.tm_wday);
    t.hour = static_cast<uint8_t>(tm.tm_hour);
    t.minute = static_cast<uint8_t>(tm.tm_min);
    t.second = static_cast<uint8_t>(tm.tm_sec);
    t.millisecond = static_cast<uint16_t>(ms % 1000);
    return t;
}

}  // namespace platform::os
