#pragma once
// The chosen wallpapers in the settings file: block 11 at offset 166924, 600 bytes, three paths of
// 100 UTF-16 characters each (front, rear, custom), zero-filled. A path is cut to 100 characters when
// saved; when loaded it ends at its first zero or after 100 characters. The record crosses into the
// store library, so it travels as bytes written one by one.
#include <array>
#include <cstdint>
#include <string>

#include "platform/os/types.h"

inline constexpr uint32_t kWallpaperBlock = 11;
inline constexpr uint32_t kWallpaperOffset = 166924;
inline constexpr uint32_t kWallpaperPathChars = 100;
inline constexpr uint32_t kWallpaperRecordSize = 3 * kWallpaperPathChars * 2;
static_assert(kWallpaperRecordSize == 600);

struct WallpaperPaths {
    std::u16string front;
    std::u16string rear;
    std::u16string custom;
    bool operator==(const WallpaperPaths&) const = default;
};

using WallpaperPathBytes = std::array<uint8_t, kWallpaperRecordSize>;

WallpaperPathBytes WallpaperPathsToBytes(const WallpaperPaths& paths);
WallpaperPaths WallpaperPathsFromBytes(const WallpaperPathBytes& bytes);
WallpaperPaths DefaultWallpaperPaths();

// Through the library's settings store; 0 when there is none or nothing is stored.
BOOL LoadWallpaperPaths(WallpaperPaths& paths);
BOOL SaveWallpaperPaths(const WallpaperPaths& paths);
