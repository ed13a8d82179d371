// Answers and reports from the MCU with any id and any bytes: straight into each handler, and through
// the protocol tick's receive step. After each frame the steering-wheel screen's poll takes the event
// byte the MCU sent, which names an entry of the key table: it may change only that table. Each input
// ends with every version text of the factory page, built from the texts the MCU sent.
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "app/factory/factory_versions.h"
#include "app/swc/swc_view.h"
#include "protocol/store/data_manager.h"
#include "protocol/my_queue.h"
#include "protocol/mcu/protocol.h"
#include "protocol/mcu/protocol_drv.h"
#include "protocol/system_data.h"

namespace {

using Handler = void (*)(CProtocol&, const uint8_t*);
constexpr Handler kHandlers[] = {
    [](CProtocol& p, const uint8_t* f) { p.RxMcuInitCfm(f); },
    [](CProtocol& p, const uint8_t* f) { p.RxMcuDeviceStatusCfm(f); },
    [](CProtocol& p, const uint8_t* f) { p.RxMcuSourceCfm(f); },
    [](CProtocol& p, const uint8_t* f) { p.RxMcuAudioCfm(f); },
    [](CProtocol& p, const uint8_t* f) { p.RxMcuKeyInd(f); },
    [](CProtocol& p, const uint8_t* f) { p.RxRadioInfoCfm(f); },
    [](CProtocol& p, const uint8_t* f) { p.RxUpgradeCfm(f, 1); },
    [](CProtocol& p, const uint8_t* f) { p.RxMcuVersionCfm(f); },
    [](CProtocol& p, const uint8_t* f) { p.RxMcuGetSettingCfm(f); },
    [](CProtocol& p, const uint8_t* f) { p.RxMcuAutoDimInd(f); },
    [](CProtocol& p, const uint8_t* f) { p.RxMcuSwcCfm(f); },
    [](CProtocol& p, const uint8_t* f) { p.RxMcuSwcInd(f); },
    [](CProtocol& p, const uint8_t* f) { p.RxMcuRadioDBGinfo(f); },
    [](CProtocol& p, const uint8_t* f) { p.RxMcuDebugInd(f); },
    [](CProtocol& p, const uint8_t* f) { p.PowerStatusParse(f[1]); },
};
constexpr size_t kHandlerCount = sizeof kHandlers / sizeof kHandlers[0];

CSystemData& Root() {
    static CSystemData* root = [] {
        // No store and no load-time root: the fuzzer must not write files, and frees what it replaces.
        Dll_Exit();
        delete pDataManager;
        pDataManager = nullptr;
        pSystemData = new CSystemData();
        return pSystemData;
    }();
    return *root;
}

void Check(const SYSTEM_SETTINGS& s) {
    const bool terminated = s.szMcuText1[7] == 0 && s.szMcuText2[15] == 0 && s.szMcuText3[15] == 0 &&
                            s.szMcuText4[15] == 0 && s.szMcuText5[15] == 0 && s.szMcuText6[7] == 0;
    if (!terminated || s.Audio.byEqSource > kMaxEqSource || (s.byWeekDay > 6 && s.byWeekDay != 255)) {
        std::abort();
    }
}

// The poll over a copy of the block: everything but the event byte and the 16 entries stays.
void PollSwc(SwcView& view, CProtocol& protocol) {
    SYSTEM_SETTINGS before;
    std::memcpy(&before, &protocol.m_SysSettings, sizeof before);
    view.UpdateView();
    const size_t first = offsetof(SYSTEM_SETTINGS, bySwcEvent);
    const size_t end = first + 33;
    const auto* a = reinterpret_cast<const uint8_t*>(&before);
    const auto* b = reinterpret_cast<const uint8_t*>(&protocol.m_SysSettings);
    if (std::memcmp(a, b, first) != 0 || std::memcmp(a + end, b + end, sizeof before - end) != 0 ||
        protocol.m_SysSettings.bySwcEvent != 0) {
        std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    CSystemData& root = Root();
    CProtocol& protocol = *root.m_pProtocol;
    static SwcView swc;
    // Each chunk of up to 90 bytes is one frame: its first byte picks the way in, the second is the
    // id, the rest the data bytes.
    while (size >= 2) {
        const size_t chunk = size < 90 ? size : 90;
        const uint8_t how = data[0];
        std::array<uint8_t, kMcuSlotSize> slot{};
        slot[0] = 1;
        slot[1] = static_cast<uint8_t>(chunk);  // LEN: the id, chunk - 2 data bytes and itself
        std::memcpy(slot.data() + 2, data + 1, chunk - 1);
        if ((how & 1) == 0) {
            protocol.Lock(true);
            kHandlers[(how >> 1) % kHandlerCount](protocol, slot.data() + 2);
            protocol.Lock(false);
        } else {
            root.m_pMcuRxQueue->QueueIn(slot.data());
            root.m_pProtocolDrv->CustTaskDetect();
        }
        Check(protocol.m_SysSettings);
        PollSwc(swc, protocol);
        data += chunk;
        size -= chunk;
    }
    // No text is longer than its fields: the MCU's two longest joined, or a module's own limit.
    for (uint32_t i = 0; i < kFactoryVersionCount; ++i) {
        if (FactoryVersionText(i).size() > 260) std::abort();
    }
    // Keep the queues from filling across inputs.
    root.m_pEventQueue->QueueFlush();
    root.m_pMcuTxQueue->QueueFlush();
    return 0;
}
