#pragma once
// CUsbVideoBar: the bar over a video file on USB storage (VideoBarKind 1, screens 3 and 4).
#include "osd/bars/file_video_bar.h"

inline constexpr uint8_t kUsbVideoBarKind = 1;

class CUsbVideoBar : public CFileVideoBar {
public:
    static CUsbVideoBar* GetInstance();
    static const FileVideoBarStyle kStyle;
    CUsbVideoBar() : CFileVideoBar(kStyle) {}
};
