// The decoder link fed any mix of frames, ticks and view requests. Each step is one byte that picks
// what happens, followed by its operands: a frame (id and up to 40 data bytes) into the receive
// queue, ticks, a list page, a key, a source switch or a go-to request.
#include <algorithm>
#include <array>
#include <cstring>

#include "protocol/mcu/protocol.h"
#include "protocol/mcu/protocol_drv.h"
#include "protocol/mpeg/mpeg_link.h"
#include "protocol/my_queue.h"
#include "tests/fuzz/mpeg_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    CSystemData& root = MpegFuzzRoot();
    if (root.m_pMPEG == nullptr || root.m_pMpegLink == nullptr) return 0;
    CMPEG& m = *root.m_pMPEG;
    CMpegLink& link = *root.m_pMpegLink;
    m.ResetProc();
    link.Reset();
    root.m_pMpegRxQueue->QueueFlush();
    root.m_pProtocol->m_SysSettings.byFrontSource = 1;
    size_t i = 0;
    auto next = [&]() -> uint8_t { return i < size ? data[i++] : 0; };
    while (i < size) {
        const uint8_t op = next();
        switch (op % 8) {
            case 0:
            case 1:
            case 2: {
                const size_t n = std::min<size_t>(op >> 3, size - i);
                std::array<uint8_t, 521> slot{};
                slot[0] = 1;
                slot[1] = static_cast<uint8_t>(n + 2);
                slot[2] = next();
                for (size_t k = 0; k < n; ++k) slot[3 + k] = next();
                root.m_pMpegRxQueue->QueueIn(slot.data());
                break;
            }
            case 3:
                for (int t = 0; t < 1 + (op >> 3); ++t) root.m_pProtocolDrv->CustTaskDetect();
                break;
            case 4:
                m.GetList(next(), next(), next(), next() % 4);
                break;
            case 5:
                m.KeyControl(next(), next(), next());
                break;
            case 6:
                root.m_pProtocol->m_SysSettings.byFrontSource = next() % 6;
                link.SwitchSource(root.m_pProtocol->m_SysSettings.byFrontSource);
                break;
            case 7:
                root.m_pProtocol->TxMpegGotoTime(next(), next());
                m.m_dwStatusFlags |= next() & (kMpegReady | kMpegCatalogueReady);
                break;
        }
        if (link.QueuedRequests() > kMpegRequestSlots) std::abort();
        CheckCatalogue(m);
    }
    root.m_pEventQueue->QueueFlush();
    root.m_pMcuTxQueue->QueueFlush();
    return 0;
}
