#pragma once
// Shared body of the reassembly fuzz targets: the input is cut into batches (two bytes of each chunk
// give its length, up to the read thread's 2048) and fed to a port opened as one type over an
// in-memory device. Every accepted frame is taken out of the queue and checked for its slot shape.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "platform/os/fake_clock.h"
#include "platform/serial/fake_serial_device.h"
#include "protocol/my_queue.h"
#include "protocol/uart.h"

namespace reassembly_fuzz {

struct Harness {
    explicit Harness(uint8_t portType) : type(portType) { platform::os::SetClock(&clock); }
    ~Harness() {
        // A read thread napping on the closed port must not wait for time that never comes.
        clock.SetSleepAdvances(true);
        clock.Advance(1000);
        platform::os::SetClock(nullptr);
    }
    uint8_t type;
    // Time moves only where the input says, so that carried partial frames time out reproducibly.
    platform::os::FakeClock clock;
    platform::serial::FakeSerialDeviceFactory devices;
    // Room for every frame one batch can hold, so that feeding never waits for a reader.
    CMyQueue queue{1024, kQueueSlotSize};
    CUart uart{&queue};
};

inline void Drain(Harness& h) {
    uint8_t slot[kQueueSlotSize];
    uint32_t length = 0;
    while (h.queue.QueueOutCopy(slot, sizeof slot, &length))
        if (length != kQueueSlotSize || slot[0] != 1) std::abort();
}

inline int Run(Harness& h, const uint8_t* data, size_t size) {
    h.uart.ClosePort();  // each input starts with nothing carried
    h.uart.PortInit(h.type);
    size_t at = 0;
    while (at + 2 <= size) {
        size_t n = ((size_t{data[at]} << 8 | data[at + 1]) % 2048) + 1;
        // The top bit of a chunk's length bytes, which the length does not use, lets the line idle
        // long enough for a carried partial frame to be given up.
        const bool idle = (data[at] & 0x80) != 0;
        at += 2;
        if (idle) {
            h.clock.Advance(1000);
            h.uart.ExpireCarried();
            Drain(h);
        }
        if (n > size - at) n = size - at;
        if (n == 0) break;
        h.uart.Explain(data + at, static_cast<uint32_t>(n));
        at += n;
        Drain(h);
    }
    return 0;
}

}  // namespace reassembly_fuzz
