// The MCU firmware transfer fed any image and any run of answers 148, 149 and 150 (and others): an
// image is refused or taken whole, and no block or checksum ever reads outside the transfer's copy.
// The requests go into the MCU send queue of a real protocol object, which is emptied as it fills.
#include <array>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "protocol/mcu/protocol.h"
#include "protocol/my_queue.h"
#include "protocol/store/data_manager.h"
#include "protocol/system_data.h"
#include "protocol/upgrade/upgrade_data.h"

namespace {

CSystemData& Root() {
    static CSystemData* root = [] {
        // No store and no load-time root: the fuzzer must not write files.
        Dll_Exit();
        delete pDataManager;
        pDataManager = nullptr;
        pSystemData = new CSystemData();
        return pSystemData;
    }();
    return *root;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 4) return 0;
    CSystemData& root = Root();
    CUpgradeData& transfer = *root.m_pUpgradeData;
    // Byte 0: the mode; bytes 1-2: the image length (scaled so that long images occur); then the
    // image, cut short by the input when the input is shorter.
    const int mode = data[0] & 3;
    const int length = (data[1] << 8 | data[2]) * ((data[0] >> 2) + 1);
    std::vector<uint8_t> image(static_cast<size_t>(length));
    for (size_t i = 0; i < image.size(); ++i) image[i] = data[3 + i % (size - 3)];
    const bool fits = CUpgradeData::LengthFits(length, mode == 2 ? 128 : 64);
    root.m_pProtocol->Lock(true);
    if (transfer.InitUpgradeData(image.data(), length, mode) != (fits ? 1 : 0)) std::abort();
    image.assign(image.size(), 0xEE);  // the caller's buffer may change or go at once
    root.m_pProtocol->Lock(false);

    // The answers: pairs of (id choice, value); block answers carry the block number sent last.
    for (size_t at = 3; at + 1 < size; at += 2) {
        static constexpr uint8_t kIds[] = {148, 149, 149, 149, 150, 147, 0};
        std::array<uint8_t, 8> frame{};
        frame[0] = kIds[data[at] % std::size(kIds)];
        frame[1] = data[at + 1];
        frame[2] = static_cast<uint8_t>(transfer.m_nBlockNo);
        root.m_pProtocol->Lock(true);
        transfer.RxDataHandler(frame.data(), (data[at] & 0x80) ? 0 : 1);
        const bool inside =
            transfer.m_pImage == nullptr ||
            (transfer.m_nRemain >= 0 && transfer.m_nRemain <= transfer.m_nLength &&
             static_cast<int64_t>(transfer.m_nBlockNo) * transfer.m_nBlockSize <= transfer.m_nLength);
        root.m_pProtocol->Lock(false);
        if (!inside) std::abort();
        if (root.m_pMcuTxQueue->IsQueueFull()) root.m_pMcuTxQueue->QueueFlush();
    }
    root.m_pProtocol->Lock(true);
    transfer.ClearUpgradeData();
    root.m_pProtocol->Lock(false);
    return 0;
}
