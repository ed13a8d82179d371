#pragma once
// Test fixture: a temporary device root with the files a case needs, serial ports mapped to
// pseudo-terminals, a fresh board, and the library attached afresh on request. TearDown ends the root
// (Dll_Exit) before the pseudo-terminals go.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <fstream>
#include <initializer_list>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "platform/board/board.h"
#include "platform/board/board_test_controls.h"
#include "platform/os/device_path.h"
#include "protocol/library_entry.h"
#include "protocol/system_data.h"
#include "tests/protocol/pseudo_terminal.h"

class DeviceRootTest : public ::testing::Test {
protected:
    void SetUp() override {
        char tmpl[] = "/tmp/tk58-root-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        m_root = tmpl;
        platform::os::SetDeviceRoot(m_root);
        platform::os::ClearPortPaths();
        platform::board::ResetBoard();
    }
    void TearDown() override {
        Dll_Exit();
        platform::os::ClearPortPaths();
        platform::board::ResetBoard();
        platform::os::SetDeviceRoot("");
        std::system(("rm -rf '" + m_root + "'").c_str());
    }

    // Writes a file below the root ("FlashDisk/TK58/system.ini"), creating its folders.
    void WriteDeviceFile(const std::string& relative, const std::string& text) {
        std::string path = m_root;
        size_t start = 0;
        for (size_t slash; (slash = relative.find('/', start)) != std::string::npos; start = slash + 1) {
            path += "/" + relative.substr(start, slash - start);
            mkdir(path.c_str(), 0755);
        }
        std::ofstream(m_root + "/" + relative, std::ios::binary) << text;
    }
    std::string ReadDeviceFile(const std::string& relative) const {
        std::ifstream in(m_root + "/" + relative, std::ios::binary);
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }
    bool DeviceFileExists(const std::string& relative) const {
        struct stat st{};
        return stat((m_root + "/" + relative).c_str(), &st) == 0;
    }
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

    std::string m_root;
    std::vector<std::unique_ptr<PseudoTerminal>> m_ptys;
};
