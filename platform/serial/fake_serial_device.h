#pragma once
// Test fake: an in-memory serial device. Tests push the bytes it "receives", read what was written to
// it, raise line events and make it refuse to open; it records the settings it was given.
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/serial/serial_device.h"

namespace platform::serial {

class FakeSerialDevice final : public SerialDevice {
public:
    bool Open(std::string_view portName) override;
    void Close() override;
    bool IsOpen() const override;
    bool Configure(uint32_t baud) override;
    bool SetTimeouts(const CommTimeouts& timeouts) override;
    bool SetEventMask(uint32_t mask) override;
    bool WaitEventFor(uint32_t* events, uint32_t timeoutMs) override;
    uint32_t BytesWaiting() override;
    int Read(uint8_t* dst, uint32_t count) override;
    bool Purge() override;
    bool Write(const uint8_t* data, uint32_t count, uint32_t* written) override;
    void RaiseLineEvents(uint32_t events) override;

    // Bytes the device receives (dropped while it is closed, as on a line nobody listens to).
    void PushReceived(const std::vector<uint8_t>& bytes);
    std::vector<uint8_t> TakeWritten();
    void InjectBreak() { RaiseLineEvents(kEventBreak); }
    void SetOpenFails(bool fails);
    // Writes accept at most this many bytes (then fail), to test short writes.
    void SetWriteLimit(size_t limit);

    std::string PortName() const;  // of the last open
    uint32_t Baud() const;         // of the last Configure
    uint32_t EventMask() const;
    CommTimeouts Timeouts() const;
    int OpenCount() const;
    int ConfigureCount() const;
    int PurgeCount() const;
    size_t ReceivedPending() const;
    // Whether a thread is blocked in WaitEvent now.
    bool Waiting() const;
    // How many waits have returned with events.
    int EventsDelivered() const;

private:
    mutable std::mutex m_mutex;
    std::condition_variable m_cv;
    bool m_open = false;
    bool m_openFails = false;
    size_t m_writeLimit = SIZE_MAX;
    std::string m_portName;
    uint32_t m_baud = 0;
    uint32_t m_mask = 0;
    uint32_t m_pendingLine = 0;
    uint32_t m_generation = 0;
    int m_waiters = 0;
    int m_openCount = 0;
    int m_configureCount = 0;
    int m_purgeCount = 0;
    int m_eventsDelivered = 0;
    CommTimeouts m_timeouts;
    std::deque<uint8_t> m_received;
    std::vector<uint8_t> m_written;
};

// Test fake: while it lives, every port gets a FakeSerialDevice; the test finds them in creation order.
class FakeSerialDeviceFactory {
public:
    FakeSerialDeviceFactory();
    ~FakeSerialDeviceFactory();
    FakeSerialDeviceFactory(const FakeSerialDeviceFactory&) = delete;
    FakeSerialDeviceFactory& operator=(const FakeSerialDeviceFactory&) = delete;

    std::shared_ptr<FakeSerialDevice> Device(size_t index) const;
    std::shared_ptr<FakeSerialDevice> Last() const;
    size_t Count() const;

private:
    mutable std::mutex m_mutex;
    std::vector<std::shared_ptr<FakeSerialDevice>> m_devices;
};

}  // namespace platform::serial
