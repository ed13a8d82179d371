#pragma once
// The video processor's stream device "TTW1:": routes a video input to the video port, keeps its
// registers (by page; register FF selects the page), the reverse-camera method and the input mode.
// This build has no processor behind it: the device keeps what it is given, journals each change to
// the board's log sink and tells the display driver what the video port shows. Records are read and
// written byte by byte.
#include <array>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "platform/board/board.h"

namespace platform::board {

inline constexpr char16_t kVideoProcessorName[] = u"TTW1:";

inline constexpr uint32_t kIoctlVideoChannelSetUp = 0x220005;  // in: the 68-byte block
inline constexpr uint32_t kIoctlVideoChannelClose = 0x220009;
inline constexpr uint32_t kIoctlVideoReadRegister = 0x220019;   // in: register; out: value
inline constexpr uint32_t kIoctlVideoWriteRegister = 0x22001D;  // in: register, value
inline constexpr uint32_t kIoctlVideoCameraMethod = 0x220021;   // in: u16 to set, or out: u16 read
inline constexpr uint32_t kIoctlVideoInputMode1 = 0x220025;
inline constexpr uint32_t kIoctlVideoInputMode0 = 0x22002D;
inline constexpr uint32_t kIoctlVideoRegisterSet = 0x220031;  // in: four register/value pairs

inline constexpr uint32_t kVideoBlockSize = 68;
inline constexpr uint32_t kVideoRegisterSetSize = 8;
inline constexpr uint32_t kVideoRegisterWriteSize = 2;
inline constexpr uint32_t kVideoCameraMethodSize = 2;
inline constexpr uint8_t kVideoPageRegister = 0xFF;

// Offsets of the channel set-up block.
inline constexpr unsigned kVideoBlockModeWord = 12;  // u32, little-endian
inline constexpr unsigned kVideoBlockBrightness = 60;
inline constexpr unsigned kVideoBlockContrast = 61;
inline constexpr unsigned kVideoBlockSaturation = 64;

// Mode words of the block: 0x10001 draws the picture mirrored.
inline constexpr uint32_t kVideoModeMirrored = 0x10001;

// One driver call as it reached the device (refused ones too).
struct VideoIoCall {
    uint32_t code = 0;
    std::vector<uint8_t> in;
    bool ok = false;
};

// What the device holds now.
struct VideoProcessorState {
    bool open = false;
    uint8_t page = 0;
    std::array<std::array<uint8_t, 256>, 256> registers{};  // [page][register]
    bool channelSetUp = false;
    std::array<uint8_t, kVideoBlockSize> block{};  // the last set-up block
    uint8_t channel = 0;                           // recognised from block bytes 0 to 5; 0 none
    std::optional<uint8_t> inputMode;
    std::optional<std::array<uint8_t, kVideoRegisterSetSize>> lastRegisterSet;
    std::optional<uint16_t> cameraWordWritten;
    uint16_t cameraWordReported = 0;
    std::vector<VideoIoCall> calls;  // every call since the last reset or ClearVideoCalls
};

// The channel that block bytes 0 to 5 select (1, 2 or 4); 0 for bytes of no known channel.
uint8_t VideoChannelOfBlock(const uint8_t* block);

// Hands one text to the board's log sink (board.cpp).
void BoardLog(const char* text);

// Used by the board's CreateFile, CloseHandle and DeviceIoControl.
bool IsVideoProcessorName(std::u16string_view name);
bool IsVideoProcessorHandle(DeviceHandle device);
DeviceHandle OpenVideoProcessor();
BOOL CloseVideoProcessor(DeviceHandle device);
BOOL VideoProcessorIoControl(DeviceHandle device, uint32_t code, const void* in, uint32_t inSize, void* out,
                             uint32_t outSize, uint32_t* returned);

// --- for tests and the simulated unit ---
VideoProcessorState VideoProcessor();
void ClearVideoCalls();
// The word that 0x220021 reports (0 by default, so that start-up does not wait).
void SetVideoCameraWordReported(uint16_t word);
// Every later call of code (or the open, with code 0) fails without changing anything.
void SetVideoCallFails(uint32_t code, bool fails);
void ResetVideoProcessor();

}  // namespace platform::board
