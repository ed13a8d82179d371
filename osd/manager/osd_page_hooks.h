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
    // DVB-T bar: its last scan progress drawn again.
    BOOL (*dvbtShowScanProgress)(CDDrawControl& manager) = nullptr;
    // DVD bar: sub-bar 3 drawn again.
    BOOL (*dvdSubBar3)(CDDrawControl& manager) = nullptr;
    // Mini window: its object (touches, tick, poll), top layer, refresh and compact form.
    CDDrawPage* (*miniWin)(CDDrawControl& manager) = nullptr;
    uint32_t (*miniWinTopLayer)(CDDrawControl& manager) = nullptr;
    void (*miniWinRefresh)(CDDrawControl& manager, BOOL all) = nullptr;
    BOOL (*miniWinCompact)(CDDrawControl& manager) = nullptr;
    // Picture adjust page: pen down or move, pen up.
    void (*pictureTouch)(CDDrawControl& manager, uint32_t point) = nullptr;
    void (*picturePenUp)(CDDrawControl& manager, uint32_t point) = nullptr;
    // Strips: the information strip, clock, AF and RDS icons, playback-time and information panels.
    BOOL (*showInfoStrip)(CDDrawControl& manager, uint32_t code, uint32_t sub, uint32_t showMode) = nullptr;
    void (*drawClock)(CDDrawControl& manager) = nullptr;
    void (*toggleAfIcon)(CDDrawControl& manager) = nullptr;
    void (*drawRdsIcons)(CDDrawControl& manager) = nullptr;
    BOOL (*playTimePanel)(CDDrawControl& manager, uint8_t kind) = nullptr;
    BOOL (*videoInfoPanel)(CDDrawControl& manager, uint8_t kind) = nullptr;
};

// The pages of every unit (each page's unit adds its row to the table).
std::span<const OsdPageRow> OsdPageTable();
// The page for a mode and bar kind; null when no unit serves it.
CDDrawPage* FindOsdPage(CDDrawControl& manager, uint8_t osdMode, uint8_t videoBarKind);
const OsdPageHookTable& OsdPageHooks();
// Puts another set of rows and hooks in place of the program's (tests install fakes); null hooks and
// an empty span bring the program's own back.
void InstallOsdPages(std::span<const OsdPageRow> rows, const OsdPageHookTable* hooks);
