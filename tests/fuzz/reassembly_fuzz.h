#pragma once
// Shared body of the reassembly fuzz targets: the input is cut into batches (two bytes of each chunk
// give its length, up to the read thread's 2048) and fed to a port opened as one type over an
// in-memory device. Every accepted frame is taken out of the queue and checked for its slot shape.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "platform/serial/fake_serial_device.h"
#include "protocol/my_queue.h"
#include "protocol/uart.h"

namespace reassembly_fuzz {

struct Harness {
    explicit Harness(uint8_t portType) : type(portType) {}
    uint8_t type;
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
        at += 2;
        if (n > size - at) n = size - at;
        if (n == 0) break;
        h.uart.Explain(data + at, static_cast<uint32_t>(n));
        at += n;
        Drain(h);
    }
    return 0;
}

}  // namespace reassembly_fuzz
