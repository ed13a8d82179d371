#pragma once
// The mini window's button layouts: one constant table per form, row 0 the background, row 1 the
// source icon and the last row the collapse button.
#include <cstdint>

#include "osd/page/osd_button.h"

inline constexpr uint8_t kMiniWinKindMax = 17;
inline constexpr uint8_t kMiniWinNavigation = 15;
inline constexpr uint8_t kMiniWinAnnouncement = 16;
inline constexpr uint8_t kMiniWinTelephone = 17;

struct MiniWinLayout {
    const OsdButton* buttons = nullptr;
    uint8_t count = 0;
};

// The layout of kind in its form; an empty layout for a kind outside 1 to 17.
MiniWinLayout MiniWinLayoutOf(uint8_t kind, bool compact, uint8_t param);
// The layer a kind occupies: 1 for the sources, 4 guidance, 3 announcement, 5 call; 0 outside 1 to 17.
uint8_t MiniWinLayerOf(uint8_t kind);
