#pragma once
// The board driver library: GPIO outputs, backlight, camera mirroring, real-time clock, microphone
// input, touch keys and version queries. This build has no board behind it: the layer keeps every
// level and value it is given, answers the queries from them, and writes each setting to a log sink
// (installed by the protocol library, which routes it to its log). All calls are thread-safe.
#include <cstdint>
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
// The touch panel's calibration screen: TRUE when the user completed it (the driver then keeps the
// new calibration in its registry value), FALSE when it was cancelled or failed. This board has no
// panel: the calibration completes at once and the registry value stays as it is.
BOOL TouchCalibrate();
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
uint32_t TouchCalibrationCount();  // calls of TouchCalibrate since the last reset
std::optional<os::SystemTime> RtcTime();
std::optional<WaveIn> DeviceWaveIn();
// The function word of the last InitDiveInterface; nothing before it and after CloseIIC.
std::optional<uint16_t> DriveFunctions();
const void* TouchKeyWindow();  // the window of the last InitTouchKey, nullptr before it

// --- the board device "CBN1:" ---
// The touch-key driver's stream device. A claimed region makes the driver report touches inside it
// as its own pen messages (0x8201 down, 0x8203 up) to the touch-key window; the program then asks the
// position with 0x230045. Records are read and written byte by byte, little-endian.
using DeviceHandle = intptr_t;
inline constexpr DeviceHandle kInvalidDevice = -1;
inline constexpr uint32_t kIoctlSetTouchRegion =
    0x230041;  // in: five u16 {0x55, l, t, r, b}; five 0xFF clear
inline constexpr uint32_t kIoctlGetTouchPosition = 0x230045;  // out: u16 x, u16 y
inline constexpr uint32_t kTouchRegionRecordSize = 10;
inline constexpr uint32_t kTouchPositionRecordSize = 4;
inline constexpr uint16_t kTouchRegionTag = 0x55;
inline constexpr uint32_t kMsgDriverPenDown = 0x8201;
inline constexpr uint32_t kMsgDriverPenUp = 0x8203;

// Opens the device by its name ("CBN1:", ignoring ASCII case); kInvalidDevice for any other name or
// when "CreateFile" is made to fail.
DeviceHandle CreateFile(std::u16string_view deviceName);
BOOL CloseHandle(DeviceHandle device);
// The two I/O controls above. FALSE for an unknown handle or code, a record of the wrong size or an
// unknown region tag. returned (optional) receives the bytes written to out.
BOOL DeviceIoControl(DeviceHandle device, uint32_t code, const void* in, uint32_t inSize, void* out,
                     uint32_t outSize, uint32_t* returned);

struct TouchRegion {
    uint16_t left = 0;
    uint16_t top = 0;
    uint16_t right = 0;
    uint16_t bottom = 0;
};
std::optional<TouchRegion> ClaimedTouchRegion();  // nothing while no region is claimed
// Where the driver saw the last touch (what 0x230045 answers); set by whoever feeds touches.
void SetDriverTouchPosition(uint16_t x, uint16_t y);
uint32_t OpenBoardDeviceCount();
// The touch panel: a touch inside the claimed region also reaches the touch-key driver, as on the
// unit. Stores (x, y) for 0x230045 and answers the driver message that the feeder posts to
// TouchKeyWindow() (kMsgDriverPenDown or kMsgDriverPenUp); 0 while no region holds the point.
uint32_t PanelTouch(bool down, int32_t x, int32_t y);

// --- the kernel's I/O controls ---
// IOCTL_HAL_SET_LOGO: in holds the boot picture as the boot stage shows it (LOGO_RAW_FILE layout). The
// bytes become the file kBootLogoPath below the device root, written whole (a temporary file, then a
// rename), so that a refused or failed call leaves the earlier logo. The kernel refuses (FALSE) while
// the file kBootLogoRefusal exists, for an empty buffer and for any other code.
inline constexpr uint32_t IOCTL_HAL_SET_LOGO = 0x1012120;
inline constexpr char16_t kBootLogoPath[] = u"\\Board\\BootLogo.raw";
inline constexpr char16_t kBootLogoRefusal[] = u"\\Board\\BootLogo.refuse";
BOOL KernelIoControl(uint32_t code, const void* in, uint32_t inSize, void* out, uint32_t outSize,
                     uint32_t* returned);

}  // namespace platform::board
