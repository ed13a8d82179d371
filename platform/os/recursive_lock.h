#pragma once
#include <mutex>

namespace platform::os {

// A critical section: recursive, so that a handler holding it may call code that takes it again.
class RecursiveLock {
public:
    void Enter() { m_mutex.lock(); }
    void Leave() { m_mutex.unlock(); }
    bool TryEnter() { return m_mutex.try_lock(); }

    // BasicLockable, so std::lock_guard / std::unique_lock work too.
    void lock() { m_mutex.lock(); }
    void unlock() { m_mutex.unlock(); }

private:
    std::recursive_mutex m_mutex;
};

using LockGuard = std::lock_guard<RecursiveLock>;

}  // namespace platform::os
