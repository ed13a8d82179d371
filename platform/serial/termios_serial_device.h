#pragma once
// The real serial device: a host terminal device (a UART or a pseudo-terminal) through termios.
#include <condition_variable>
#include <mutex>

#include "platform/serial/serial_device.h"

namespace platform::serial {

class TermiosSerialDevice final : public SerialDevice {
public:
    TermiosSerialDevice();
    ~TermiosSerialDevice() override;
    TermiosSerialDevice(const TermiosSerialDevice&) = delete;
    TermiosSerialDevice& operator=(const TermiosSerialDevice&) = delete;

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

    // The termios speed of a baud rate, 0 when there is none.
    static unsigned SpeedOf(uint32_t baud);

private:
    // Holds the descriptor for one call so that Close waits instead of closing it under the caller.
    class Use;
    void Ring();       // wakes a waiter through the event descriptor; m_mutex held
    void DrainRing();  // m_mutex held

    mutable std::mutex m_mutex;
    std::condition_variable m_idle;
    int m_fd = -1;
    int m_ringFd = -1;          // eventfd in every wait's poll set
    bool m_closing = false;     // Close is waiting for the calls in progress
    int m_users = 0;            // calls in progress on m_fd
    uint32_t m_generation = 0;  // bumped by Close and SetEventMask: ends a wait
    uint32_t m_mask = 0;
    uint32_t m_pendingLine = 0;  // raised line events not yet reported
    CommTimeouts m_timeouts;
};

}  // namespace platform::serial
