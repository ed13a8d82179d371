#pragma once
// WallpaperView (screen 86): the front, rear and custom wallpapers and their preview, chosen from the
// built-in pictures ("\FlashDisk\TK58\Wallpaper\*.jpg" and the three import slots) or from the JPEG
// pictures directly in "\SDMMC\". A draw thread decodes and fits the pictures into the shared bitmaps
// "WallpaperPreview" (308 x 186) and "WallpaperFront", "WallpaperRear", "WallpaperCustom" (800 x 480);
// its results reach the layout from the main thread only: the thread posts them to the main window,
// which sends 7013 at once and 7012 100 ms later.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "app/base/view_base.h"
#include "app/wallpaper/wallpaper_draw_queue.h"
#include "app/wallpaper/wallpaper_paths.h"
#include "platform/win/win_types.h"

inline constexpr uint32_t kMsgWallpaperDrawn = platform::win::WM_USER + 2101;  // wParam: the draw result
inline constexpr int32_t kPreviewWidth = 308;
inline constexpr int32_t kPreviewHeight = 186;
inline constexpr int32_t kWallpaperWidth = 800;
inline constexpr int32_t kWallpaperHeight = 480;
// Imports larger than this are refused.
inline constexpr uint64_t kWallpaperImportMaxBytes = 8u << 20;

class WallpaperView : public ViewBase {
public:
    // sink: where the draw thread hands each result (the main window when empty).
    explicit WallpaperView(WallpaperDrawQueue::ResultSink sink = {},
                           WallpaperDrawQueue::DrawFunction draw = &DrawWallpaperRequest);
    ~WallpaperView() override;

    void CloseView() override;

    // Script methods.
    int32_t GetWallpaperListItemCount(int32_t list) const;
    std::u16string GetWallpaperListName(int32_t list, int32_t index) const;
    int32_t GetImageFilesFromDevice();
    int32_t CanImportFromDevice() const;
    int32_t ImportImageFromDevice(int32_t slot, int32_t index);
    int32_t IsImageAlreadyExist(int32_t slot) const;
    int32_t DrawWallpaperPreview(int32_t what, int32_t index);
    int32_t SetCurrentWallpaper(int32_t kind, int32_t index);

    // For other parts of the program.
    int32_t InitializeWallpaper(int32_t n);
    void ResetWallpapers();
    void OnDeviceChange();
    // On the main thread: the layout hears of a draw result.
    static void OnDrawResult(int32_t result);

    const WallpaperPaths& Paths() const { return m_paths; }
    const std::u16string& CurrentPicture() const { return m_current; }
    const std::vector<std::u16string>& BuiltInList() const { return m_builtIn; }
    size_t WaitingRequests() const { return m_queue ? m_queue->Waiting() : 0; }

    static std::u16string ImportPath(int32_t slot);  // empty outside 3 to 5

private:
    void Queue(const std::u16string& path, int32_t width, int32_t height, int32_t kind);
    void BuildBuiltInList();

    std::vector<std::u16string> m_builtIn;
    std::vector<std::u16string> m_device;
    std::u16string m_current;
    WallpaperPaths m_paths;
    std::unique_ptr<WallpaperDrawQueue> m_queue;
};
