// The settings record of the chosen wallpapers over arbitrary bytes.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "app/wallpaper/wallpaper_paths.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    WallpaperPathBytes bytes{};
    std::copy_n(data, std::min(size, bytes.size()), bytes.begin());
    const WallpaperPaths paths = WallpaperPathsFromBytes(bytes);
    if (paths.front.size() > kWallpaperPathChars || paths.rear.size() > kWallpaperPathChars ||
        paths.custom.size() > kWallpaperPathChars)
        std::abort();
    // What loads saves back to the same record up to each path's end.
    if (WallpaperPathsFromBytes(WallpaperPathsToBytes(paths)) != paths) std::abort();
    return 0;
}
