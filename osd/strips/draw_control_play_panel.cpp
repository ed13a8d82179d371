// CDDrawControl: the control bars' playback panel and the video information panel.
#include <array>

#include "osd/manager/draw_control.h"
#include "osd/strips/strip_format.h"
#include "osd/strips/strip_sources.h"
#include "platform/os/recursive_lock.h"
#include "protocol/mpeg/mpeg.h"
#include "protocol/system_data.h"

namespace gdi = platform::gdi;

namespace {

constexpr uint32_t kPanelBackground = 1312;
constexpr uint32_t kPanelFont = 0;  // font 0 of the first set
constexpr uint32_t kTouchPenDown = 1;
constexpr uint8_t kModeiPodBar = 6;
constexpr uint8_t kKindDvd = 0, kKindUsb = 1, kKindDisc = 2, kKindiPod = 3, kKindSd = 4, kKindDiscVideo = 6;

// The bar's bitmaps by VideoBarKind; pointFirst 0 for none.
struct BarBitmaps {
    uint8_t kind;
    uint32_t empty;
    uint32_t leftEnd;
    uint32_t filled;
    uint32_t pointFirst;
};
// The disc kinds share one set of bitmaps. pointFirst starts a run of ten consecutive ids, because
// StripFormat::Progress gives a point index from 0 to 9: for USB, point 4 is bitmap 1450 + 4 =
// 1454.
constexpr std::array<BarBitmaps, 6> kBars{{
    {kKindDvd, 1151, 1153, 1152, 1430},
    {kKindDisc, 1151, 1153, 1152, 1430},
    {kKindDiscVideo, 1151, 1153, 1152, 1430},
    {kKindUsb, 1226, 1228, 1227, 1450},
    {kKindSd, 1282, 1284, 1283, 1440},
    {kKindiPod, 1184, 1186, 1185, 0},
}};
constexpr uint32_t kiPodRightEnd = 1187;

// Null for a kind without a row, such as 5; DrawProgressBar then draws no bar at all.
const BarBitmaps* BarOf(uint8_t kind) {
    for (const BarBitmaps& b : kBars)
        if (b.kind == kind) return &b;
    return nullptr;
}

struct Times {
    uint32_t elapsed = 0;
    uint32_t total = 0;
};

// An empty source entry is a null pointer, so it is tested here and counts as 0 instead of being
// called.
uint32_t Ask(uint32_t (*source)()) {
    return source ? source() : 0;
}

// Without a system data root or decoder object, or for an unlisted kind, both times are 0, which
// shows as 0:00:00 twice over an empty bar.
Times TimesOf(uint8_t kind) {
    const StripSources& s = CurrentStripSources();
    CMPEG* mpeg = pSystemData ? pSystemData->m_pMPEG : nullptr;
    switch (kind) {
        case kKindDvd:
        case kKindUsb:
        case kKindDiscVideo:
        case kKindDisc: {
            if (!mpeg) return {};
            // The decoder link writes the times on the protocol thread under the catalogue's lock.
            platform::os::LockGuard guard(mpeg->m_csLock);
            // Both times are copied while the guard is still held, so elapsed and total belong to
            // the same moment. Only kind 2 takes the total of the whole disc.
            return {mpeg->m_wPlayTime, kind == kKindDisc ? mpeg->m_wDiscTotalTime : mpeg->m_wTotalTime};
        }
        case kKindSd:
            return {Ask(s.mediaPlayTime), Ask(s.mediaTotalTime)};
        case kKindiPod:
            return {Ask(s.iPodCurrTime), Ask(s.iPodTotalTime)};
        default:
            return {};
    }
}

// Video information items of the left and right columns: label text id, items, separator.
struct InfoLine {
    uint32_t labelId;
    int8_t first;
    int8_t second;  // -1 for none
    const char16_t* between;
};
// The numbers after the label id are passed to the item source. The second row gives text 3121,
// item 9, "/", item 10.
constexpr InfoLine kLeftColumn[] = {
    {3116, 8, -1, u""}, {3121, 9, 10, u"/"}, {3122, 11, 12, u"/"}, {3117, 13, 14, u"/"}};
constexpr InfoLine kRightColumn[] = {
    {3119, 1, 0, u" "}, {3118, 6, 5, u" "}, {3120, 15, 16, u"/"}, {3123, 17, -1, u""}};

}  // namespace

// Does nothing, yet still returns 1, while a sub bar is up or the pen is down. The background goes
// first because the texts are drawn transparently and would otherwise mix with the old digits; one
// Present at the end shows the finished panel.
BOOL CDDrawControl::PaintPlayTimePanel(uint8_t kind) {
    if (m_bySubBar != 0 || m_dwTouchState == kTouchPenDown) return 1;
    DrawBitmapById(kPanelBackground, 280, 360, -1, -1, 0);
    DrawPlayTime(kind);
    DrawFileCounter(kind);
    Present(0);
    return 1;
}

// Neither erases nor presents: the caller paints the background before and calls Present after. 75
// of 300 seconds gives "0:01:15" on the left, "0:05:00" on the right and a bar a quarter full.
BOOL CDDrawControl::DrawPlayTime(uint8_t kind) {
    const Times t = TimesOf(kind);
    const std::u16string elapsed = StripFormat::PlayTime(t.elapsed);
    const std::u16string total = StripFormat::PlayTime(t.total);
    xStripText(elapsed, 280, 360, 355, 380, kPanelFont, gdi::DT_LEFT, 0);
    xStripText(total, 445, 360, 520, 382, kPanelFont, gdi::DT_RIGHT, 0);
    DrawProgressBar(t.elapsed, t.total, kind);
    return 1;
}

BOOL CDDrawControl::DrawFileCounter(uint8_t kind) {
    const StripSources& s = CurrentStripSources();
    uint32_t number = 0;
    uint32_t total = 0;
    switch (kind) {
        case kKindUsb:
        case kKindDisc:
        case kKindDiscVideo:
            // Without the disc view there is no file: N stays 0.
            if (s.discFileNo) number = s.discFileNo() + 1;
            total = Ask(s.discFileTotal);
            break;
        // The media index already counts from 1 and is used as it is, while the disc file number
        // above counts from 0 and needs the + 1.
        case kKindSd:
            number = Ask(s.mediaFileIndex);
            total = Ask(s.mediaFileCount);
            break;
        default:
            // DVD and iPod get no counter here; the iPod's own text comes from
            // DrawiPodTrackCounter.
            return 1;
    }
    xStripText(StripFormat::FileCounter(number, total), 355, 360, 445, 380, kPanelFont, gdi::DT_VCENTER, 0);
    return 1;
}

// The empty bar is laid down first and the pieces cover it, with the point after the fill so that
// it stays on top. For USB at 75 of 300, the fill is 75 * 209 / 300 = 52 wide and point 2 (bitmap
// 1452) stands at x 52 + 284 = 336.
void CDDrawControl::DrawProgressBar(uint32_t value, uint32_t max, uint8_t kind) {
    const BarBitmaps* bar = BarOf(kind);
    if (!bar) return;
    const bool iPod = kind == kKindiPod;
    DrawBitmapById(bar->empty, 284, iPod ? 409 : 400, -1, -1, 0);
    const ProgressPieces p = StripFormat::Progress(value, max, iPod);
    if (p.leftEnd) DrawBitmapById(bar->leftEnd, 285, 409, -1, -1, 0);
    // A width of 0 is left out: 1 of 300 seconds gives 209 / 300 = 0, so only the left end and the
    // point appear.
    if (p.fillWidth > 0) DrawBitmapById(bar->filled, 287, 409, p.fillWidth, -1, 0);
    if (p.fullFill) DrawBitmapById(bar->filled, 287, 409, -1, -1, 0);
    if (p.point >= 0 && bar->pointFirst)
        DrawBitmapById(bar->pointFirst + static_cast<uint32_t>(p.point), p.pointX, 400, -1, -1, 0);
    if (p.rightEnd) DrawBitmapById(kiPodRightEnd, 512, 409, -1, -1, 0);
}

void CDDrawControl::DrawiPodPlayTime() {
    DrawPlayTime(kKindiPod);
}

// Without a source the text is just the four leading spaces, so the counter area stays blank.
void CDDrawControl::DrawiPodTrackCounter() {
    const auto info = CurrentStripSources().iPodPlayingInfo;
    xStripText(u"    " + (info ? info() : std::u16string()), 355, 360, 445, 380, kPanelFont, gdi::DT_LEFT, 0);
}

// Returns 0 and leaves the surface alone unless the iPod bar is the current mode with neither its
// options nor the simple control up. With present 0 the caller has to call Present itself.
BOOL CDDrawControl::RefreshiPodPlayTime(BOOL present) {
    if (m_byOsdMode != kModeiPodBar || m_byiPodOptionsShown || m_byiPodSimpleControl) return 0;
    DrawBitmapById(kPanelBackground, 280, 360, -1, -1, 0);
    DrawiPodPlayTime();
    DrawiPodTrackCounter();
    if (present) Present(0);
    return 1;
}

BOOL CDDrawControl::PaintVideoInfoPanel(uint8_t kind) {
    DrawBitmapById(1429, 13, 199, -1, -1, 0);
    // Stays null for the remaining kinds, and also when the chosen source entry is empty; the
    // columns then show their labels without values.
    std::u16string (*item)(unsigned) = nullptr;
    if (kind == kKindDvd || kind == kKindUsb || kind == kKindDisc) {
        item = CurrentStripSources().discVideoInfo;
        DrawBitmapById(1064, 538, 356, -1, -1, 0);
    } else if (kind == kKindSd) {
        item = CurrentStripSources().mediaVideoInfo;
        DrawBitmapById(1064, 149, 356, -1, -1, 0);
    }
    // Builds a column as one string and draws it with a single call. The line break is added
    // before the item test, so the labels keep their rows even without values.
    const auto column = [&](const InfoLine* lines, size_t count, int32_t left, int32_t right) {
        std::u16string text;
        for (size_t i = 0; i < count; ++i) {
            const InfoLine& line = lines[i];
            if (i) text += u"\n";
            text += LoadOsdText(line.labelId);
            if (!item) continue;
            text += item(static_cast<unsigned>(line.first));
            // The sign is tested before the cast, since -1 as unsigned would ask the source for a
            // huge item number.
            if (line.second >= 0) text += line.between + item(static_cast<unsigned>(line.second));
        }
        DrawTextById(0, left, 204, right, 349, 3, 1, 1, text.c_str(), 1);
    };
    column(kLeftColumn, std::size(kLeftColumn), 45, 400);
    column(kRightColumn, std::size(kRightColumn), 400, 755);
    Present(0);
    ShowOverlay(1);
    return 1;
}
