#pragma once
// A surface of the overlay layer: the primary (the screen), an overlay with its back buffers, or a
// plain off-screen surface, in one of two pixel formats. A flipping chain (an overlay and its back
// buffers) is lost and restored as a whole. Overlays keep their own show state, rectangles and key,
// which the compositor reads.
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "platform/ddraw/ddraw_types.h"

namespace platform::gdi {
class DeviceContext;
}

namespace platform::ddraw {

class Surface;

class DDrawSurface {
public:
    // A surface of the description's size and format; primary: the screen. Use the DirectDraw object.
    DDrawSurface(const SurfaceDesc& desc, bool primary);
    ~DDrawSurface();
    DDrawSurface(const DDrawSurface&) = delete;
    DDrawSurface& operator=(const DDrawSurface&) = delete;

    int Width() const { return m_width; }
    int Height() const { return m_height; }
    PixelFormat Format() const { return m_format; }
    uint32_t Caps() const { return m_caps; }
    bool IsPrimary() const { return m_primary != nullptr; }
    bool IsOverlay() const { return (m_caps & kSurfaceCapsOverlay) != 0; }
    size_t Bytes() const;

    // The back buffers in chain order (enumeration stops when f answers false).
    void EnumAttachedSurfaces(const std::function<bool(const std::shared_ptr<DDrawSurface>&)>& f) const;

    HResult Blt(const Rect* dst, DDrawSurface* src, const Rect* srcRect, uint32_t flags, const BltFx* fx);
    // Front and back buffers swap (with two back buffers they rotate); only on the front of a chain.
    HResult Flip(DDrawSurface* target, uint32_t flags);
    HResult UpdateOverlay(const Rect* src, DDrawSurface* dest, const Rect* dst, uint32_t flags,
                          const OverlayFx* fx);
    HResult GetDC(gdi::DeviceContext** dc);
    HResult ReleaseDC(gdi::DeviceContext* dc);
    HResult IsLost() const;
    HResult Restore();

    // Overlay state as last set by UpdateOverlay.
    bool OverlayShown() const { return m_shown; }
    Rect OverlaySource() const { return m_srcRect; }
    Rect OverlayDest() const { return m_dstRect; }
    bool HasSourceKey() const { return m_hasKey; }
    ColorKey SourceKey() const { return m_srcKey; }

    // The pixels (not for the primary, whose pixels are the screen's).
    PixelView View();
    const Surface* Screen() const { return m_primary; }

    // Test control: the chain reports lost for the next times operations (UINT32_MAX: for ever);
    // each Restore takes one off.
    void Lose(uint32_t times);

    // Chain building, by the DirectDraw object.
    void Attach(std::shared_ptr<DDrawSurface> back);

private:
    struct Chain {
        uint32_t lost = 0;
    };
    Chain& ChainState() const { return *m_chain; }

    int m_width;
    int m_height;
    PixelFormat m_format;
    uint32_t m_caps;
    size_t m_pitch;
    Surface* m_primary = nullptr;
    std::vector<uint8_t> m_pixels;
    std::vector<std::shared_ptr<DDrawSurface>> m_attached;
    std::shared_ptr<Chain> m_chain = std::make_shared<Chain>();
    std::unique_ptr<gdi::DeviceContext> m_dc;
    bool m_shown = false;
    bool m_hasKey = false;
    Rect m_srcRect;
    Rect m_dstRect;
    ColorKey m_srcKey;
};

}  // namespace platform::ddraw
