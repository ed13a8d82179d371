/*
 * Converts the light record to its stored bytes and back, and judges whether a decoded one may be
 * used. Four single bytes come first, then six per custom colour; both directions must keep this
 * order, or stored records are misread.
 */
#include "protocol/light/light_record.h"

LightRecordBytes EncodeLightRecord(const LIGHT_SAVE_RECORD& record) {
    LightRecordBytes bytes{};
    uint8_t* p = bytes.data();
    *p++ = record.byMode;
    *p++ = record.byScanPos;
    *p++ = record.byDefaultColor;
    *p++ = record.byCustomColor;
    for (const LIGHT_COLOR_ENTRY& c : record.aCustom) {
        *p++ = c.byRed;
        *p++ = c.byGreen;
        *p++ = c.byBlue;
        *p++ = c.byHue;
        *p++ = c.bySaturation;
        *p++ = c.byLightness;
    }
    return bytes;
}

// Checks nothing, so callers run IsValidLightRecord before using the fields as indexes.
LIGHT_SAVE_RECORD DecodeLightRecord(const LightRecordBytes& bytes) {
    LIGHT_SAVE_RECORD record{};
    const uint8_t* p = bytes.data();
    record.byMode = *p++;
    record.byScanPos = *p++;
    record.byDefaultColor = *p++;
    record.byCustomColor = *p++;
    for (LIGHT_COLOR_ENTRY& c : record.aCustom) {
        c.byRed = *p++;
        c.byGreen = *p++;
        c.byBlue = *p++;
        c.byHue = *p++;
        c.bySaturation = *p++;
        c.byLightness = *p++;
    }
    return record;
}

bool IsValidLightRecord(const LIGHT_SAVE_RECORD& r) {
    const bool defaultOk = r.byDefaultColor < kLightDefaultColorCount || r.byDefaultColor == kLightNone;
    const bool customOk = r.byCustomColor < kLightCustomColorCount || r.byCustomColor == kLightNone;
    // A default index of 11 passes and 12 fails, yet two absent choices also fail, since no
    // preview colour could be picked.
    const bool chosen = r.byDefaultColor != kLightNone || r.byCustomColor != kLightNone;
    return r.byMode <= kLightModeDefault && r.byScanPos <= kLightScanEnd && defaultOk && customOk && chosen;
}
