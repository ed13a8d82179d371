#pragma once
// The store tests' device root: a temporary folder for one test, set as the device root while it
// lives and removed with everything below it.
#include <stdlib.h>

#include <cstdlib>
#include <string>

#include "platform/os/device_path.h"

class StoreRoot {
public:
    StoreRoot() {
        char tmpl[] = "/tmp/tk58-store-XXXXXX";
        if (!mkdtemp(tmpl)) std::abort();  // no test below could run
        m_path = tmpl;
        platform::os::SetDeviceRoot(m_path);
    }
    ~StoreRoot() {
        platform::os::SetDeviceRoot("");
        std::system(("rm -rf '" + m_path + "'").c_str());
    }
    StoreRoot(const StoreRoot&) = delete;
    StoreRoot& operator=(const StoreRoot&) = delete;

    const std::string& Path() const { return m_path; }
    std::string SettingsFile() const { return m_path + "/Data/TK58/Local.Dat"; }

private:
    std::string m_path;
};
