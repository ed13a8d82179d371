/*
 * Gives each manager test a temporary device folder, a fresh root object and a display driver with
 * its controls reset, and takes them away afterwards. The first Osd() call makes the manager, so
 * driver controls that its creation reads have to be set before that call. The write helpers and
 * the setters fill the same folder and root object that the code under test reads.
 */
#pragma once
// A device root of its own, the library's root object (settings and sale area), the fake clock with
// sleeps advancing it, a display driver that can do everything, and the registered font.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "osd/manager/draw_control.h"
#include "platform/ddraw/display_driver.h"
#include "platform/ddraw/surface.h"
#include "platform/os/device_path.h"
#include "platform/os/fake_clock.h"
#include "platform/win/font_resource.h"
#include "protocol/library_entry.h"
#include "protocol/mcu/protocol.h"
#include "tests/support/bmp24.h"
#include "protocol/system_data.h"

class DrawControlTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { platform::win::AddFontResource(TK58_BIN_DIR "/arial-uni2.1.ttf"); }
    // fontconfig keeps its state until it is released.
    static void TearDownTestSuite() { platform::win::ReleaseFontResources(); }

    void SetUp() override {
        char tmpl[] = "/tmp/tk58-osd-XXXXXX";
        // mkdtemp replaces the X's in place, so the template must be a writable array and holds
        // the real folder name only after this call.
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        m_dir = tmpl;
        std::filesystem::create_directories(m_dir + "/FlashDisk/TK58/DDrawResource");
        std::filesystem::create_directories(m_dir + "/FlashDisk/TK58/DDrawLanguage");
        platform::os::SetDeviceRoot(m_dir);
        platform::ddraw::DisplayDriver::Instance().ResetControls();
        platform::ddraw::PrimarySurface().Fill(0u);
        m_clock->SetSleepAdvances(true);
        Dll_Exit();  // the root made when the library was loaded; each case makes its own
        m_root = std::make_unique<CSystemData>();
        pSystemData = m_root.get();
        ASSERT_NE(RootProtocol(), nullptr);
    }
    void TearDown() override {
        // The manager goes first, while the root object still exists. PeekInstance makes no new
        // one, and deleting null does nothing when a test has already removed the manager.
        delete CDDrawControl::PeekInstance();
        pSystemData = nullptr;
        m_root.reset();
        platform::ddraw::DisplayDriver::Instance().ResetControls();
        platform::os::SetDeviceRoot("");
        std::filesystem::remove_all(m_dir);
    }

    CDDrawControl& Osd() { return *CDDrawControl::GetInstance(); }
    void SetLanguage(char a, char b) {
        platform::os::LockGuard guard(RootProtocol()->m_csLock);
        // The first letter goes into the high byte: 'f' is 0x66 and 'r' is 0x72, which gives
        // 0x6672.
        RootProtocol()->m_SysSettings.wOsdLanguage = static_cast<uint16_t>(a << 8 | b);
    }
    void SetArea(uint8_t area) { m_root->m_byArea = area; }
    void WriteFile(const std::string& devicePath, const std::string& bytes) {
        // The path is relative to the temporary root. An existing file is replaced, and binary
        // mode keeps the bytes exactly as given.
        std::ofstream(m_dir + "/" + devicePath, std::ios::binary) << bytes;
    }
    void WriteFile(const std::string& devicePath, const std::vector<uint8_t>& bytes) {
        std::ofstream(m_dir + "/" + devicePath, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    void WriteModule(const std::string& name, const std::string& body) {
        WriteFile("FlashDisk/TK58/DDrawLanguage/" + name, "TK58-LANG 1\n" + body);
    }

    std::string m_dir;
    platform::os::ScopedFakeClock m_clock;
    std::unique_ptr<CSystemData> m_root;
};

using test_support::MakeBmp24;
