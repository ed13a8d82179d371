// CMiniWin: the rows of each layout, drawn from one table per kind.
#include "osd/manager/draw_control.h"
#include "osd/miniwin/mini_win.h"

namespace gdi = platform::gdi;

namespace {

// How a row's bitmap is chosen.
enum class Rule : uint8_t {
    kStated,         // id + state
    kPlayToggle,     // (playing ? alt : id) + state
    kPlayMark,       // playing ? id : alt, no state
    kWhenPreset,     // id when the preset is not 0
    kUnless11,       // id unless the preset is 11
    kWhenHd,         // id while digital audio plays
    kPandoraToggle,  // alt (pause) for status 1, id (play) for status 2, + state
    kPandoraMark,    // id for status 1, alt for status 2
};

// One drawable row: kind and row form the lookup key, rule says how id, alt and the button state
// become a bitmap number, and x and y are where it is drawn. alt is 0 in rows whose rule does not
// read it.
struct RowDraw {
    uint8_t kind;
    uint8_t row;
    Rule rule;
    uint32_t id;
    uint32_t alt;
    int16_t x;
    int16_t y;
};

constexpr uint32_t kPrevious = 851;
constexpr uint32_t kNext = 854;
constexpr uint32_t kPlay = 857;
constexpr uint32_t kPause = 860;
constexpr uint32_t kPresetMark = 933;

// Row numbers here must match the positions in the layout tables. The coordinates are held
// separately from those tables, so moving a button means changing both. Kinds 12 to 14 and 17 have
// no entries because DrawButton returns for them before it searches.
constexpr RowDraw kRows[] = {
    {1, 2, Rule::kStated, kPrevious, 0, 349, 13},
    {1, 3, Rule::kWhenPreset, kPresetMark, 0, 506, 20},
    {1, 4, Rule::kStated, kNext, 0, 636, 13},
    {2, 2, Rule::kPlayToggle, kPlay, kPause, 349, 13},
    {2, 3, Rule::kStated, kPrevious, 0, 436, 13},
    {2, 4, Rule::kPlayMark, 863, 864, 518, 21},
    {2, 5, Rule::kStated, kNext, 0, 636, 13},
    {3, 2, Rule::kPlayToggle, kPlay, kPause, 349, 13},
    {3, 3, Rule::kStated, kPrevious, 0, 436, 13},
    {3, 4, Rule::kPlayMark, 942, 943, 518, 21},
    {3, 5, Rule::kStated, kNext, 0, 636, 13},
    {4, 2, Rule::kPlayToggle, kPlay, kPause, 349, 13},
    {4, 3, Rule::kStated, kPrevious, 0, 436, 13},
    {4, 4, Rule::kPlayMark, 947, 948, 518, 21},
    {4, 5, Rule::kStated, kNext, 0, 636, 13},
    {5, 2, Rule::kPlayToggle, kPlay, kPause, 349, 13},
    {5, 3, Rule::kStated, kPrevious, 0, 436, 13},
    {5, 4, Rule::kPlayMark, 937, 938, 518, 21},
    {5, 5, Rule::kStated, kNext, 0, 636, 13},
    {6, 2, Rule::kStated, kPrevious, 0, 349, 13},
    {6, 3, Rule::kWhenHd, 949, 0, 423, 17},
    {6, 4, Rule::kUnless11, kPresetMark, 0, 506, 20},
    {6, 5, Rule::kStated, kNext, 0, 636, 13},
    {7, 2, Rule::kStated, kPrevious, 0, 349, 13},
    {7, 3, Rule::kWhenPreset, 950, 0, 506, 20},
    {7, 4, Rule::kStated, kNext, 0, 636, 13},
    {8, 2, Rule::kPandoraToggle, kPlay, kPause, 349, 13},
    {8, 3, Rule::kStated, 967, 0, 436, 13},
    {8, 4, Rule::kPandoraMark, 971, 972, 518, 21},
    {8, 5, Rule::kStated, 963, 0, 636, 13},
    {9, 2, Rule::kPlayToggle, kPlay, kPause, 349, 13},
    {9, 3, Rule::kStated, kPrevious, 0, 436, 13},
    {9, 4, Rule::kStated, 951, 0, 533, 13},
    {9, 5, Rule::kStated, kNext, 0, 636, 13},
    {10, 2, Rule::kStated, kPrevious, 0, 349, 13},
    {10, 4, Rule::kStated, kNext, 0, 636, 13},
    {11, 2, Rule::kStated, kPrevious, 0, 349, 13},
    {11, 3, Rule::kWhenPreset, 978, 0, 516, 20},
    {11, 4, Rule::kStated, kNext, 0, 636, 13},
    {16, 2, Rule::kStated, 930, 0, 604, 17},
};

// The source icon (normal id; stated unless noted) and name of each kind.
struct KindDraw {
    uint32_t icon;
    // When true the button state is added to icon, so the states sit at consecutive bitmap
    // numbers; when false the icon looks the same in every state.
    bool stated;
    uint32_t name;
};
constexpr KindDraw kKinds[] = {
    {0, false, 0},     {927, true, 3102},  {848, true, 3103},  {939, true, 3093},  {944, true, 3127},
    {934, true, 3089}, {927, true, 3091},  {954, true, 3088},  {960, true, 3096},  {957, true, 3128},
    {988, true, 3090}, {973, true, 3100},  {979, false, 3083}, {982, false, 3084}, {985, false, 3087},
    {819, true, 3095}, {927, false, 3102}, {918, true, 3101},
};
// DrawButton lets kinds up to kMiniWinKindMax (17) through and indexes without a further check, so
// the table needs 18 entries, with entry 0 a filler.
static_assert(sizeof kKinds / sizeof kKinds[0] == 18);

// The play-state value that means "playing", by kind (0: the kind has no play state).
constexpr uint8_t kPlayingValue[] = {0, 0, 2, 1, 2, 2, 0, 0, 0, 2};

constexpr uint32_t kBackground = 815;
constexpr uint32_t kCloseBackground = 822;
constexpr uint32_t kCollapse = 816;
constexpr uint32_t kOpen = 1425;
constexpr uint32_t kAuxName = 3129;
constexpr uint16_t kSpanish = 0x6573;
constexpr uint16_t kFrench = 0x6672;
constexpr uint16_t kJapanese = 0x6A61;

}  // namespace

// Draws one button of the current layout and returns the bitmap call's result, 0 when a guard
// fails, or 1 when the row has nothing to show at the moment. The order of the tests matters:
// special forms and shared rows are settled first, and the row table is searched last.
BOOL CMiniWin::DrawButton(uint32_t index, uint32_t state) {
    CDDrawControl* owner = Owner();
    if (!owner || !m_pButtons || index >= m_byButtonCount || m_byKind == 0 || m_byKind > kMiniWinKindMax)
        return 0;
    // Notes the bitmap number and position before drawing, so the record holds the last attempt
    // even when the draw fails.
    auto bitmap = [&](uint32_t id, int32_t x, int32_t y) {
        m_dwLastBitmap = id;
        m_wLastX = static_cast<uint16_t>(x);
        m_wLastY = static_cast<uint16_t>(y);
        return owner->DrawBitmapById(id, x, y, -1, -1, 0);
    };
    // Tested before the collapse row: the compact layout has two buttons, so index 1 is also the
    // last one and would otherwise be drawn as collapse.
    if (m_bCompact) return index == 0 ? bitmap(kCloseBackground, 719, 12) : bitmap(kOpen + state, 719, 12);
    const uint8_t kind = m_byKind;
    const KindDraw& look = kKinds[kind];
    const uint16_t language = owner->OsdLanguage();
    // The last button is collapse whatever the kind; in a six-button layout that is index 5. This
    // must come before the input branch, which takes any index but 0 for the icon.
    if (index + 1u == m_byButtonCount) return bitmap(kCollapse + state, 719, 12);
    if (kind >= 12 && kind <= 14) {
        if (index == 0) return bitmap(kCloseBackground, 719, 12);
        const BOOL ok = bitmap(look.icon, 611, 12);
        uint32_t name = look.name;
        const uint8_t model = Source().Model();
        if ((kind == 12 && model == 0) || (kind == 13 && model == 2)) name = kAuxName;
        owner->DrawTextById(name, 614, 24, 721, 59, 2, 0, 0, nullptr, 0);
        return ok;
    }
    if (index == 0) return bitmap(kBackground, 329, 11);
    if (index == 1) {
        uint32_t icon = look.icon + (look.stated ? state : 0);
        uint32_t name = look.name;
        // Borrows the look of kind 7 from a parameter of 2 up. The button state is left out, so
        // the icon is 954 in any state.
        if (kind == kMiniWinAnnouncement && m_byParam >= 2) {
            icon = kKinds[7].icon;
            name = kKinds[7].name;
        }
        const BOOL ok = bitmap(icon, 232, 11);
        uint32_t font = 2;
        gdi::GdiRect rect{235, 23, 342, 58};
        if (kind == 1 && (language == kSpanish || language == kFrench)) font = 1;
        if (kind == kMiniWinNavigation && language == kJapanese) {
            font = 5;
            rect = {235, 29, 342, 58};
        }
        owner->DrawTextById(name, rect.left, rect.top, rect.right, rect.bottom, font, 0, 0, nullptr, 0);
        return ok;
    }
    if (kind == kMiniWinTelephone) {
        // Parameter 0 goes with the five-button layout, which has buttons at 2 and 3; otherwise
        // the single button sits at 2. Index 2 therefore gives 921 or 924 plus state.
        const bool incoming = m_byParam == 0;
        if (incoming && index == 2) return bitmap(921 + state, 357, 17);
        return bitmap(924 + state, 604, 17);
    }
    const MiniWinSourceState s = Source().State(kind);
    // The size test keeps kinds 10 and up from reading past the ten-entry table; they count as not
    // playing. A play state of 1 means playing for kind 3 but not for kind 2, which needs 2.
    const bool playing =
        kind < sizeof kPlayingValue && kPlayingValue[kind] != 0 && s.playState == kPlayingValue[kind];
    for (const RowDraw& r : kRows) {
        if (r.kind != kind || r.row != index) continue;
        switch (r.rule) {
            case Rule::kStated:
                return bitmap(r.id + state, r.x, r.y);
            case Rule::kPlayToggle:
                return bitmap((playing ? r.alt : r.id) + state, r.x, r.y);
            case Rule::kPlayMark:
                return bitmap(playing ? r.id : r.alt, r.x, r.y);
            case Rule::kWhenPreset:
                return s.preset != 0 ? bitmap(r.id, r.x, r.y) : 1;
            case Rule::kUnless11:
                return s.preset != 11 ? bitmap(r.id, r.x, r.y) : 1;
            case Rule::kWhenHd:
                return s.hdStatus != 0 ? bitmap(r.id, r.x, r.y) : 1;
            case Rule::kPandoraToggle:
                if (s.playState == 1) return bitmap(r.alt + state, r.x, r.y);
                if (s.playState == 2) return bitmap(r.id + state, r.x, r.y);
                return 1;
            case Rule::kPandoraMark:
                if (s.playState == 1) return bitmap(r.id, r.x, r.y);
                if (s.playState == 2) return bitmap(r.alt, r.x, r.y);
                return 1;
        }
    }
    // Reached by a row with no entry, such as row 3 of kind 10, which its layout has but the table
    // does not.
    return 1;
}
