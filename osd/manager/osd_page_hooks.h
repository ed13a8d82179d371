#pragma once
// How the manager reaches the pages that later units add, without knowing their classes: a table of
// (OsdMode, VideoBarKind) to the page object, and optional hooks that a page's unit fills in. An empty
// hook means the page is not there yet and the call does nothing.
#include <cstdint>
#include <span>

#include "platform/os/types.h"

class CDDrawControl;
class CDDrawPage;

// kAnyBarKind matches every VideoBarKind.
inline constexpr uint16_t kAnyBarKind = 0x100;

struct OsdPageRow {
    uint8_t osdMode;
    uint16_t videoBarKind;
    CDDrawPage* (*page)(CDDrawControl& manager);
};

struct OsdPageHookTable {
    // Mini window: its current kind (for the refresh after a language load).
    uint32_t (*miniWinKind)(CDDrawControl& manager) = nullptr;
    // DVD bar: a key of the keypad; the menu pad.
    BOOL (*dvdKeypadKey)(CDDrawControl& manager, uint32_t key) = nullptr;
    BOOL (*dvdMenuPad)(CDDrawControl& manager, uint32_t key) = nullptr;
    // iPod video bar: show, the simple bar, a button's refresh.
    BOOL (*iPodBarShow)(CDDrawControl& manager) = nullptr;
    BOOL (*iPodSimpleBar)(CDDrawControl& manager, uint32_t on) = nullptr;
    BOOL (*iPodButtonRefresh)(CDDrawControl& manager, uint32_t index) = nullptr;
    // SD video bar: the pen-down before the manager's own.
    void (*sdBarPenDown)(CDDrawControl& manager, uint32_t point) = nullptr;
    // DVB-T bar: scan progress, the strip's refresh, sub-bar 3.
    BOOL (*dvbtScanProgress)(CDDrawControl& manager, uint32_t percent, uint32_t found) = nullptr;
    BOOL (*dvbtStripRefresh)(CDDrawControl& manager) = nullptr;
    BOOL (*dvbtSubBar3)(CDDrawControl& manager) = nullptr;
};

// The pages of every unit (each page's unit adds its row to the table).
std::span<const OsdPageRow> OsdPageTable();
// The page for a mode and bar kind; null when no unit serves it.
CDDrawPage* FindOsdPage(CDDrawControl& manager, uint8_t osdMode, uint8_t videoBarKind);
const OsdPageHookTable& OsdPageHooks();
