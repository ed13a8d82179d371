#pragma once
// CUart: one serial port of the head unit with its own read thread. Opened, closed and re-opened as
// different port types; the type decides the device, the baud rate and how received bytes are framed.
#include <atomic>
#include <memory>

#include "platform/os/recursive_lock.h"
#include "platform/os/types.h"
#include "platform/os/worker_thread.h"

class CMyQueue;
namespace platform::serial {
class SerialDevice;
}

// Port types.
enum : uint8_t {
    kPortMpeg = 0,       // "COM6:" 115200, MCU_FRAME reassembly
    kPortMcu = 1,        // "COM7:" 115200, MCU_FRAME reassembly
    kPortBluetooth = 2,  // "COM5:" 115200, module parser
    kPortLength16 = 4,   // "COM9:" 9600, length-16 frames
    kPortDvbt = 5,       // "COM9:" 115200, DVBT_FRAME reassembly
    kPortDab = 6,        // "COM1:" 115200, module parser
    kPortHdRadio = 7,    // "COM9:" 19200, module parser
    kPortSxm = 9,        // "COM1:" 57600, module parser
    kPortClosed = 255,
};

// The name every port's read thread carries.
inline constexpr char kUartReadThreadName[] = "UartRead";

class CUart {
public:
    explicit CUart(CMyQueue* rxQueue);
    virtual ~CUart();
    CUart(const CUart&) = delete;
    CUart& operator=(const CUart&) = delete;

    void PortInit(uint8_t type);
    BOOL ClosePort();
    // Any thread, the port's own read thread included (a module parser's rate change is set once the
    // parser returned); two changes at once end at one of their rates.
    void ChangRate(uint32_t baud);
    BOOL TxFrameData(uint8_t* buffer, uint16_t length, uint16_t kind);
    // 16-bit sum of the bytes.
    static uint16_t CheckSum(const uint8_t* bytes, uint32_t count);
    void RxFrameData();
    void Lock(bool enter);

    bool IsOpen() const { return m_open.load(); }
    uint8_t GetPortType() const { return m_type.load(); }
    uint32_t GetBaudRate() const { return m_baud.load(); }

    // Hands one batch of received bytes to the current type's reassembly (the read thread's step;
    // public so that tests and fuzz targets drive the reassembly directly, while no bytes arrive).
    void Explain(const uint8_t* bytes, uint32_t count);
    // Gives up a carried partial frame that has waited longer than its missing bytes take at the
    // port's rate (and a margin) and frames its bytes again; the read thread's step when its wait
    // times out. Answers the milliseconds until the partial frame then carried is due, or
    // SerialDevice::kWaitForever when none is carried.
    uint32_t ExpireCarried();

    // Implementation detail, defined in uart.cpp.
    struct State;

private:
    uint32_t ReadThread();
    BOOL InitDCB(uint32_t baud);
    BOOL InitCommTimeouts();
    void ExplainMpeg(const uint8_t* bytes, uint32_t count);  // MCU_FRAME
    void ExplainTV(const uint8_t* bytes, uint32_t count);    // length-16 frame
    void ExplainDvbt(const uint8_t* bytes, uint32_t count);  // DVBT_FRAME
    // The module ports' bytes, for their data objects' parsers.
    void ExplainModule(uint8_t type, const uint8_t* bytes, uint32_t count);
    void UartPortSuspend(uint8_t type);
    void UartPortResume(uint8_t type);
    // Whether the MCU reports the satellite tuner present.
    static bool xSatelliteTunerPresent();
    // Cooperative pause of the read thread around a change of the line settings.
    void xPauseReadThread();
    void xResumeReadThread();
    // Sets the rate the read thread recorded for itself (see ChangRate); on the read thread.
    void xApplyPendingRate();

    std::atomic<bool> m_open{false};
    platform::os::RecursiveLock m_lock;
    CMyQueue* m_rxQueue = nullptr;
    std::atomic<uint8_t> m_type{kPortClosed};
    std::atomic<uint8_t> m_suspendedType{kPortClosed};
    std::atomic<uint32_t> m_baud{0};
    std::unique_ptr<State> m_state;  // reassembly buffer, carried count, device, read thread
};
