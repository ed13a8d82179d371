#include "platform/os/worker_thread.h"

#include <pthread.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <system_error>

namespace platform::os {

bool WorkerThread::Start(std::function<void(std::stop_token)> body, Priority priority, const char* name) {
    if (m_thread.joinable()) return false;
    try {
        m_thread = std::jthread([body = std::move(body), priority](std::stop_token token) {
            // Raising priority needs privileges here; a refusal leaves the thread at normal priority.
            if (priority != Priority::Normal) {
                const int nice = priority == Priority::Highest ? -10 : -5;
                setpriority(PRIO_PROCESS, static_cast<id_t>(syscall(SYS_gettid)), nice);
            }
            body(token);
        });
    } catch (const std::system_error&) {
        return false;
    }
    if (name != nullptr) pthread_setname_np(m_thread.native_handle(), name);
    return true;
}

void WorkerThread::Stop() {
    if (!m_thread.joinable()) return;
    m_thread.request_stop();
    if (IsCurrent()) {
        m_thread.detach();  // a body that stops itself cannot join itself
        return;
    }
    m_thread.join();
}

}  // namespace platform::os
