/*
 * Holds the process-wide state of the simulated display: its controls, the video input and route,
 * and lists of the live surfaces and ports. Surfaces and ports are listed by raw pointer and not
 * owned, so each must be removed before its memory goes. One recursive mutex guards all of this
 * except the video input, which is atomic.
 */
#include "platform/ddraw/display_driver.h"

#include <algorithm>

#include "platform/ddraw/ddraw_surface.h"

namespace platform::ddraw {

DisplayDriver& DisplayDriver::Instance() {
    static DisplayDriver* driver = new DisplayDriver;  // never destroyed: surfaces may outlive statics
    return *driver;
}

DriverControls DisplayDriver::Controls() const {
    std::lock_guard lock(m_mutex);
    return m_controls;
}

void DisplayDriver::SetControls(const DriverControls& controls) {
    std::lock_guard lock(m_mutex);
    m_controls = controls;
}

void DisplayDriver::ResetControls() {
    SetControls(DriverControls{});
    m_videoInput = 0;
}

// The bases lie two apart to leave room for the mode, and any non-zero mode counts as 1: channel 2
// with mode 1 gives 4 + 1 = 5. An unlisted channel gives 0, which is black.
uint8_t VideoPatternInput(const VideoRoute& route) {
    // Camera (channel 1, mode 1), AV input (channel 1, mode 0) and disc (channel 2) differ.
    constexpr struct {
        uint8_t channel;
        uint8_t base;
    } kChannelPatterns[] = {{1, 2}, {2, 4}, {4, 6}};
    for (const auto& c : kChannelPatterns)
        if (c.channel == route.channel) return static_cast<uint8_t>(c.base + (route.inputMode ? 1 : 0));
    return 0;
}

void DisplayDriver::SetVideoRoute(const VideoRoute& route) {
    std::lock_guard lock(m_mutex);
    m_route = route;
}

VideoRoute DisplayDriver::Route() const {
    std::lock_guard lock(m_mutex);
    return m_route;
}

size_t DisplayDriver::SurfaceBytes() const {
    std::lock_guard lock(m_mutex);
    size_t total = 0;
    for (const DDrawSurface* s : m_surfaces) total += s->Bytes();
    return total;
}

size_t DisplayDriver::SurfaceCount() const {
    std::lock_guard lock(m_mutex);
    return m_surfaces.size();
}

void DisplayDriver::Add(DDrawSurface* surface) {
    std::lock_guard lock(m_mutex);
    m_surfaces.push_back(surface);
}

// Erases every entry equal to the pointer; one that isn't listed changes nothing.
void DisplayDriver::Remove(DDrawSurface* surface) {
    std::lock_guard lock(m_mutex);
    m_surfaces.erase(std::remove(m_surfaces.begin(), m_surfaces.end(), surface), m_surfaces.end());
}

void DisplayDriver::Add(VideoPort* port) {
    std::lock_guard lock(m_mutex);
    m_ports.push_back(port);
}

void DisplayDriver::Remove(VideoPort* port) {
    std::lock_guard lock(m_mutex);
    m_ports.erase(std::remove(m_ports.begin(), m_ports.end(), port), m_ports.end());
}

// The recursive lock lets f call back into the driver, for example for Controls. It must not
// create or destroy surfaces or ports, as that would change the vectors it is walking.
void DisplayDriver::Visit(
    const std::function<void(const std::vector<DDrawSurface*>&, const std::vector<VideoPort*>&)>& f) const {
    std::lock_guard lock(m_mutex);
    f(m_surfaces, m_ports);
}

int GetSystemMetrics(int index) {
    const DriverControls c = DisplayDriver::Instance().Controls();
    if (index == SM_CXSCREEN) return c.screenWidth;
    if (index == SM_CYSCREEN) return c.screenHeight;
    return 0;
}

}  // namespace platform::ddraw
