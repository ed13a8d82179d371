/*
 * Copies screen pixels into a 24-bit DIB through one surface pointer, which stays null for an
 * unknown driver name. Both readers test that pointer first.
 */
#include "platform/ddraw/display_context.h"

#include "platform/os/utf16.h"

namespace platform::ddraw {

DisplayContext::DisplayContext(std::u16string_view driver) {
    if (os::EqualsNoCase(driver, std::u16string_view(u"DISPLAY"))) m_surface = &PrimarySurface();
}

int DisplayContext::GetDeviceCaps(int index) const {
    if (!m_surface) return 0;
    switch (index) {
        case HORZRES:
            return m_surface->Width();
        case VERTRES:
            return m_surface->Height();
        case BITSPIXEL:
            return 32;
        default:
            return 0;
    }
}

bool DisplayContext::BitBlt(DibSection& dib, int srcX, int srcY) const {
    if (!m_surface) return false;
    dib.Clear();
    const int width = dib.Width();
    const int height = dib.Height();
    // The surface's lock is held while the lambda runs and isn't recursive, so calling Pixel or
    // SetPixel on it here would deadlock; Width takes no lock.
    m_surface->ReadRows([&](int y, const uint32_t* pixels) {
        // With srcY 10 and a dib 5 rows high, surface rows 10 to 14 land in dib rows 0 to 4.
        const int row = y - srcY;
        if (row < 0 || row >= height) return;
        uint8_t* out = dib.Row(row);
        for (int x = 0; x < width; ++x) {
            const int sx = srcX + x;
            if (sx < 0 || sx >= m_surface->Width()) continue;
            const uint32_t p = pixels[sx];
            out[3 * x + 0] = static_cast<uint8_t>(p);        // blue
            out[3 * x + 1] = static_cast<uint8_t>(p >> 8);   // green
            out[3 * x + 2] = static_cast<uint8_t>(p >> 16);  // red
        }
    });
    return true;
}

}  // namespace platform::ddraw
