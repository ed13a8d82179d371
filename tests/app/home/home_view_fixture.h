#pragma once
// Test fixture of the home view: a temporary device root with the real settings store (Memory.so of
// the program folder), a library root object whose MCU send queue and UI event queue show what the
// view asked for, the headless UI engine with the home screen's messages bound to @home, and a UI
// manager whose home slot holds the real HomeView and every other slot a test fake that journals the
// keys handed to it.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/base/view_base.h"
#include "app/home/home_layout.h"
#include "app/home/home_view.h"
#include "app/ui/ui.h"
#include "platform/os/device_path.h"
#include "platform/os/program_folder.h"
#include "platform/uiengine/ui_engine.h"
#include "platform/win/window.h"
#include "protocol/mcu/protocol.h"
#include "protocol/my_queue.h"
#include "protocol/store/data_manager.h"
#include "protocol/system_data.h"
#include "tests/support/headless_ui.h"
#include "tests/support/own_root_object.h"
#include "tests/support/temp_device_root.h"

namespace home_test {

using Lines = std::vector<std::string>;

// A test fake view: journals "NAME key KEY STATE" for every key it is handed and leaves it unused.
class FakeKeyView : public ViewBase {
public:
    FakeKeyView(std::string name, Lines* journal) : m_name(std::move(name)), m_journal(journal) {}
    BOOL KeyHandle(KeyCode key, KeyState state) override {
        m_journal->push_back(m_name + " key " + std::to_string(key) + " " + std::to_string(state));
        return 0;
    }

private:
    std::string m_name;
    Lines* m_journal;
};

class HomeViewTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_dir = m_device.emplace("home").Path();
        platform::os::SetProgramFolder(TK58_BIN_DIR);
        m_loadTimeStore = pDataManager;
        OpenStore();
        MakeRoot();

        m_screen.emplace(m_dir, u"HomeTestWindow");
        ASSERT_TRUE(m_screen->Ok());
        platform::uiengine::UIEngine::Instance().SetOutputSink(
            [this](const std::string& line) { m_journal.push_back(line); });
    }

    void TearDown() override {
        StopUI();
        m_screen.reset();
        test_support::DropRootObject(m_root);
        pDataManager = m_loadTimeStore;
        m_store.reset();
        platform::os::SetProgramFolder("");
        m_device.reset();
    }

    // A fresh binding of the store library, as after a restart: nothing is served from memory.
    void OpenStore() {
        pDataManager = nullptr;
        m_store.reset();
        m_store = std::make_unique<CDataManager>();
        pDataManager = m_store.get();
    }

    // A fresh root object (it reads Module and Area of the system ini), start-up data complete.
    void MakeRoot() {
        test_support::DropRootObject(m_root);
        m_root = test_support::OwnRootObject();
        ASSERT_NE(m_root->m_pProtocol, nullptr);
        Settings().dwSysStatus |= kSysStartupDone;
    }

    // A fresh UI manager, which makes the home view (the old manager goes first).
    void StartUI() {
        StopUI();
        m_ui = std::make_unique<UI>([this](ViewKind kind) -> std::unique_ptr<ViewBase> {
            if (kind == ViewKind::Home) return std::make_unique<HomeView>();
            return std::make_unique<FakeKeyView>(kViewNames[static_cast<unsigned>(kind)], &m_journal);
        });
        g_pUI = m_ui.get();
        auto& engine = platform::uiengine::UIEngine::Instance();
        ASSERT_EQ(UI::RegisteMsgElement(10501, engine.ElementByName("home")), 1);
        ASSERT_EQ(UI::RegisteMsgElement(10504, engine.ElementByName("home")), 1);
        Take();
    }
    void StopUI() {
        g_pUI = nullptr;
        m_ui.reset();
    }

    void WriteSystemIni(const std::string& text) { m_device->WriteFile("FlashDisk/TK58/system.ini", text); }

    // What happened since the last call: the engine's lines (layout calls, element messages) and the
    // fakes' keys in order, then one line per MCU request ("source F R", "key CODE VALUE", "report",
    // "cmd N") and per UI event ("event KIND CODE") queued meanwhile.
    Lines Take() {
        uint8_t slot[kQueueSlotSize];
        while (m_root->m_pMcuTxQueue->QueueOutCopy(slot, sizeof slot)) m_journal.push_back(RequestLine(slot));
        while (m_root->m_pEventQueue->QueueOutCopy(slot, sizeof slot)) {
            m_journal.push_back("event " + std::to_string(slot[0]) + " " + std::to_string(slot[1]));
        }
        Lines out;
        out.swap(m_journal);
        return out;
    }
    // Take, keeping only the lines that start with prefix.
    Lines Take(const std::string& prefix) {
        Lines out;
        for (std::string& line : Take()) {
            if (line.rfind(prefix, 0) == 0) out.push_back(std::move(line));
        }
        return out;
    }

    // The record as the settings file holds it, or nothing when nothing is stored.
    std::optional<HOME_LAYOUT_RECORD> Stored() {
        HOME_LAYOUT_RECORD record{};
        if (!LoadHomeLayout(record)) return std::nullopt;
        return record;
    }
    // Stores bytes as the home layout, as an earlier run (or a damaged file) left them.
    void StoreBytes(const HomeLayoutBytes& bytes) {
        ASSERT_TRUE(
            pDataManager->SaveData(kHomeLayoutBlock, kHomeLayoutOffset, kHomeLayoutSize, bytes.data()));
    }

    UI& Ui() { return *m_ui; }
    SYSTEM_SETTINGS& Settings() { return m_root->m_pProtocol->m_SysSettings; }
    void SetRearKind(uint32_t kind) {
        Settings().dwDeviceStatus =
            (Settings().dwDeviceStatus & ~(7u << kDevRearKindShift)) | kind << kDevRearKindShift;
    }
    void SetHostFrontKind(uint32_t kind) {
        Settings().dwMpuStatus = (Settings().dwMpuStatus & ~kMpuFrontKindMask) | kind << kMpuFrontKindShift;
    }
    // Shows the front (66) or the rear (67) page.
    static void ShowPage(uint8_t page) { HomeView::OpenProgram(page, kProgramOpen); }

    static constexpr const char* kViewNames[kViewKindCount] = {
        "lock",    "eq",    "home",      "tuner", "osdlang", "factory", "swc", "navi",
        "upgrade", "setup", "bt",        "media", "av",      "disc",    "tv",  "ipod",
        "pandora", "light", "wallpaper", "sxm",   "dab",     "hdradio",
    };

    std::optional<test_support::TempDeviceRoot> m_device;
    std::string m_dir;
    CDataManager* m_loadTimeStore = nullptr;
    std::unique_ptr<CDataManager> m_store;
    std::unique_ptr<CSystemData> m_root;
    std::optional<test_support::HeadlessUi> m_screen;
    std::unique_ptr<UI> m_ui;
    Lines m_journal;

private:
    static std::string RequestLine(const uint8_t* slot) {
        // MCU_TX_SLOT: command, count, then 5A A5 LEN CMD and the data from byte 6.
        const uint8_t* d = slot + 6;
        switch (slot[0]) {
            case 6:
                return "source " + std::to_string(d[0]) + " " + std::to_string(d[1]);
            case 12:
                return "key " + std::to_string(d[0]) + " " +
                       std::to_string(d[1] | d[2] << 8 | d[3] << 16 | static_cast<uint32_t>(d[4]) << 24);
            case 3:
                return "report";
            default:
                return "cmd " + std::to_string(slot[0]);
        }
    }
};

}  // namespace home_test
