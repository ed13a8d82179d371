/*
 * Turns play codes, times, counts and picture values into the texts, ids, widths and positions
 * that the strips and panels draw, without touching a surface itself. InfoText picks a table by
 * view and looks the code up in it, fetching composed parts through the caller's callbacks. The
 * only state carried from one call to the next is the sticky code, which the caller owns and
 * passes by reference. The other functions depend on their arguments alone, so they can be called
 * in any order.
 */
#include "osd/strips/strip_format.h"

#include <algorithm>
#include <array>
#include <cstdio>

#include "platform/os/utf16.h"

namespace {

// What a code does to the remembered play status. kSet stores the code and kClear stores 255,
// which no table contains, so nothing is shown later. kKeep is for a passing message: the next
// call with 255 brings the earlier status back.
enum class Sticky : uint8_t { kKeep, kClear, kSet };

struct CodeRow {
    uint8_t code;
    uint32_t textId;
    Sticky sticky;
};

// Codes of the disc and file players; 40, 42 and 43 are composed.
constexpr CodeRow kDiscCodes[] = {
    {10, 3006, Sticky::kKeep},  {11, 3007, Sticky::kKeep}, {12, 3008, Sticky::kKeep},
    {17, 3003, Sticky::kClear}, {18, 3004, Sticky::kSet},  {19, 3001, Sticky::kSet},
    {20, 3059, Sticky::kKeep},  {21, 3060, Sticky::kKeep}, {22, 3026, Sticky::kSet},
    {23, 3027, Sticky::kSet},   {24, 3028, Sticky::kSet},  {25, 3029, Sticky::kSet},
    {26, 3030, Sticky::kSet},   {27, 3031, Sticky::kSet},  {28, 3032, Sticky::kSet},
    {29, 3033, Sticky::kSet},   {32, 3041, Sticky::kKeep}, {33, 3080, Sticky::kKeep},
    {34, 3061, Sticky::kKeep},  {35, 3062, Sticky::kKeep}, {36, 3063, Sticky::kKeep},
    {37, 3064, Sticky::kKeep},  {38, 3065, Sticky::kKeep}, {39, 3066, Sticky::kKeep},
    {44, 3034, Sticky::kSet},   {45, 3035, Sticky::kKeep}, {46, 3036, Sticky::kKeep},
    {47, 3037, Sticky::kKeep},  {48, 3068, Sticky::kKeep}, {49, 3069, Sticky::kKeep},
    {50, 3070, Sticky::kKeep},  {51, 3067, Sticky::kKeep}, {52, 3078, Sticky::kSet},
    {53, 3079, Sticky::kSet},   {54, 3163, Sticky::kSet},  {55, 3164, Sticky::kSet},
    {56, 3186, Sticky::kKeep},
};

// A composed disc text: item a "/" item b " " [item c] text "*".
struct ComposedRow {
    uint8_t code;
    int8_t first;
    int8_t second;
    int8_t third;  // -1 for none
    uint32_t textId;
};
// These codes have no row in kDiscCodes. Code 42 gives item 15, "/", item 16, a space, text 3012
// and "*"; code 40 also puts item 0 before its text.
constexpr ComposedRow kDiscComposed[] = {
    {40, 1, 2, 0, 3010},
    {42, 15, 16, -1, 3012},
    {43, 6, 7, 5, 3011},
};

// The iPod numbers its codes differently from the disc players: text 3003 is code 6 here and 17
// there. A code therefore means nothing without its view.
constexpr CodeRow kiPodCodes[] = {
    {6, 3003, Sticky::kClear}, {7, 3004, Sticky::kSet},  {8, 3060, Sticky::kKeep},
    {9, 3059, Sticky::kKeep},  {10, 3079, Sticky::kSet}, {11, 3078, Sticky::kSet},
};
// Code 4 by sub: repeat off, one, all.
constexpr std::array<uint32_t, 3> kiPodRepeat = {3068, 3067, 3008};
constexpr uint8_t kiPodRepeatCode = 4;

constexpr uint8_t kTvChannelCode = 1;

bool IsTv(const InfoStripView& v) {
    return v.viewId >= 8 && v.viewId <= 10 && !v.naviOnTop;
}
// The default view alone is not enough; the video bar must be of kind 3 as well.
bool IsiPod(const InfoStripView& v) {
    return (v.defaultView == 16 || v.defaultView == 21) && v.videoBarKind == 3;
}
bool IsDisc(const InfoStripView& v) {
    return v.defaultView >= 1 && v.defaultView <= 4;
}

// An unknown code gives empty content and leaves sticky untouched.
InfoStripContent FromRows(const CodeRow* rows, size_t count, uint32_t code, uint8_t& sticky) {
    for (size_t i = 0; i < count; ++i) {
        if (rows[i].code != code) continue;
        if (rows[i].sticky == Sticky::kClear) sticky = kNoPlayStatus;
        if (rows[i].sticky == Sticky::kSet) sticky = static_cast<uint8_t>(code);
        return {rows[i].textId, false, {}};
    }
    return {};
}

// Item -1 or a missing callback gives an empty string, so a composed text simply lacks that part.
std::u16string Item(const InfoStripTexts& t, int item) {
    return t.videoInfo && item >= 0 ? t.videoInfo(static_cast<unsigned>(item)) : std::u16string();
}

std::u16string Ascii(const char* s) {
    return platform::os::FromUtf8(s);
}

std::u16string TwoDigits(unsigned v) {
    char buf[8];
    std::snprintf(buf, sizeof buf, "%02u", v % 100);
    return Ascii(buf);
}

}  // namespace

// The view tests are not exclusive, and each match starts the content afresh, so the last one
// wins: with viewId 8 and defaultView 1 the disc text replaces the TV text. With no match the
// content is empty.
InfoStripContent StripFormat::InfoText(const InfoStripView& view, const InfoStripTexts& texts, uint32_t code,
                                       uint32_t sub, uint8_t& sticky) {
    // After code 18 (sticky) and then 20 (kept), a call with 255 is handled as 18 and shows text
    // 3004 again. If sticky is 255 too, no table matches and the strip has no text.
    if (code == kNoPlayStatus) code = sticky;
    InfoStripContent content;
    if (IsTv(view)) {
        content = {};
        if (code == kTvChannelCode) {
            content.composed = true;
            if (texts.tvLine) content.text = texts.tvLine();
            // Remembered as a code, not as text, so a later call with 255 asks tvLine again and
            // shows the current line.
            sticky = kTvChannelCode;
        }
    }
    if (IsiPod(view)) {
        content = {};
        if (code == kiPodRepeatCode) {
            // A sub above 2 leaves textId at 0, meaning no text, instead of reading past the
            // table.
            if (sub < kiPodRepeat.size()) content.textId = kiPodRepeat[sub];
        } else {
            content = FromRows(kiPodCodes, std::size(kiPodCodes), code, sticky);
        }
    }
    if (IsDisc(view)) {
        content = FromRows(kDiscCodes, std::size(kDiscCodes), code, sticky);
        for (const ComposedRow& row : kDiscComposed) {
            if (row.code != code) continue;
            content.composed = true;
            content.text = Item(texts, row.first) + u"/" + Item(texts, row.second) + u" " +
                           Item(texts, row.third) + (texts.text ? texts.text(row.textId) : u"") + u"*";
        }
    }
    return content;
}

// With bit 0 set, hour 0 becomes "12" with icon 706, 12 stays "12" with 707, and 13 becomes "01"
// with 707. With the bit clear, 13 stays "13" with icon 708.
ClockTexts StripFormat::Clock(uint8_t hour, uint8_t minute, uint32_t timeFlags) {
    constexpr uint32_t kAm = 706, kPm = 707, k24 = 708;
    ClockTexts clock;
    clock.minute = TwoDigits(minute);
    if (!(timeFlags & 1)) {
        clock.hour = TwoDigits(hour);
        clock.iconId = k24;
    } else if (hour == 0) {
        clock.hour = u"12";
        clock.iconId = kAm;
    } else if (hour < 12) {
        clock.hour = TwoDigits(hour);
        clock.iconId = kAm;
    } else if (hour == 12) {
        clock.hour = u"12";
        clock.iconId = kPm;
    } else {
        clock.hour = TwoDigits(static_cast<unsigned>(hour - 12));
        clock.iconId = kPm;
    }
    return clock;
}

// 3675 seconds gives 3675 / 3600 = 1, 61 % 60 = 1 and 3675 % 60 = 15, so "1:01:15".
std::u16string StripFormat::PlayTime(uint32_t seconds) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%u:%02u:%02u", seconds / 3600, seconds / 60 % 60, seconds % 60);
    return Ascii(buf);
}

std::u16string StripFormat::FileCounter(uint32_t number, uint32_t total) {
    if (number == 0) return u"    -- / --";
    // Takes the upper 16 bits of total off the lower 16: 0x0003000A gives 10 - 3 = 7. A plain
    // count below 65536 has no upper part and is shown unchanged.
    const uint32_t shown = (total - (total >> 16)) & 0xFFFF;
    char buf[48];
    std::snprintf(buf, sizeof buf, "    %u / %u", number, shown);
    return Ascii(buf);
}

// The fill and the point use the same ratio, rounded down. 150 of 300 gives a fill of 150 * 209 /
// 300 = 104, point 5 and pointX 104 + 284 = 388. Value 0 returns no pieces, so only the empty bar
// is seen.
ProgressPieces StripFormat::Progress(uint32_t value, uint32_t max, bool iPod) {
    constexpr int32_t kFillFull = 209;
    constexpr int32_t kPointOrigin = 284;
    constexpr int32_t kLastPoint = 9;
    ProgressPieces p;
    if (value == 0) return p;
    p.leftEnd = true;
    // Must come before the divisions below, which would otherwise divide by zero.
    if (max == 0) {
        // Nothing to scale by: the start of the bar only.
        if (!iPod) {
            p.point = 0;
            p.pointX = kPointOrigin;
        }
        return p;
    }
    // A value past the end counts as the end and takes the full bar branch.
    value = std::min(value, max);
    if (value < max) {
        // Multiplied in 64 bits, because value * 209 can exceed 32 bits.
        p.fillWidth = static_cast<int32_t>(static_cast<uint64_t>(value) * kFillFull / max);
        if (!iPod) {
            p.point = static_cast<int32_t>(static_cast<uint64_t>(value) * 10 / max);
            p.pointX = p.fillWidth + kPointOrigin;
        }
        return p;
    }
    p.fullFill = true;
    if (iPod) {
        p.rightEnd = true;
    } else {
        // The formula above would give index 10 here, one past the last point, so the end is
        // handled apart: point 9 at x 209 + 284 = 493.
        p.point = kLastPoint;
        p.pointX = kFillFull + kPointOrigin;
    }
    return p;
}

// Both limits are allowed: with lowest 0, the values 0 and 20 stay, while -1 and 21 become 10.
int32_t StripFormat::PictureInRange(int32_t value, int32_t lowest) {
    return value < lowest || value > 20 ? 10 : value;
}

std::u16string StripFormat::PictureText(int32_t value, bool backlight) {
    char buf[16];
    if (backlight) {
        std::snprintf(buf, sizeof buf, "+%d", value);
    } else {
        const int32_t shown = value - 10;
        // Only the plus sign has to be added, as %d writes the minus itself: 13 gives "+3", 10
        // gives "0" and 7 gives "-3".
        std::snprintf(buf, sizeof buf, shown >= 1 ? "+%d" : "%d", shown);
    }
    return Ascii(buf);
}

// Five pixels a step: 1 gives 533 and 20 gives 628. Value 0 stands at 527, one pixel left of where
// the formula would put it.
int32_t StripFormat::KnobX(int32_t value) {
    return value == 0 ? 527 : 5 * value + 528;
}
