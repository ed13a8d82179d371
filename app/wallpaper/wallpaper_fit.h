#pragma once
// Where a picture of pw x ph lands in a w x h bitmap: scaled down to fill the width or the height,
// keeping its proportions, or unscaled and centred when it fits. Computed in real numbers, truncated
// to whole pixels.
#include <cstdint>

struct WallpaperFit {
    int32_t x = 0;
    int32_t y = 0;
    int32_t width = 0;
    int32_t height = 0;
    bool operator==(const WallpaperFit&) const = default;
};

inline WallpaperFit FitWallpaper(double pw, double ph, double w, double h) {
    auto fullWidth = [&](double rw) {
        const double height = ph / rw;
        return WallpaperFit{0, static_cast<int32_t>((h - height) / 2), static_cast<int32_t>(w),
                            static_cast<int32_t>(height)};
    };
    auto fullHeight = [&](double rh) {
        const double width = pw / rh;
        return WallpaperFit{static_cast<int32_t>((w - width) / 2), 0, static_cast<int32_t>(width),
                            static_cast<int32_t>(h)};
    };
    if (pw >= w && ph >= h) {
        const double rw = pw / w;
        const double rh = ph / h;
        return rw >= rh ? fullWidth(rw) : fullHeight(rh);
    }
    if (pw > w && ph < h) return fullWidth(pw / w);
    if (pw < w && ph > h) return fullHeight(ph / h);
    return WallpaperFit{static_cast<int32_t>((w - pw) / 2), static_cast<int32_t>((h - ph) / 2),
                        static_cast<int32_t>(pw), static_cast<int32_t>(ph)};
}
