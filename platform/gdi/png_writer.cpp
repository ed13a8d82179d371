/*
 * Turns packed pixels into RGB bytes, encodes them through libpng into a temporary file beside the
 * destination, and renames that file over the destination only when encoding and closing have both
 * succeeded.
 */
#include "platform/gdi/png_writer.h"

#include <png.h>

#include <cstdio>
#include <vector>

namespace platform::gdi {
namespace {

struct Writer {
    png_structp png = nullptr;
    png_infop info = nullptr;
    // Runs on each return from Encode; info is still null when its creation failed, and libpng is
    // then given no info pointer.
    ~Writer() { png_destroy_write_struct(&png, info ? &info : nullptr); }
};

// The encoding itself; libpng reports failures by longjmp, so no C++ object lives across it.
bool Encode(FILE* file, int width, int height, const std::vector<png_byte>& rgb) {
    Writer w;
    w.png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (!w.png) return false;
    w.info = png_create_info_struct(w.png);
    if (!w.info) return false;
    // An error in a libpng call below jumps back here and setjmp returns nonzero, so this must
    // stand before the first of them.
    if (setjmp(png_jmpbuf(w.png))) return false;
    png_init_io(w.png, file);
    png_set_IHDR(w.png, w.info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
                 PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_set_compression_level(w.png, 3);
    png_write_info(w.png, w.info);
    for (int y = 0; y < height; ++y) png_write_row(w.png, &rgb[static_cast<size_t>(y) * width * 3]);
    png_write_end(w.png, nullptr);
    return true;
}

}  // namespace

bool WritePng(const std::string& hostPath, int width, int height, const std::vector<uint32_t>& pixels) {
    if (hostPath.empty() || width <= 0 || height <= 0 || pixels.size() < static_cast<size_t>(width) * height)
        return false;
    std::vector<png_byte> rgb(static_cast<size_t>(width) * height * 3);
    for (size_t i = 0; i < static_cast<size_t>(width) * height; ++i) {
        // 0x00123456 becomes the bytes 12 34 56; the top byte is dropped.
        rgb[3 * i] = static_cast<png_byte>(pixels[i] >> 16);
        rgb[3 * i + 1] = static_cast<png_byte>(pixels[i] >> 8);
        rgb[3 * i + 2] = static_cast<png_byte>(pixels[i]);
    }
    const std::string tmp = hostPath + ".tmp";
    FILE* file = std::fopen(tmp.c_str(), "wb");
    if (!file) return false;
    const bool encoded = Encode(file, width, height, rgb);
    // Closing flushes the buffered bytes, so a full disk may show only here; the file is closed
    // even when encoding failed.
    const bool closed = std::fclose(file) == 0;
    if (!encoded || !closed || std::rename(tmp.c_str(), hostPath.c_str()) != 0) {
        std::remove(tmp.c_str());
        return false;
    }
    return true;
}

}  // namespace platform::gdi
