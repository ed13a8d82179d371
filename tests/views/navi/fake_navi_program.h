/*
 * Tests drive a navigation view with this fake: Start answers from the allowed list and keeps the
 * end callback, Announce creates a child window bound to the shared sink, and End runs the kept
 * callback. Traffic to that window lands in the sink as text lines, in order of arrival. End
 * leaves the window in place; Release is what destroys it.
 */
#pragma once
// A test fake of the navigation program: records starts and priorities, announces a window through a
// sink that records what is posted and sent to it, and ends when the test says so.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/win/child_window.h"
#include "platform/win/window.h"
#include "views/navi/navi_program.h"

namespace navi_test {

struct FakeChildSink : platform::win::ChildWindowSink {
    std::vector<std::string> received;
    bool hung = false;
    bool PostToChild(uint32_t m, platform::win::WParam w, platform::win::LParam l) override {
        received.push_back("post " + std::to_string(m) + " " + std::to_string(w) + " " + std::to_string(l));
        return true;
    }
    std::optional<platform::win::LResult> SendToChild(uint32_t m, platform::win::WParam w,
                                                      platform::win::LParam l, uint32_t) override {
        // The timeout argument is left out of the line, so a test matches just message, w and l,
        // as in "send 3033 35 0".
        received.push_back("send " + std::to_string(m) + " " + std::to_string(w) + " " + std::to_string(l));
        // The attempt is recorded before this check, so a hung program still shows what was sent
        // to it.
        if (hung) return std::nullopt;
        return 1;
    }
};

class FakeNaviProgram : public NaviProgram {
public:
    std::vector<std::u16string> allowed;
    std::vector<std::u16string> starts;
    std::vector<int> priorities;
    bool running = false;
    std::shared_ptr<FakeChildSink> sink = std::make_shared<FakeChildSink>();
    platform::win::WindowHandle window = nullptr;
    std::function<void()> ended;

    ~FakeNaviProgram() override { Release(); }
    bool IsAllowed(std::u16string_view path) override {
        for (const auto& a : allowed)
            if (a == path) return true;
        return false;
    }
    bool Start(std::u16string_view path, std::function<void()> onEnded) override {
        // Recorded before the permission check, so refused starts are listed too.
        starts.emplace_back(path);
        if (!IsAllowed(path)) return false;
        running = true;
        ended = std::move(onEnded);
        return true;
    }
    bool Running() const override { return running; }
    platform::win::WindowHandle FindWindow(std::u16string_view title) override {
        return platform::win::FindChildWindow(sink.get(), title);
    }
    void SetPriority(int level) override { priorities.push_back(level); }
    // 0 stands for no priority set yet; otherwise the last level wins.
    int Priority() const override { return priorities.empty() ? 0 : priorities.back(); }
    void Release() override {
        if (window) platform::win::DestroyChildWindow(window);
        // Release runs again from the destructor; the null handle keeps the window from being
        // destroyed twice.
        window = nullptr;
        running = false;
    }
    // The program announces its window.
    void Announce() { window = platform::win::CreateChildWindow(u"NAVI", sink); }
    // The program ends: the watcher's notice.
    void End() {
        // Cleared first, so a callback that asks Running() already gets false.
        running = false;
        if (ended) ended();
    }
};

}  // namespace navi_test
