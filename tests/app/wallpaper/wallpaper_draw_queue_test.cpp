/*
 * Checks the order, replacement and shutdown rules of WallpaperDrawQueue, which draws on a thread
 * of its own. A gated fake draw blocks that thread inside its first request, so the test can fill
 * the queue behind it and know what is waiting. Opening the gate lets the rest run, and the
 * recorded paths, threads and results are then compared.
 */
#include "app/wallpaper/wallpaper_draw_queue.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

// A test fake draw: records each request and holds the draw thread in its first draw until released.
class FakeGatedDraw {
public:
    // Records the request before it waits, so a test can see that a draw has begun while it is
    // still held. The wait releases the mutex, which lets Open() and the readers in. Kind -1
    // returns 1, kind 0 returns 3 and kind 1 returns 4.
    int32_t operator()(const WallpaperRequest& request) {
        std::unique_lock lock(m_mutex);
        m_drawn.push_back(request.path);
        m_threads.push_back(std::this_thread::get_id());
        m_changed.notify_all();
        m_changed.wait(lock, [this] { return m_open; });
        ++m_finished;
        return request.kind < 0 ? 1 : request.kind + 3;
    }
    // The gate stays open afterwards, so later draws pass without stopping.
    void Open() {
        std::lock_guard lock(m_mutex);
        m_open = true;
        m_changed.notify_all();
    }
    // Counts draws that have begun, not those that have finished; Finished() tells the latter.
    void WaitForDraws(size_t count) {
        std::unique_lock lock(m_mutex);
        m_changed.wait(lock, [&] { return m_drawn.size() >= count; });
    }
    std::vector<std::u16string> Drawn() {
        std::lock_guard lock(m_mutex);
        return m_drawn;
    }
    size_t Finished() {
        std::lock_guard lock(m_mutex);
        return m_finished;
    }
    std::vector<std::thread::id> Threads() {
        std::lock_guard lock(m_mutex);
        return m_threads;
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<std::u16string> m_drawn;
    std::vector<std::thread::id> m_threads;
    bool m_open = false;
    size_t m_finished = 0;
};

// The negative kind marks a preview, the sort of request that a newer one may replace while it
// waits.
WallpaperRequest Preview(std::u16string path) {
    return {std::move(path), 308, 186, -1};
}
WallpaperRequest Wallpaper(std::u16string path, int32_t kind) {
    return {std::move(path), 800, 480, kind};
}

TEST(WallpaperDrawQueueTest, PreviewReplacesWaitingPreviewsAndKeepsChosenWallpapers) {
    FakeGatedDraw draw;
    std::vector<int32_t> results;
    std::mutex resultMutex;
    {
        WallpaperDrawQueue queue([&](const WallpaperRequest& r) { return draw(r); },
                                 [&](const WallpaperRequest&, int32_t r) {
                                     // The sink does not run on the test's thread, so the vector
                                     // needs the lock.
                                     std::lock_guard lock(resultMutex);
                                     results.push_back(r);
                                 });
        queue.Push(Preview(u"busy"));
        draw.WaitForDraws(1);  // the thread is inside its draw: what follows waits
        queue.Push(Preview(u"old preview"));
        queue.Push(Wallpaper(u"front", 0));
        queue.Push(Preview(u"newer preview"));
        queue.Push(Wallpaper(u"rear", 1));
        queue.Push(Preview(u"newest preview"));
        // Five requests were pushed behind the busy one; the two older previews were replaced,
        // leaving front, rear and the newest preview.
        EXPECT_EQ(queue.Waiting(), 3u);
        draw.Open();
        // Waits before the block ends, because destroying the queue may drop requests that have
        // not begun.
        draw.WaitForDraws(4);
    }
    EXPECT_EQ(draw.Drawn(), (std::vector<std::u16string>{u"busy", u"front", u"rear", u"newest preview"}));
    // Read without the lock, since the queue and its thread are gone by now.
    EXPECT_EQ(results, (std::vector<int32_t>{1, 3, 4, 1}));
    for (std::thread::id id : draw.Threads()) EXPECT_NE(id, std::this_thread::get_id());
}

TEST(WallpaperDrawQueueTest, EveryOneOfManyWaitingRequestsIsDrawn) {
    FakeGatedDraw draw;
    {
        WallpaperDrawQueue queue([&](const WallpaperRequest& r) { return draw(r); }, {});
        queue.Push(Wallpaper(u"first", 0));
        draw.WaitForDraws(1);
        // The kinds repeat as 0, 1, 2, yet no request may replace an earlier one of its kind.
        for (int i = 0; i < 25; ++i)
            queue.Push(Wallpaper(u"w" + std::u16string(1, char16_t(u'a' + i)), i % 3));
        draw.Open();
        draw.WaitForDraws(26);
        EXPECT_EQ(queue.Waiting(), 0u);
    }
    EXPECT_EQ(draw.Drawn().size(), 26u);
    EXPECT_EQ(draw.Drawn().back(), u"wy");
}

TEST(WallpaperDrawQueueTest, DestructorJoinsTheDrawInProgress) {
    FakeGatedDraw draw;
    auto queue = std::make_unique<WallpaperDrawQueue>([&](const WallpaperRequest& r) { return draw(r); },
                                                      WallpaperDrawQueue::ResultSink{});
    queue->Push(Wallpaper(u"drawing", 0));
    draw.WaitForDraws(1);
    queue->Push(Wallpaper(u"waiting", 1));
    // Opened from a second thread, because reset() blocks this one until the held draw returns.
    std::thread opener([&] { draw.Open(); });
    queue.reset();  // waits for the draw in progress, never kills it
    opener.join();
    // Every draw that began also ended before the destructor returned; the waiting one is drawn
    // only when the gate opened before the stop flag was set.
    const auto drawn = draw.Drawn();
    ASSERT_GE(drawn.size(), 1u);
    EXPECT_LE(drawn.size(), 2u);
    EXPECT_EQ(drawn.front(), u"drawing");
    EXPECT_EQ(draw.Finished(), drawn.size());
}

}  // namespace
