/*
 * Runs wallpaper draws one after another on a worker thread. Push appends under the mutex and
 * signals; Run swaps the whole queue out, then draws and reports with the lock free. Requests not
 * yet drawn at destruction are dropped.
 */
#include "app/wallpaper/wallpaper_draw_queue.h"

#include <algorithm>

WallpaperDrawQueue::WallpaperDrawQueue(DrawFunction draw, ResultSink sink)
    : m_draw(std::move(draw)), m_sink(std::move(sink)) {
    m_thread.Start([this](std::stop_token stop) { Run(stop); }, platform::os::WorkerThread::Priority::Normal,
                   "wallpaper");
}

WallpaperDrawQueue::~WallpaperDrawQueue() {
    m_thread.RequestStop();  // wakes the wait below
    m_thread.Stop();
}

void WallpaperDrawQueue::Push(WallpaperRequest request) {
    {
        std::lock_guard lock(m_mutex);
        // Pushing a preview onto {preview, front} leaves {front, preview}: chosen wallpapers keep
        // their order.
        if (request.kind < 0) {
            std::erase_if(m_requests, [](const WallpaperRequest& r) { return r.kind < 0; });
        }
        m_requests.push_back(std::move(request));
    }
    m_wake.notify_one();
}

size_t WallpaperDrawQueue::Waiting() const {
    std::lock_guard lock(m_mutex);
    return m_requests.size();
}

void WallpaperDrawQueue::Run(std::stop_token stop) {
    while (!stop.stop_requested()) {
        std::deque<WallpaperRequest> batch;
        {
            std::unique_lock lock(m_mutex);
            // The wait also ends on a stop request, possibly with an empty queue, hence the check
            // after it.
            m_wake.wait(lock, stop, [this] { return !m_requests.empty(); });
            if (stop.stop_requested()) return;
            // Previews in the batch are out of Push's reach and are still drawn.
            batch.swap(m_requests);
        }
        for (const WallpaperRequest& request : batch) {
            if (stop.stop_requested()) return;
            const int32_t result = m_draw(request);
            if (m_sink) m_sink(request, result);
        }
    }
}
