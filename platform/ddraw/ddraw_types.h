#pragma once
// Types, results and the named flag values of the overlay layer. The layer is our own: records are
// typed C++ structures, only the sizes, formats, colour key and the order of steps matter.
#include <array>
#include <cstdint>

#include "platform/ddraw/pixel_view.h"

namespace platform::ddraw {

using HResult = uint32_t;
inline constexpr HResult kDdOk = 0;
inline constexpr HResult kDdErrGeneric = 0x80004005;
inline constexpr HResult kDdErrInvalidParams = 0x80070057;
inline constexpr HResult kDdErrOutOfMemory = 0x8007000E;
inline constexpr HResult kDdErrSurfaceLost = 0x887601C2;
inline constexpr HResult kDdErrNoOverlayHw = 0x88760014;
inline constexpr HResult kDdErrNotAnOverlay = 0x887600B4;
inline constexpr HResult kDdErrDcAlreadyCreated = 0x8876026C;
inline constexpr HResult kDdErrCantCreateDc = 0x88760221;
inline constexpr HResult kDdErrNoVideoPort = 0x88760275;
inline constexpr HResult kDdErrNotFound = 0x887600FF;
constexpr bool Succeeded(HResult r) {
    return r == kDdOk;
}

// Driver capabilities (the first capability word).
inline constexpr uint32_t kDriverCapsOverlay = 0x10;
// Index of the alignment word (pixels) in the driver's capability record.
inline constexpr unsigned kCapsAlignmentWord = 24;
inline constexpr uint32_t kCapsRecordSize = 128;

// Surface capabilities.
inline constexpr uint32_t kSurfaceCapsFlip = 0x04;
inline constexpr uint32_t kSurfaceCapsOverlay = 0x10;
inline constexpr uint32_t kSurfaceCapsPrimary = 0x40;
inline constexpr uint32_t kSurfaceCapsVideoPort = 0x100;
inline constexpr uint32_t kSurfaceCapsVideoMemory = 0x400;
inline constexpr uint32_t kCapsPrimarySurface = kSurfaceCapsPrimary | kSurfaceCapsVideoMemory;  // 0x440
inline constexpr uint32_t kCapsOsdOverlay = kSurfaceCapsOverlay | kSurfaceCapsFlip;             // 0x14
inline constexpr uint32_t kCapsVideoOverlay =
    kSurfaceCapsOverlay | kSurfaceCapsFlip | kSurfaceCapsVideoPort | kSurfaceCapsVideoMemory;  // 0x514
static_assert(kCapsPrimarySurface == 0x440 && kCapsOsdOverlay == 0x14 && kCapsVideoOverlay == 0x514);

// Which fields of a surface description are set.
inline constexpr uint32_t kDescCaps = 0x1;
inline constexpr uint32_t kDescHeight = 0x2;
inline constexpr uint32_t kDescWidth = 0x4;
inline constexpr uint32_t kDescBackBufferCount = 0x20;
inline constexpr uint32_t kDescPixelFormat = 0x1000;
inline constexpr uint32_t kDescOverlay =
    kDescCaps | kDescHeight | kDescWidth | kDescBackBufferCount | kDescPixelFormat;
inline constexpr uint32_t kDescOffscreen = kDescCaps | kDescHeight | kDescWidth | kDescPixelFormat;
static_assert(kDescOverlay == 0x1027 && kDescOffscreen == 0x1007);

// UpdateOverlay flags.
inline constexpr uint32_t kOverlayHide = 0x20;
inline constexpr uint32_t kOverlayKeySrcOverride = 0x200;
inline constexpr uint32_t kOverlayShow = 0x400;
static_assert((kOverlayShow | kOverlayKeySrcOverride) == 0x600);
// Flip and Blt flags.
inline constexpr uint32_t kFlipWait = 0x8;
inline constexpr uint32_t kBltRop = 0x20000;
inline constexpr uint32_t kBltWaitNotBusy = 0x1000000;
static_assert((kBltRop | kBltWaitNotBusy) == 0x1020000);
inline constexpr uint32_t kRopSrcCopy = 0xCC0020;

struct Rect {
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0;
    int32_t bottom = 0;
    int32_t Width() const { return right - left; }
    int32_t Height() const { return bottom - top; }
    bool operator==(const Rect&) const = default;
};

struct ColorKey {
    uint32_t low = 0;
    uint32_t high = 0;
};

// Effects of Blt (raster operation) and UpdateOverlay (alpha and keys).
struct OverlayFx {
    uint32_t alphaBitDepth = 0;
    uint32_t alphaConstant = 0;
    uint32_t destKey = 0;
    ColorKey srcKey;
};
struct BltFx {
    uint32_t rop = kRopSrcCopy;
};

struct SurfaceDesc {
    uint32_t flags = 0;
    uint32_t caps = 0;
    int32_t width = 0;
    int32_t height = 0;
    uint32_t backBufferCount = 0;
    PixelFormat format = PixelFormat::Xrgb8888;
};

struct DriverCaps {
    uint32_t size = kCapsRecordSize;
    std::array<uint32_t, kCapsRecordSize / 4> words{};  // words[0] capabilities, words[24] alignment
    uint32_t Caps() const { return words[0]; }
    uint32_t Alignment() const { return words[kCapsAlignmentWord]; }
};

}  // namespace platform::ddraw
