// CDDrawControl: the short-cut arc menu over the bottom half of the screen: the home button and the
// first five programs of the home screen's short-cut list, each with its label.
#include "app/home/home_layout.h"
#include "views/navi/navi_view.h"
#include "app/home/home_view.h"
#include "app/main_window.h"
#include "app/ui/ui.h"
#include "app/ui/ui_status.h"
#include "osd/manager/draw_control.h"
#include "osd/manager/osd_page_hooks.h"
#include "protocol/mcu/protocol.h"
#include "protocol/system_data.h"

using namespace ui_status;
namespace gdi = platform::gdi;

namespace {

constexpr uint8_t kModeShortcut = 16;
constexpr uint8_t kNone = 255;
constexpr uint8_t kBeepNormal = 0;
constexpr uint8_t kBeepError = 1;
constexpr uint8_t kAutoHideTicks = 100;
constexpr uint8_t kProgramNavi = 18;
constexpr uint32_t kFontLabel = 1;
constexpr uint32_t kColourWhite = 0;
constexpr uint32_t kColourGrey = 4;  // 102, 102, 102
constexpr uint32_t kAlignCentre = 0;
constexpr gdi::GdiRect kArcRegion{0, 240, 800, 480};

// Row 0 the background, row 1 the home button, rows 2-6 the five slots. The id is the bitmap of rows 0
// and 1; the slots draw their program's bitmap.
constexpr uint8_t kArcRows = 7;
constexpr uint8_t kFirstSlotRow = 2;
constexpr OsdButton kShortcutArc[kArcRows] = {
    {992, 0, 240, 800, 480, 1}, {1008, 248, 394, 553, 477, 1}, {0, 20, 348, 168, 438, 1},
    {0, 173, 303, 321, 393, 1}, {0, 326, 274, 474, 364, 1},    {0, 479, 303, 627, 393, 1},
    {0, 632, 348, 780, 438, 1},
};
// Indexed by row minus kFirstSlotRow: row 4 uses entry 2. Each label lies inside its slot's
// bitmap, near the lower edge.
constexpr gdi::GdiRect kSlotLabels[kArcRows - kFirstSlotRow] = {
    {21, 414, 166, 436},  {174, 369, 319, 391}, {327, 340, 472, 362},
    {480, 369, 625, 391}, {633, 414, 778, 436},
};

// What picks a row's other bitmap or label.
enum class Alt : uint8_t { None, SaleArea4, HdFitted, ModuleNot0, ModuleNot2, AspChip2 };
// Covers the programs first to last, both included. Bitmap and label each have their own
// condition, so one may switch to its alternative while the other stays. The bitmap is the normal
// look and the next id the pressed one.
struct ShortcutRow {
    uint8_t first;
    uint8_t last;
    uint32_t bitmap;
    uint32_t altBitmap;
    Alt bitmapWhen;
    uint32_t label;
    uint32_t altLabel;
    Alt labelWhen;
};
constexpr ShortcutRow kShortcutRows[] = {
    {1, 1, 996, 0, Alt::None, 3089, 0, Alt::None},
    {2, 2, 1362, 0, Alt::None, 3097, 0, Alt::None},
    {3, 4, 1359, 0, Alt::None, 3103, 0, Alt::None},
    {5, 6, 993, 3217, Alt::SaleArea4, 3102, 3091, Alt::HdFitted},
    {7, 7, 1365, 0, Alt::None, 3100, 0, Alt::None},
    {8, 10, 1386, 0, Alt::None, 3090, 0, Alt::None},
    {11, 11, 1401, 0, Alt::None, 3129, 0, Alt::None},
    {12, 12, 1404, 0, Alt::None, 3129, 3083, Alt::ModuleNot0},
    {13, 13, 1407, 0, Alt::None, 3129, 3084, Alt::ModuleNot2},
    {15, 15, 1002, 0, Alt::None, 3101, 0, Alt::None},
    {16, 16, 1377, 0, Alt::None, 3093, 0, Alt::None},
    {17, 17, 1395, 0, Alt::None, 3087, 0, Alt::None},
    {18, 18, 999, 0, Alt::None, 3095, 0, Alt::None},
    {20, 20, 1389, 0, Alt::None, 3088, 0, Alt::None},
    {22, 22, 1374, 0, Alt::None, 3096, 0, Alt::None},
    {24, 24, 1398, 0, Alt::None, 3086, 0, Alt::None},
    {71, 71, 1005, 0, Alt::None, 3098, 0, Alt::None},
    {72, 72, 1392, 0, Alt::None, 3085, 3158, Alt::AspChip2},
    {85, 85, 1383, 0, Alt::None, 3092, 0, Alt::None},
    {86, 86, 1368, 0, Alt::None, 3104, 0, Alt::None},
    {87, 87, 1380, 0, Alt::None, 3094, 0, Alt::None},
    {93, 93, 1371, 0, Alt::None, 3099, 0, Alt::None},
    {94, 94, 1410, 0, Alt::None, 3081, 0, Alt::None},
};
constexpr uint32_t kDevHdFitted = 1u << 4;

// Tells whether the alternative applies. When the system data or the protocol is missing, the
// conditions that depend on it are false and the row's normal bitmap or label is used.
bool AltHolds(Alt alt) {
    const CSystemData* root = GetSystemDataPointer();
    switch (alt) {
        case Alt::None:
            return false;
        case Alt::SaleArea4:
            return root && root->m_byArea == 4;
        case Alt::HdFitted:
            return (DeviceStatus() & kDevHdFitted) != 0;
        case Alt::ModuleNot0:
            return root && root->m_byModule != 0;
        case Alt::ModuleNot2:
            return root && root->m_byModule != 2;
        case Alt::AspChip2: {
            CProtocol* protocol = RootProtocol();
            if (!protocol) return false;
            platform::os::LockGuard guard(protocol->m_csLock);
            return protocol->m_SysSettings.Audio.byAspChipType == 2;
        }
    }
    return false;
}

// The row must be a slot row, 2 to 6, which gives list entries 0 to 4. The list is read at each
// call, so drawing and action both follow its present content.
uint8_t SlotProgram(uint8_t row) {
    return HomeView::Layout().List(kHomeShortCutList)[row - kFirstSlotRow];
}

void Beep(uint8_t kind) {
    if (g_pUI) g_pUI->TxBeep(kind);
}

}  // namespace

// The ranges do not overlap, so the first match is the only one. Program 5 in sale area 4 gives
// bitmap 3217 instead of 993, while its label depends on the HD bit alone. A program without a
// row, such as 14, gives zeros, which xDrawShortcutRow takes as nothing to draw.
CDDrawControl::ShortcutResource CDDrawControl::GetShortcutResource(uint8_t programId) {
    for (const ShortcutRow& row : kShortcutRows) {
        if (programId < row.first || programId > row.last) continue;
        return {AltHolds(row.bitmapWhen) ? row.altBitmap : row.bitmap,
                AltHolds(row.labelWhen) ? row.altLabel : row.label};
    }
    return {0, 0};
}

// Rows 0 and 1 have fixed bitmaps, and row 0 ignores the state. Slots look up their program each
// time they are drawn.
void CDDrawControl::xDrawShortcutRow(uint8_t row, uint32_t state) {
    const OsdButton& b = kShortcutArc[row];
    if (row < kFirstSlotRow) {
        DrawBitmapById(static_cast<uint32_t>(b.id) + (row == 0 ? 0 : state), b.left, b.top, -1, -1, 0);
        return;
    }
    const uint8_t program = SlotProgram(row);
    const ShortcutResource res = GetShortcutResource(program);
    if (res.bitmap) DrawBitmapById(res.bitmap + state, b.left, b.top, -1, -1, 0);
    // The label must follow the bitmap, which covers the label's area. It is therefore drawn again
    // with every change between normal and pressed. A grey label marks a program that is not
    // available at the moment.
    if (res.label) {
        const gdi::GdiRect& r = kSlotLabels[row - kFirstSlotRow];
        const uint32_t colour = HomeView::IsProgramAvailable(program, 0) ? kColourWhite : kColourGrey;
        DrawTextById(res.label, r.left, r.top, r.right, r.bottom, kFontLabel, colour, 0, nullptr,
                     kAlignCentre);
    }
}

// Unlike the screens that clear on a mode change, this one clears the drawing surface at each
// call. It also resets the flags of the picture and the keypad, since the menu takes their place.
BOOL CDDrawControl::ShowShortcutMenu() {
    if (!m_pOsdOverlay) return 0;
    platform::os::LockGuard guard(m_csPage);
    ClearSurface(0);
    // The region is the arc's own rectangle, the lower half of the screen, and is set just while
    // navigation is on top. CloseShortcutMenu clears it under the same test.
    if (NaviOnTop()) SetTouchRegion(kArcRegion);
    xRestoreVideoRegisters(true, m_byVideoBarKind == 5);
    m_byOsdMode = kModeShortcut;
    m_dwPageShown = 1;
    m_dwPictureShown = 0;
    m_byKeypadShown = 0;
    // Must come before the rows are drawn: the labels need the language module, and their font
    // depends on m_wOsdLanguage. Without force, a module already loaded is kept.
    SetOsdLanguage(kOsdLanguageCurrent, 0);
    m_pShortcutArc = kShortcutArc;
    m_byShortcutCount = kArcRows;
    m_byAutoHideCountdown = kAutoHideTicks;
    m_byShortcutPressed = kNone;
    for (uint8_t row = 0; row < kArcRows; ++row) xDrawShortcutRow(row, 0);
    Present(0);
    return ShowOverlay(1);
}

// Once the OSD is closed, the page hooks bring back the mini window and the TV scan progress if
// they are in use. A hook that is not set is passed over.
void CDDrawControl::CloseShortcutMenu() {
    if (NaviOnTop()) ClearTouchRegion();
    CloseOsd();
    if (m_dwMiniWinShown) {
        if (const auto refresh = OsdPageHooks().miniWinRefresh) refresh(*this, 0);
    }
    if (xScanShownOnTv()) {
        if (const auto hook = OsdPageHooks().dvbtShowScanProgress) hook(*this);
    }
}

void CDDrawControl::xShortcutTrack(uint32_t point) {
    const uint8_t row = FindOsdButton(m_pShortcutArc, m_byShortcutCount, 1, point);
    if (row == kNone) return;
    // The row pressed before stays drawn as it is.
    m_byShortcutPressed = row;
    xDrawShortcutRow(row, 1);
    Present(0);
}

// A lift that hits no row closes the menu. Otherwise the row last marked by xShortcutTrack acts,
// and with none marked there is just the beep.
void CDDrawControl::xShortcutPenUp(uint32_t point) {
    if (FindOsdButton(m_pShortcutArc, m_byShortcutCount, 0, point) == kNone) {
        CloseShortcutMenu();
        return;
    }
    Beep(kBeepNormal);
    const uint8_t pressed = m_byShortcutPressed;
    if (pressed != kNone) xDrawShortcutRow(pressed, 0);
    Present(0);
    // Cleared before the action, which may close the menu or enter another program, so no pressed
    // row outlasts this lift.
    m_byShortcutPressed = kNone;
    if (pressed != kNone) xShortcutAction(pressed);
}

// Row 1 goes home. For a slot the result depends on what is in front: choosing navigation while it
// is in front just closes the menu, and choosing another program then enters it with no further
// checks. When navigation is not in front, the current view and the source block are checked
// first.
void CDDrawControl::xShortcutAction(uint8_t row) {
    if (row == 1) {
        xEnterProgram(kProgramHome);
        return;
    }
    if (row < kFirstSlotRow || row >= kArcRows || !g_pUI || !g_pUI->m_pHomeView) return;
    const uint8_t program = SlotProgram(row);
    const bool naviInFront = NaviOnTop();
    if (program == kProgramNavi && naviInFront) {
        CloseShortcutMenu();
        return;
    }
    if (program == kProgramNavi || !naviInFront) {
        // The chosen program is already the current view, so closing the menu is enough. Only in
        // manual camera mode does it go on and enter the program again.
        if (program == g_pUI->ViewID) {
            CloseShortcutMenu();
            CProtocol* protocol = RootProtocol();
            if (!protocol || !protocol->IsManualCameraMode()) return;
        } else if (g_pUI->IsSourceSwitchBlocked(0, program)) {
            Beep(kBeepError);
            return;
        }
    }
    xEnterProgram(program);
}

// Does nothing for a program that has no entry source, or when the navigation view or its object
// is missing.
void CDDrawControl::xEnterProgram(uint8_t programId) {
    if (!HomeView::ShortCutEntrySource(programId) || !g_pUI || !g_pUI->m_pNaviView) return;
    NaviView* navi = g_pUI->NaviObject();
    if (!navi) return;
    // Read once, before the calls below can change what is in front; SetShowRequest needs the
    // state from before the switch.
    const BOOL front = UI::IsNaviForground();
    // ShowNaviView is the fallback for when the navigation program was in front and the key notice
    // to it did not succeed.
    if (front && !g_pUI->NotifyNaviKey()) g_pUI->ShowNaviView(0, 0);
    navi->SetShowRequest(front);
}
