/*
 * Simulates a video port that paints colour bars into its target surface. The container reports
 * the one port and its connections and creates it; the port then needs a target surface before
 * StartVideo, after which each RenderFrame call draws one picture. The driver's route, or its
 * plain video input when nothing is routed, chooses the pattern. The target and the running state
 * change under the driver's mutex, which RenderFrame holds for the whole frame.
 */
#include "platform/ddraw/video_port.h"

#include <cstdio>
#include <cstring>

#include "platform/ddraw/ddraw_surface.h"
#include "platform/ddraw/display_driver.h"
#include "platform/ddraw/video_label.h"

namespace platform::ddraw {
namespace {

// Colour bars, each exact in 565, their order turned by the input so that inputs differ.
constexpr uint32_t kBars[] = {0xFFFFFF, 0xFFFF00, 0x00FFFF, 0x00FF00, 0xFF00FF, 0xFF0000, 0x0000FF, 0x000000};
// Must equal the number of entries in kBars, since VideoPattern indexes the table modulo this
// count.
constexpr int kBarCount = 8;

constexpr VideoPortConnect kHrefVrefConnects[] = {{16, DDVPTYPE_E_HREFH_VREFH},
                                                  {16, DDVPTYPE_E_HREFH_VREFL},
                                                  {16, DDVPTYPE_E_HREFL_VREFH},
                                                  {16, DDVPTYPE_E_HREFL_VREFL}};
constexpr VideoPortConnect kEmbeddedConnects[] = {{8, DDVPTYPE_CCIR656}};
constexpr uint32_t kPortId = 0;
// The processor's mode word of a mirrored picture.
constexpr uint32_t kModeMirrored = 0x10001;
constexpr int kLabelScale = 4;

// Answers for a list of exactly one format. With null formats or no room nothing is copied, yet
// the count still becomes 1, so a caller can ask for the size first.
HResult CopyOut(const VideoPixelFormat& only, uint32_t* count, VideoPixelFormat* formats) {
    if (!count) return kDdErrInvalidParams;
    if (formats && *count >= 1) formats[0] = only;
    *count = 1;
    return kDdOk;
}

}  // namespace

// At width 800, x 250 falls in bar 250 * 8 / 800 = 2, and input 1 turns that to entry 3, green. In
// the lower band, from y 360 at height 480, bar 2 becomes 5 and then entry 6, blue. x must lie in
// 0 to width - 1 to keep the bar within 0 to 7. Inputs eight apart look alike, except that 0 is
// black.
uint32_t VideoPattern(uint8_t input, int x, int y, int width, int height) {
    if (input == 0 || width <= 0 || height <= 0) return 0;
    // Top three quarters colour bars; below, a band whose bars run the other way.
    int bar = x * kBarCount / width;
    if (y >= height * 3 / 4) bar = kBarCount - 1 - bar;
    return kBars[(bar + input) % kBarCount];
}

// The driver keeps this address until the destructor removes it, so the port must not move; its
// copy operations are deleted.
VideoPort::VideoPort(const VideoPortDesc& desc) : m_desc(desc) {
    DisplayDriver::Instance().Add(this);
}

VideoPort::~VideoPort() {
    DisplayDriver::Instance().Remove(this);
}

HResult VideoPort::GetInputFormats(uint32_t* count, VideoPixelFormat* formats, uint32_t) {
    return CopyOut(VideoPixelFormat{}, count, formats);
}

HResult VideoPort::GetOutputFormats(const VideoPixelFormat& input, uint32_t* count, VideoPixelFormat* formats,
                                    uint32_t) {
    if (!input.IsRgb565()) return kDdErrInvalidParams;
    return CopyOut(VideoPixelFormat{}, count, formats);
}

// A null surface detaches the target and stops the video. The port holds the target weakly, so it
// doesn't keep the surface alive.
HResult VideoPort::SetTargetSurface(const std::shared_ptr<DDrawSurface>& surface, uint32_t) {
    if (surface && (surface->Caps() & kSurfaceCapsVideoPort) == 0) return kDdErrInvalidParams;
    std::lock_guard lock(DisplayDriver::Instance().Mutex());
    m_target = surface;
    if (!surface) m_running = false;
    return kDdOk;
}

HResult VideoPort::GetColorControls(ColorControls* controls) {
    if (!controls) return kDdErrInvalidParams;
    *controls = m_colors;
    return kDdOk;
}

HResult VideoPort::SetColorControls(const ColorControls& controls) {
    m_colors = controls;
    return kDdOk;
}

// Fails when no target was set or when the target has since been destroyed, and accepts only 565
// input.
HResult VideoPort::StartVideo(const VideoPortInfo& info) {
    if (m_target.expired() || !info.input.IsRgb565()) return kDdErrInvalidParams;
    std::lock_guard lock(DisplayDriver::Instance().Mutex());
    m_info = info;
    m_running = true;
    return kDdOk;
}

HResult VideoPort::StopVideo() {
    std::lock_guard lock(DisplayDriver::Instance().Mutex());
    m_running = false;
    return kDdOk;
}

void VideoPort::RenderFrame() {
    // Route below takes this same mutex again, which works only because it is recursive.
    std::lock_guard lock(DisplayDriver::Instance().Mutex());
    // The shared pointer keeps the target alive until the frame is finished.
    const auto target = m_target.lock();
    if (!m_running || !target) return;
    const PixelView view = target->View();
    if (!view.Valid()) return;
    const VideoRoute route = DisplayDriver::Instance().Route();
    const uint8_t input = route.routed ? VideoPatternInput(route) : DisplayDriver::Instance().VideoInput();
    const bool mirrored = route.routed && route.modeWord == kModeMirrored;
    // A prescale of 0 means the full view, and a larger one is cut to it. A prescale width of 720
    // on an 800-pixel view leaves the last 80 columns untouched.
    const int w =
        std::min<int>(view.width, static_cast<int>(m_info.prescaleWidth ? m_info.prescaleWidth : view.width));
    const int h = std::min<int>(
        view.height, static_cast<int>(m_info.prescaleHeight ? m_info.prescaleHeight : view.height));
    // The pattern's rows change only where its lower band starts (see VideoPattern): draw those rows
    // and copy the others from the row above.
    const size_t rowBytes = static_cast<size_t>(w) * BytesPerPixel(view.format);
    for (int y = 0; y < h; ++y) {
        // This must be the same integer expression as the band test in VideoPattern. At h 480,
        // rows 0 and 360 are computed and the rest copied; if the two differed, the band would
        // start on the wrong row.
        if (y == 0 || y == h * 3 / 4) {
            // Mirroring swaps columns end for end, so column 0 takes the colour of column w - 1.
            for (int x = 0; x < w; ++x)
                view.Set(x, y, VideoPattern(input, mirrored ? w - 1 - x : x, y, w, h));
        } else {
            std::memcpy(view.bits + static_cast<size_t>(y) * view.pitch,
                        view.bits + static_cast<size_t>(y - 1) * view.pitch, rowBytes);
        }
    }
    // The label goes on last because the row copies would overwrite it. They also clear the
    // previous frame's label, as each row derives from one computed in this frame.
    if (!route.routed || input == 0) return;
    // The longest text, with all fields at their largest, is 37 characters, so it fits.
    char label[96];
    std::snprintf(label, sizeof label, "CH%u IN%u MW%X BR%02X CO%02X SA%02X", route.channel, route.inputMode,
                  route.modeWord, route.brightness, route.contrast, route.saturation);
    // Same pixels and pitch but the picture's size, so the label is clipped to the picture and not
    // to the whole surface.
    PixelView area = view;
    area.width = w;
    area.height = h;
    DrawVideoLabel(area, label, 8, 8, kLabelScale);
}

HResult VideoPortContainer::EnumVideoPorts(const std::function<bool(const VideoPortCaps&)>& f) {
    VideoPortCaps caps;
    caps.portId = kPortId;
    caps.maxWidth = 800;
    caps.maxHeight = 480;
    // The answer of f isn't needed, as there is no second port to go on to.
    f(caps);
    return kDdOk;
}

HResult VideoPortContainer::GetVideoPortConnectInfo(uint32_t portId, uint32_t* count,
                                                    VideoPortConnect* connects) {
    if (portId != kPortId || !count) return kDdErrInvalidParams;
    const bool hv = DisplayDriver::Instance().Controls().hrefVref;
    const VideoPortConnect* list = hv ? kHrefVrefConnects : kEmbeddedConnects;
    const uint32_t n = hv ? std::size(kHrefVrefConnects) : std::size(kEmbeddedConnects);
    // Without a connects array the count becomes the full number, 4 with HREF/VREF and 1
    // otherwise. With one, it is the number written: room for 2 of 4 gives 2.
    if (connects) {
        const uint32_t written = std::min(*count, n);
        for (uint32_t i = 0; i < written; ++i) connects[i] = list[i];
        *count = written;
    } else {
        *count = n;
    }
    return kDdOk;
}

HResult VideoPortContainer::CreateVideoPort(uint32_t flags, const VideoPortDesc& desc,
                                            std::shared_ptr<VideoPort>* port) {
    if (!port) return kDdErrInvalidParams;
    // Cleared before the checks below, so each failure after this leaves the caller with no port.
    port->reset();
    if (DisplayDriver::Instance().Controls().failCreate & kFailVideoPort) return kDdErrNoVideoPort;
    if (!(flags & kVideoPortCreateVideoOnly) || desc.portId != kPortId) return kDdErrInvalidParams;
    const Guid& t = desc.connect.type;
    const bool known = t == DDVPTYPE_E_HREFH_VREFH || t == DDVPTYPE_E_HREFH_VREFL ||
                       t == DDVPTYPE_E_HREFL_VREFH || t == DDVPTYPE_E_HREFL_VREFL || t == DDVPTYPE_CCIR656;
    if (!known) return kDdErrInvalidParams;
    *port = std::make_shared<VideoPort>(desc);
    return kDdOk;
}

}  // namespace platform::ddraw
