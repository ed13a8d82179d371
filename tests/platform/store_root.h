#pragma once
// The store tests' device root: a temporary device root for one test, with the settings file's path.
#include <string>

#include "tests/support/temp_device_root.h"

class StoreRoot : public test_support::TempDeviceRoot {
public:
    StoreRoot() : TempDeviceRoot("store") {}
    std::string SettingsFile() const { return RootPath() + "/Data/TK58/Local.Dat"; }
};
