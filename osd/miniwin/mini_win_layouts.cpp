/*
 * Turns a kind, a form and a parameter into a button table, and a kind into its layer number. The
 * tables are constants shared by kinds with the same arrangement, and a layout is just a pointer
 * to one with its length. DrawButton goes by these positions: it treats the last entry as collapse
 * and finds the rows in between by index in its own table.
 */
#include "osd/miniwin/mini_win_layouts.h"

namespace {

#define MW_BG \
    { 0, 329, 11, 722, 70, 1 }
#define MW_SOURCE \
    { 1, 232, 11, 342, 70, 1 }
#define MW_COLLAPSE(row) \
    { row, 719, 12, 796, 89, 1 }
#define MW_ROW(row, l, t, r, b) \
    { row, l, t, r, b, 1 }

// The first number of each entry equals its position in the array, which keeps row numbers and
// indexes interchangeable.
constexpr OsdButton kTuner[] = {MW_BG,
                                MW_SOURCE,
                                MW_ROW(2, 349, 13, 433, 69),
                                MW_ROW(3, 506, 20, 523, 36),
                                MW_ROW(4, 636, 13, 720, 69),
                                MW_COLLAPSE(5)};
constexpr OsdButton kPlayer[] = {MW_BG,
                                 MW_SOURCE,
                                 MW_ROW(2, 349, 13, 433, 69),
                                 MW_ROW(3, 436, 13, 520, 69),
                                 MW_ROW(4, 518, 21, 534, 37),
                                 MW_ROW(5, 636, 13, 720, 69),
                                 MW_COLLAPSE(6)};
constexpr OsdButton kHdRadio[] = {MW_BG,
                                  MW_SOURCE,
                                  MW_ROW(2, 349, 13, 433, 69),
                                  MW_ROW(3, 423, 17, 446, 40),
                                  MW_ROW(4, 506, 20, 523, 36),
                                  MW_ROW(5, 636, 13, 720, 69),
                                  MW_COLLAPSE(6)};
constexpr OsdButton kBtAudio[] = {MW_BG,
                                  MW_SOURCE,
                                  MW_ROW(2, 349, 13, 433, 69),
                                  MW_ROW(3, 436, 13, 520, 69),
                                  MW_ROW(4, 533, 13, 617, 69),
                                  MW_ROW(5, 636, 13, 720, 69),
                                  MW_COLLAPSE(6)};
constexpr OsdButton kStepper[] = {MW_BG,
                                  MW_SOURCE,
                                  MW_ROW(2, 349, 13, 433, 69),
                                  MW_ROW(3, 506, 20, 523, 36),
                                  MW_ROW(4, 636, 13, 720, 69),
                                  MW_COLLAPSE(5)};
constexpr OsdButton kInput[] = {MW_ROW(0, 719, 12, 796, 89), MW_ROW(1, 611, 12, 721, 71), MW_COLLAPSE(2)};
constexpr OsdButton kGuidance[] = {MW_BG, MW_SOURCE, MW_COLLAPSE(2)};
constexpr OsdButton kAnnouncement[] = {MW_BG, MW_SOURCE, MW_ROW(2, 604, 17, 704, 61), MW_COLLAPSE(3)};
constexpr OsdButton kIncomingCall[] = {MW_BG, MW_SOURCE, MW_ROW(2, 357, 17, 457, 62),
                                       MW_ROW(3, 604, 17, 704, 62), MW_COLLAPSE(4)};
constexpr OsdButton kCall[] = {MW_BG, MW_SOURCE, MW_ROW(2, 604, 17, 704, 62), MW_COLLAPSE(3)};
// Both rows share one rectangle: row 0 is the background and row 1 the open button drawn over it.
constexpr OsdButton kCompact[] = {MW_ROW(0, 719, 12, 796, 89), MW_ROW(1, 719, 12, 796, 89)};

#undef MW_BG
#undef MW_SOURCE
#undef MW_COLLAPSE
#undef MW_ROW

// N is deduced from the array, so the count follows the table when a row is added. The tables have
// static storage, so the returned pointer stays valid.
template <unsigned N>
constexpr MiniWinLayout Of(const OsdButton (&table)[N]) {
    return {table, static_cast<uint8_t>(N)};
}

// The full layout of kinds 1 to 14, by kind.
constexpr MiniWinLayout kSourceLayouts[] = {
    {},           Of(kTuner),   Of(kPlayer),  Of(kPlayer), Of(kPlayer),
    Of(kPlayer),  Of(kHdRadio), Of(kStepper), Of(kPlayer), Of(kBtAudio),
    Of(kStepper), Of(kStepper), Of(kInput),   Of(kInput),  Of(kInput),
};
// Fifteen entries cover 0 to 14; kinds 15 to 17 must be caught by the switch in MiniWinLayoutOf,
// or they would index past the end.
static_assert(sizeof kSourceLayouts / sizeof kSourceLayouts[0] == 15);

}  // namespace

MiniWinLayout MiniWinLayoutOf(uint8_t kind, bool compact, uint8_t param) {
    if (kind == 0 || kind > kMiniWinKindMax) return {};
    if (compact) return Of(kCompact);
    switch (kind) {
        case kMiniWinNavigation:
            return Of(kGuidance);
        case kMiniWinAnnouncement:
            return Of(kAnnouncement);
        case kMiniWinTelephone:
            // This is the one place where param counts: 0 gives five buttons, any other value
            // four.
            return param == 0 ? Of(kIncomingCall) : Of(kCall);
        default:
            return kSourceLayouts[kind];
    }
}

// MiniWinLayers::Top picks the highest number, so a call (5) ranks above guidance (4), an
// announcement (3) and the sources, which share layer 1.
uint8_t MiniWinLayerOf(uint8_t kind) {
    if (kind == 0 || kind > kMiniWinKindMax) return 0;
    if (kind == kMiniWinNavigation) return 4;
    if (kind == kMiniWinAnnouncement) return 3;
    if (kind == kMiniWinTelephone) return 5;
    return 1;
}
