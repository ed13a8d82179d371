// CDDrawControl: closing and erasing the OSD, the board touch region and the small state operations.
#include <array>

#include "app/main_window.h"
#include "app/ui/ui.h"
#include "app/ui/ui_status.h"
#include "osd/manager/draw_control.h"
#include "osd/manager/osd_page_hooks.h"
#include "osd/page/draw_page.h"
#include "platform/board/board.h"
#include "protocol/mcu/protocol.h"

using namespace ui_status;
namespace gdi = platform::gdi;
namespace board = platform::board;

namespace {

constexpr int kMpuFlagVolumeStrip = 1;
constexpr uint8_t kStripVolume = 1;
// The OSD mode once everything below the mini window has been erased and only that window remains.
constexpr uint8_t kModeMiniWinOnly = 14;
constexpr uint16_t kRegionCleared = 0xFF;

// The areas of EraseArea by number.
struct EraseRow {
    uint32_t area;
    gdi::GdiRect rect;
};
// There is no area 2, so EraseArea(2) finds no row and answers FALSE. Area 1 lies inside area 0.
constexpr EraseRow kEraseAreas[] = {
    {0, {0, 85, 800, 480}},
    {1, {0, 440, 800, 480}},
    {3, {0, 0, 800, 83}},
};
constexpr gdi::GdiRect kBelowMiniWin{0, 85, 800, 480};
constexpr gdi::GdiRect kTopBand{0, 0, 800, 83};
constexpr gdi::GdiRect kMiniWinCompact{719, 1, 797, 78};
constexpr gdi::GdiRect kMiniWinFull{232, 11, 797, 70};

// The driver's region record: five u16 words, little-endian.
using RegionRecord = std::array<uint8_t, board::kTouchRegionRecordSize>;
static_assert(sizeof(RegionRecord) == 5 * sizeof(uint16_t));
// Writes the low byte first whatever the host's byte order: 719 is 0x02CF and is stored as CF 02.
RegionRecord MakeRegionRecord(const std::array<uint16_t, 5>& words) {
    RegionRecord record{};
    for (size_t i = 0; i < words.size(); ++i) {
        record[2 * i] = static_cast<uint8_t>(words[i] & 0xFF);
        record[2 * i + 1] = static_cast<uint8_t>(words[i] >> 8);
    }
    return record;
}

bool BoardOpen() {
    return g_hBoardDevice != 0 && g_hBoardDevice != board::kInvalidDevice;
}

// FALSE here means only that the driver was not told; the callers have already changed the global
// flag by then.
BOOL SendRegion(const RegionRecord& record) {
    if (!BoardOpen()) return 0;
    return board::DeviceIoControl(g_hBoardDevice, board::kIoctlSetTouchRegion, record.data(),
                                  static_cast<uint32_t>(record.size()), nullptr, 0, nullptr);
}

void ClearMpuVolumeFlag() {
    if (CProtocol* protocol = RootProtocol()) protocol->SetMpuStatusFlag(kMpuFlagVolumeStrip, false);
}

}  // namespace

// Changes only the drawing surface; the screen follows at the next Present. The old brush is
// selected again before the context is released, so the context does not keep hold of m_hKeyBrush.
void CDDrawControl::xFillColourKey(const gdi::GdiRect& rect) {
    gdi::DeviceContext* dc = xTakeDC(0);
    if (!dc) return;
    const gdi::Brush* old = dc->SelectBrush(m_hKeyBrush.get());
    dc->FillRect(rect);
    dc->SelectBrush(old);
    xReleaseDC();
}

void CDDrawControl::xEnterMode(uint8_t mode) {
    if (m_byOsdMode != mode) ClearSurface(0);
    m_byOsdMode = mode;
}

// Leaves m_dwMiniWinShown and m_byOsdMode alone; ResetOsd still decides by the mini window flag
// after this call.
void CDDrawControl::xResetOsdState() {
    m_dwStripShown = 0;
    m_byStripKind = 0;
    m_byInfoPanelShown = 0;
    m_dwPageShown = 0;
    m_dwPictureShown = 0;
    m_byKeypadShown = 0;
    // The remote-style bars start again on their first page.
    m_byPhotoBarPage = 1;
}

void CDDrawControl::xScanFlagsAfterClose() {
    // A scan counts as running only with both flags set. Then both survive the close; if just one
    // is set, it is cleared here so that no half state stays behind.
    if (!IsDvbtScanning()) {
        m_dwDvbtScanStarted = 0;
        m_dwDvbtScanRunning = 0;
    }
    ClearMpuVolumeFlag();
}

// Closes without regard to the mini window, whose shown flag stays as it is; ResetOsd is the
// variant that can keep the window on screen.
void CDDrawControl::CloseOsd() {
    ShowOverlay(0);
    xResetOsdState();
    if (g_bTouchRegionActive) ClearTouchRegion();
    xScanFlagsAfterClose();
}

void CDDrawControl::ResetOsd() {
    xResetOsdState();
    const OsdPageHookTable& hooks = OsdPageHooks();
    // Without a mini window or without the hook the layer is 0, which leads on to the navigation
    // test and then to the full close.
    const uint32_t layer = m_dwMiniWinShown && hooks.miniWinTopLayer ? hooks.miniWinTopLayer(*this) : 0;
    if (m_dwMiniWinShown && (layer == 3 || layer == 4 || layer == 5)) {
        // xResetOsdState has already cleared m_dwPictureShown, so the region restore inside this
        // call does nothing and the touch region stays as it was.
        ClearBelowMiniWin(1);
        if (hooks.miniWinRefresh) hooks.miniWinRefresh(*this, 1);
    } else if (m_dwMiniWinShown && NaviOnTop()) {
        if (hooks.miniWinRefresh) hooks.miniWinRefresh(*this, 0);
    } else {
        ShowOverlay(0);
        if (g_bTouchRegionActive) ClearTouchRegion();
    }
    xScanFlagsAfterClose();
}

// Without the hook the full rectangle is used. The cast is there because the hook takes a
// non-const manager.
gdi::GdiRect CDDrawControl::MiniWinRect() const {
    const auto compact = OsdPageHooks().miniWinCompact;
    return compact && compact(const_cast<CDDrawControl&>(*this)) ? kMiniWinCompact : kMiniWinFull;
}

// Acts only if picture adjust was open, so other callers keep their touch region. The region goes
// back to the mini window if it is up, otherwise it is switched off.
void CDDrawControl::xRestoreMiniWinRegion() {
    if (!m_dwPictureShown) return;
    if (m_dwMiniWinShown) {
        SetTouchRegion(MiniWinRect());
    } else {
        ClearTouchRegion();
    }
    m_dwPictureShown = 0;
}

BOOL CDDrawControl::EraseArea(uint32_t area) {
    const EraseRow* row = nullptr;
    for (const EraseRow& r : kEraseAreas)
        if (r.area == area) row = &r;
    if (!row) return 0;
    // Must come before the strip fields are cleared below, since it reads them to learn whether
    // the volume strip was showing.
    if (m_dwStripShown && m_byStripKind == kStripVolume) ClearMpuVolumeFlag();
    // The top band does not touch the strip, so its state survives area 3.
    if (area != 3) {
        m_dwStripShown = 0;
        m_byStripKind = 0;
    }
    if (area == 0) {
        if (m_dwMiniWinShown) {
            m_byOsdMode = kModeMiniWinOnly;
            m_dwPageShown = 0;
        }
        xRestoreMiniWinRegion();
    }
    xFillColourKey(row->rect);
    Present(0);
    // Erasing area 0 also wipes what the scan had drawn there, so the hook is asked to show the
    // progress again, after the empty frame has been presented.
    if (area == 0 && xScanShownOnTv()) {
        if (const auto hook = OsdPageHooks().dvbtShowScanProgress) hook(*this);
    }
    return 1;
}

// Erases the same rectangle as EraseArea(0), but leaves the MPU volume flag alone and does not
// redraw the scan progress. With present 0 the caller must present the frame itself.
BOOL CDDrawControl::ClearBelowMiniWin(BOOL present) {
    m_dwStripShown = 0;
    m_byStripKind = 0;
    m_dwPageShown = 0;
    if (m_dwMiniWinShown) m_byOsdMode = kModeMiniWinOnly;
    xRestoreMiniWinRegion();
    xFillColourKey(kBelowMiniWin);
    if (present) Present(0);
    return 1;
}

// Gives up the mini window altogether: its flag and the touch region go with the band, while
// m_byOsdMode is unchanged.
BOOL CDDrawControl::EraseTopArea() {
    m_dwMiniWinShown = 0;
    ClearTouchRegion();
    xFillColourKey(kTopBand);
    Present(0);
    return 1;
}

BOOL CDDrawControl::SetTouchRegion(const gdi::GdiRect& rect) {
    // The flag is set even without the board device: the window procedure then still expects the
    // driver's coordinates.
    g_bTouchRegionActive = 1;
    g_rcTouchRegion = {rect.left, rect.top, rect.right, rect.bottom};
    m_rcTouch = rect;
    // The record holds 16-bit words, so coordinates must lie within 0 to 65535; a negative one
    // would wrap.
    return SendRegion(MakeRegionRecord({board::kTouchRegionTag, static_cast<uint16_t>(rect.left),
                                        static_cast<uint16_t>(rect.top), static_cast<uint16_t>(rect.right),
                                        static_cast<uint16_t>(rect.bottom)}));
}

// Only the flag is reset: g_rcTouchRegion and m_rcTouch keep the last rectangle, so they mean
// something only while g_bTouchRegionActive is set.
BOOL CDDrawControl::ClearTouchRegion() {
    g_bTouchRegionActive = 0;
    return SendRegion(
        MakeRegionRecord({kRegionCleared, kRegionCleared, kRegionCleared, kRegionCleared, kRegionCleared}));
}

void CDDrawControl::SetHoldSeek(BOOL on) {
    // Setter and getter share m_csSeek.
    platform::os::LockGuard guard(m_csSeek);
    m_dwHoldSeek = on ? 1 : 0;
}

BOOL CDDrawControl::IsHoldSeek() {
    platform::os::LockGuard guard(m_csSeek);
    return m_dwHoldSeek != 0;
}

void CDDrawControl::SetDvbtScanning(BOOL on) {
    m_dwDvbtScanStarted = on ? 1 : 0;
    m_dwDvbtScanRunning = on ? 1 : 0;
}

void CDDrawControl::PollMiniWin() {
    if (CDDrawPage* mini = xMiniWin()) mini->Poll();
}

void CDDrawControl::DvdBarKeyInput(uint32_t key) {
    if (const auto hook = OsdPageHooks().dvdKeypadKey) hook(*this, key);
}

void CDDrawControl::RefreshiPodPlayButton() {
    if (const auto hook = OsdPageHooks().iPodButtonRefresh) hook(*this, 0);
}

void CDDrawControl::RefreshiPodRepeatButton() {
    if (const auto hook = OsdPageHooks().iPodButtonRefresh) hook(*this, 1);
}

// The strips draw through their unit's hooks; without it the state still follows.
BOOL CDDrawControl::ShowInfoStrip(uint32_t code, uint32_t sub, uint32_t showMode) {
    m_dwStripShown = 1;
    // Any kind other than kStripVolume keeps EraseArea from clearing the MPU volume flag for this
    // strip.
    m_byStripKind = 2;
    if (const auto hook = OsdPageHooks().showInfoStrip) hook(*this, code, sub, showMode);
    return 1;
}

void CDDrawControl::DrawClock() {
    if (const auto hook = OsdPageHooks().drawClock) hook(*this);
}

void CDDrawControl::ToggleAfIcon() {
    // Flipped before the hook runs, so the hook finds the new state in m_byAfIcon.
    m_byAfIcon = m_byAfIcon ? 0 : 1;
    if (const auto hook = OsdPageHooks().toggleAfIcon) hook(*this);
}

void CDDrawControl::DrawRdsIcons() {
    if (const auto hook = OsdPageHooks().drawRdsIcons) hook(*this);
}

// Answers TRUE when no hook is set, whereas ShowVideoInfoPanel answers FALSE in that case.
BOOL CDDrawControl::RefreshPlayTimePanel(uint8_t kind) {
    if (const auto hook = OsdPageHooks().playTimePanel) return hook(*this, kind);
    return 1;
}

BOOL CDDrawControl::ShowVideoInfoPanel(uint8_t kind) {
    if (const auto hook = OsdPageHooks().videoInfoPanel) return hook(*this, kind);
    return 0;
}
