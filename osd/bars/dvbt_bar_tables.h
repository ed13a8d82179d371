#pragma once
// The DVB-T bar's constant tables: its three sub-bars (OsdLabelButton rows), its two popups
// (OsdButton rows) and, for each row, the skin bitmap drawn for it and where.
#include <cstdint>

#include "osd/page/osd_button.h"
#include "platform/gdi/device_context.h"

namespace dvbt_bar {

inline constexpr uint8_t kMainBarRows = 8;
inline constexpr uint8_t kOptionsBarRows = 7;
inline constexpr uint8_t kEpgBarRows = 9;
inline constexpr uint8_t kScanPromptRows = 4;
inline constexpr uint8_t kCountryListRows = 9;

inline constexpr uint32_t kTextStop = 3001;
inline constexpr uint32_t kTextChannelScan = 3110;
inline constexpr uint32_t kBitmapChannelScan = 1048;

// A row's skin bitmap at x, y; a stateful one adds the button state to its id.
struct RowArt {
    uint32_t bitmap;
    int32_t x;
    int32_t y;
    bool stateful;
};
// A popup row's bitmap and its label (a text id, 0 for none) with the label's rectangle.
struct PopupArt {
    uint32_t bitmap;
    int32_t x;
    int32_t y;
    bool stateful;
    uint32_t label;
    platform::gdi::GdiRect text;
};

extern const OsdLabelButton kMainBar[kMainBarRows];
extern const RowArt kMainArt[kMainBarRows];
extern const OsdLabelButton kOptionsBar[kOptionsBarRows];
extern const RowArt kOptionsArt[kOptionsBarRows];
extern const OsdLabelButton kEpgBar[kEpgBarRows];
extern const RowArt kEpgArt[kEpgBarRows];
extern const OsdButton kScanPrompt[kScanPromptRows];
extern const PopupArt kScanPromptArt[kScanPromptRows];
extern const OsdButton kCountryList[kCountryListRows];
extern const PopupArt kCountryListArt[kCountryListRows];

}  // namespace dvbt_bar
