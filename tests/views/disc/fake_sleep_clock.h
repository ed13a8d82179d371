#pragma once
// Test fake of the clock for the disc view's waits: each Sleep records its length together with the
// decoder key pending at that moment (the key sent just before the wait), then moves time on.
#include <atomic>
#include <cstdint>
#include <vector>

#include "platform/os/clock.h"
#include "protocol/mpeg/mpeg.h"

class FakeSleepClock final : public platform::os::Clock {
public:
    struct Wait {
        uint32_t ms;
        int key;  // -1: no key was pending
        bool operator==(const Wait&) const = default;
    };
    explicit FakeSleepClock(CMPEG* mpeg) : m_mpeg(mpeg) { platform::os::SetClock(this); }
    ~FakeSleepClock() override { platform::os::SetClock(nullptr); }

    uint32_t TickCount() override { return m_now; }
    void Sleep(uint32_t ms) override {
        int key = -1;
        if (m_mpeg && (m_mpeg->m_dwUserRequest & 0xFF) == 3) {
            key = static_cast<int>(m_mpeg->m_dwUserRequestArg >> 24);
            m_mpeg->m_dwUserRequest = 0;
        }
        waits.push_back({ms, key});
        m_now += ms;
    }

    std::vector<Wait> waits;

private:
    CMPEG* m_mpeg;
    std::atomic<uint32_t> m_now{0};
};
