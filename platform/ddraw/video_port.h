#pragma once
// The video port feeding the video overlay: its container (enumeration, connections, creation) and
// the port (formats, target surface, colour controls, start and stop). A running port shows a test
// pattern of the input the video switch selected (black while none is).
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "platform/ddraw/ddraw_types.h"

namespace platform::ddraw {

class DDrawSurface;

struct Guid {
    uint32_t data1 = 0;
    uint16_t data2 = 0;
    uint16_t data3 = 0;
    std::array<uint8_t, 8> data4{};
    bool operator==(const Guid&) const = default;
};

// The external connections with separate horizontal and vertical reference signals.
inline constexpr Guid DDVPTYPE_E_HREFH_VREFH{
    0x54F39980, 0xDA60, 0x11CF, {0x9B, 0x06, 0x00, 0xA0, 0xC9, 0x03, 0xA3, 0xB8}};
inline constexpr Guid DDVPTYPE_E_HREFH_VREFL{
    0x92783220, 0xDA60, 0x11CF, {0x9B, 0x06, 0x00, 0xA0, 0xC9, 0x03, 0xA3, 0xB8}};
inline constexpr Guid DDVPTYPE_E_HREFL_VREFH{
    0xA07A02E0, 0xDA60, 0x11CF, {0x9B, 0x06, 0x00, 0xA0, 0xC9, 0x03, 0xA3, 0xB8}};
inline constexpr Guid DDVPTYPE_E_HREFL_VREFL{
    0xE09C77E0, 0xDA60, 0x11CF, {0x9B, 0x06, 0x00, 0xA0, 0xC9, 0x03, 0xA3, 0xB8}};
// A connection without them (embedded sync), which a driver without HREF/VREF offers instead.
inline constexpr Guid DDVPTYPE_CCIR656{
    0xFCA326A0, 0xDA60, 0x11CF, {0x9B, 0x06, 0x00, 0xA0, 0xC9, 0x03, 0xA3, 0xB8}};

inline constexpr uint32_t kVideoPortCreateVideoOnly = 2;
inline constexpr uint32_t kVideoPortTargetVideo = 1;
inline constexpr uint32_t kVideoPortStartCrop = 0x04;
inline constexpr uint32_t kVideoPortStartPrescale = 0x40;

struct VideoPortCaps {
    uint32_t size = 72;
    uint32_t portId = 0;
    uint32_t maxWidth = 0;
    uint32_t maxHeight = 0;
};
struct VideoPortConnect {
    uint32_t portWidth = 16;
    Guid type;
};
struct VideoPortDesc {
    uint32_t size = 56;
    uint32_t fieldWidth = 0;
    uint32_t vbiWidth = 0;
    uint32_t fieldHeight = 0;
    uint32_t microsecondsPerField = 0;
    uint32_t pixelsPerSecond = 0;
    uint32_t portId = 0;
    VideoPortConnect connect;
};
struct VideoPixelFormat {
    bool rgb = true;
    uint32_t bits = 16;
    uint32_t redMask = 0xF800;
    uint32_t greenMask = 0x07E0;
    uint32_t blueMask = 0x001F;
    bool operator==(const VideoPixelFormat&) const = default;
    bool IsRgb565() const {
        return rgb && bits == 16 && redMask == 0xF800 && greenMask == 0x07E0 && blueMask == 0x1F;
    }
};
struct ColorControls {
    uint32_t size = 36;
    uint32_t flags = 0x1F;  // which of the values below the driver honours
    int32_t brightness = 750;
    int32_t contrast = 10000;
    int32_t hue = 0;
    int32_t saturation = 10000;
    int32_t sharpness = 5;
    int32_t gamma = 1;
    int32_t colorEnable = 1;
};
struct VideoPortInfo {
    uint32_t size = 56;
    int32_t originX = 0;
    int32_t originY = 0;
    uint32_t flags = 0;
    Rect crop;
    uint32_t prescaleWidth = 0;
    uint32_t prescaleHeight = 0;
    VideoPixelFormat input;
    uint32_t vbiHeight = 0;
};

// The colour of the test pattern at (x, y) of a width x height picture for input (0: black).
uint32_t VideoPattern(uint8_t input, int x, int y, int width, int height);

class VideoPort {
public:
    explicit VideoPort(const VideoPortDesc& desc);
    ~VideoPort();
    VideoPort(const VideoPort&) = delete;
    VideoPort& operator=(const VideoPort&) = delete;

    // *count in: room; out: formats written.
    HResult GetInputFormats(uint32_t* count, VideoPixelFormat* formats, uint32_t flags);
    HResult GetOutputFormats(const VideoPixelFormat& input, uint32_t* count, VideoPixelFormat* formats,
                             uint32_t flags);
    HResult SetTargetSurface(const std::shared_ptr<DDrawSurface>& surface, uint32_t flags);
    HResult GetColorControls(ColorControls* controls);
    HResult SetColorControls(const ColorControls& controls);
    HResult StartVideo(const VideoPortInfo& info);
    HResult StopVideo();

    bool Running() const { return m_running; }
    const ColorControls& Colors() const { return m_colors; }
    const VideoPortInfo& Info() const { return m_info; }
    const VideoPortDesc& Desc() const { return m_desc; }
    // Writes the current picture into the target's front buffer (the compositor calls it).
    void RenderFrame();

private:
    VideoPortDesc m_desc;
    std::weak_ptr<DDrawSurface> m_target;
    ColorControls m_colors;
    VideoPortInfo m_info;
    bool m_running = false;
};

class VideoPortContainer {
public:
    // f is called with each port's capabilities until it answers false.
    HResult EnumVideoPorts(const std::function<bool(const VideoPortCaps&)>& f);
    // *count in: room; out: connections written (all when connects is null).
    HResult GetVideoPortConnectInfo(uint32_t portId, uint32_t* count, VideoPortConnect* connects);
    HResult CreateVideoPort(uint32_t flags, const VideoPortDesc& desc, std::shared_ptr<VideoPort>* port);
};

}  // namespace platform::ddraw
