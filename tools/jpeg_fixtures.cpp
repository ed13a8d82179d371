/*
 * Builds small JPEG pictures in memory with TurboJPEG and can write bytes to a file. BlockJpeg
 * does all the encoding: the solid picture is its one-block case, and the picture with a false
 * size is a 16 x 16 solid one whose header is patched afterwards. An encoding failure reaches the
 * caller as an empty vector.
 */
#include "tools/jpeg_fixtures.h"

#include <turbojpeg.h>

#include <fstream>

namespace tools {

std::vector<uint8_t> BlockJpeg(int width, int height, int cols, int rows,
                               const std::vector<uint32_t>& colours) {
    std::vector<uint8_t> rgb(static_cast<size_t>(width) * height * 3);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // Integer division maps a pixel to its block: with width 100 and cols 4, x = 30 gives
            // 120 / 100 = 1, the second column.
            const size_t block = static_cast<size_t>(y * rows / height) * cols + x * cols / width;
            // The list wraps round: the fourth block with three colours takes 3 % 3 = 0, the first
            // one. An empty list paints black.
            const uint32_t c = colours.empty() ? 0 : colours[block % colours.size()];
            uint8_t* p = rgb.data() + (static_cast<size_t>(y) * width + x) * 3;
            p[0] = static_cast<uint8_t>(c >> 16);
            p[1] = static_cast<uint8_t>(c >> 8);
            p[2] = static_cast<uint8_t>(c);
        }
    }
    tjhandle handle = tjInitCompress();
    if (!handle) return {};
    unsigned char* out = nullptr;
    unsigned long size = 0;
    std::vector<uint8_t> jpeg;
    // With out null, TurboJPEG allocates the buffer itself, so the bytes are copied before tjFree
    // releases it.
    if (tjCompress2(handle, rgb.data(), width, width * 3, height, TJPF_RGB, &out, &size, TJSAMP_444, 95, 0) ==
        0)
        jpeg.assign(out, out + size);
    tjFree(out);
    tjDestroy(handle);
    return jpeg;
}

std::vector<uint8_t> SolidJpeg(int width, int height, uint32_t rgb) {
    return BlockJpeg(width, height, 1, 1, {rgb});
}

std::vector<uint8_t> TruncatedJpeg(const std::vector<uint8_t>& jpeg) {
    // An odd size rounds down: of 1001 bytes the first 500 stay.
    return std::vector<uint8_t>(jpeg.begin(), jpeg.begin() + static_cast<long>(jpeg.size() / 2));
}

std::vector<uint8_t> NotAJpeg() {
    const std::string text = "This is a text file with a picture's name.\n";
    return std::vector<uint8_t>(text.begin(), text.end());
}

std::vector<uint8_t> JpegClaimingSize(int width, int height) {
    std::vector<uint8_t> jpeg = SolidJpeg(16, 16, 0x808080);
    // The baseline frame marker FF C0: length (2), precision (1), height (2), width (2).
    for (size_t i = 2; i + 8 < jpeg.size(); ++i) {
        if (jpeg[i] == 0xFF && jpeg[i + 1] == 0xC0) {
            // Both sizes are stored high byte first: a height of 4000 (0x0FA0) becomes 0F A0. Only
            // 16 bits fit.
            jpeg[i + 5] = static_cast<uint8_t>(height >> 8);
            jpeg[i + 6] = static_cast<uint8_t>(height);
            jpeg[i + 7] = static_cast<uint8_t>(width >> 8);
            jpeg[i + 8] = static_cast<uint8_t>(width);
            break;
        }
    }
    return jpeg;
}

bool WriteFile(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // A failed open makes the write do nothing, so this one test covers both.
    return static_cast<bool>(out);
}

}  // namespace tools
