/*
 * Keeps timers in an unsorted list keyed by window and id, with the current tick count passed in
 * by the caller. A loop can sleep for TimeToNext and then call TakeDue, which hands out one timer
 * per call and moves it to its next due time. No lock is taken here, so calls must not overlap
 * between threads.
 */
#include "platform/win/timer_list.h"

#include <algorithm>

namespace platform::win {
namespace {

// Tick counts wrap at 2^32: compare by signed distance.
int32_t Distance(uint32_t from, uint32_t to) {
    // From 0xFFFFFFF0 to 0x10 gives 32, although the second number is smaller. The sign is right
    // while the two ticks lie less than 2^31 apart.
    return static_cast<int32_t>(to - from);
}

}  // namespace

// The pointer is good only until the list next grows or shrinks.
TimerList::Timer* TimerList::Lookup(WindowHandle window, uintptr_t id) {
    for (Timer& t : m_timers)
        if (t.window == window && t.id == id) return &t;
    return nullptr;
}

uintptr_t TimerList::Set(WindowHandle window, uintptr_t id, uint32_t ms, TimerProc callback, uint32_t now) {
    const uint32_t interval = std::max(ms, kMinimumInterval);
    // Setting a known timer again replaces its callback and restarts the wait from now. A
    // window-less id that is not in use falls through and gets a fresh id instead.
    Timer* existing = (window || id) ? Lookup(window, id) : nullptr;
    if (existing) {
        existing->interval = interval;
        existing->due = now + interval;
        existing->callback = callback;
        return id;
    }
    if (window && id == 0) return 0;
    if (!window) {
        // A fresh id for a window-less timer: never 0, never one in use.
        while (m_nextFreeId == 0 || Lookup(nullptr, m_nextFreeId)) ++m_nextFreeId;
        id = m_nextFreeId++;
    }
    m_timers.push_back({window, id, interval, now + interval, callback});
    return id;
}

bool TimerList::Kill(WindowHandle window, uintptr_t id) {
    const auto it = std::find_if(m_timers.begin(), m_timers.end(),
                                 [&](const Timer& t) { return t.window == window && t.id == id; });
    if (it == m_timers.end()) return false;
    m_timers.erase(it);
    return true;
}

void TimerList::KillAll(WindowHandle window) {
    std::erase_if(m_timers, [&](const Timer& t) { return t.window == window; });
}

bool TimerList::Find(WindowHandle window, uintptr_t id, TimerProc* callback) const {
    for (const Timer& t : m_timers) {
        if (t.window == window && t.id == id) {
            if (callback) *callback = t.callback;
            return true;
        }
    }
    return false;
}

std::optional<TimerList::Fired> TimerList::TakeDue(uint32_t now) {
    Timer* most = nullptr;
    for (Timer& t : m_timers) {
        if (Distance(t.due, now) < 0) continue;
        // The longest overdue timer wins, so a fast timer cannot starve the others; on a tie the
        // earlier entry stays.
        if (!most || Distance(t.due, most->due) > 0) most = &t;
    }
    if (!most) return std::nullopt;
    // Skip every interval that passed during a stall: one delivery, same phase.
    const uint32_t late = now - most->due;
    // Due 100, interval 50, now 230: late is 130, so 130 / 50 + 1 = 3 intervals are added and the
    // next due time is 250.
    most->due += (late / most->interval + 1) * most->interval;
    return Fired{most->window, most->id, most->callback};
}

// Zero means a timer is already due; an empty result means there are no timers, so the caller has
// no time limit from here.
std::optional<uint32_t> TimerList::TimeToNext(uint32_t now) const {
    std::optional<uint32_t> best;
    for (const Timer& t : m_timers) {
        const int32_t d = Distance(now, t.due);
        const uint32_t wait = d <= 0 ? 0 : static_cast<uint32_t>(d);
        if (!best || wait < *best) best = wait;
    }
    return best;
}

}  // namespace platform::win
