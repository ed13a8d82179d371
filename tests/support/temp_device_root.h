#pragma once
// Test helper: a fresh temporary folder that is (or, with a subfolder, holds) the device root for the
// helper's lifetime. The root is unset before the folder goes, so that nothing later resolves a
// device path into a removed tree.
#include <filesystem>
#include <string>
#include <system_error>

#include "platform/os/device_path.h"
#include "tests/support/temp_folder.h"

namespace test_support {

class TempDeviceRoot : public TempFolder {
public:
    // subfolder: the root lies that far below the folder, so a test can place files outside it.
    explicit TempDeviceRoot(const std::string& name = "root", const std::string& subfolder = "")
        : TempFolder(name) {
        m_root = subfolder.empty() ? Path() : PathOf(subfolder);
        std::error_code ec;
        std::filesystem::create_directories(m_root, ec);
        platform::os::SetDeviceRoot(m_root);
    }
    ~TempDeviceRoot() { platform::os::SetDeviceRoot(""); }

    const std::string& RootPath() const { return m_root; }

private:
    std::string m_root;
};

}  // namespace test_support
