#pragma once
// Drawing one wallpaper request into its shared bitmap: decode, fit, stretch into a black w x h
// 32-bit bitmap, copy into the named block. Runs on the draw thread; it never talks to the layout.
#include <cstdint>
#include <string>

struct WallpaperRequest {
    std::u16string path;
    int32_t width = 0;
    int32_t height = 0;
    int32_t kind = 0;  // -1 preview, 0 front, 1 rear, 2 custom
};

// Draw results: 1 preview drawn, 3/4/5 front/rear/custom drawn (kind + 3), 2 picture too large;
// negative: nothing drawn (-1 no name or path, or no block, -5 the picture does not decode).
inline constexpr int32_t kWallpaperPreviewDrawn = 1;
inline constexpr int32_t kWallpaperTooLarge = 2;
inline constexpr int32_t kWallpaperNoBlock = -1;
inline constexpr int32_t kWallpaperNotDecoded = -5;
// Decoded 24-bit rows above this are refused before decoding.
inline constexpr uint64_t kWallpaperMaxDecodedBytes = 7000000;

// The shared bitmap's name of a kind; null for a kind above 2.
const char16_t* WallpaperBitmapName(int32_t kind);
int32_t DrawWallpaperRequest(const WallpaperRequest& request);
