#pragma once
// Test fixture of the settings pages: a library root of the test's own on a temporary device root,
// with the start-up data complete (so settings groups go out), the pages pointed at its block, and
// the MCU requests each call queued read back as {command, data}.
#include <gtest/gtest.h>

#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "app/base/view_base.h"
#include "app/script/script_object.h"
#include "app/script/script_object_registry.h"
#include "app/settings/settings_page.h"
#include "app/ui/ui.h"
#include "platform/board/board_test_controls.h"
#include "platform/os/utf16.h"
#include "protocol/mcu/protocol.h"
#include "protocol/my_queue.h"
#include "protocol/system_data.h"
#include "tests/support/headless_ui.h"
#include "tests/support/own_root_object.h"
#include "tests/support/temp_device_root.h"

namespace settings_test {

struct Request {
    uint8_t cmd;
    std::vector<uint8_t> data;
    bool operator==(const Request&) const = default;
};

inline std::string Describe(const std::vector<Request>& requests) {
    std::string out;
    for (const Request& r : requests) {
        out += "cmd " + std::to_string(r.cmd) + " [";
        char buf[4];
        for (uint8_t b : r.data) {
            std::snprintf(buf, sizeof buf, "%02x ", b);
            out += buf;
        }
        out += "] ";
    }
    return out.empty() ? "(none)" : out;
}

inline ScriptValue Int(int32_t v) {
    return ScriptValue::Integer(v);
}

class SettingsPageTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_device.emplace("settings");
        platform::board::ResetBoard();
        m_root = test_support::OwnRootObject();
        ASSERT_NE(m_root->m_pProtocol, nullptr);
        ASSERT_NE(m_root->m_pMcuTxQueue, nullptr);
        Settings() = SYSTEM_SETTINGS{};
        Settings().dwSysStatus = kSysStartupDone;
        SettingsPage::SetSettings(&Settings());
        Take();
    }
    void TearDown() override {
        g_pUI = nullptr;
        m_ui.reset();
        m_screen.reset();
        SettingsPage::SetSettings(nullptr);
        test_support::DropRootObject(m_root);
        platform::board::ResetBoard();
        m_device.reset();
    }

    // A UI manager with plain views on a headless engine, for the pages that reach the layout.
    void MakeUi() {
        m_screen.emplace(m_device->Path(), u"SettingsTestWindow");
        ASSERT_TRUE(m_screen->Ok());
        m_ui = std::make_unique<UI>([](ViewKind) { return std::make_unique<ViewBase>(); });
        g_pUI = m_ui.get();
        ASSERT_EQ(SettingsPage::Settings(), &Settings());
    }

    SYSTEM_SETTINGS& Settings() { return m_root->m_pProtocol->m_SysSettings; }

    ScriptObject* Object(const char16_t* name) {
        for (ScriptObject* object : ScriptObjectRegistry::Instance().Objects()) {
            if (platform::os::StrCmp(object->Name(), name) == 0) return object;
        }
        ADD_FAILURE() << "no script object " << platform::os::ToUtf8(name);
        return nullptr;
    }

    // The integer answer, or nothing when the handler failed.
    std::optional<int32_t> Call(const char16_t* object, const char16_t* method,
                                std::vector<ScriptValue> args = {}) {
        ScriptObject* o = Object(object);
        if (!o) return std::nullopt;
        ScriptValue result{0, 0};
        if (!o->Invoke(method, static_cast<uint32_t>(args.size()), args.data(), &result)) return std::nullopt;
        EXPECT_EQ(result.type, ScriptValue::kInteger);
        return result.IntegerBits();
    }

    // The requests queued since the last call.
    std::vector<Request> Take() {
        std::vector<Request> out;
        uint8_t slot[kQueueSlotSize];
        while (m_root->m_pMcuTxQueue->QueueOutCopy(slot, sizeof slot)) {
            // slot: cmd, count, then 5A A5 LEN CMD DATA CHK.
            const uint8_t len = slot[kTxSlotFrame + 2];
            out.push_back(
                {slot[kTxSlotFrame + 3],
                 std::vector<uint8_t>(slot + kTxSlotFrame + 4, slot + kTxSlotFrame + 4 + (len - 2))});
        }
        return out;
    }

    std::optional<test_support::TempDeviceRoot> m_device;
    std::unique_ptr<CSystemData> m_root;
    std::optional<test_support::HeadlessUi> m_screen;
    std::unique_ptr<UI> m_ui;
};

}  // namespace settings_test
