/*
 * Simulates a video routing device in one process-wide state: opening and closing manage handles,
 * and I/O control calls check and apply one request at a time, telling the display driver the
 * resulting route after each success. Handles share the same registers, page and channel, so one
 * opener sees what another wrote. Requests run under a single mutex and join a call history,
 * refused ones included; log lines are written once the mutex is free. Closing the last handle
 * drops the channel but keeps registers, block and input mode for the next open.
 */
#include "platform/board/video_processor.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <mutex>
#include <set>
#include <string>

#include "platform/ddraw/display_driver.h"
#include "platform/os/utf16.h"

namespace platform::board {
namespace {

// Handles of this device come from a range of their own, apart from the board device's.
constexpr DeviceHandle kFirstHandle = 0x7100;
// Shares the failing set with the I/O control codes, so it must differ from each code that Apply
// handles; the lowest of those is 0x220005.
constexpr uint32_t kOpenCall = 0;

// Block bytes 0 to 5 of each channel the processor knows.
struct ChannelBytes {
    uint8_t channel;
    std::array<uint8_t, 6> bytes;
};
constexpr ChannelBytes kChannels[] = {
    {1, {0, 2, 24, 21, 20, 21}},
    {2, {4, 0, 67, 36, 65, 36}},
    {4, {3, 2, 21, 23, 21, 23}},
};

// The mutex guards the other four members together. The state belongs to the device and not to a
// handle, so a second open does not start afresh.
struct Device {
    std::mutex mutex;
    VideoProcessorState state;
    std::set<DeviceHandle> handles;
    // ResetVideoProcessor leaves this counter alone, so a handle kept from before a reset does not
    // match one opened after it.
    DeviceHandle next = kFirstHandle;
    std::set<uint32_t> failing;
};

// The local static is built on first use, so a call during another file's static initialisation
// still finds a ready device; C++ makes that construction thread-safe.
Device& D() {
    static Device device;
    return device;
}

void Journal(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Call it without the device's mutex: the sink behind BoardLog is outside code, and if it called
// into this device the second lock would deadlock.
void Journal(const char* format, ...) {
    char text[160];
    va_list args;
    va_start(args, format);
    // A text longer than 159 characters is cut here and still terminated; the line end is added
    // afterwards and so survives the cut.
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    BoardLog((std::string("Board: TTW1 ") + text + "\r\n").c_str());
}

uint32_t ReadU32(const uint8_t* p) {
    // Each byte is widened before its shift, because a promoted int shifted by 24 could reach the
    // sign bit. The bytes 01 00 01 00 give 0x10001.
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
           static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
}

// The picture the video port shows for what the device routes now (under the device's lock).
void PublishRoute(const VideoProcessorState& s) {
    ddraw::VideoRoute route;
    // Without a channel the port shows what SetVideoInput chose (black unless a test chose one).
    route.routed = s.open && s.channelSetUp;
    if (route.routed) {
        route.channel = s.channel;
        route.inputMode = s.inputMode.value_or(0);
        route.modeWord = ReadU32(s.block.data() + kVideoBlockModeWord);
        // The picture values come from page 0 whatever page is selected, so a plain register write
        // to that page changes the picture just as a new set-up block does.
        route.brightness = s.registers[0][0x10];
        route.contrast = s.registers[0][0x11];
        route.saturation = s.registers[0][0x13];
        route.hue = s.registers[0][0x15];
    }
    // Sent with the device's mutex held, so that routes arrive in the order of the changes.
    // SetVideoRoute must therefore not call back into this device.
    ddraw::DisplayDriver::Instance().SetVideoRoute(route);
}

void WriteRegister(VideoProcessorState& s, uint8_t reg, uint8_t value) {
    // Register FF has no place in the register array. FF := 02 followed by 10 := 80 changes
    // registers[2][0x10] and leaves the brightness on page 0 as it was.
    if (reg == kVideoPageRegister)
        s.page = value;
    else
        s.registers[s.page][reg] = value;
}

// One call of an open device; false refuses it (nothing changed).
bool Apply(VideoProcessorState& s, uint32_t code, const uint8_t* in, uint32_t inSize, uint8_t* out,
           uint32_t outSize, uint32_t* written) {
    switch (code) {
        case kIoctlVideoChannelSetUp:
            if (!in || inSize != kVideoBlockSize) return false;
            std::copy(in, in + kVideoBlockSize, s.block.begin());
            // Unknown bytes give channel 0 and the set-up still succeeds, so the port is then
            // routed with channel 0.
            s.channel = VideoChannelOfBlock(in);
            s.channelSetUp = true;
            // The block's picture values go to the registers of page 0 with the channel.
            s.registers[0][0x10] = in[kVideoBlockBrightness];
            s.registers[0][0x11] = in[kVideoBlockContrast];
            s.registers[0][0x13] = s.registers[0][0x14] = in[kVideoBlockSaturation];
            return true;
        case kIoctlVideoChannelClose:
            if (inSize != 0) return false;
            s.channelSetUp = false;
            return true;
        case kIoctlVideoReadRegister:
            if (!in || inSize != 1 || !out || outSize != 1) return false;
            out[0] = in[0] == kVideoPageRegister ? s.page : s.registers[s.page][in[0]];
            *written = 1;
            return true;
        case kIoctlVideoWriteRegister:
            if (!in || inSize != kVideoRegisterWriteSize) return false;
            WriteRegister(s, in[0], in[1]);
            return true;
        case kIoctlVideoCameraMethod:
            // The sizes choose the direction: two bytes in with outSize 0 write, no input with two
            // bytes out reads, and other mixes are refused. The written word is kept apart from
            // the reported one, so a read does not return what was just written.
            if (in && inSize == kVideoCameraMethodSize && outSize == 0) {
                s.cameraWordWritten = static_cast<uint16_t>(in[0] | in[1] << 8);
                return true;
            }
            if (inSize == 0 && out && outSize == kVideoCameraMethodSize) {
                out[0] = static_cast<uint8_t>(s.cameraWordReported & 0xFF);
                out[1] = static_cast<uint8_t>(s.cameraWordReported >> 8);
                *written = kVideoCameraMethodSize;
                return true;
            }
            return false;
        case kIoctlVideoInputMode1:
        case kIoctlVideoInputMode0:
            if (inSize != 0) return false;
            s.inputMode = code == kIoctlVideoInputMode1 ? 1 : 0;
            return true;
        case kIoctlVideoRegisterSet: {
            if (!in || inSize != kVideoRegisterSetSize) return false;
            std::array<uint8_t, kVideoRegisterSetSize> set{};
            std::copy(in, in + kVideoRegisterSetSize, set.begin());
            // The pairs take effect in order, so a page pair redirects the pairs after it, and the
            // page it selects stays selected after the call.
            for (unsigned i = 0; i < kVideoRegisterSetSize; i += 2) WriteRegister(s, in[i], in[i + 1]);
            s.lastRegisterSet = set;
            return true;
        }
        default:
            return false;
    }
}

}  // namespace

// Apply walks the register set in pairs, which needs an even size, and the highest block offset it
// reads, 64, must lie inside the block.
static_assert(kVideoBlockSize == 68 && kVideoRegisterSetSize == 8 && kVideoRegisterWriteSize == 2);

uint8_t VideoChannelOfBlock(const uint8_t* block) {
    if (!block) return 0;
    for (const ChannelBytes& c : kChannels)
        if (std::equal(c.bytes.begin(), c.bytes.end(), block)) return c.channel;
    return 0;
}

bool IsVideoProcessorName(std::u16string_view name) {
    return os::EqualsNoCase(name, kVideoProcessorName);
}

bool IsVideoProcessorHandle(DeviceHandle device) {
    Device& d = D();
    std::lock_guard lock(d.mutex);
    return d.handles.count(device) != 0;
}

DeviceHandle OpenVideoProcessor() {
    Device& d = D();
    DeviceHandle handle = kInvalidDevice;
    {
        std::lock_guard lock(d.mutex);
        // A forced failure is checked before a handle is taken, so it uses up no handle number.
        if (!d.failing.count(kOpenCall)) {
            handle = d.next++;
            d.handles.insert(handle);
            d.state.open = true;
            PublishRoute(d.state);
        }
    }
    Journal("open%s", handle == kInvalidDevice ? " failed" : "");
    return handle;
}

BOOL CloseVideoProcessor(DeviceHandle device) {
    Device& d = D();
    bool ok = false;
    {
        std::lock_guard lock(d.mutex);
        ok = d.handles.erase(device) != 0;
        if (ok && d.handles.empty()) {
            // The driver closes its channel with its last handle.
            d.state.open = false;
            d.state.channelSetUp = false;
            PublishRoute(d.state);
        }
    }
    Journal("close%s", ok ? "" : " failed");
    return ok;
}

BOOL VideoProcessorIoControl(DeviceHandle device, uint32_t code, const void* in, uint32_t inSize, void* out,
                             uint32_t outSize, uint32_t* returned) {
    if (returned) *returned = 0;
    Device& d = D();
    bool ok = false;
    uint32_t written = 0;
    const auto* bytes = static_cast<const uint8_t*>(in);
    {
        std::lock_guard lock(d.mutex);
        // The order of the tests matters: an unknown handle or a code set to fail stops before
        // Apply, which would change the state.
        ok = d.handles.count(device) && !d.failing.count(code) &&
             Apply(d.state, code, bytes, inSize, static_cast<uint8_t*>(out), outSize, &written);
        VideoIoCall call;
        call.code = code;
        if (bytes) call.in.assign(bytes, bytes + std::min<uint32_t>(inSize, kVideoBlockSize));
        call.ok = ok;
        d.state.calls.push_back(std::move(call));
        if (ok) PublishRoute(d.state);
    }
    if (ok && returned) *returned = written;
    // Reads change nothing: only changes and refusals are journalled.
    if (code == kIoctlVideoReadRegister && ok) return ok;
    // ok guarantees that bytes is not null and holds a whole block, since Apply refuses a set-up
    // of another size.
    if (code == kIoctlVideoChannelSetUp && ok)
        Journal("DeviceIoControl(0x%X, channel %u, mode 0x%X, picture %u %u %u)", code,
                static_cast<unsigned>(VideoChannelOfBlock(bytes)), ReadU32(bytes + kVideoBlockModeWord),
                bytes[kVideoBlockBrightness], bytes[kVideoBlockContrast], bytes[kVideoBlockSaturation]);
    else if (code == kIoctlVideoWriteRegister && ok)
        Journal("DeviceIoControl(0x%X, %02X := %02X)", code, bytes[0], bytes[1]);
    else
        Journal("DeviceIoControl(0x%X, %u bytes)%s", code, inSize, ok ? "" : " failed");
    return ok;
}

// Returns a copy made under the lock, with the 64 KB of registers and the call history, so later
// calls do not alter what the caller holds.
VideoProcessorState VideoProcessor() {
    Device& d = D();
    std::lock_guard lock(d.mutex);
    return d.state;
}

void ClearVideoCalls() {
    Device& d = D();
    std::lock_guard lock(d.mutex);
    d.state.calls.clear();
}

void SetVideoCameraWordReported(uint16_t word) {
    Device& d = D();
    std::lock_guard lock(d.mutex);
    d.state.cameraWordReported = word;
}

void SetVideoCallFails(uint32_t code, bool fails) {
    Device& d = D();
    std::lock_guard lock(d.mutex);
    if (fails)
        d.failing.insert(code);
    else
        d.failing.erase(code);
}

void ResetVideoProcessor() {
    Device& d = D();
    std::lock_guard lock(d.mutex);
    d.state = VideoProcessorState{};
    d.handles.clear();
    d.failing.clear();
    ddraw::DisplayDriver::Instance().SetVideoRoute(ddraw::VideoRoute{});
}

}  // namespace platform::board
