/*
 * Keeps one process-wide factory behind a mutex; a change affects only devices created afterwards.
 */
#include "platform/serial/serial_device.h"

#include <mutex>

#include "platform/serial/termios_serial_device.h"

namespace platform::serial {
namespace {

std::mutex g_factoryMutex;
SerialDeviceFactory g_factory;

}  // namespace

std::shared_ptr<SerialDevice> CreateSerialDevice() {
    SerialDeviceFactory factory;
    {
        // Copied out so that the factory runs without the lock and may itself install another one.
        std::lock_guard lock(g_factoryMutex);
        factory = g_factory;
    }
    if (factory) return factory();
    return std::make_shared<TermiosSerialDevice>();
}

void SetSerialDeviceFactory(SerialDeviceFactory factory) {
    std::lock_guard lock(g_factoryMutex);
    g_factory = std::move(factory);
}

}  // namespace platform::serial
