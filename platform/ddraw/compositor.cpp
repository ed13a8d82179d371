#include "platform/ddraw/compositor.h"

#include "platform/ddraw/ddraw_surface.h"
#include "platform/ddraw/display_driver.h"
#include "platform/ddraw/surface.h"
#include "platform/ddraw/video_port.h"

namespace platform::ddraw {
namespace {

// The overlay's source rectangle onto its destination rectangle of the screen (nearest pixel).
void LayOver(ComposedFrame& frame, DDrawSurface& overlay) {
    const PixelView view = overlay.View();
    if (!view.Valid()) return;
    const Rect s = overlay.OverlaySource();
    const Rect d = overlay.OverlayDest();
    if (s.Width() <= 0 || s.Height() <= 0 || d.Width() <= 0 || d.Height() <= 0) return;
    const bool keyed = overlay.HasSourceKey();
    const ColorKey key = overlay.SourceKey();
    for (int y = std::max(d.top, 0); y < std::min(d.bottom, frame.height); ++y) {
        const int sy = s.top + static_cast<int>(static_cast<int64_t>(y - d.top) * s.Height() / d.Height());
        uint32_t* out = &frame.pixels[static_cast<size_t>(y) * frame.width];
        for (int x = std::max(d.left, 0); x < std::min(d.right, frame.width); ++x) {
            const int sx = s.left + static_cast<int>(static_cast<int64_t>(x - d.left) * s.Width() / d.Width());
            const uint32_t p = view.Get(sx, sy);
            if (keyed && p >= (key.low & 0xFFFFFF) && p <= (key.high & 0xFFFFFF)) continue;
            out[x] = p;
        }
    }
}

}  // namespace

void ComposeScreen(ComposedFrame& frame) {
    const Surface& screen = PrimarySurface();
    frame.width = screen.Width();
    frame.height = screen.Height();
    frame.pixels.resize(static_cast<size_t>(frame.width) * frame.height);
    screen.ReadRows([&](int y, const uint32_t* row) {
        std::copy(row, row + frame.width, &frame.pixels[static_cast<size_t>(y) * frame.width]);
    });
    DisplayDriver::Instance().Visit([&](const std::vector<DDrawSurface*>& surfaces, const std::vector<VideoPort*>& ports) {
        for (VideoPort* port : ports) port->RenderFrame();
        for (DDrawSurface* s : surfaces)
            if (s->IsOverlay() && (s->Caps() & kSurfaceCapsVideoPort) && s->OverlayShown()) LayOver(frame, *s);
        for (DDrawSurface* s : surfaces)
            if (s->IsOverlay() && !(s->Caps() & kSurfaceCapsVideoPort) && s->OverlayShown()) LayOver(frame, *s);
    });
}

}  // namespace platform::ddraw
