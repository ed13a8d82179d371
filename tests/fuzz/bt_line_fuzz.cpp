// The Bluetooth module's line parser: arbitrary bytes, split at points the input chooses, fed to a
// module with a connected phone and a phone-book download under way.
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/bluetooth/bt_module.h"

namespace {

bool Send(const uint8_t*, uint32_t) {
    return true;
}
bool Save(uint32_t, const uint8_t*) {
    return true;
}

void Feed(platform::bluetooth::BtModule& m, const std::string& text) {
    m.ParseBTData(reinterpret_cast<const uint8_t*>(text.data()), static_cast<uint32_t>(text.size()));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    platform::bluetooth::BtModule module;
    module.RegisterBtCBFunc(Save, nullptr, Send, nullptr, nullptr, nullptr, nullptr, nullptr);
    module.SetBluetoothFlag(1, true);
    Feed(module, "PAIRED 01|phone\nCONNECTED 1|01\nCONNECTED 3|01\n");
    module.SendPhoneBookSyncConfirm(data[0 % (size ? size : 1)] % 5);
    // Each step: one byte gives the length of the next piece.
    size_t pos = 0;
    while (pos < size) {
        const size_t piece = 1 + data[pos] % 64;
        ++pos;
        const size_t n = piece < size - pos ? piece : size - pos;
        module.ParseBTData(data + pos, static_cast<uint32_t>(n));
        pos += n;
    }
    // Every reader must cope with whatever the lines left behind.
    int total = 0;
    for (uint8_t list = 0; list < 5; ++list) module.GetPhoneBookTotal(list, &total);
    module.GetPhoneBookListInfo(0, 1, total - 1, 255);
    module.GetCurrentCallInfo(1);
    module.GetPairListInfo(0, 0);
    const uint8_t letters[] = {'A'};
    module.SendPBAlphabeticalSearch(letters, 1);
    return 0;
}
