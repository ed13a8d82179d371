// The entry points of the Bluetooth library (Bluetooth.so), resolved by name by CBTData. One module per
// process; its thread ends when the library is unloaded.
#include "platform/bluetooth/bluetooth_entry_points.h"
#include "platform/bluetooth/bt_module.h"

// The definitions below cannot drift from the table: another signature does not compile.
TK58_METHOD_TABLE_EXPORTS(TK58_BLUETOOTH_ENTRY_POINTS)

namespace {

platform::bluetooth::BtModule& Module() {
    static platform::bluetooth::BtModule module;
    return module;
}

}  // namespace

#define TK58_BLUETOOTH_ENTRY_(name, method, result, missing, params, args) \
    result name params {                                                   \
        return Module().name args;                                         \
    }

extern "C" {
TK58_BLUETOOTH_ENTRY_POINTS(TK58_BLUETOOTH_ENTRY_)
}
