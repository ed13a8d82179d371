#pragma once
// Shared drawing surfaces: views of 32-bit pixels in memory that the caller owns (a named shared
// memory block), which image elements show.
#include <cstddef>
#include <cstdint>
#include <map>

namespace platform::uiengine {

struct SurfaceObject;
using SurfaceHandle = SurfaceObject*;

class SurfaceTable {
public:
    struct Surface {
        int32_t width = 0;
        int32_t height = 0;
        int32_t pitch = 0;  // bytes per row, at least width * 4
        uint8_t* pixels = nullptr;
    };

    // Null for a non-positive size, a pitch shorter than a row, or no pixels.
    SurfaceHandle Create(int32_t width, int32_t height, int32_t pitch, void* pixels);
    bool Release(SurfaceHandle surface);
    const Surface* Get(SurfaceHandle surface) const;
    // alpha := 255 - alpha for every pixel (the top byte of each little-endian 32-bit pixel).
    bool ReverseAlpha(SurfaceHandle surface);
    void Clear() { m_surfaces.clear(); }

private:
    std::map<uintptr_t, Surface> m_surfaces;
    uintptr_t m_nextId = 1;
};

}  // namespace platform::uiengine
