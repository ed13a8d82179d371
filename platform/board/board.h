#pragma once
// The board driver library: GPIO outputs, backlight, camera mirroring, real-time clock, microphone
// input, touch keys and version queries. This build has no board behind it: the layer keeps every
// level and value it is given, answers the queries from them, and writes each setting to a log sink
// (installed by the protocol library, which routes it to its log). All calls are thread-safe.
#include <optional>
#include <string_view>

#include "platform/os/local_time.h"
#include "platform/os/types.h"

namespace platform::board {

// The start-up record of InitDiveInterface: byte 0 mode, byte 1 reserved, bytes 2-3 the function
// word (little-endian; bit 0 enables the touch keys). Read and written byte by byte.
struct DRIVE_FUN_STRUCT {
    uint8_t bytes[4] = {};

    uint8_t Mode() const { return bytes[0]; }
    void SetMode(uint8_t mode) { bytes[0] = mode; }
    uint16_t Functions() const { return static_cast<uint16_t>(bytes[2] | (bytes[3] << 8)); }
    void SetFunctions(uint16_t word) {
        bytes[2] = static_cast<uint8_t>(word & 0xFF);
        bytes[3] = static_cast<uint8_t>(word >> 8);
    }
};
static_assert(sizeof(DRIVE_FUN_STRUCT) == 4);

BOOL InitDiveInterface(const DRIVE_FUN_STRUCT* functions);
// window: the main window that the touch-key driver posts its pen messages to.
BOOL InitTouchKey(const void* window, uint32_t flags);
uint32_t GetTouchKeyVersion();  // the firmware version of the touch keys (0 when it fails)
// Copies the operating system's version text (at most size - 1 characters, terminated); returns the
// characters copied, 0 on failure.
uint32_t GetOSVersion(char16_t* buffer, uint32_t size);
BOOL SetGPIOOutput(uint32_t id, uint32_t level);
BOOL SetBackLight(uint32_t level);
BOOL SetCameraMode(uint32_t mode);  // 1 mirrored, 0 normal
BOOL SetRTCTime(const os::SystemTime* time);
BOOL SetDeviceWaveIn(uint32_t mode, uint32_t level);
BOOL CloseIIC();

// Receives one text per call that sets something, e.g. "Board: SetGPIOOutput(0x20003, 1)\r\n".
// Called outside the layer's lock; nullptr removes the sink.
using LogSink = void (*)(const char* text);
void SetLogSink(LogSink sink);

// What the board holds now (nothing for values never set).
struct WaveIn {
    uint32_t mode = 0;
    uint32_t level = 0;
};
std::optional<uint32_t> GpioLevel(uint32_t id);
std::optional<uint32_t> BackLight();
std::optional<uint32_t> CameraMode();
std::optional<os::SystemTime> RtcTime();
std::optional<WaveIn> DeviceWaveIn();
// The function word of the last InitDiveInterface; nothing before it and after CloseIIC.
std::optional<uint16_t> DriveFunctions();
const void* TouchKeyWindow();  // the window of the last InitTouchKey, nullptr before it

// Test control: every later call of the named operation ("SetGPIOOutput", "SetBackLight", ...) fails
// without changing anything; SetGpioFails limits the failure to one output.
void SetCallFails(std::string_view name, bool fails);
void SetGpioFails(uint32_t id, bool fails);
// Forgets every level, value and failure (the sink stays).
void ResetBoard();

}  // namespace platform::board
