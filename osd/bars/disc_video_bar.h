#pragma once
// CDiscVideoBar: the bar over a video file on a disc (VideoBarKind 6, the disc view).
#include "osd/bars/file_video_bar.h"

inline constexpr uint8_t kDiscVideoBarKind = 6;

class CDiscVideoBar : public CFileVideoBar {
public:
    static CDiscVideoBar* GetInstance();
    static const FileVideoBarStyle kStyle;
    CDiscVideoBar() : CFileVideoBar(kStyle) {}
};
