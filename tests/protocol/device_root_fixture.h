#pragma once
// Test fixture: a temporary device root with the files a case needs, serial ports mapped to
// pseudo-terminals, a fresh board, and the library attached afresh on request. TearDown ends the root
// (Dll_Exit) before the pseudo-terminals go.
#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/board/board.h"
#include "platform/board/board_test_controls.h"
#include "platform/os/device_path.h"
#include "protocol/library_entry.h"
#include "protocol/system_data.h"
#include "tests/support/pseudo_terminal.h"
#include "tests/support/temp_device_root.h"

class DeviceRootTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_root = m_device.emplace("root").Path();
        platform::os::ClearPortPaths();
        platform::board::ResetBoard();
    }
    void TearDown() override {
        Dll_Exit();
        platform::os::ClearPortPaths();
        platform::board::ResetBoard();
        m_device.reset();
    }

    // Writes a file below the root ("FlashDisk/TK58/system.ini"), creating its folders.
    void WriteDeviceFile(const std::string& relative, const std::string& text) {
        m_device->WriteFile(relative, text);
    }
    std::string ReadDeviceFile(const std::string& relative) const { return m_device->ReadFile(relative); }
    bool DeviceFileExists(const std::string& relative) const { return m_device->Exists(relative); }
    void WriteSystemIni(const std::string& customerModel) {
        WriteDeviceFile("FlashDisk/TK58/system.ini", "[CustomerModel]\n" + customerModel);
    }

    // Maps each port name to a pseudo-terminal of its own.
    void MapPorts(std::initializer_list<const char*> names) {
        for (const char* name : names) {
            m_ptys.push_back(std::make_unique<PseudoTerminal>());
            ASSERT_TRUE(m_ptys.back()->Ok());
            platform::os::SetPortPath(name, m_ptys.back()->SlavePath());
        }
    }

    // Attaches the library afresh on this root; the root object must exist.
    CSystemData& Attach() {
        ProtocolLibraryAttach();
        if (!pSystemData) std::abort();  // nothing below could run
        return *pSystemData;
    }

    std::optional<test_support::TempDeviceRoot> m_device;
    std::string m_root;
    std::vector<std::unique_ptr<PseudoTerminal>> m_ptys;
};
