#pragma once
// The display driver behind the overlay layer: what it can do (its test controls), the surfaces and
// video ports alive in it, and the selected video input that a running port shows. One per process.
#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <vector>

namespace platform::ddraw {

class DDrawSurface;
class VideoPort;

// Which creations fail (test control).
inline constexpr uint32_t kFailDirectDraw = 1u << 0;
inline constexpr uint32_t kFailPrimary = 1u << 1;
inline constexpr uint32_t kFailOsdOverlay = 1u << 2;  // an overlay without video port
inline constexpr uint32_t kFailVideoOverlay = 1u << 3;
inline constexpr uint32_t kFailOffscreen = 1u << 4;
inline constexpr uint32_t kFailVideoPort = 1u << 5;

struct DriverControls {
    bool overlayCapability = true;  // reports overlay support
    uint32_t failCreate = 0;        // kFail... bits
    bool failGetDc = false;
    bool failUpdateOverlay = false;  // showing an overlay fails
    bool hrefVref = true;            // the port offers the external HREF/VREF connections
    uint32_t alignment = 0;          // pixels; 0: none
    int screenWidth = 800;
    int screenHeight = 480;
};

// What the video processor routes to the video port: its channel (0 none), input mode, the mode
// word of its set-up and its picture registers. routed is false while the processor has no channel
// set up; the port then shows the input set with SetVideoInput (none: black).
struct VideoRoute {
    bool routed = false;
    uint8_t channel = 0;
    uint8_t inputMode = 0;
    uint32_t modeWord = 0;
    uint8_t brightness = 0;
    uint8_t contrast = 0;
    uint8_t saturation = 0;
    uint8_t hue = 0;
    bool operator==(const VideoRoute&) const = default;
};
// The test-pattern input a route shows: one per channel and input mode, 0 (black) without a channel.
uint8_t VideoPatternInput(const VideoRoute& route);

// GetSystemMetrics indexes.
inline constexpr int SM_CXSCREEN = 0;
inline constexpr int SM_CYSCREEN = 1;
int GetSystemMetrics(int index);

class DisplayDriver {
public:
    static DisplayDriver& Instance();

    DriverControls Controls() const;
    void SetControls(const DriverControls& controls);
    // Back to a driver that can do everything (tests call it in their tear-down).
    void ResetControls();

    // The input the video switch routes to the video port; 0: none (the port shows black).
    void SetVideoInput(uint8_t input) { m_videoInput = input; }
    uint8_t VideoInput() const { return m_videoInput; }
    void SetVideoRoute(const VideoRoute& route);
    VideoRoute Route() const;

    // Bytes held by every live surface's pixels (the primary counted at its size).
    size_t SurfaceBytes() const;
    size_t SurfaceCount() const;

    // Registration, by the objects themselves.
    void Add(DDrawSurface* surface);
    void Remove(DDrawSurface* surface);
    void Add(VideoPort* port);
    void Remove(VideoPort* port);

    // Calls f with the live surfaces and ports under the driver's lock.
    void Visit(const std::function<void(const std::vector<DDrawSurface*>&, const std::vector<VideoPort*>&)>&
                   f) const;
    std::recursive_mutex& Mutex() const { return m_mutex; }

private:
    DisplayDriver() = default;
    mutable std::recursive_mutex m_mutex;
    DriverControls m_controls;
    std::atomic<uint8_t> m_videoInput{0};
    VideoRoute m_route;  // under m_mutex
    std::vector<DDrawSurface*> m_surfaces;
    std::vector<VideoPort*> m_ports;
};

}  // namespace platform::ddraw
