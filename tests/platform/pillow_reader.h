/*
 * Runs a short Python program through the shell, which prints the size as one text line and then
 * the raw RGB bytes, and packs that stream into pixels. The picture stays 0 by 0 unless every
 * expected byte arrives.
 */
#pragma once
// Reads a picture file with Pillow (python3-pil), independently of our own readers: the pixels as
// 0x00RRGGBB, rows top-down. Empty when Pillow cannot read it.
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

struct PillowPicture {
    int width = 0;
    int height = 0;
    std::vector<uint32_t> pixels;
    uint32_t At(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
};

inline PillowPicture ReadWithPillow(const std::string& path) {
    const std::string command =
        "/usr/bin/python3 -c \"import sys; from PIL import Image; im = Image.open(sys.argv[1]); "
        "im = im.convert('RGB'); sys.stdout.write('%d %d\\n' % im.size); sys.stdout.flush(); "
        "sys.stdout.buffer.write(im.tobytes())\" '" +
        path + "' 2>/dev/null";
    PillowPicture pic;
    FILE* p = popen(command.c_str(), "r");
    if (!p) return pic;
    int w = 0, h = 0;
    // fgetc takes the one newline, since white space in the fscanf format would also swallow pixel
    // bytes such as 0x20 or 0x0A.
    if (std::fscanf(p, "%d %d", &w, &h) == 2 && std::fgetc(p) == '\n' && w > 0 && h > 0) {
        std::vector<unsigned char> rgb(static_cast<size_t>(w) * h * 3);
        if (std::fread(rgb.data(), 1, rgb.size(), p) == rgb.size()) {
            pic.width = w;
            pic.height = h;
            // Bytes 0x12, 0x34, 0x56 become 0x00123456.
            for (size_t i = 0; i < static_cast<size_t>(w) * h; ++i)
                pic.pixels.push_back(static_cast<uint32_t>(rgb[3 * i]) << 16 | rgb[3 * i + 1] << 8 |
                                     rgb[3 * i + 2]);
        }
    }
    pclose(p);
    return pic;
}
