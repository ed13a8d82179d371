// Radio-information and tuner debug payloads from the MCU, in any order and with any bytes.
#include <array>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "protocol/store/data_manager.h"
#include "protocol/my_queue.h"
#include "protocol/radio/radio_data.h"
#include "protocol/system_data.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // No store: the fuzzer must not write files. The one made at load is freed, not dropped.
    delete pDataManager;
    pDataManager = nullptr;
    CRadioData radio;
    // Each chunk of up to 72 bytes is one payload in a zeroed receive slot; its first byte picks the
    // handler, the rest is the payload.
    while (size > 0) {
        const size_t chunk = size < 72 ? size : 72;
        std::array<uint8_t, kQueueSlotSize> slot{};
        std::memcpy(slot.data(), data + 1, chunk - 1);
        switch (data[0] % 3) {
            case 0:
                radio.RxDataHandler(slot.data());
                break;
            case 1:
                radio.RxRadioDBGinfo(slot.data());
                break;
            default:
                radio.SaveRDSPSInfo(slot[0]);
                break;
        }
        data += chunk;
        size -= chunk;
        if (radio.m_byBand >= kRadioBandCount || radio.m_szPS[kRadioPsLength] != 0 ||
            radio.m_szRadioText[kRadioTextLength] != 0 || radio.GetPS().size() > kRadioPsLength ||
            radio.GetRadioText().size() != radio.GetRadioRTLength())
            std::abort();
    }
    return 0;
}
