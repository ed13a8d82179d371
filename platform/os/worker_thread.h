#pragma once
#include <functional>
#include <stop_token>
#include <thread>

namespace platform::os {

// A thread that is stopped by a flag and joined, never killed. The body polls the stop token.
class WorkerThread {
public:
    enum class Priority { Normal, AboveNormal, Highest };

    WorkerThread() = default;
    ~WorkerThread() { Stop(); }
    WorkerThread(const WorkerThread&) = delete;
    WorkerThread& operator=(const WorkerThread&) = delete;

    // Starts the body once; returns false when it already runs or the thread cannot be created. A name
    // (up to 15 characters) is given to the thread before Start returns; it shows in /proc and tools.
    bool Start(std::function<void(std::stop_token)> body, Priority priority = Priority::Normal,
               const char* name = nullptr);
    // Sets the stop flag and waits for the body to return.
    void Stop();
    void RequestStop() { m_thread.request_stop(); }
    bool Running() const { return m_thread.joinable(); }
    bool IsCurrent() const { return m_thread.get_id() == std::this_thread::get_id(); }

private:
    std::jthread m_thread;
};

}  // namespace platform::os
