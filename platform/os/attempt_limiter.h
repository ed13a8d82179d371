#pragma once
// One limiter for every code a user types (lock codes, passwords, channel locks): after a run of
// failures each further attempt waits, the wait doubling up to a ceiling. An attempt made during the
// wait fails without being checked, so that guessing costs time whatever the guess.
//
// Time comes from the injectable clock (the clock in force when none is given), so tests advance it.
#include <cstdint>
#include <functional>
#include <mutex>

#include "platform/os/clock.h"

namespace platform::os {

struct AttemptPolicy {
    uint32_t freeFailures = 5;          // failures in a row before the first wait
    uint32_t firstWaitMs = 30'000;      // the wait after the last free failure
    uint32_t maxWaitMs = 15 * 60'000;   // the wait doubles up to this
};

class AttemptLimiter {
public:
    explicit AttemptLimiter(AttemptPolicy policy = {}, Clock* clock = nullptr)
        : m_policy(policy), m_clock(clock) {}
    AttemptLimiter(const AttemptLimiter&) = delete;
    AttemptLimiter& operator=(const AttemptLimiter&) = delete;

    // Runs check when no wait is running and records its result; during a wait check is not run and
    // the answer is false.
    bool Attempt(const std::function<bool()>& check);

    // Milliseconds left of the running wait; 0 when an attempt would be checked now.
    uint32_t WaitLeftMs() const;
    // Failures in a row since the last success.
    uint32_t Failures() const;
    // Forgets every failure (a new unit of the code, for example).
    void Reset();

private:
    uint32_t Now() const { return m_clock ? m_clock->TickCount() : TickCount(); }
    uint32_t xWaitLeft(uint32_t now) const;
    uint32_t xWaitAfter(uint32_t failures) const;

    AttemptPolicy m_policy;
    Clock* m_clock;
    mutable std::mutex m_mutex;
    uint32_t m_failures = 0;
    uint32_t m_waitStart = 0;
    uint32_t m_waitMs = 0;
};

}  // namespace platform::os
