/*
 * Simulates a serial port in memory: a queue holds the bytes for Read, a buffer collects what
 * Write accepts, and counters record successful calls. One mutex guards the state, and pushing
 * bytes, raising line events, changing the mask or closing wakes WaitEventFor through the
 * condition variable. A wait needs an open device and a non-zero mask, and Open resets the mask,
 * so the order is Open, SetEventMask, WaitEventFor. The factory class hands such devices to
 * CreateSerialDevice and keeps a reference to each for the test.
 */
#include "platform/serial/fake_serial_device.h"

#include <algorithm>
#include <chrono>

namespace platform::serial {

bool FakeSerialDevice::Open(std::string_view portName) {
    std::lock_guard lock(m_mutex);
    if (m_open || m_openFails) return false;
    m_open = true;
    m_portName = std::string(portName);
    // Only the mask and the pending line events start afresh; baud, time-outs and written bytes
    // survive a reopen.
    m_mask = 0;
    m_pendingLine = 0;
    ++m_openCount;
    return true;
}

void FakeSerialDevice::Close() {
    {
        std::lock_guard lock(m_mutex);
        if (!m_open) return;
        m_open = false;
        // A waiter compares this number and not m_open, so a quick Close and Open still ends the
        // old wait.
        ++m_generation;
        m_received.clear();
    }
    m_cv.notify_all();
}

bool FakeSerialDevice::IsOpen() const {
    std::lock_guard lock(m_mutex);
    return m_open;
}

bool FakeSerialDevice::Configure(uint32_t baud) {
    std::lock_guard lock(m_mutex);
    if (!m_open) return false;
    m_baud = baud;
    ++m_configureCount;
    return true;
}

bool FakeSerialDevice::SetTimeouts(const CommTimeouts& timeouts) {
    std::lock_guard lock(m_mutex);
    if (!m_open) return false;
    m_timeouts = timeouts;
    return true;
}

bool FakeSerialDevice::SetEventMask(uint32_t mask) {
    {
        std::lock_guard lock(m_mutex);
        if (!m_open) return false;
        m_mask = mask;
        // Changes even when the mask stays the same, so a successful call ends a running wait.
        // Line events already pending are kept for the next one.
        ++m_generation;
    }
    m_cv.notify_all();
    return true;
}

bool FakeSerialDevice::WaitEventFor(uint32_t* events, uint32_t timeoutMs) {
    if (events) *events = 0;
    std::unique_lock lock(m_mutex);
    if (!m_open || m_mask == 0) return false;
    const uint32_t generation = m_generation;
    const uint32_t mask = m_mask;
    uint32_t happened = 0;
    ++m_waiters;
    m_cv.notify_all();
    const auto ready = [&] {
        if (m_generation != generation) return true;
        happened = m_pendingLine & mask;
        // Reports a level, not an edge: while bytes stay unread, each wait with kEventRxChar in
        // its mask returns at once.
        if ((mask & kEventRxChar) && !m_received.empty()) happened |= kEventRxChar;
        return happened != 0;
    };
    bool woken = true;
    if (timeoutMs == kWaitForever) {
        m_cv.wait(lock, ready);
    } else {
        // Gives the predicate's last value, so false means that neither an event nor a new
        // generation came in time.
        woken = m_cv.wait_for(lock, std::chrono::milliseconds(timeoutMs), ready);
    }
    --m_waiters;
    m_cv.notify_all();
    if (!woken) return true;  // the time ran out: no events
    if (m_generation != generation) return false;
    // Clears unmasked bits too: with mask 0x0041 and pending 0x0048 the caller gets 0x0040, and
    // 0x0008 is lost.
    m_pendingLine = 0;
    ++m_eventsDelivered;
    if (events) *events = happened;
    return true;
}

uint32_t FakeSerialDevice::BytesWaiting() {
    std::lock_guard lock(m_mutex);
    return m_open ? static_cast<uint32_t>(m_received.size()) : 0;
}

int FakeSerialDevice::Read(uint8_t* dst, uint32_t count) {
    std::lock_guard lock(m_mutex);
    if (!m_open || !dst) return -1;
    const uint32_t n = std::min<uint32_t>(count, static_cast<uint32_t>(m_received.size()));
    for (uint32_t i = 0; i < n; ++i) {
        dst[i] = m_received.front();
        m_received.pop_front();
    }
    return static_cast<int>(n);
}

bool FakeSerialDevice::Purge() {
    std::lock_guard lock(m_mutex);
    if (!m_open) return false;
    m_received.clear();
    ++m_purgeCount;
    return true;
}

bool FakeSerialDevice::Write(const uint8_t* data, uint32_t count, uint32_t* written) {
    if (written) *written = 0;
    std::lock_guard lock(m_mutex);
    if (!m_open || !data) return false;
    // The limit holds for each call, not in total: with limit 4, writing 10 bytes stores 4, sets
    // written to 4 and returns false.
    const size_t n = std::min<size_t>(count, m_writeLimit);
    m_written.insert(m_written.end(), data, data + n);
    if (written) *written = static_cast<uint32_t>(n);
    return n == count;
}

void FakeSerialDevice::RaiseLineEvents(uint32_t events) {
    {
        std::lock_guard lock(m_mutex);
        if (!m_open) return;
        m_pendingLine |= events;
    }
    m_cv.notify_all();
}

void FakeSerialDevice::PushReceived(const std::vector<uint8_t>& bytes) {
    {
        std::lock_guard lock(m_mutex);
        if (!m_open) return;
        m_received.insert(m_received.end(), bytes.begin(), bytes.end());
    }
    m_cv.notify_all();
}

std::vector<uint8_t> FakeSerialDevice::TakeWritten() {
    std::lock_guard lock(m_mutex);
    std::vector<uint8_t> out;
    out.swap(m_written);
    return out;
}

void FakeSerialDevice::SetOpenFails(bool fails) {
    std::lock_guard lock(m_mutex);
    m_openFails = fails;
}

void FakeSerialDevice::SetWriteLimit(size_t limit) {
    std::lock_guard lock(m_mutex);
    m_writeLimit = limit;
}

std::string FakeSerialDevice::PortName() const {
    std::lock_guard lock(m_mutex);
    return m_portName;
}

uint32_t FakeSerialDevice::Baud() const {
    std::lock_guard lock(m_mutex);
    return m_baud;
}

uint32_t FakeSerialDevice::EventMask() const {
    std::lock_guard lock(m_mutex);
    return m_mask;
}

CommTimeouts FakeSerialDevice::Timeouts() const {
    std::lock_guard lock(m_mutex);
    return m_timeouts;
}

int FakeSerialDevice::OpenCount() const {
    std::lock_guard lock(m_mutex);
    return m_openCount;
}

int FakeSerialDevice::ConfigureCount() const {
    std::lock_guard lock(m_mutex);
    return m_configureCount;
}

int FakeSerialDevice::PurgeCount() const {
    std::lock_guard lock(m_mutex);
    return m_purgeCount;
}

size_t FakeSerialDevice::ReceivedPending() const {
    std::lock_guard lock(m_mutex);
    return m_received.size();
}

int FakeSerialDevice::EventsDelivered() const {
    std::lock_guard lock(m_mutex);
    return m_eventsDelivered;
}

bool FakeSerialDevice::Waiting() const {
    std::lock_guard lock(m_mutex);
    // The count rises under the mutex, which a waiter gives up only while blocked, so a test that
    // sees true knows the wait has begun.
    return m_waiters > 0;
}

FakeSerialDeviceFactory::FakeSerialDeviceFactory() {
    // The lambda captures this, so the destructor has to uninstall it. The list shares ownership,
    // so a test can inspect a device after its port let go of it.
    SetSerialDeviceFactory([this] {
        auto device = std::make_shared<FakeSerialDevice>();
        std::lock_guard lock(m_mutex);
        m_devices.push_back(device);
        return std::static_pointer_cast<SerialDevice>(device);
    });
}

FakeSerialDeviceFactory::~FakeSerialDeviceFactory() {
    // Brings back real devices, not a factory installed earlier.
    SetSerialDeviceFactory(nullptr);
}

std::shared_ptr<FakeSerialDevice> FakeSerialDeviceFactory::Device(size_t index) const {
    std::lock_guard lock(m_mutex);
    return index < m_devices.size() ? m_devices[index] : nullptr;
}

std::shared_ptr<FakeSerialDevice> FakeSerialDeviceFactory::Last() const {
    std::lock_guard lock(m_mutex);
    return m_devices.empty() ? nullptr : m_devices.back();
}

size_t FakeSerialDeviceFactory::Count() const {
    std::lock_guard lock(m_mutex);
    return m_devices.size();
}

}  // namespace platform::serial
