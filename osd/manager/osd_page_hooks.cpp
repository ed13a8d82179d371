// The table of overlay pages and their hooks. A page's unit adds its row and fills its hooks here;
// the manager itself never changes for a new page.
#include "osd/manager/osd_page_hooks.h"

#include <array>

#include "osd/bars/disc_bar.h"
#include "osd/bars/disc_video_bar.h"
#include "osd/bars/dvbt_bar.h"
#include "osd/bars/dvd_bar.h"
#include "osd/bars/ipod_video_bar.h"
#include "osd/bars/sd_video_bar.h"
#include "osd/bars/usb_video_bar.h"
#include "osd/manager/draw_control.h"
#include "osd/miniwin/mini_win.h"

namespace {

// One row per page unit (kept one per line so that rows added side by side merge cleanly).
// clang-format off
constexpr OsdPageRow kPages[] = {
    {15, kAnyBarKind, [](CDDrawControl&) -> CDDrawPage* { return CSdVideoBar::GetInstance(); }},
    {kDvbtOsdMode, kAnyBarKind, [](CDDrawControl&) -> CDDrawPage* { return CDvbtBar::GetInstance(); }},
    {kiPodBarMode, kiPodBarKind, [](CDDrawControl&) -> CDDrawPage* { return CiPodVideoBar::GetInstance(); }},
    {10, kDvdBarKind, [](CDDrawControl&) -> CDDrawPage* { return CDvdBar::GetInstance(); }},
    {10, kUsbVideoBarKind, [](CDDrawControl&) -> CDDrawPage* { return CUsbVideoBar::GetInstance(); }},
    {10, kDiscBarKind, [](CDDrawControl&) -> CDDrawPage* { return CDiscBar::GetInstance(); }},
    {10, kDiscVideoBarKind, [](CDDrawControl&) -> CDDrawPage* { return CDiscVideoBar::GetInstance(); }},
};
// clang-format on

// The strips and the picture adjust page are the manager's own drawing.
const OsdPageHookTable kHooks = [] {
    // A hook that is not assigned here keeps its null default, so a caller has to test a hook
    // before calling it, as CMiniWin::xOpenVideoBar does.
    OsdPageHookTable hooks;
    hooks.miniWin = [](CDDrawControl&) -> CDDrawPage* { return CMiniWin::GetInstance(); };
    // The mini window queries go through PeekInstance, so asking for its state never creates the
    // window. Without an object the answer is 0, the same value Refresh leaves in m_byKind when no
    // layer remains.
    hooks.miniWinKind = [](CDDrawControl&) -> uint32_t {
        const CMiniWin* mini = CMiniWin::PeekInstance();
        return mini ? mini->Kind() : 0;
    };
    // 0 stands for no open layer, with or without an object.
    hooks.miniWinTopLayer = [](CDDrawControl&) -> uint32_t {
        const CMiniWin* mini = CMiniWin::PeekInstance();
        return mini ? mini->TopLayer() : 0;
    };
    // Nothing to redraw before the window has been created, so the call is dropped instead of
    // creating one.
    hooks.miniWinRefresh = [](CDDrawControl&, BOOL all) {
        if (CMiniWin* mini = CMiniWin::PeekInstance()) mini->Refresh(all);
    };
    hooks.miniWinCompact = [](CDDrawControl&) -> BOOL {
        const CMiniWin* mini = CMiniWin::PeekInstance();
        return mini ? mini->Compact() : 0;
    };
    hooks.pictureTouch = [](CDDrawControl& m, uint32_t point) { m.PictureTouch(point); };
    hooks.picturePenUp = [](CDDrawControl& m, uint32_t point) { m.PicturePenUp(point); };
    hooks.showInfoStrip = [](CDDrawControl& m, uint32_t code, uint32_t sub, uint32_t showMode) {
        return m.PaintInfoStrip(code, sub, showMode);
    };
    hooks.drawClock = [](CDDrawControl& m) { m.PaintClock(); };
    hooks.toggleAfIcon = [](CDDrawControl& m) { m.PaintAfIcon(); };
    hooks.drawRdsIcons = [](CDDrawControl& m) { m.PaintRdsIcons(); };
    hooks.playTimePanel = [](CDDrawControl& m, uint8_t kind) { return m.PaintPlayTimePanel(kind); };
    hooks.videoInfoPanel = [](CDDrawControl& m, uint8_t kind) { return m.PaintVideoInfoPanel(kind); };
    hooks.dvbtShowScanProgress = [](CDDrawControl&) -> BOOL {
        CDvbtBar* bar = CDvbtBar::GetInstance();
        return bar ? bar->ShowScanProgress() : 0;
    };
    hooks.iPodBarShow = [](CDDrawControl&) -> BOOL {
        CiPodVideoBar* bar = CiPodVideoBar::GetInstance();
        return bar ? bar->Show(0, 0, 0) : 0;
    };
    // The second argument is ignored here: whatever its value, the call shows the simple bar.
    hooks.iPodSimpleBar = [](CDDrawControl&, uint32_t) -> BOOL {
        CiPodVideoBar* bar = CiPodVideoBar::GetInstance();
        return bar ? bar->ShowSimple() : 0;
    };
    hooks.iPodButtonRefresh = [](CDDrawControl&, uint32_t index) -> BOOL {
        CiPodVideoBar* bar = CiPodVideoBar::GetInstance();
        if (!bar) return 0;
        // Index 0 picks the play button; every other index refreshes the repeat button.
        if (index == 0) {
            bar->RefreshPlayButton();
        } else {
            bar->RefreshRepeatButton();
        }
        return 1;
    };
    hooks.dvdKeypadKey = [](CDDrawControl&, uint32_t key) -> BOOL {
        CDvdBar* bar = CDvdBar::GetInstance();
        return bar ? bar->KeypadKey(key) : 0;
    };
    // The menu pad comes back once a volume strip over it has gone.
    hooks.dvdSubBar3 = [](CDDrawControl& m) -> BOOL {
        CDvdBar* bar = CDvdBar::GetInstance();
        // Both conditions are needed: the bar object can outlive its time on screen, so the
        // manager's current bar kind has to be the DVD one, and the bar itself has to be on its
        // menu pad. Otherwise the pad would be painted over another bar or another sub-bar. 0
        // tells the caller that nothing was drawn.
        if (!bar || m.m_byVideoBarKind != kDvdBarKind || bar->CurrentSubBar() != CDvdBar::kMenuPad) return 0;
        return bar->ShowMenuPad();
    };
    return hooks;
}();

// Both are plain references to tables owned elsewhere. A set given to InstallOsdPages is not
// copied, so its rows and hooks must stay alive until another set takes their place. No lock
// guards the two variables.
std::span<const OsdPageRow> g_rows = kPages;
const OsdPageHookTable* g_hooks = &kHooks;

}  // namespace

std::span<const OsdPageRow> OsdPageTable() {
    return g_rows;
}

void InstallOsdPages(std::span<const OsdPageRow> rows, const OsdPageHookTable* hooks) {
    // The hooks pointer alone decides both assignments, so rows and hooks always come from the
    // same set. Rows passed with null hooks are ignored and kPages returns.
    g_rows = hooks ? rows : std::span<const OsdPageRow>(kPages);
    g_hooks = hooks ? hooks : &kHooks;
}

// The first matching row wins, so a kAnyBarKind row hides later rows of the same mode. For
// example, mode 10 with kUsbVideoBarKind passes over the DVD row and returns the USB page, while
// mode 15 returns the SD page whatever the bar kind. The page is fetched only for the row that
// matched.
CDDrawPage* FindOsdPage(CDDrawControl& manager, uint8_t osdMode, uint8_t videoBarKind) {
    for (const OsdPageRow& row : OsdPageTable()) {
        if (!row.page || row.osdMode != osdMode) continue;
        // kAnyBarKind is 0x100, one past the largest uint8_t, so no real bar kind can be mistaken
        // for it.
        if (row.videoBarKind != kAnyBarKind && row.videoBarKind != videoBarKind) continue;
        return row.page(manager);
    }
    return nullptr;
}

const OsdPageHookTable& OsdPageHooks() {
    // The reference is to the table installed at this moment. One kept across InstallOsdPages
    // still names the earlier table, so fetch it afresh for each use.
    return *g_hooks;
}
