/*
 * Converts the three wallpaper paths to and from a fixed byte record and moves that record through
 * the settings store. Each path owns a slot of 200 bytes, low byte first, so the layout does not
 * depend on the processor's byte order. Load and save share the same block, offset and size, which
 * must change together.
 */
#include "app/wallpaper/wallpaper_paths.h"

#include "protocol/store/data_manager.h"
#include "protocol/system_data.h"

namespace {

// Writes no terminator, so the caller must pass a zeroed record. A path of 100 characters fills
// its slot and has no zero after it.
void PutPath(WallpaperPathBytes& bytes, size_t slot, const std::u16string& path) {
    const size_t count = std::min<size_t>(path.size(), kWallpaperPathChars);
    for (size_t i = 0; i < count; ++i) {
        // Slots start at bytes 0, 200 and 400; character 3 of slot 1 lands at (100 + 3) * 2 = 206.
        const size_t at = (slot * kWallpaperPathChars + i) * 2;
        bytes[at] = static_cast<uint8_t>(path[i]);
        bytes[at + 1] = static_cast<uint8_t>(path[i] >> 8);
    }
}

std::u16string GetPath(const WallpaperPathBytes& bytes, size_t slot) {
    std::u16string path;
    for (size_t i = 0; i < kWallpaperPathChars; ++i) {
        const size_t at = (slot * kWallpaperPathChars + i) * 2;
        const char16_t c = static_cast<char16_t>(bytes[at] | bytes[at + 1] << 8);
        if (c == 0) break;
        path += c;
    }
    return path;
}

}  // namespace

WallpaperPathBytes WallpaperPathsToBytes(const WallpaperPaths& paths) {
    WallpaperPathBytes bytes{};
    PutPath(bytes, 0, paths.front);
    PutPath(bytes, 1, paths.rear);
    PutPath(bytes, 2, paths.custom);
    return bytes;
}

WallpaperPaths WallpaperPathsFromBytes(const WallpaperPathBytes& bytes) {
    return {GetPath(bytes, 0), GetPath(bytes, 1), GetPath(bytes, 2)};
}

WallpaperPaths DefaultWallpaperPaths() {
    return {u"\\FlashDisk\\TK58\\Wallpaper\\FrontDefault.jpg",
            u"\\FlashDisk\\TK58\\Wallpaper\\RearDefault.jpg",
            u"\\FlashDisk\\TK58\\Wallpaper\\CustomDefault.jpg"};
}

// On failure paths stays untouched, so the caller can fill in the defaults.
BOOL LoadWallpaperPaths(WallpaperPaths& paths) {
    CDataManager* store = GetDataManagerPointer();
    if (!store) return 0;
    WallpaperPathBytes bytes{};
    if (!store->LoadData(kWallpaperBlock, kWallpaperOffset, kWallpaperRecordSize, bytes.data())) return 0;
    paths = WallpaperPathsFromBytes(bytes);
    return 1;
}

BOOL SaveWallpaperPaths(const WallpaperPaths& paths) {
    CDataManager* store = GetDataManagerPointer();
    if (!store) return 0;
    const WallpaperPathBytes bytes = WallpaperPathsToBytes(paths);
    return store->SaveData(kWallpaperBlock, kWallpaperOffset, kWallpaperRecordSize, bytes.data());
}
