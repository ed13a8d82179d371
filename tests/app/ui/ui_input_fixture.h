#pragma once
// Test fixture for the UI manager's tick, keys and touch: a fresh device root with a root object of
// its own (nothing opened), the fake clock, the headless UI engine on an empty layout with a main
// window, and a UI manager whose views are FakeViews that record what reaches them. Messages and
// layout calls are read from the engine's journal, MCU requests from the MCU send queue.
#include <gtest/gtest.h>

#include <array>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/base/view_base.h"
#include "app/home/home_view.h"
#include "app/ui/key_globals.h"
#include "app/ui/ui.h"
#include "platform/board/board.h"
#include "platform/board/board_test_controls.h"
#include "platform/os/device_path.h"
#include "platform/os/fake_clock.h"
#include "platform/uiengine/ui_engine.h"
#include "platform/win/window.h"
#include "protocol/mcu/protocol.h"
#include "protocol/my_queue.h"
#include "protocol/system_data.h"
#include "tests/support/headless_ui.h"
#include "tests/support/own_root_object.h"
#include "tests/support/temp_device_root.h"

// Test fake: a view that records every operation and the beep gate seen by its key handling.
class FakeView : public ViewBase {
public:
    struct Key {
        KeyCode key;
        KeyState state;
        uint8_t beepGate;
        bool operator==(const Key&) const = default;
    };
    explicit FakeView(ViewKind kind) : kind(kind) {}
    void UpdateView() override { ++updates; }
    BOOL KeyHandle(KeyCode key, KeyState state) override {
        keys.push_back({key, state, g_bBeepGate});
        return keyAnswer;
    }

    ViewKind kind;
    int updates = 0;
    std::vector<Key> keys;
    BOOL keyAnswer = 1;
};

// An MCU request: command id and data bytes.
struct McuRequest {
    uint8_t cmd = 0;
    std::vector<uint8_t> data;
    bool operator==(const McuRequest&) const = default;
};
inline std::ostream& operator<<(std::ostream& os, const McuRequest& r) {
    os << "cmd " << int(r.cmd) << " [";
    for (uint8_t b : r.data) os << ' ' << int(b);
    return os << " ]";
}
// Key request 12 with a code and a 32-bit value.
inline McuRequest KeyRequest(uint8_t code, uint32_t value = 0) {
    return {12, {code, uint8_t(value), uint8_t(value >> 8), uint8_t(value >> 16), uint8_t(value >> 24)}};
}

// A message delivered to a layout element.
struct Msg {
    uint32_t id, a, b, c;
    bool operator==(const Msg&) const = default;
};
inline std::ostream& operator<<(std::ostream& os, const Msg& m) {
    return os << "msg " << m.id << " (" << m.a << ", " << m.b << ", " << m.c << ")";
}

class UiInputTest : public ::testing::Test {
protected:
    // The UI manager's own message ids, each registered to an element of its own.
    static constexpr uint32_t kWatchedMessages[] = {2000,  5001,  7800,  8600,  8601,  10500, 10501,
                                                    10504, 10506, 10507, 10508, 10510, 10511};

    void SetUp() override {
        // The layout's folder holds the device root: a test can place files just outside the root.
        m_dir = m_device.emplace("ui-input", "root").Path();
        platform::board::ResetBoard();
        m_root = test_support::OwnRootObject();
        ASSERT_NE(m_root->m_pProtocol, nullptr);
        S().dwSysStatus |= kSysStartupDone;

        m_screen.emplace(m_dir, u"ui input test");
        ASSERT_TRUE(m_screen->Ok());
        auto& engine = platform::uiengine::UIEngine::Instance();

        m_ui = std::make_unique<UI>([this](ViewKind kind) -> std::unique_ptr<ViewBase> {
            if (kind == ViewKind::Home && m_realHome) return std::make_unique<HomeView>();
            auto view = std::make_unique<FakeView>(kind);
            m_views[kind] = view.get();
            return view;
        });
        g_pUI = m_ui.get();
        for (uint32_t id : kWatchedMessages) {
            UI::RegisteMsgElement(id, engine.ElementByName("m" + std::to_string(id)));
        }
        ResetGlobals();
    }

    void TearDown() override {
        g_pUI = nullptr;
        m_ui.reset();
        m_screen.reset();
        test_support::DropRootObject(m_root);
        platform::board::ResetBoard();
        m_device.reset();
        ResetGlobals();
    }

    static void ResetGlobals() {
        g_KeyRepeatCount = 0;
        g_dwKeyData = 0;
        g_byKeySource = 0;
        g_bBeepGate = 1;
        g_byIdleTicks = 0;
        g_bLastCameraSignal = 0;
        for (uint8_t& b : g_abySourceStatus) b = 0;
        g_byLastClockHour = 0xFF;
        g_byLastClockMinute = 0xFF;
    }

    UI& Ui() { return *m_ui; }
    SYSTEM_SETTINGS& S() { return m_root->m_pProtocol->m_SysSettings; }
    FakeView& View(ViewKind kind) { return *m_views.at(kind); }
    std::string Root() const { return m_device->RootPath(); }

    // Opens a screen and forgets what the switch itself sent.
    void Open(uint8_t id) {
        Ui().OpenUIView(id);
        Forget();
    }
    // Forgets the messages, layout calls, MCU requests and view calls so far.
    void Forget() {
        platform::uiengine::UIEngine::Instance().ClearJournal();
        m_root->m_pMcuTxQueue->QueueFlush();
        for (auto& [kind, view] : m_views) {
            view->keys.clear();
            view->updates = 0;
        }
    }

    std::vector<Msg> Messages() const {
        std::vector<Msg> out;
        for (const auto& m : platform::uiengine::UIEngine::Instance().ElementMessages())
            out.push_back({m.message, m.a, m.b, m.c});
        return out;
    }
    // "METHOD arg arg ..." of each layout call.
    std::vector<std::string> LayoutCalls() const {
        std::vector<std::string> out;
        for (const auto& call : platform::uiengine::UIEngine::Instance().LayoutCalls()) {
            std::string text = call.method;
            for (const auto& arg : call.args) text += " " + arg.Format();
            out.push_back(text);
        }
        return out;
    }
    // The MCU requests queued since the last call, key requests only when keysOnly.
    std::vector<McuRequest> Requests(bool keysOnly = false) {
        std::vector<McuRequest> out;
        std::array<uint8_t, kMcuSlotSize> slot{};
        while (m_root->m_pMcuTxQueue->QueueOutCopy(slot.data(), slot.size())) {
            // byte 0 id, 1 count (LEN + 2), then 5A A5 LEN CMD DATA; LEN counts itself, CMD and the data
            const size_t len = slot[4];
            McuRequest r{slot[5], std::vector<uint8_t>(slot.begin() + 6, slot.begin() + 6 + (len - 2))};
            if (!keysOnly || r.cmd == 12) out.push_back(r);
        }
        return out;
    }

    void SetSys(uint32_t bits, bool on) {
        S().dwSysStatus = on ? (S().dwSysStatus | bits) : (S().dwSysStatus & ~bits);
    }
    void SetDev(uint32_t bits, bool on) {
        S().dwDeviceStatus = on ? (S().dwDeviceStatus | bits) : (S().dwDeviceStatus & ~bits);
    }
    void SetMpu(uint32_t bits, bool on) {
        S().dwMpuStatus = on ? (S().dwMpuStatus | bits) : (S().dwMpuStatus & ~bits);
    }

    platform::os::ScopedFakeClock m_clock{1000};
    std::optional<test_support::TempDeviceRoot> m_device;
    std::string m_dir;
    std::unique_ptr<CSystemData> m_root;
    std::optional<test_support::HeadlessUi> m_screen;
    std::unique_ptr<UI> m_ui;
    std::map<ViewKind, FakeView*> m_views;
    bool m_realHome = false;  // the home slot holds the real HomeView (set before SetUp)
};
