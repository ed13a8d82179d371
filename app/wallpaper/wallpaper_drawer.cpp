/*
 * Turns a wallpaper request into pixels in a named shared memory block. The request is checked and
 * the block opened before the costly decode; the picture is then fitted and stretched into a
 * private bitmap, which is copied to the block in one go. Each outcome comes back as a result
 * code, and the failure paths leave the block's pixels unwritten.
 */
#include "app/wallpaper/wallpaper_drawer.h"

#include <cstring>
#include <vector>

#include "app/wallpaper/wallpaper_fit.h"
#include "platform/gdi/dib.h"
#include "platform/gdi/stretch_dib_bits.h"
#include "platform/os/utf16.h"
#include "platform/uiengine/shared_memory.h"
#include "protocol/system_data.h"

// Every negative kind shares the preview name. The null for kinds above 2 is what
// DrawWallpaperRequest turns into kWallpaperNoBlock.
const char16_t* WallpaperBitmapName(int32_t kind) {
    static constexpr const char16_t* kNames[] = {u"WallpaperFront", u"WallpaperRear", u"WallpaperCustom"};
    if (kind < 0) return u"WallpaperPreview";
    return kind <= 2 ? kNames[kind] : nullptr;
}

int32_t DrawWallpaperRequest(const WallpaperRequest& request) {
    const char16_t* name = WallpaperBitmapName(request.kind);
    if (!name || request.path.empty() || request.width <= 0 || request.height <= 0) return kWallpaperNoBlock;
    // Four bytes a pixel: 800 x 480 needs 1,536,000 bytes. The final memcpy copies this same
    // count, so it must match the bitmap's size.
    const size_t bytes = static_cast<size_t>(request.width) * static_cast<size_t>(request.height) * 4;
    platform::uiengine::NamedSharedMemory mapping;
    if (mapping.Open(name, bytes) == platform::uiengine::NamedSharedMemory::Result::Failed)
        return kWallpaperNoBlock;

    platform::gdi::CDIB picture;
    const platform::gdi::PictureLoad load =
        picture.Load(request.path, {kWallpaperMaxDecodedBytes, request.width, request.height});
    if (load == platform::gdi::PictureLoad::TooLarge) return kWallpaperTooLarge;
    if (load != platform::gdi::PictureLoad::Loaded) {
        CSystemData::WriteLog("Wallpaper: cannot decode %s\n", platform::os::ToUtf8(request.path).c_str());
        return kWallpaperNotDecoded;
    }
    // The bitmap is black around the picture; the block gets it whole, so that the layout never shows
    // a half-drawn picture.
    std::vector<uint32_t> bitmap(static_cast<size_t>(request.width) * request.height, 0);
    const platform::ddraw::PixelView view{reinterpret_cast<uint8_t*>(bitmap.data()), request.width,
                                          request.height, static_cast<size_t>(request.width) * 4,
                                          platform::ddraw::PixelFormat::Xrgb8888};
    // The fit goes by the source size, the stretch by the decoded size. A 1600 x 1200 source in
    // 800 x 480 has ratios 2 and 2.5; the larger wins, giving 640 x 480 at x = 80.
    const WallpaperFit fit =
        FitWallpaper(picture.SourceWidth(), picture.SourceHeight(), request.width, request.height);
    platform::gdi::StretchDIBits(view, {fit.x, fit.y, fit.width, fit.height},
                                 {0, 0, picture.Width(), picture.Height()}, picture.Bits(), picture.Info(),
                                 platform::gdi::HALFTONE);
    picture.Release();
    std::memcpy(mapping.Data(), bitmap.data(), bytes);
    return request.kind < 0 ? kWallpaperPreviewDrawn : request.kind + 3;
}
