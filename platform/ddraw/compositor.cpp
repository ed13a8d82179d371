/*
 * Builds one picture of the screen in a caller's frame. The primary's rows are copied in first;
 * then, inside the driver's visit, the video ports render and the shown overlays are laid over the
 * copy, each one covering what came before. Overlays of the same size as their destination go
 * through the row loops, which blend by mask, while scaled ones are fetched pixel by pixel.
 */
#include "platform/ddraw/compositor.h"

#include <bit>
#include <cstring>

#include "platform/ddraw/ddraw_surface.h"
#include "platform/ddraw/display_driver.h"
#include "platform/ddraw/surface.h"
#include "platform/ddraw/video_port.h"

namespace platform::ddraw {
namespace {

// One row of an overlay onto the frame, same size: key pixels leave what lies beneath. Written
// without branches so that the compiler can vectorise them.
void RowXrgb(uint32_t* __restrict out, const uint8_t* __restrict in, int count, bool keyed, uint32_t low,
             uint32_t high) {
    static_assert(std::endian::native == std::endian::little, "pixels are little-endian words in memory");
    // Tests low <= p <= high with one unsigned comparison: a p below low wraps round to a huge
    // number. With low 0x10 and high 0x12 the span is 2; p 0x11 gives 1 and matches, p 0x0F gives
    // 0xFFFFFFFF and does not.
    const uint32_t span = high - low;
    const uint32_t keyMask = keyed ? 0xFFFFFFFFu : 0u;
    for (int i = 0; i < count; ++i) {
        uint32_t p;
        std::memcpy(&p, in + 4 * static_cast<size_t>(i), 4);
        // The unused top byte must go before the key test, or a stray value there would keep a key
        // pixel from matching.
        p &= 0xFFFFFF;
        const uint32_t transparent = (p - low <= span ? 0xFFFFFFFFu : 0u) & keyMask;
        out[i] = (out[i] & transparent) | (p & ~transparent);
    }
}
void Row565(uint32_t* __restrict out, const uint8_t* __restrict in, int count, bool keyed, uint32_t low,
            uint32_t high) {
    const uint32_t span = high - low;
    const uint32_t keyMask = keyed ? 0xFFFFFFFFu : 0u;
    for (int i = 0; i < count; ++i) {
        uint16_t v;
        std::memcpy(&v, in + 2 * static_cast<size_t>(i), 2);
        // The key is compared with the widened pixel, not with the 16-bit value in memory.
        const uint32_t p = Widen565(v);
        const uint32_t transparent = (p - low <= span ? 0xFFFFFFFFu : 0u) & keyMask;
        out[i] = (out[i] & transparent) | (p & ~transparent);
    }
}

// The overlay's source rectangle onto its destination rectangle of the screen (nearest pixel when
// the sizes differ).
void LayOver(ComposedFrame& frame, DDrawSurface& overlay) {
    const PixelView view = overlay.View();
    if (!view.Valid()) return;
    const Rect s = overlay.OverlaySource();
    const Rect d = overlay.OverlayDest();
    if (s.Width() <= 0 || s.Height() <= 0 || d.Width() <= 0 || d.Height() <= 0) return;
    const bool keyed = overlay.HasSourceKey();
    const uint32_t low = overlay.SourceKey().low & 0xFFFFFF;
    const uint32_t high = overlay.SourceKey().high & 0xFFFFFF;
    const int x0 = std::max(d.left, 0), x1 = std::min(d.right, frame.width);
    if (x0 >= x1) return;
    const bool sameSize = s.Width() == d.Width() && s.Height() == d.Height();
    const int bpp = BytesPerPixel(view.format);
    for (int y = std::max(d.top, 0); y < std::min(d.bottom, frame.height); ++y) {
        // Scales in 64 bits so that the product cannot overflow. A source 240 rows high on 480
        // destination rows takes row 239 for the last one, 479 * 240 / 480, so the result stays
        // inside the source.
        const int sy = s.top + static_cast<int>(static_cast<int64_t>(y - d.top) * s.Height() / d.Height());
        uint32_t* out = &frame.pixels[static_cast<size_t>(y) * frame.width];
        if (sameSize) {
            // Starts as many source pixels in as clipping cut off the left of the destination, x0
            // - d.left.
            const uint8_t* in = view.bits + static_cast<size_t>(sy) * view.pitch +
                                static_cast<size_t>(s.left + x0 - d.left) * bpp;
            if (view.format == PixelFormat::Rgb565)
                Row565(out + x0, in, x1 - x0, keyed, low, high);
            else
                RowXrgb(out + x0, in, x1 - x0, keyed, low, high);
            continue;
        }
        for (int x = x0; x < x1; ++x) {
            const int sx =
                s.left + static_cast<int>(static_cast<int64_t>(x - d.left) * s.Width() / d.Width());
            const uint32_t p = view.Get(sx, sy);
            if (keyed && p >= low && p <= high) continue;
            out[x] = p;
        }
    }
}

}  // namespace

void ComposeScreen(ComposedFrame& frame) {
    const Surface& screen = PrimarySurface();
    frame.width = screen.Width();
    frame.height = screen.Height();
    // A reused buffer keeps its old pixels here; the rows copied next replace them.
    frame.pixels.resize(static_cast<size_t>(frame.width) * frame.height);
    screen.ReadRows([&](int y, const uint32_t* row) {
        std::copy(row, row + frame.width, &frame.pixels[static_cast<size_t>(y) * frame.width]);
    });
    DisplayDriver::Instance().Visit(
        [&](const std::vector<DDrawSurface*>& surfaces, const std::vector<VideoPort*>& ports) {
            for (VideoPort* port : ports) port->RenderFrame();
            // Two passes over the same list put the video overlays beneath the others, whatever
            // order the surfaces are listed in.
            for (DDrawSurface* s : surfaces)
                if (s->IsOverlay() && (s->Caps() & kSurfaceCapsVideoPort) && s->OverlayShown())
                    LayOver(frame, *s);
            for (DDrawSurface* s : surfaces)
                if (s->IsOverlay() && !(s->Caps() & kSurfaceCapsVideoPort) && s->OverlayShown())
                    LayOver(frame, *s);
        });
}

}  // namespace platform::ddraw
