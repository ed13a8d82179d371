#pragma once
// The DirectDraw object of the overlay layer: capabilities, cooperative level, surface creation and
// the video port container.
#include <memory>

#include "platform/ddraw/ddraw_surface.h"
#include "platform/ddraw/video_port.h"

namespace platform::ddraw {

class DirectDraw {
public:
    HResult GetCaps(DriverCaps* caps);
    HResult SetCooperativeLevel(void* window, uint32_t level);
    // Primary (caps kCapsPrimarySurface, no size), overlays (with their back buffers attached) and
    // off-screen surfaces.
    HResult CreateSurface(const SurfaceDesc& desc, std::shared_ptr<DDrawSurface>* surface);
    HResult QueryVideoPortContainer(std::shared_ptr<VideoPortContainer>* container);
};

// No driver GUID: the display's own driver.
HResult DirectDrawCreate(const void* driverGuid, std::shared_ptr<DirectDraw>* directDraw);

}  // namespace platform::ddraw
