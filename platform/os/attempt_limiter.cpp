/*
 * Attempt refuses while a wait runs, otherwise runs the check and either clears the failure count
 * or starts the wait that xWaitAfter computes from it. One mutex guards the count and the wait.
 */
#include "platform/os/attempt_limiter.h"

namespace platform::os {

// With the default policy the fifth failure gives 30 s, the sixth 60 s, the ninth 480 s, and the
// tenth 900 s instead of 960. The 64-bit value keeps the doubling from overflowing.
uint32_t AttemptLimiter::xWaitAfter(uint32_t failures) const {
    if (failures < m_policy.freeFailures) return 0;
    uint64_t wait = m_policy.firstWaitMs;
    for (uint32_t extra = failures - m_policy.freeFailures; extra > 0 && wait < m_policy.maxWaitMs; --extra) {
        wait *= 2;
    }
    return static_cast<uint32_t>(wait < m_policy.maxWaitMs ? wait : m_policy.maxWaitMs);
}

uint32_t AttemptLimiter::xWaitLeft(uint32_t now) const {
    // Unsigned difference: the tick count may wrap during a wait.
    const uint32_t elapsed = now - m_waitStart;
    return elapsed < m_waitMs ? m_waitMs - elapsed : 0;
}

bool AttemptLimiter::Attempt(const std::function<bool()>& check) {
    std::lock_guard lock(m_mutex);
    const uint32_t now = Now();
    if (xWaitLeft(now) > 0) return false;
    // The check runs with the mutex held, so it must not call back into this limiter. An empty
    // check counts as a failure.
    const bool passed = check && check();
    if (passed) {
        m_failures = 0;
        m_waitMs = 0;
        return true;
    }
    if (m_failures < UINT32_MAX) ++m_failures;
    m_waitStart = now;
    m_waitMs = xWaitAfter(m_failures);
    return false;
}

uint32_t AttemptLimiter::WaitLeftMs() const {
    std::lock_guard lock(m_mutex);
    return xWaitLeft(Now());
}

uint32_t AttemptLimiter::Failures() const {
    std::lock_guard lock(m_mutex);
    return m_failures;
}

void AttemptLimiter::Reset() {
    std::lock_guard lock(m_mutex);
    m_failures = 0;
    m_waitMs = 0;
}

}  // namespace platform::os
