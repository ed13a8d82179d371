/*
 * Supplies the real clock and the atomic pointer through which GetClock finds the clock in force;
 * SetClock swaps that pointer.
 */
#include "platform/os/clock.h"

#include <atomic>
#include <chrono>
#include <thread>

#include "platform/os/wake_event.h"

namespace platform::os {
namespace {

class RealClock final : public Clock {
public:
    uint32_t TickCount() override {
        using namespace std::chrono;
        // The cut to 32 bits makes the count wrap after about 49.7 days.
        return static_cast<uint32_t>(
            duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
    }
    void Sleep(uint32_t ms) override { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }
};

RealClock g_realClock;
std::atomic<Clock*> g_clock{&g_realClock};

}  // namespace

bool Clock::WaitEvent(WakeEvent& event, uint32_t ms) {
    // An event already set returns without blocking; after the block, Take alone decides the
    // answer.
    if (event.Take()) return true;
    event.BlockFor(ms);
    return event.Take();
}

Clock& GetClock() { return *g_clock.load(std::memory_order_acquire); }

// Release pairs with the acquire in GetClock, so a reader sees the new clock fully built.
void SetClock(Clock* clock) { g_clock.store(clock ? clock : &g_realClock, std::memory_order_release); }

}  // namespace platform::os
