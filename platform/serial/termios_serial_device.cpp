/*
 * Drives a terminal through a non-blocking descriptor and does its blocking in poll, outside the
 * mutex: WaitEventFor sleeps on the descriptor and an eventfd, Write sleeps in short slices. Calls
 * that use the descriptor are counted in m_users; Close sets m_closing, which turns new calls
 * away, rings the eventfd and closes the descriptor once the count is zero. SetEventMask and
 * RaiseLineEvents ring the same eventfd to wake a wait. Open comes first, then a non-zero event
 * mask before a wait can block.
 */
#include "platform/serial/termios_serial_device.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>

#include "platform/os/clock.h"
#include "platform/os/device_path.h"

namespace platform::serial {
namespace {

struct BaudSpeed {
    uint32_t baud;
    speed_t speed;
};
constexpr BaudSpeed kSpeeds[] = {
    {1200, B1200},     {2400, B2400},     {4800, B4800},     {9600, B9600},
    {19200, B19200},   {38400, B38400},   {57600, B57600},   {115200, B115200},
    {230400, B230400}, {460800, B460800}, {921600, B921600},
};

// Slice of a blocked write between looks at the time-out and at Close.
constexpr int kWriteSliceMs = 10;

}  // namespace

// Lets a call use the descriptor without holding the mutex. Its constructor and destructor lock
// m_mutex, so it must not be created or destroyed with that mutex held.
class TermiosSerialDevice::Use {
public:
    explicit Use(TermiosSerialDevice& device) : m_device(device) {
        std::lock_guard lock(device.m_mutex);
        if (device.m_fd >= 0 && !device.m_closing) {
            m_fd = device.m_fd;
            ++device.m_users;
        }
    }
    ~Use() {
        if (m_fd < 0) return;
        std::lock_guard lock(m_device.m_mutex);
        if (--m_device.m_users == 0) m_device.m_idle.notify_all();
    }
    Use(const Use&) = delete;
    Use& operator=(const Use&) = delete;
    explicit operator bool() const { return m_fd >= 0; }
    int Fd() const { return m_fd; }

private:
    TermiosSerialDevice& m_device;
    int m_fd = -1;
};

TermiosSerialDevice::TermiosSerialDevice() {
    // Non-blocking, since DrainRing reads it under m_mutex and would hang there when nobody has
    // rung.
    m_ringFd = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
}

TermiosSerialDevice::~TermiosSerialDevice() {
    Close();
    if (m_ringFd >= 0) ::close(m_ringFd);
}

unsigned TermiosSerialDevice::SpeedOf(uint32_t baud) {
    for (const auto& s : kSpeeds)
        if (s.baud == baud) return s.speed;
    return 0;
}

void TermiosSerialDevice::Ring() {
    const uint64_t one = 1;
    [[maybe_unused]] ssize_t n = ::write(m_ringFd, &one, sizeof one);
}

void TermiosSerialDevice::DrainRing() {
    uint64_t value = 0;
    [[maybe_unused]] ssize_t n = ::read(m_ringFd, &value, sizeof value);
}

bool TermiosSerialDevice::Open(std::string_view portName) {
    const auto path = platform::os::PortPath(portName);
    if (!path) return false;  // an unmapped port is an absent device
    std::lock_guard lock(m_mutex);
    if (m_fd >= 0 || m_closing || m_ringFd < 0) return false;
    // O_NONBLOCK keeps open from waiting for a carrier and lets reads and writes return EAGAIN;
    // O_NOCTTY keeps the port from becoming the controlling terminal.
    const int fd = ::open(path->c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return false;
    termios settings{};
    if (tcgetattr(fd, &settings) != 0 || ioctl(fd, TIOCEXCL) != 0) {
        ::close(fd);
        return false;
    }
    m_fd = fd;
    m_mask = 0;
    m_pendingLine = 0;
    DrainRing();
    return true;
}

void TermiosSerialDevice::Close() {
    std::unique_lock lock(m_mutex);
    // A second caller waits for the first, so the device is closed when either returns.
    if (m_closing) {
        m_idle.wait(lock, [&] { return !m_closing; });
        return;
    }
    if (m_fd < 0) return;
    m_closing = true;
    ++m_generation;
    Ring();
    // Waiting gives up the mutex, which the calls in progress need to lower m_users.
    m_idle.wait(lock, [&] { return m_users == 0; });
    // The exclusive flag outlives the descriptor on a pseudo-terminal whose other side stays open.
    ioctl(m_fd, TIOCNXCL);
    ::close(m_fd);
    m_fd = -1;
    m_mask = 0;
    m_pendingLine = 0;
    DrainRing();
    m_closing = false;
    m_idle.notify_all();
}

bool TermiosSerialDevice::IsOpen() const {
    std::lock_guard lock(m_mutex);
    return m_fd >= 0 && !m_closing;
}

bool TermiosSerialDevice::Configure(uint32_t baud) {
    const speed_t speed = SpeedOf(baud);
    if (speed == 0) return false;
    Use use(*this);
    if (!use) return false;
    termios t{};
    if (tcgetattr(use.Fd(), &t) != 0) return false;
    cfmakeraw(&t);
    // cfmakeraw leaves stop bits and hardware flow control as they were. CSIZE covers several bits
    // and must be cleared before CS8 is set.
    t.c_cflag &= ~(CSIZE | PARENB | CSTOPB | CRTSCTS);
    t.c_cflag |= CS8 | CREAD | CLOCAL;
    t.c_iflag &= ~(IXON | IXOFF | IXANY);
    t.c_cc[VMIN] = 0;
    t.c_cc[VTIME] = 0;
    if (cfsetispeed(&t, speed) != 0 || cfsetospeed(&t, speed) != 0) return false;
    if (tcsetattr(use.Fd(), TCSANOW, &t) != 0) return false;
    // DTR and RTS off. A pseudo-terminal has no modem lines and refuses this; that is no failure.
    int lines = TIOCM_DTR | TIOCM_RTS;
    ioctl(use.Fd(), TIOCMBIC, &lines);
    return true;
}

bool TermiosSerialDevice::SetTimeouts(const CommTimeouts& timeouts) {
    std::lock_guard lock(m_mutex);
    if (m_fd < 0 || m_closing) return false;
    m_timeouts = timeouts;
    return true;
}

bool TermiosSerialDevice::SetEventMask(uint32_t mask) {
    std::lock_guard lock(m_mutex);
    if (m_fd < 0 || m_closing) return false;
    m_mask = mask;
    ++m_generation;
    Ring();
    return true;
}

bool TermiosSerialDevice::WaitEventFor(uint32_t* events, uint32_t timeoutMs) {
    if (events) *events = 0;
    int fd = -1;
    uint32_t generation = 0;
    uint32_t mask = 0;
    {
        std::lock_guard lock(m_mutex);
        if (m_fd < 0 || m_closing || m_mask == 0) return false;
        fd = m_fd;
        // Read in the same locked step that counts the user, so a later Close or mask change shows
        // up as a different number.
        generation = m_generation;
        mask = m_mask;
        ++m_users;
    }
    bool result = false;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        // Without kEventRxChar no input is asked for, yet poll still reports a hang-up or error on
        // the descriptor.
        pollfd fds[2] = {{fd, static_cast<short>((mask & kEventRxChar) ? POLLIN : 0), 0},
                         {m_ringFd, POLLIN, 0}};
        int wait = -1;
        if (timeoutMs != kWaitForever) {
            // Worked out anew on each pass so that wake-ups do not lengthen the wait. Rounding up
            // turns 0.4 ms into 1 instead of a busy loop at 0, and the floor of 0 avoids a
            // negative value, which poll takes as no limit.
            const auto left =
                std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
            wait = static_cast<int>(std::max<int64_t>(left.count(), 0));
        }
        const int ready = poll(fds, 2, wait);
        if (ready < 0) {
            if (errno == EINTR) continue;
            break;
        }
        if (ready == 0) {  // the time ran out: no events
            result = true;
            break;
        }
        std::lock_guard lock(m_mutex);
        // During Close the ring stays readable so that each waiting thread sees it; Close drains
        // it once they have left.
        if ((fds[1].revents & POLLIN) && !m_closing) DrainRing();
        if (m_closing || m_generation != generation) break;  // closed or the mask changed
        uint32_t happened = m_pendingLine & mask;
        m_pendingLine = 0;  // unmasked events are not reported later
        if (fds[0].revents & POLLIN) happened |= kEventRxChar;
        // With mask 0x0040 and only 0x0008 raised this is 0, and the wait goes on.
        if (happened) {
            if (events) *events = happened;
            result = true;
            break;
        }
        // Checked after the events, so bytes that arrived before a hang-up are still reported.
        if (fds[0].revents & (POLLHUP | POLLERR | POLLNVAL)) break;
    }
    std::lock_guard lock(m_mutex);
    if (--m_users == 0) m_idle.notify_all();
    return result;
}

uint32_t TermiosSerialDevice::BytesWaiting() {
    Use use(*this);
    if (!use) return 0;
    int count = 0;
    if (ioctl(use.Fd(), FIONREAD, &count) != 0 || count < 0) return 0;
    return static_cast<uint32_t>(count);
}

int TermiosSerialDevice::Read(uint8_t* dst, uint32_t count) {
    if (!dst) return -1;
    Use use(*this);
    if (!use) return -1;
    for (;;) {
        const ssize_t n = ::read(use.Fd(), dst, count);
        if (n >= 0) return static_cast<int>(n);
        if (errno == EINTR) continue;
        return errno == EAGAIN ? 0 : -1;
    }
}

bool TermiosSerialDevice::Purge() {
    Use use(*this);
    return use && tcflush(use.Fd(), TCIOFLUSH) == 0;
}

bool TermiosSerialDevice::Write(const uint8_t* data, uint32_t count, uint32_t* written) {
    if (written) *written = 0;
    if (!data) return false;
    Use use(*this);
    if (!use) return false;
    CommTimeouts timeouts;
    {
        std::lock_guard lock(m_mutex);
        timeouts = m_timeouts;
    }
    // Milliseconds, in 64 bits so that the product cannot overflow: multiplier 2, constant 50 and
    // 100 bytes allow 250.
    const uint64_t allowed =
        static_cast<uint64_t>(timeouts.writeTotalMultiplier) * count + timeouts.writeTotalConstant;
    const uint32_t start = platform::os::TickCount();
    uint32_t done = 0;
    while (done < count) {
        const ssize_t n = ::write(use.Fd(), data + done, count - done);
        if (n > 0) {
            done += static_cast<uint32_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && errno != EAGAIN) break;
        // Reached only when the driver took nothing, so bytes it accepts at once go out even past
        // the limit.
        if (allowed != 0 && platform::os::TickCount() - start >= allowed) break;
        {
            // Close waits for this call to finish; without this look a stalled write with no limit
            // would block it for good.
            std::lock_guard lock(m_mutex);
            if (m_closing) break;
        }
        pollfd fds = {use.Fd(), POLLOUT, 0};
        if (poll(&fds, 1, kWriteSliceMs) < 0 && errno != EINTR) break;
        if (fds.revents & (POLLHUP | POLLERR | POLLNVAL)) break;
    }
    if (written) *written = done;
    return done == count;
}

void TermiosSerialDevice::RaiseLineEvents(uint32_t events) {
    std::lock_guard lock(m_mutex);
    if (m_fd < 0 || m_closing) return;
    m_pendingLine |= events;
    // With nobody waiting, the ring stays in the eventfd and makes the next poll return at once.
    Ring();
}

}  // namespace platform::serial
