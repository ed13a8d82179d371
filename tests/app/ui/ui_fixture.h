#pragma once
// Test fixture of the UI manager: a library root object on a temporary device root (its MCU send
// queue shows the device reports), a main window, the headless UI engine with an empty layout, and a
// UI whose views are journalling fakes. One journal keeps, in order, what the views were asked to do,
// what the engine printed (layout calls, element messages) and the MCU reports queued by each call.
#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/base/view_base.h"
#include "app/ui/sorted_array.h"
#include "app/ui/ui.h"
#include "platform/os/device_path.h"
#include "platform/uiengine/ui_engine.h"
#include "platform/uiengine/ui_engine_api.h"
#include "platform/win/window.h"
#include "protocol/mcu/protocol.h"
#include "protocol/my_queue.h"
#include "protocol/system_data.h"
#include "tests/support/headless_ui.h"
#include "tests/support/own_root_object.h"
#include "tests/support/temp_device_root.h"

namespace ui_test {

using Lines = std::vector<std::string>;

inline constexpr const char* kViewNames[kViewKindCount] = {
    "lock",  "eq", "home", "tuner", "osdlang", "factory", "swc",   "navi",      "upgrade", "setup", "bt",
    "media", "av", "disc", "tv",    "ipod",    "pandora", "light", "wallpaper", "sxm",     "dab",   "hdradio",
};

inline const char* ViewName(ViewKind kind) {
    return kViewNames[static_cast<unsigned>(kind)];
}

// A test fake view: journals each operation as "NAME Operation". A hook may run inside ViewEnter or
// OpenView (a view that asks for another switch from there).
class FakeJournalView : public ViewBase {
public:
    FakeJournalView(std::string name, Lines* journal) : m_name(std::move(name)), m_journal(journal) {}
    ~FakeJournalView() override { Note("destroyed"); }

    void ViewEnter() override {
        Note("ViewEnter");
        if (onEnter) onEnter();
    }
    void OpenView() override {
        Note("OpenView");
        if (onOpen) onOpen();
    }
    void CloseView() override { Note("CloseView"); }
    void ViewExit() override { Note("ViewExit"); }

    const std::string& Name() const { return m_name; }
    std::function<void()> onEnter;
    std::function<void()> onOpen;

private:
    void Note(const char* what) { m_journal->push_back(m_name + " " + what); }

    std::string m_name;
    Lines* m_journal;
};

class UITest : public ::testing::Test {
protected:
    void SetUp() override {
        m_dir = m_device.emplace("ui").Path();
        platform::os::ClearPortPaths();
        m_root = test_support::OwnRootObject();
        ASSERT_NE(m_root->m_pProtocol, nullptr);
        ASSERT_NE(m_root->m_pMcuTxQueue, nullptr);

        m_screen.emplace(m_dir, u"UITestWindow");
        ASSERT_TRUE(m_screen->Ok());
        platform::uiengine::UIEngine::Instance().SetOutputSink(
            [this](const std::string& line) { m_journal.push_back(line); });

        MakeUI([](ViewKind) { return true; });
    }

    void TearDown() override {
        g_pUI = nullptr;
        m_ui.reset();
        m_screen.reset();
        test_support::DropRootObject(m_root);
        m_device.reset();
    }

    // A fresh UI (the old one goes first) whose views are fakes, but for the kinds that exists
    // refuses: those stay absent.
    void MakeUI(const std::function<bool(ViewKind)>& exists) {
        g_pUI = nullptr;
        m_ui.reset();
        m_views.fill(nullptr);
        m_ui = std::make_unique<UI>([this, exists](ViewKind kind) -> std::unique_ptr<ViewBase> {
            if (!exists(kind)) return nullptr;
            auto view = std::make_unique<FakeJournalView>(ViewName(kind), &m_journal);
            m_views[static_cast<unsigned>(kind)] = view.get();
            return view;
        });
        g_pUI = m_ui.get();
        Bind(kMsgVolume, "volume");
        Bind(kMsgBTIndicator, "status");
        Bind(kMsgOsdLanguage, "ui");
        Bind(kMsgCameraState, "camera");
        m_journal.clear();
    }

    void Bind(ViewMessageId id, const char* element) {
        ASSERT_EQ(UI::RegisteMsgElement(id, platform::uiengine::UIEngine::Instance().ElementByName(element)),
                  1);
    }

    UI& Ui() { return *m_ui; }
    FakeJournalView* View(ViewKind kind) { return m_views[static_cast<unsigned>(kind)]; }
    SYSTEM_SETTINGS& Settings() { return m_root->m_pProtocol->m_SysSettings; }

    // The journal since the last call, with one "report N" line per MCU request queued meanwhile.
    Lines Take() {
        uint8_t slot[kQueueSlotSize];
        while (m_root->m_pMcuTxQueue->QueueOutCopy(slot, sizeof slot)) {
            m_journal.push_back("report " + std::to_string(slot[0]));
        }
        Lines out;
        out.swap(m_journal);
        return out;
    }

    // Switches and forgets what the switch did.
    void Open(uint8_t id) {
        Ui().OpenUIView(id);
        Take();
    }

    platform::win::WindowHandle MainWindow() const { return m_screen->Window(); }

    std::optional<test_support::TempDeviceRoot> m_device;
    std::string m_dir;
    std::unique_ptr<CSystemData> m_root;
    std::optional<test_support::HeadlessUi> m_screen;
    std::unique_ptr<UI> m_ui;
    std::array<FakeJournalView*, kViewKindCount> m_views{};
    Lines m_journal;
};

}  // namespace ui_test
