/*
 * Checks that AttemptLimiter runs the caller's check freely for a few failures, then refuses to
 * run it during waits that double up to a ceiling, and that ConstantTimeEqual compares byte
 * strings by content and length. The fixture's Try and FailTimes feed outcomes to a limiter, while
 * time moves only when a test advances the fake clock, so a wait can be checked to the
 * millisecond. A limiter holds its own failure count, so each test builds a new one.
 */
#include "platform/os/attempt_limiter.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "platform/os/constant_time.h"
#include "platform/os/fake_clock.h"

namespace {

using platform::os::AttemptLimiter;
using platform::os::AttemptPolicy;
using platform::os::ConstantTimeEqual;
using platform::os::FakeClock;

constexpr uint32_t kSecond = 1000;

class AttemptLimiterTest : public ::testing::Test {
protected:
    // Runs one attempt with the given outcome; whether the check ran and the answer.
    std::pair<bool, bool> Try(AttemptLimiter& limiter, bool right) {
        bool ran = false;
        const bool answer = limiter.Attempt([&] {
            ran = true;
            return right;
        });
        return {ran, answer};
    }
    void FailTimes(AttemptLimiter& limiter, int n) {
        // Every failure here has to be really checked, so this cannot be used while a wait runs.
        // The assertion leaves only this helper, not the calling test.
        for (int i = 0; i < n; ++i) ASSERT_TRUE(Try(limiter, false).first) << i;
    }
    FakeClock m_clock{1000};
};

TEST_F(AttemptLimiterTest, FiveFailuresAreCheckedThenEachFurtherAttemptWaitsDoublingToTheCeiling) {
    AttemptLimiter limiter({}, &m_clock);
    FailTimes(limiter, 4);
    EXPECT_EQ(limiter.WaitLeftMs(), 0u);
    // The fifth failure starts the first wait; then each failure after a wait doubles it.
    const uint32_t waits[] = {30, 60, 120, 240, 480, 900, 900};
    for (uint32_t wait : waits) {
        SCOPED_TRACE(wait);
        ASSERT_EQ(Try(limiter, false), std::make_pair(true, false));
        EXPECT_EQ(limiter.WaitLeftMs(), wait * kSecond);
        // One millisecond short of the end, so the refused attempt falls on the last tick of the
        // wait: 30 s gives an advance of 29999.
        m_clock.Advance(wait * kSecond - 1);
        // Even the right code fails unchecked during the wait, and does not lengthen it.
        EXPECT_EQ(Try(limiter, true), std::make_pair(false, false));
        EXPECT_EQ(limiter.WaitLeftMs(), 1u);
        m_clock.Advance(1);
        EXPECT_EQ(limiter.WaitLeftMs(), 0u);
    }
    // Four free failures plus seven in the loop make 5 + 7 - 1 = 11; the refused attempts are not
    // counted.
    EXPECT_EQ(limiter.Failures(), 5u + std::size(waits) - 1);
}

TEST_F(AttemptLimiterTest, ASuccessEndsTheRunOfFailures) {
    AttemptLimiter limiter({}, &m_clock);
    FailTimes(limiter, 4);
    EXPECT_EQ(Try(limiter, true), std::make_pair(true, true));
    EXPECT_EQ(limiter.Failures(), 0u);
    // A fresh run: four failures are free again.
    FailTimes(limiter, 4);
    EXPECT_EQ(limiter.WaitLeftMs(), 0u);
    // After a wait the right code passes and clears the wait.
    FailTimes(limiter, 1);
    EXPECT_EQ(limiter.WaitLeftMs(), 30 * kSecond);
    m_clock.Advance(30 * kSecond);
    EXPECT_EQ(Try(limiter, true), std::make_pair(true, true));
    EXPECT_EQ(limiter.WaitLeftMs(), 0u);
    FailTimes(limiter, 1);
    EXPECT_EQ(limiter.WaitLeftMs(), 0u);
}

TEST_F(AttemptLimiterTest, AWaitSurvivesTheTickCountWrapping) {
    // The count starts 10 s before its 32-bit maximum and 20 s later stands at 9999, so the 30 s
    // wait ends at a smaller number than it began. Comparing raw tick values would end it at once.
    FakeClock clock(0xFFFFFFFFu - 10 * kSecond);
    AttemptLimiter limiter({.freeFailures = 1, .firstWaitMs = 30 * kSecond, .maxWaitMs = 60 * kSecond},
                           &clock);
    FailTimes(limiter, 1);
    clock.Advance(20 * kSecond);  // past the wrap
    EXPECT_EQ(limiter.WaitLeftMs(), 10 * kSecond);
    EXPECT_FALSE(Try(limiter, true).first);
    clock.Advance(10 * kSecond);
    EXPECT_TRUE(Try(limiter, true).second);
}

TEST_F(AttemptLimiterTest, TheClockInForceIsUsedWithoutOneOfItsOwn) {
    platform::os::ScopedFakeClock clock(5000);
    AttemptLimiter limiter({.freeFailures = 2});
    FailTimes(limiter, 2);
    EXPECT_EQ(limiter.WaitLeftMs(), 30 * kSecond);
    clock->Advance(30 * kSecond);
    EXPECT_EQ(limiter.WaitLeftMs(), 0u);
    limiter.Reset();
    EXPECT_EQ(limiter.Failures(), 0u);
}

TEST_F(AttemptLimiterTest, AttemptsFromManyThreadsAreCountedOnce) {
    // The limit of 1000 lies above the 400 failures, so no wait starts and none of the attempts
    // goes uncounted.
    AttemptLimiter limiter({.freeFailures = 1000}, &m_clock);
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&] {
            for (int i = 0; i < 100; ++i) limiter.Attempt([] { return false; });
        });
    }
    for (std::thread& t : threads) t.join();
    EXPECT_EQ(limiter.Failures(), 400u);
}

TEST(ConstantTimeEqualTest, EqualOnlyForTheSameBytesOfTheSameLength) {
    struct Case {
        std::vector<uint8_t> a, b;
        bool equal;
    };
    const Case cases[] = {
        {{}, {}, true},
        {{1, 2, 3, 4}, {1, 2, 3, 4}, true},
        {{1, 2, 3, 4}, {1, 2, 3, 5}, false},
        {{1, 2, 3, 4}, {0, 2, 3, 4}, false},
        {{1, 2, 3, 4}, {1, 2, 3}, false},
        {{1, 2, 3}, {1, 2, 3, 0}, false},
        {{}, {0}, false},
        {{0x80}, {0x00}, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ConstantTimeEqual(c.a, c.b), c.equal);
        EXPECT_EQ(ConstantTimeEqual(c.b, c.a), c.equal);
    }
}

}  // namespace
