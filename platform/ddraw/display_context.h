#pragma once
// A device context for reading the screen: opened on the driver "DISPLAY" it reads the primary
// surface; a test may open one on a surface of its own. Its capabilities give the width and height,
// and BitBlt copies a rectangle into a 24-bit DIB section.
#include <string_view>

#include "platform/ddraw/dib_section.h"
#include "platform/ddraw/surface.h"

namespace platform::ddraw {

// GetDeviceCaps indexes.
inline constexpr int HORZRES = 8;
inline constexpr int VERTRES = 10;
inline constexpr int BITSPIXEL = 12;

class DisplayContext {
public:
    // A context on the screen for the driver name "DISPLAY" (ASCII case ignored); any other name
    // gives a context that is not Valid().
    explicit DisplayContext(std::u16string_view driver);
    explicit DisplayContext(const Surface& surface) : m_surface(&surface) {}

    bool Valid() const { return m_surface != nullptr; }
    // HORZRES and VERTRES: the surface's width and height; BITSPIXEL: 32; 0 for other indexes and
    // on a context that is not valid.
    int GetDeviceCaps(int index) const;
    // BitBlt with SRCCOPY: the dib's size from (srcX, srcY) of the surface into the dib; source
    // pixels outside the surface give black. False on a context that is not valid.
    bool BitBlt(DibSection& dib, int srcX, int srcY) const;

private:
    const Surface* m_surface = nullptr;
};

}  // namespace platform::ddraw
