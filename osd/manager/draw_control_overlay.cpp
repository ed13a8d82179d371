// CDDrawControl: showing and hiding the OSD overlay, clearing, presenting, device contexts.
#include "osd/manager/draw_control.h"
#include "platform/os/clock.h"
#include "protocol/mcu/protocol.h"
#include "protocol/system_data.h"

namespace dd = platform::ddraw;
namespace gdi = platform::gdi;

namespace {

constexpr uint32_t kDriverWaitMs = 2;
constexpr uint8_t kStripVolume = 1;
constexpr int kMpuFlagVolumeStrip = 1;
const dd::Rect kOsdRect{0, 0, kOsdWidth, kOsdHeight};

}  // namespace

// The hold counter starts again at 1, not 0. Both hiding the overlay and clearing a surface come
// through here, so a pen hold begun on the old picture does not carry over to the next one.
void CDDrawControl::xResetHold() {
    m_wHoldCounter = 1;
    m_byPenHeld = 0;
    m_byHoldPhase = 0;
}

// Source and destination are the same full OSD rectangle, so nothing is scaled. Hiding an overlay
// that is not shown returns 0 without a driver call.
BOOL CDDrawControl::ShowOverlay(BOOL show) {
    if (!m_pDD || !m_pPrimary || !m_pOsdOverlay) return 0;
    if (show) {
        dd::OverlayFx fx;
        fx.alphaBitDepth = 1;
        fx.alphaConstant = 0;
        fx.destKey = 0;
        // Low and high bounds are equal, so exactly one colour is keyed: overlay pixels of
        // kColorKey let the primary surface show through.
        fx.srcKey = {kColorKey, kColorKey};
        const bool ok = dd::Succeeded(m_pOsdOverlay->UpdateOverlay(
            &kOsdRect, m_pPrimary.get(), &kOsdRect, dd::kOverlayShow | dd::kOverlayKeySrcOverride, &fx));
        // Shown only when the display took it: a failed show leaves the flag as it was.
        if (ok) m_byOsdShown = 1;
        return ok ? 1 : 0;
    }
    if (!m_byOsdShown) return 0;
    const bool ok = dd::Succeeded(
        m_pOsdOverlay->UpdateOverlay(nullptr, m_pPrimary.get(), nullptr, dd::kOverlayHide, nullptr));
    // Unlike a failed show, a failed hide still clears the flag and the touch state; just the
    // return value tells of the failure.
    m_byOsdShown = 0;
    m_byTouchActive = 0;
    xResetHold();
    return ok ? 1 : 0;
}

// One device context is held at a time, in m_hDC with its surface in m_pDCSurface. Any context
// still held is given back first. On failure both members stay null, so a caller may simply
// return.
gdi::DeviceContext* CDDrawControl::xTakeDC(BOOL toBack) {
    xReleaseDC();
    dd::DDrawSurface* surface = toBack ? m_pBackBuffer.get() : m_pDrawSurface.get();
    if (!surface) return nullptr;
    gdi::DeviceContext* dc = nullptr;
    if (!dd::Succeeded(surface->GetDC(&dc))) return nullptr;
    m_hDC = dc;
    m_pDCSurface = surface;
    return dc;
}

// Harmless when nothing is held: the members are null and the surface is not touched.
void CDDrawControl::xReleaseDC() {
    if (m_hDC && m_pDCSurface) m_pDCSurface->ReleaseDC(m_hDC);
    m_hDC = nullptr;
    m_pDCSurface = nullptr;
}

BOOL CDDrawControl::ClearSurface(BOOL toBack) {
    gdi::DeviceContext* dc = xTakeDC(toBack);
    if (!dc) return 0;
    const gdi::Brush* old = dc->SelectBrush(m_hKeyBrush.get());
    dc->FillRect({0, 0, kOsdWidth, kOsdHeight});
    dc->SelectBrush(old);
    xReleaseDC();
    // Worked out before m_dwStripShown is zeroed below, as the MPU flag must be dropped just when
    // the strip being wiped was the volume strip.
    const bool volumeStrip = m_dwStripShown && m_byStripKind == kStripVolume;
    m_dwStripShown = 0;
    xResetHold();
    if (volumeStrip) {
        if (CProtocol* protocol = RootProtocol()) protocol->SetMpuStatusFlag(kMpuFlagVolumeStrip, false);
    }
    return 1;
}

// Runs op up to kRestoreTries times, restoring the overlay after each lost surface. Any other
// result, an error code included, ends the loop with true, so true means "not lost" rather than
// "drawn".
bool CDDrawControl::xRetryLost(const char* what, bool waitBetween, const std::function<dd::HResult()>& op) {
    for (unsigned attempt = 0; attempt < kRestoreTries; ++attempt) {
        if (op() != dd::kDdErrSurfaceLost) return true;
        m_pOsdOverlay->Restore();
        if (waitBetween) platform::os::Sleep(kDriverWaitMs);
    }
    CSystemData::WriteLog("<CDDrawControl::Present()> %s: surface still lost after %u restores\r\n", what,
                          kRestoreTries);
    return false;
}

// Drawing goes to m_pDrawSurface, is copied whole to the back buffer and then flipped onto the
// overlay. With flipOnly equal to 1 the copy is left out and the back buffer is flipped as it
// stands, for callers that drew there directly.
BOOL CDDrawControl::Present(BOOL flipOnly) {
    if (!m_pDrawSurface || !m_pOsdOverlay) return 0;
    platform::os::LockGuard guard(m_csPresent);
    const dd::BltFx fx{dd::kRopSrcCopy};
    if (flipOnly != 1) {
        platform::os::Sleep(kDriverWaitMs);
        const bool copied = xRetryLost("Blt", true, [&] {
            return m_pBackBuffer->Blt(nullptr, m_pDrawSurface.get(), nullptr,
                                      dd::kBltRop | dd::kBltWaitNotBusy, &fx);
        });
        // Without a finished copy there is no flip, so the overlay keeps its last picture.
        if (!copied) return 0;
    }
    const bool flipped =
        xRetryLost("Flip", false, [&] { return m_pOsdOverlay->Flip(nullptr, dd::kFlipWait); });
    return flipped ? 1 : 0;
}
