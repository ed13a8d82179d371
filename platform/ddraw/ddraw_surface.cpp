/*
 * Implements the surfaces of the overlay layer: copying between them, flipping a chain, showing
 * overlays and lending a device context. Each surface adds itself to the display driver when built
 * and removes itself when destroyed, which is how the compositor finds it. Surfaces joined by
 * Attach share one loss counter, which Blt, Flip and GetDC check before they touch pixels. Copies,
 * flips and overlay changes run under the driver's mutex.
 */
#include "platform/ddraw/ddraw_surface.h"

#include <algorithm>
#include <cstring>

#include "platform/ddraw/display_driver.h"
#include "platform/ddraw/surface.h"
#include "platform/gdi/device_context.h"

namespace platform::ddraw {
namespace {

// A count that Restore never lowers, so the chain stays lost until Lose sets another value.
constexpr uint32_t kLostForever = UINT32_MAX;

Rect Whole(int width, int height) {
    return Rect{0, 0, width, height};
}

// Empty and inverted rectangles fail too, so callers can divide by the width and height of one
// that passed.
bool Inside(const Rect& r, int width, int height) {
    return r.left >= 0 && r.top >= 0 && r.right <= width && r.bottom <= height && r.left < r.right &&
           r.top < r.bottom;
}

}  // namespace

// Sizes below 1 become 1. The pitch is computed from m_width, so that member must stay declared
// before m_pitch. The primary takes its size from the screen instead and allocates no pixels of
// its own.
DDrawSurface::DDrawSurface(const SurfaceDesc& desc, bool primary)
    : m_width(std::max(desc.width, 1)),
      m_height(std::max(desc.height, 1)),
      m_format(desc.format),
      m_caps(desc.caps),
      m_pitch(static_cast<size_t>(m_width) * BytesPerPixel(desc.format)) {
    if (primary) {
        m_primary = &PrimarySurface();
        m_width = m_primary->Width();
        m_height = m_primary->Height();
        m_format = PixelFormat::Xrgb8888;
        m_pitch = static_cast<size_t>(m_width) * 4;
    } else {
        m_pixels.assign(m_pitch * static_cast<size_t>(m_height), 0);
    }
    DisplayDriver::Instance().Add(this);
}

DDrawSurface::~DDrawSurface() {
    DisplayDriver::Instance().Remove(this);
}

size_t DDrawSurface::Bytes() const {
    return m_pitch * static_cast<size_t>(m_height);
}

// The back buffer drops its own loss state for the front's, so Lose or Restore on either one
// affects the whole chain.
void DDrawSurface::Attach(std::shared_ptr<DDrawSurface> back) {
    back->m_chain = m_chain;
    m_attached.push_back(std::move(back));
}

void DDrawSurface::EnumAttachedSurfaces(
    const std::function<bool(const std::shared_ptr<DDrawSurface>&)>& f) const {
    for (const auto& s : m_attached)
        if (!f(s)) break;
}

PixelView DDrawSurface::View() {
    if (m_primary) return {};
    return PixelView{m_pixels.data(), m_width, m_height, m_pitch, m_format};
}

HResult DDrawSurface::IsLost() const {
    return ChainState().lost > 0 ? kDdErrSurfaceLost : kDdOk;
}

// Answers OK even while the chain is still lost, so only IsLost tells whether it is back: after
// Lose(2) the first Restore leaves it lost and the second recovers it.
HResult DDrawSurface::Restore() {
    Chain& chain = ChainState();
    if (chain.lost > 0 && chain.lost != kLostForever) --chain.lost;
    return kDdOk;
}

void DDrawSurface::Lose(uint32_t times) {
    ChainState().lost = times;
}

// Both surfaces need pixels of their own, so the primary can be neither source nor target. A null
// rectangle means the whole surface, and one that reaches outside is refused, not clipped.
HResult DDrawSurface::Blt(const Rect* dst, DDrawSurface* src, const Rect* srcRect, uint32_t flags,
                          const BltFx* fx) {
    if (!src || m_primary || src->m_primary) return kDdErrInvalidParams;
    if ((flags & kBltRop) && (!fx || fx->rop != kRopSrcCopy)) return kDdErrInvalidParams;
    if (IsLost() != kDdOk || src->IsLost() != kDdOk) return kDdErrSurfaceLost;
    const Rect d = dst ? *dst : Whole(m_width, m_height);
    const Rect s = srcRect ? *srcRect : Whole(src->m_width, src->m_height);
    if (!Inside(d, m_width, m_height) || !Inside(s, src->m_width, src->m_height)) return kDdErrInvalidParams;
    std::lock_guard lock(DisplayDriver::Instance().Mutex());
    const PixelView to = View();
    const PixelView from = src->View();
    // Equal format and size allow whole rows to be copied. It goes row by row because the pitches
    // of the two surfaces may differ.
    if (m_format == src->m_format && d.Width() == s.Width() && d.Height() == s.Height()) {
        const size_t bpp = BytesPerPixel(m_format);
        for (int y = 0; y < d.Height(); ++y)
            std::memcpy(to.bits + static_cast<size_t>(d.top + y) * to.pitch + d.left * bpp,
                        from.bits + static_cast<size_t>(s.top + y) * from.pitch + s.left * bpp,
                        static_cast<size_t>(d.Width()) * bpp);
        return kDdOk;
    }
    // Formats or sizes differ: nearest pixel.
    for (int y = 0; y < d.Height(); ++y) {
        const int sy = s.top + static_cast<int>(static_cast<int64_t>(y) * s.Height() / d.Height());
        for (int x = 0; x < d.Width(); ++x) {
            const int sx = s.left + static_cast<int>(static_cast<int64_t>(x) * s.Width() / d.Width());
            to.Set(d.left + x, d.top + y, from.Get(sx, sy));
        }
    }
    return kDdOk;
}

HResult DDrawSurface::Flip(DDrawSurface* target, uint32_t /*flags*/) {
    if (target || m_attached.empty()) return kDdErrInvalidParams;
    if (IsLost() != kDdOk) return kDdErrSurfaceLost;
    std::lock_guard lock(DisplayDriver::Instance().Mutex());
    // front <- first back <- ... <- last back <- old front
    for (auto it = m_attached.rbegin(); it != m_attached.rend(); ++it) m_pixels.swap((*it)->m_pixels);
    return kDdOk;
}

HResult DDrawSurface::UpdateOverlay(const Rect* src, DDrawSurface* dest, const Rect* dst, uint32_t flags,
                                    const OverlayFx* fx) {
    if (!IsOverlay()) return kDdErrNotAnOverlay;
    if (!dest || !dest->IsPrimary()) return kDdErrInvalidParams;
    std::lock_guard lock(DisplayDriver::Instance().Mutex());
    // Hiding is handled first: it wins if both flags are set, ignores the rectangles and is not
    // subject to the failure control.
    if (flags & kOverlayHide) {
        m_shown = false;
        return kDdOk;
    }
    if (!(flags & kOverlayShow)) return kDdErrInvalidParams;
    if (DisplayDriver::Instance().Controls().failUpdateOverlay) return kDdErrGeneric;
    const Rect s = src ? *src : Whole(m_width, m_height);
    const Rect d = dst ? *dst : Whole(dest->m_width, dest->m_height);
    if (!Inside(s, m_width, m_height) || !Inside(d, dest->m_width, dest->m_height))
        return kDdErrInvalidParams;
    // Stored only after every check has passed, so a refused call leaves the overlay as it was.
    m_srcRect = s;
    m_dstRect = d;
    // Decided anew on each show: without the flag or the effects record, an earlier key stops
    // applying.
    m_hasKey = (flags & kOverlayKeySrcOverride) && fx;
    if (m_hasKey) m_srcKey = fx->srcKey;
    m_shown = true;
    return kDdOk;
}

HResult DDrawSurface::GetDC(gdi::DeviceContext** dc) {
    if (!dc) return kDdErrInvalidParams;
    *dc = nullptr;
    if (m_primary) return kDdErrCantCreateDc;
    // One context at a time; ReleaseDC must come before the next GetDC.
    if (m_dc) return kDdErrDcAlreadyCreated;
    if (IsLost() != kDdOk) return kDdErrSurfaceLost;
    if (DisplayDriver::Instance().Controls().failGetDc) return kDdErrCantCreateDc;
    m_dc = gdi::DeviceContext::OnPixels(View());
    if (!m_dc) return kDdErrCantCreateDc;
    *dc = m_dc.get();
    return kDdOk;
}

HResult DDrawSurface::ReleaseDC(gdi::DeviceContext* dc) {
    // The null test matters: with no context out, m_dc.get() is null as well and would match.
    if (!dc || dc != m_dc.get()) return kDdErrInvalidParams;
    m_dc.reset();
    return kDdOk;
}

}  // namespace platform::ddraw
