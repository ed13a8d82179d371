#pragma once
// CDiscBar: the control bar over the disc media types 4 and 5 (OSD mode 10, VideoBarKind 2): one
// main bar of six rows, the DVD bar's main bar with a repeat button in place of the key pad and
// nothing leading to another bar.
#include <cstdint>

#include "osd/bars/video_bar_base.h"

inline constexpr uint8_t kDiscBarKind = 2;

class CDiscBar : public CVideoBarBase {
public:
    static CDiscBar* GetInstance();

    BOOL Show(int32_t, int32_t, int32_t) override;
    void OnTimer() override;
    BOOL DrawButton(uint32_t index, uint32_t state) override;
    BOOL DoButton(uint32_t index, uint32_t phase) override;
};
