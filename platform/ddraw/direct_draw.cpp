/*
 * Creates the DirectDraw object and, through it, surfaces and the video port container, with the
 * display driver's controls deciding which creations fail. Creating a surface or the object itself
 * empties the caller's pointer before the other checks, so a failed call never leaves an older
 * object there. Each call copies the controls once and decides from that copy, so a change made
 * meanwhile can't split its decisions.
 */
#include "platform/ddraw/direct_draw.h"

#include "platform/ddraw/display_driver.h"

namespace platform::ddraw {
namespace {

constexpr int kMaxSide = 4096;
constexpr uint32_t kMaxBackBuffers = 3;

// The order decides for descriptions with several caps: an overlay that also has the video port
// bit counts as a video overlay, so kFailOsdOverlay doesn't stop it.
uint32_t FailBitFor(const SurfaceDesc& desc) {
    if (desc.caps & kSurfaceCapsPrimary) return kFailPrimary;
    if (desc.caps & kSurfaceCapsVideoPort) return kFailVideoOverlay;
    if (desc.caps & kSurfaceCapsOverlay) return kFailOsdOverlay;
    return kFailOffscreen;
}

}  // namespace

HResult DirectDrawCreate(const void* driverGuid, std::shared_ptr<DirectDraw>* directDraw) {
    if (!directDraw) return kDdErrInvalidParams;
    directDraw->reset();
    if (driverGuid) return kDdErrInvalidParams;
    if (DisplayDriver::Instance().Controls().failCreate & kFailDirectDraw) return kDdErrGeneric;
    *directDraw = std::make_shared<DirectDraw>();
    return kDdOk;
}

HResult DirectDraw::GetCaps(DriverCaps* caps) {
    if (!caps || caps->size != kCapsRecordSize) return kDdErrInvalidParams;
    const DriverControls c = DisplayDriver::Instance().Controls();
    caps->words.fill(0);
    caps->words[0] = c.overlayCapability ? kDriverCapsOverlay : 0;
    caps->words[kCapsAlignmentWord] = c.alignment;
    return kDdOk;
}

HResult DirectDraw::SetCooperativeLevel(void*, uint32_t) {
    return kDdOk;
}

HResult DirectDraw::CreateSurface(const SurfaceDesc& desc, std::shared_ptr<DDrawSurface>* surface) {
    if (!surface) return kDdErrInvalidParams;
    surface->reset();
    const DriverControls c = DisplayDriver::Instance().Controls();
    if (c.failCreate & FailBitFor(desc)) return kDdErrOutOfMemory;
    // The primary returns before the size checks, so it needs no width or height flags, and a back
    // buffer count is ignored for it.
    if (desc.caps & kSurfaceCapsPrimary) {
        *surface = std::make_shared<DDrawSurface>(desc, true);
        return kDdOk;
    }
    if (!(desc.flags & kDescWidth) || !(desc.flags & kDescHeight) || desc.width <= 0 || desc.height <= 0 ||
        desc.width > kMaxSide || desc.height > kMaxSide)
        return kDdErrInvalidParams;
    const bool overlay = desc.caps & kSurfaceCapsOverlay;
    if (overlay && !c.overlayCapability) return kDdErrNoOverlayHw;
    const uint32_t backs = (desc.flags & kDescBackBufferCount) ? desc.backBufferCount : 0;
    // Back buffers need the flip bit: a count of 2 without it is refused, while a count of 0
    // passes either way.
    if (backs > kMaxBackBuffers || (backs > 0 && !(desc.caps & kSurfaceCapsFlip))) return kDdErrInvalidParams;
    auto front = std::make_shared<DDrawSurface>(desc, false);
    SurfaceDesc backDesc = desc;
    // Back buffers share the front's description except for the overlay bit, so only the front is
    // marked as an overlay.
    backDesc.caps &= ~kSurfaceCapsOverlay;
    for (uint32_t i = 0; i < backs; ++i) front->Attach(std::make_shared<DDrawSurface>(backDesc, false));
    *surface = std::move(front);
    return kDdOk;
}

HResult DirectDraw::QueryVideoPortContainer(std::shared_ptr<VideoPortContainer>* container) {
    if (!container) return kDdErrInvalidParams;
    *container = std::make_shared<VideoPortContainer>();
    return kDdOk;
}

}  // namespace platform::ddraw
