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
