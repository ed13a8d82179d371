/*
 * Emulates the board's driver calls in memory: setters record the last accepted value in one
 * shared State, and the readers further down hand it back for checking. Driver setters run through
 * Apply, which takes the state's mutex, honours failures forced with SetCallFails and then makes
 * the change. Log lines are sent after that lock is released, so a sink may call back into the
 * board. Video processor names and handles are passed on to their own functions, while other
 * devices are tracked here. KernelIoControl also reaches the disk, where it replaces the boot logo
 * file.
 */
#include "platform/board/board.h"

#include <sys/utsname.h>
#include <unistd.h>

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <type_traits>

#include "platform/board/board_test_controls.h"
#include "platform/board/video_processor.h"
#include "platform/os/device_path.h"
#include "platform/os/utf16.h"

namespace platform::board {
namespace {

// The touch keys of this build report a fixed firmware version.
constexpr uint32_t kTouchKeyVersion = 1;

// One mutex guards every field. An empty optional means that nothing has been accepted yet or that
// the value was cleared, which is different from a stored 0.
struct State {
    std::mutex mutex;
    std::map<uint32_t, uint32_t> gpio;
    std::optional<uint32_t> backLight;
    std::optional<uint32_t> cameraMode;
    TouchCalibrationOutcome calibration = TouchCalibrationOutcome::kCompleted;
    uint32_t calibrations = 0;
    std::optional<os::SystemTime> rtc;
    std::optional<WaveIn> waveIn;
    std::optional<uint16_t> driveFunctions;
    const void* touchKeyWindow = nullptr;
    std::set<DeviceHandle> openDevices;
    // ResetBoard leaves this counter alone, so a handle from before a reset cannot match a device
    // opened after it.
    DeviceHandle nextDevice = 1;
    std::optional<TouchRegion> touchRegion;
    uint16_t touchX = 0;
    uint16_t touchY = 0;
    // The transparent comparator allows lookups by string_view without building a string.
    std::set<std::string, std::less<>> failingCalls;
    std::set<uint32_t> failingGpios;
};

// Function-local so that load-time callers find it constructed.
State& S() {
    static State state;
    return state;
}

// Kept outside State so that logging needs no state lock.
std::atomic<LogSink> g_sink{nullptr};

void Log(bool ok, const char* format, ...) __attribute__((format(printf, 2, 3)));
void Log(bool ok, const char* format, ...) {
    // Loaded once, so a sink removed by another thread between the test and the call cannot turn
    // into a null call.
    const LogSink sink = g_sink.load();
    if (!sink) return;
    char text[160];
    va_list args;
    va_start(args, format);
    // Longer text is cut to 159 characters; the " failed" suffix is added afterwards and so
    // survives the cut.
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    const std::string line = std::string("Board: ") + text + (ok ? "" : " failed") + "\r\n";
    // The pointer is valid only during this call, so a sink that keeps the text must copy it.
    sink(line.c_str());
}

// The caller must already hold the state's mutex.
bool FailsLocked(const State& s, std::string_view name) {
    return s.failingCalls.count(name) != 0;
}

// Runs change under the lock unless the named call is made to fail; true when the change was made
// (a change may refuse by returning false).
template <typename Change>
bool Apply(std::string_view name, Change&& change) {
    State& s = S();
    // The mutex is not recursive: a change that called Apply, Read or another locking function
    // here would deadlock.
    std::lock_guard lock(s.mutex);
    if (FailsLocked(s, name)) return false;
    // A change that returns nothing counts as successful once it has run; one that returns a value
    // decides the result itself.
    if constexpr (std::is_void_v<std::invoke_result_t<Change&, State&>>) {
        change(s);
        return true;
    } else {
        return change(s);
    }
}

}  // namespace

BOOL InitDiveInterface(const DRIVE_FUN_STRUCT* functions) {
    const uint16_t word = functions ? functions->Functions() : 0;
    // A null pointer stops before Apply, so the word stored earlier stays as it was.
    const bool ok = functions && Apply("InitDiveInterface", [&](State& s) { s.driveFunctions = word; });
    Log(ok, "InitDiveInterface(mode %u, functions 0x%04X)", functions ? functions->Mode() : 0u, word);
    return ok;
}

BOOL InitTouchKey(const void* window, uint32_t flags) {
    // The window pointer is only stored and handed back, never dereferenced; the flags appear only
    // in the log.
    const bool ok = Apply("InitTouchKey", [&](State& s) { s.touchKeyWindow = window; });
    Log(ok, "InitTouchKey(%p, %u)", window, flags);
    return ok;
}

uint32_t GetTouchKeyVersion() {
    State& s = S();
    std::lock_guard lock(s.mutex);
    // A forced failure is reported as version 0.
    return FailsLocked(s, "GetTouchKeyVersion") ? 0 : kTouchKeyVersion;
}

uint32_t GetOSVersion(char16_t* buffer, uint32_t size) {
    if (!buffer || size == 0) return 0;
    {
        State& s = S();
        std::lock_guard lock(s.mutex);
        if (FailsLocked(s, "GetOSVersion")) {
            // Leaves a terminated empty string, so a caller that ignores the result does not read
            // stale text.
            buffer[0] = 0;
            return 0;
        }
    }
    utsname name{};
    // The text is the system name, a space and the release, or plain "Linux" when uname fails.
    const std::string text = uname(&name) == 0 ? std::string(name.sysname) + " " + name.release : "Linux";
    return static_cast<uint32_t>(os::StrCopy(buffer, size, os::FromUtf8(text)));
}

BOOL SetGPIOOutput(uint32_t id, uint32_t level) {
    const bool ok = Apply("SetGPIOOutput", [&](State& s) {
        // Fails a single output while others keep working; returning before the assignment keeps
        // its previous level.
        if (s.failingGpios.count(id)) return false;
        s.gpio[id] = level;
        return true;
    });
    Log(ok, "SetGPIOOutput(0x%X, %u)", id, level);
    return ok;
}

BOOL SetBackLight(uint32_t level) {
    const bool ok = Apply("SetBackLight", [&](State& s) { s.backLight = level; });
    Log(ok, "SetBackLight(%u)", level);
    return ok;
}

BOOL SetCameraMode(uint32_t mode) {
    const bool ok = Apply("SetCameraMode", [&](State& s) { s.cameraMode = mode; });
    Log(ok, "SetCameraMode(%u)", mode);
    return ok;
}

BOOL TouchCalibrate() {
    TouchCalibrationOutcome outcome = TouchCalibrationOutcome::kCompleted;
    const bool ran = Apply("TouchCalibrate", [&](State& s) {
        // Cancelled and failed calibrations count too; a call forced to fail through SetCallFails
        // does not, because Apply never runs this change.
        ++s.calibrations;
        // Copied out under the lock because the result is worked out after Apply has released it.
        outcome = s.calibration;
    });
    const bool ok = ran && outcome == TouchCalibrationOutcome::kCompleted;
    const char* how =
        ok ? "completed" : (ran && outcome == TouchCalibrationOutcome::kCancelled ? "cancelled" : "failed");
    Log(ok, "TouchCalibrate() %s", how);
    return ok;
}

BOOL SetRTCTime(const os::SystemTime* time) {
    // The structure is copied, so the caller's own may change or go away afterwards.
    const bool ok = time && Apply("SetRTCTime", [&](State& s) { s.rtc = *time; });
    if (time)
        Log(ok, "SetRTCTime(%04u-%02u-%02u %02u:%02u:%02u)", time->year, time->month, time->day, time->hour,
            time->minute, time->second);
    else
        Log(false, "SetRTCTime(null)");
    return ok;
}

BOOL SetDeviceWaveIn(uint32_t mode, uint32_t level) {
    const bool ok = Apply("SetDeviceWaveIn", [&](State& s) { s.waveIn = WaveIn{mode, level}; });
    Log(ok, "SetDeviceWaveIn(%u, %u)", mode, level);
    return ok;
}

BOOL CloseIIC() {
    // DriveFunctions is empty from here until the next successful InitDiveInterface.
    const bool ok = Apply("CloseIIC", [&](State& s) { s.driveFunctions.reset(); });
    Log(ok, "CloseIIC()");
    return ok;
}

namespace {
// Reads the low byte first, one byte at a time, so the record needs no alignment: bytes 34 12 give
// 0x1234.
uint16_t ReadU16(const uint8_t* p) {
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}
void WriteU16(uint8_t* p, uint16_t v) {
    p[0] = static_cast<uint8_t>(v & 0xFF);
    p[1] = static_cast<uint8_t>(v >> 8);
}
constexpr char16_t kBoardDeviceName[] = u"CBN1:";
}  // namespace

// Passes the text on unchanged, without the "Board: " prefix or the line end that Log adds.
void BoardLog(const char* text) {
    if (const LogSink sink = g_sink.load()) sink(text);
}

DeviceHandle CreateFile(std::u16string_view deviceName) {
    DeviceHandle handle = kInvalidDevice;
    if (IsVideoProcessorName(deviceName)) {
        // The empty change only asks whether "CreateFile" is made to fail. The processor is opened
        // after Apply has released the lock.
        if (Apply("CreateFile", [](State&) {})) return OpenVideoProcessor();
        Log(false, "CreateFile(%s)", os::ToUtf8(deviceName).c_str());
        return kInvalidDevice;
    }
    const bool known = os::EqualsNoCase(deviceName, kBoardDeviceName);
    // An unknown name stops before Apply, so it uses up no handle number.
    const bool ok = known && Apply("CreateFile", [&](State& s) {
                        handle = s.nextDevice++;
                        s.openDevices.insert(handle);
                    });
    Log(ok, "CreateFile(%s)", os::ToUtf8(deviceName).c_str());
    return ok ? handle : kInvalidDevice;
}

BOOL CloseHandle(DeviceHandle device) {
    // Decided before Apply, so a failure forced on "CloseHandle" is not applied here to video
    // processor handles.
    if (IsVideoProcessorHandle(device)) return CloseVideoProcessor(device);
    // Erasing finds nothing for an unknown or already closed handle, so closing twice fails the
    // second time.
    const bool ok = Apply("CloseHandle", [&](State& s) { return s.openDevices.erase(device) != 0; });
    Log(ok, "CloseHandle(%ld)", static_cast<long>(device));
    return ok;
}

BOOL DeviceIoControl(DeviceHandle device, uint32_t code, const void* in, uint32_t inSize, void* out,
                     uint32_t outSize, uint32_t* returned) {
    if (IsVideoProcessorHandle(device))
        return VideoProcessorIoControl(device, code, in, inSize, out, outSize, returned);
    // Cleared first, so a call that fails later reports 0 bytes.
    if (returned) *returned = 0;
    uint32_t written = 0;
    const bool ok = Apply("DeviceIoControl", [&](State& s) {
        // A closed or unknown handle fails whatever the code is.
        if (!s.openDevices.count(device)) return false;
        if (code == kIoctlSetTouchRegion) {
            // The input must have exactly the record's size, whereas the position query below
            // accepts a larger output buffer.
            if (!in || inSize != kTouchRegionRecordSize) return false;
            const auto* b = static_cast<const uint8_t*>(in);
            uint16_t w[5];
            for (int i = 0; i < 5; ++i) w[i] = ReadU16(b + 2 * i);
            // Five words of 0xFF, each stored as bytes FF 00, give up the claimed region. This is
            // tested before the tag so that the release is not judged as an ordinary region
            // record.
            if (w[0] == 0xFF && w[1] == 0xFF && w[2] == 0xFF && w[3] == 0xFF && w[4] == 0xFF) {
                s.touchRegion.reset();
                return true;
            }
            if (w[0] != kTouchRegionTag) return false;
            s.touchRegion = TouchRegion{w[1], w[2], w[3], w[4]};
            return true;
        }
        if (code == kIoctlGetTouchPosition) {
            if (!out || outSize < kTouchPositionRecordSize) return false;
            auto* b = static_cast<uint8_t*>(out);
            // x goes into bytes 0 and 1, y into bytes 2 and 3.
            WriteU16(b, s.touchX);
            WriteU16(b + 2, s.touchY);
            written = kTouchPositionRecordSize;
            return true;
        }
        return false;
    });
    if (ok && returned) *returned = written;
    // The position query runs on every driver touch; only the region changes are worth a log line,
    // and those show the record's words.
    if (code == kIoctlSetTouchRegion && in && inSize == kTouchRegionRecordSize) {
        const auto* b = static_cast<const uint8_t*>(in);
        auto word = [b](int i) { return static_cast<unsigned>(ReadU16(b + 2 * i)); };
        Log(ok, "DeviceIoControl(0x%X, 0x%X %u %u %u %u)", code, word(0), word(1), word(2), word(3), word(4));
    } else if (code != kIoctlGetTouchPosition || !ok) {
        // A failed position query is logged as well; only successful ones stay silent.
        Log(ok, "DeviceIoControl(0x%X, %u bytes)", code, inSize);
    }
    return ok;
}

// Returns the driver message for a touch inside the claimed region, or 0 when none is claimed or
// the touch lies outside. The position is stored first, so a position query made on receiving the
// message finds it.
uint32_t PanelTouch(bool down, int32_t x, int32_t y) {
    State& s = S();
    std::lock_guard lock(s.mutex);
    if (!s.touchRegion) return 0;
    const TouchRegion& r = *s.touchRegion;
    // Right and bottom are exclusive: with left 10 and right 20, x = 10 is inside and x = 20 is
    // not. The region came from 16-bit words, so coordinates that pass fit the casts below.
    if (x < r.left || x >= r.right || y < r.top || y >= r.bottom) return 0;
    s.touchX = static_cast<uint16_t>(x);
    s.touchY = static_cast<uint16_t>(y);
    return down ? kMsgDriverPenDown : kMsgDriverPenUp;
}

std::optional<TouchRegion> ClaimedTouchRegion() {
    State& s = S();
    std::lock_guard lock(s.mutex);
    return s.touchRegion;
}

// Sets the position directly, without needing a claimed region or checking against one.
void SetDriverTouchPosition(uint16_t x, uint16_t y) {
    State& s = S();
    std::lock_guard lock(s.mutex);
    s.touchX = x;
    s.touchY = y;
}

uint32_t OpenBoardDeviceCount() {
    State& s = S();
    std::lock_guard lock(s.mutex);
    return static_cast<uint32_t>(s.openDevices.size());
}

void SetLogSink(LogSink sink) {
    g_sink.store(sink);
}

namespace {
template <typename T, typename Get>
T Read(Get&& get) {
    // The result is returned by value and copied before the lock is released. Forced failures do
    // not affect these reads.
    State& s = S();
    std::lock_guard lock(s.mutex);
    return get(s);
}
}  // namespace

std::optional<uint32_t> GpioLevel(uint32_t id) {
    return Read<std::optional<uint32_t>>([&](State& s) -> std::optional<uint32_t> {
        // Uses find because operator[] would insert a level of 0 and make an untouched output look
        // set.
        const auto it = s.gpio.find(id);
        if (it == s.gpio.end()) return std::nullopt;
        return it->second;
    });
}
std::optional<uint32_t> BackLight() {
    return Read<std::optional<uint32_t>>([](State& s) { return s.backLight; });
}
std::optional<uint32_t> CameraMode() {
    return Read<std::optional<uint32_t>>([](State& s) { return s.cameraMode; });
}
uint32_t TouchCalibrationCount() {
    return Read<uint32_t>([](State& s) { return s.calibrations; });
}
std::optional<os::SystemTime> RtcTime() {
    return Read<std::optional<os::SystemTime>>([](State& s) { return s.rtc; });
}
std::optional<WaveIn> DeviceWaveIn() {
    return Read<std::optional<WaveIn>>([](State& s) { return s.waveIn; });
}
std::optional<uint16_t> DriveFunctions() {
    return Read<std::optional<uint16_t>>([](State& s) { return s.driveFunctions; });
}
const void* TouchKeyWindow() {
    return Read<const void*>([](State& s) { return s.touchKeyWindow; });
}

void SetTouchCalibrationOutcome(TouchCalibrationOutcome outcome) {
    State& s = S();
    std::lock_guard lock(s.mutex);
    s.calibration = outcome;
}

// The name must match the text the call gives to Apply or FailsLocked exactly, including case. It
// is copied on insertion, so the view need not outlive this call.
void SetCallFails(std::string_view name, bool fails) {
    State& s = S();
    std::lock_guard lock(s.mutex);
    if (fails)
        s.failingCalls.emplace(name);
    else if (const auto it = s.failingCalls.find(name); it != s.failingCalls.end())
        s.failingCalls.erase(it);
}

void SetGpioFails(uint32_t id, bool fails) {
    State& s = S();
    std::lock_guard lock(s.mutex);
    if (fails)
        s.failingGpios.insert(id);
    else
        s.failingGpios.erase(id);
}

// Restores the recorded values and lifts the forced failures, but keeps the log sink and the
// handle counter.
void ResetBoard() {
    State& s = S();
    std::lock_guard lock(s.mutex);
    s.gpio.clear();
    s.backLight.reset();
    s.cameraMode.reset();
    s.calibration = TouchCalibrationOutcome::kCompleted;
    s.calibrations = 0;
    s.rtc.reset();
    s.waveIn.reset();
    s.driveFunctions.reset();
    s.touchKeyWindow = nullptr;
    s.openDevices.clear();
    s.touchRegion.reset();
    s.touchX = s.touchY = 0;
    s.failingCalls.clear();
    s.failingGpios.clear();
    // Runs with the board's mutex still held, so it must not call anything here that takes that
    // lock.
    ResetVideoProcessor();
}

BOOL KernelIoControl(uint32_t code, const void* in, uint32_t inSize, void* out, uint32_t outSize,
                     uint32_t* returned) {
    (void)out;
    (void)outSize;
    if (returned) *returned = 0;
    // Other codes and empty input are turned away before Apply, without a log line.
    if (code != IOCTL_HAL_SET_LOGO || in == nullptr || inSize == 0) return 0;
    const bool ok = Apply("KernelIoControl", [&](State&) {
        // An existing refusal path makes the write fail on demand, before any folder is created.
        if (os::DevicePathExists(kBootLogoRefusal) || !os::CreateParentFolders(kBootLogoPath)) return false;
        const auto target = os::ResolveDevicePath(std::u16string_view(kBootLogoPath));
        if (!target) return false;
        // Written beside the target so that the rename swaps it in as one step; a reader finds the
        // old logo or the new one, not a partial file.
        const std::string temporary = *target + ".tmp";
        FILE* f = std::fopen(temporary.c_str(), "wb");
        if (!f) return false;
        bool written = std::fwrite(in, 1, inSize, f) == inSize;
        // fclose comes first in the expression so that the file is closed even after a short
        // write; it can also report an error from flushing buffered data.
        written = std::fclose(f) == 0 && written;
        if (!written || std::rename(temporary.c_str(), target->c_str()) != 0) {
            // Removes the partial copy; the previous logo stays in place.
            unlink(temporary.c_str());
            return false;
        }
        return true;
    });
    Log(ok, "KernelIoControl(0x%x, %u bytes)", code, inSize);
    return ok ? 1 : 0;
}

}  // namespace platform::board
