#pragma once
// CFileVideoBar: the control bar over a video file the MPEG decoder plays (OSD mode 10), a main bar
// and an options bar. The disc-video bar and the USB video bar are this one bar with their own
// skins, bar kind, stop action and screens (FileVideoBarStyle).
#include <cstdint>

#include "osd/bars/video_bar_base.h"

struct FileVideoBarStyle {
    uint8_t kind;         // VideoBarKind
    uint32_t main[8];     // main rows' normal bitmaps; row 2 play, row 3 repeat off
    uint32_t pause;       // row 2 while playing
    uint32_t repeat[3];   // off, one track, folder
    uint32_t options[7];  // options rows' normal bitmaps
    bool stopVideo;       // stop also stops the video window's picture
    uint8_t views[2];     // UI::ViewID in which the tick runs (0: none)
    bool reloadLanguage;  // the main bar reloads the OSD language first
};

class CFileVideoBar : public CVideoBarBase {
public:
    explicit CFileVideoBar(const FileVideoBarStyle& style) : m_style(style) {}

    // The main bar.
    BOOL Show(int32_t, int32_t, int32_t) override;
    BOOL ShowOptions();
    void OnTimer() override;
    BOOL DrawButton(uint32_t index, uint32_t state) override;
    BOOL DoButton(uint32_t index, uint32_t phase) override;

    const FileVideoBarStyle& Style() const { return m_style; }
    uint8_t Wide() const { return m_byWide; }
    // 0 main, 1 options, 255 none drawn yet.
    uint8_t CurrentSubBar() const { return m_pButtons ? m_bySub : 255; }

private:
    void xMainAction(uint8_t row);
    void xOptionsAction(uint8_t row);

    const FileVideoBarStyle& m_style;
    uint8_t m_byWide = 1;
    uint8_t m_bySub = 255;
};
