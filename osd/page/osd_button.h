#pragma once
// The button records of the overlay's constant button tables. Row 0 of every table is the bar's
// background; touches are tested from row 1.
#include <cstdint>

#include "platform/os/types.h"

// The manager's own pages.
struct OsdButton {
    int32_t id;
    int32_t left;
    int32_t top;
    int32_t right;
    int32_t bottom;
    BOOL enabled;
};

// The pages' tables: the button's rectangle, its label (a text id, 0 for none) and where it is drawn.
struct OsdLabelButton {
    int32_t id;  // the row's index
    int32_t left;
    int32_t top;
    int32_t right;
    int32_t bottom;
    uint32_t labelTextId;
    int32_t labelLeft;
    int32_t labelTop;
    int32_t labelRight;
    int32_t labelBottom;
    BOOL enabled;
};

// The first enabled row from row `from` whose rectangle holds point (x | y << 16; right and bottom
// edges outside); 255 for none.
inline uint8_t FindOsdButton(const OsdButton* table, unsigned count, unsigned from, uint32_t point) {
    if (!table) return 255;
    const int32_t x = static_cast<int32_t>(point & 0xFFFF);
    const int32_t y = static_cast<int32_t>(point >> 16);
    for (unsigned i = from; i < count && i < 255; ++i) {
        const OsdButton& b = table[i];
        if (b.enabled && x >= b.left && x < b.right && y >= b.top && y < b.bottom)
            return static_cast<uint8_t>(i);
    }
    return 255;
}
