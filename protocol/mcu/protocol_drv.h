#pragma once
// CProtocolDrv: the clock of the library's serial links. The program's protocol thread calls
// CustTaskDetect every 10 ms; each call is one tick that serves the MCU send queue (stop-and-wait
// with resends), dispatches at most one received MCU frame to CProtocol, runs one step of the MPEG
// decoder link, hands at most one DVB-T reply on and writes at most one queued block to each of the
// Bluetooth and satellite-radio ports.
#include <atomic>

#include "platform/os/types.h"
#include "protocol/mcu/protocol.h"

class CSystemData;

class CProtocolDrv {
public:
    // root: the object whose queues, ports and protocol the tick serves; pSystemData when null.
    explicit CProtocolDrv(CSystemData* root = nullptr);
    virtual ~CProtocolDrv();
    CProtocolDrv(const CProtocolDrv&) = delete;
    CProtocolDrv& operator=(const CProtocolDrv&) = delete;

    void CustTaskDetect();
    void SystemStart();
    static bool IsMcuUpgradeCmd(uint8_t cmd);
    void ToBTUartPort(const uint8_t* bytes, uint32_t length);
    void ToXmUartPort(const uint8_t* bytes, uint32_t length);

    // The tick's state, for tests and diagnostics; safe to read from any thread.
    bool IsWaiting() const { return m_wWaiting.load(std::memory_order_acquire) != 0; }
    uint8_t CurrentCommand() const { return m_byCurrentCmd.load(std::memory_order_acquire); }
    // The last MCU_TX_SLOT taken from the send queue (kMcuSlotSize bytes); valid on the tick's thread.
    const uint8_t* CurrentRequest() const { return m_abyCurrentReq; }

private:
    CSystemData* Root() const;
    void TxDataHandle();
    void RxDataHandle();
    void MpegTaskDetect();
    void DvbtTaskDetect();
    void ModuleTxDetect();
    void xSendCurrent();
    void xRelease() { m_wWaiting.store(0, std::memory_order_release); }

    CSystemData* m_root = nullptr;
    uint8_t m_abyCurrentReq[kMcuSlotSize] = {};  // the last MCU_TX_SLOT taken from the send queue
    uint8_t m_byResendCount = 0;
    uint16_t m_wCountdown = 0;
    // Written by the tick only; atomic because other threads look at them.
    std::atomic<uint16_t> m_wWaiting{0};
    std::atomic<uint8_t> m_byCurrentCmd{0};  // m_abyCurrentReq's command byte
    uint32_t m_dwExpectedKey = 0;
};
