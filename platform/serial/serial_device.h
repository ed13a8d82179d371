#pragma once
// A serial device as the ports of the head unit use it: opened by port name ("COM7:") at the host
// path the port map gives it, exclusive, raw 8N1 without flow control; an event wait that closing the
// device or changing its event mask wakes at once; bytes waiting, reads, purge and timed writes.
#include <cstdint>
#include <functional>
#include <memory>
#include <string_view>

namespace platform::serial {

// Comm events a port waits for.
enum : uint32_t {
    kEventRxChar = 0x0001,  // a byte was received
    kEventCts = 0x0008,     // CTS changed
    kEventDsr = 0x0010,     // DSR changed
    kEventBreak = 0x0040,   // line break
    kEventRing = 0x0100,    // ring indicator
};

// Time-outs in milliseconds. A write may take multiplier x bytes + constant; both 0 is no limit.
struct CommTimeouts {
    uint32_t readInterval = 0;
    uint32_t readTotalMultiplier = 0;
    uint32_t readTotalConstant = 0;
    uint32_t writeTotalMultiplier = 0;
    uint32_t writeTotalConstant = 0;
};

class SerialDevice {
public:
    virtual ~SerialDevice() = default;

    // Opens the host device mapped to the port name; false when the name is unmapped, the device is
    // absent or is no terminal, or the device is already open.
    virtual bool Open(std::string_view portName) = 0;
    // Closes the device; a thread waiting in WaitEvent or Write returns at once.
    virtual void Close() = 0;
    virtual bool IsOpen() const = 0;

    // Raw mode, 8 data bits, no parity, one stop bit, no flow control, DTR and RTS off, at this baud
    // rate. Also changes the rate of an open device on the fly. False for a rate the device lacks.
    virtual bool Configure(uint32_t baud) = 0;
    virtual bool SetTimeouts(const CommTimeouts& timeouts) = 0;

    // Sets the events WaitEvent reports. A thread waiting in WaitEvent returns false at once.
    virtual bool SetEventMask(uint32_t mask) = 0;
    // Blocks until one of the masked events occurs (true, events set) or the wait is ended by Close,
    // SetEventMask or a device error (false). An empty mask fails at once.
    bool WaitEvent(uint32_t* events) { return WaitEventFor(events, kWaitForever); }
    // The same, giving up after timeoutMs milliseconds of host time: then true with no events set.
    static constexpr uint32_t kWaitForever = UINT32_MAX;
    virtual bool WaitEventFor(uint32_t* events, uint32_t timeoutMs) = 0;

    // Bytes received and not yet read.
    virtual uint32_t BytesWaiting() = 0;
    // Reads at most count bytes without blocking; the number read, or -1 on an error.
    virtual int Read(uint8_t* dst, uint32_t count) = 0;
    // Drops what the driver holds in both directions.
    virtual bool Purge() = 0;
    // Writes all bytes within the write time-out; written receives the bytes that went out. True only
    // when every byte was written.
    virtual bool Write(const uint8_t* data, uint32_t count, uint32_t* written) = 0;

    // Line events that the host device cannot deliver itself (a pseudo-terminal has no line break and
    // no modem lines): raised here, reported by WaitEvent when masked.
    virtual void RaiseLineEvents(uint32_t events) = 0;
};

// Where ports get their devices: real termios devices unless a test installed another factory.
using SerialDeviceFactory = std::function<std::shared_ptr<SerialDevice>()>;
std::shared_ptr<SerialDevice> CreateSerialDevice();
// Installs a factory; an empty one restores real devices.
void SetSerialDeviceFactory(SerialDeviceFactory factory);

}  // namespace platform::serial
