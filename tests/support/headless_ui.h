#pragma once
// Test helper: a main window and the headless UI engine on an empty layout file in a folder of the
// test. The engine ends, the window goes and its class is unregistered with the helper. A test may
// end the window and make a new one of the same class (a main window that went away and came back).
#include <fstream>
#include <string>

#include "platform/os/utf16.h"
#include "platform/uiengine/ui_engine.h"
#include "platform/win/window.h"

namespace test_support {

class HeadlessUi {
public:
    HeadlessUi(const std::string& folder, std::u16string_view windowClass)
        : m_class(windowClass), m_layout(folder + "/layout.dui") {
        if (platform::win::RegisterClass(m_class, &platform::win::DefWindowProc) == 0) return;
        m_registered = true;
        if (!RecreateWindow()) return;
        std::ofstream(m_layout) << "# no bindings: each test makes its own\n";
        platform::uiengine::UIEngine::Instance().SetConsoleOptions({});
        m_ok = Initialize();
    }
    ~HeadlessUi() {
        auto& engine = platform::uiengine::UIEngine::Instance();
        engine.SetOutputSink({});
        engine.Uninitialize();
        DestroyWindow();
        if (m_registered) platform::win::UnregisterClass(m_class);
    }
    HeadlessUi(const HeadlessUi&) = delete;
    HeadlessUi& operator=(const HeadlessUi&) = delete;

    bool Ok() const { return m_ok; }
    platform::win::WindowHandle Window() const { return m_window; }
    const std::string& LayoutPath() const { return m_layout; }

    // Starts the engine on the empty layout and the current window (again, after a test ended it).
    bool Initialize() {
        return platform::uiengine::UIEngine::Instance().Initialize(platform::os::FromUtf8(m_layout).c_str(),
                                                                   m_window);
    }
    void DestroyWindow() {
        if (m_window) platform::win::DestroyWindow(m_window);
        m_window = nullptr;
    }
    // A new main window of the same class in place of the old one.
    bool RecreateWindow() {
        DestroyWindow();
        m_window = platform::win::CreateWindow(m_class, u"test main window", 0);
        return m_window != nullptr;
    }

private:
    std::u16string m_class;
    std::string m_layout;
    platform::win::WindowHandle m_window = nullptr;
    bool m_registered = false;
    bool m_ok = false;
};

}  // namespace test_support
