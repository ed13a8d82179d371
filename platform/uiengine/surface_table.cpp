/*
 * Maps opaque handles to views of pixels the caller owns; a handle is a counter value in pointer
 * form that is looked up and never dereferenced, and a released number is not given out again.
 */
#include "platform/uiengine/surface_table.h"

namespace platform::uiengine {
namespace {
uintptr_t Key(SurfaceHandle surface) {
    return reinterpret_cast<uintptr_t>(surface);
}
constexpr size_t kAlphaByte = 3;
}  // namespace

SurfaceHandle SurfaceTable::Create(int32_t width, int32_t height, int32_t pitch, void* pixels) {
    // Widening to 64 bits keeps width * 4 from overflowing for a huge width; 800 pixels need a
    // pitch of at least 3200.
    if (width <= 0 || height <= 0 || !pixels || static_cast<int64_t>(pitch) < static_cast<int64_t>(width) * 4)
        return nullptr;
    const auto surface = reinterpret_cast<SurfaceHandle>(m_nextId++);
    m_surfaces[Key(surface)] = {width, height, pitch, static_cast<uint8_t*>(pixels)};
    return surface;
}

bool SurfaceTable::Release(SurfaceHandle surface) {
    return m_surfaces.erase(Key(surface)) != 0;
}

const SurfaceTable::Surface* SurfaceTable::Get(SurfaceHandle surface) const {
    const auto it = m_surfaces.find(Key(surface));
    return it == m_surfaces.end() ? nullptr : &it->second;
}

bool SurfaceTable::ReverseAlpha(SurfaceHandle surface) {
    const Surface* s = Get(surface);
    if (!s) return false;
    for (int32_t y = 0; y < s->height; ++y) {
        uint8_t* row = s->pixels + static_cast<size_t>(y) * static_cast<size_t>(s->pitch);
        for (int32_t x = 0; x < s->width; ++x) {
            uint8_t& alpha = row[static_cast<size_t>(x) * 4 + kAlphaByte];
            // Running the reversal twice restores the pixel: 40 becomes 215, then 40 again.
            alpha = static_cast<uint8_t>(255 - alpha);
        }
    }
    return true;
}

}  // namespace platform::uiengine
