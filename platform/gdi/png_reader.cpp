/*
 * Decodes PNG bytes in memory with libpng's simplified read interface and fills the caller's
 * picture only once the whole decode has succeeded.
 */
#include "platform/gdi/png_reader.h"

#include <png.h>

#include <cstring>

namespace platform::gdi {

bool DecodePng32(std::span<const uint8_t> bytes, uint64_t maxPixels, PngPicture* out) {
    if (!out || bytes.size() < 8) return false;
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size())) {
        png_image_free(&image);
        return false;
    }
    // The product is taken in 64 bits: 65536 x 65536 would wrap to 0 in 32 bits and pass the
    // limit.
    if (image.width == 0 || image.height == 0 || uint64_t{image.width} * image.height > maxPixels) {
        png_image_free(&image);
        return false;
    }
    // Set before the buffer is sized, as PNG_IMAGE_SIZE counts bytes from the format.
    image.format = PNG_FORMAT_BGRA;
    std::vector<uint8_t> pixels(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr)) {
        png_image_free(&image);
        return false;
    }
    out->width = image.width;
    out->height = image.height;
    out->pixels = std::move(pixels);
    return true;
}

}  // namespace platform::gdi
