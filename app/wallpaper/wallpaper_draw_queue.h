#pragma once
// The wallpaper view's draw thread and its request queue. A preview replaces the previews that still
// wait, never a chosen wallpaper; the thread takes every waiting request each time it wakes, so that
// no request is stranded however many are queued. The thread is stopped by a flag and joined: a draw
// is bounded by the picture size rule.
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>

#include "app/wallpaper/wallpaper_drawer.h"
#include "platform/os/worker_thread.h"

class WallpaperDrawQueue {
public:
    using DrawFunction = std::function<int32_t(const WallpaperRequest&)>;
    // Called on the draw thread with each request's result; it must not talk to the layout.
    using ResultSink = std::function<void(const WallpaperRequest&, int32_t result)>;

    WallpaperDrawQueue(DrawFunction draw, ResultSink sink);
    ~WallpaperDrawQueue();
    WallpaperDrawQueue(const WallpaperDrawQueue&) = delete;
    WallpaperDrawQueue& operator=(const WallpaperDrawQueue&) = delete;

    void Push(WallpaperRequest request);
    size_t Waiting() const;

private:
    void Run(std::stop_token stop);

    DrawFunction m_draw;
    ResultSink m_sink;
    mutable std::mutex m_mutex;
    std::condition_variable_any m_wake;
    std::deque<WallpaperRequest> m_requests;
    platform::os::WorkerThread m_thread;
};
