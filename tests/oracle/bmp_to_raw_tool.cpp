// bmp_to_raw_tool IN OUT: the boot logo's conversion of a BMP file of the screen's size (host paths),
// for the tests that set it against another reader. Exit status: the converter's answer.
#include <cstdio>

#include "app/bootlogo/bmp_to_raw.h"
#include "platform/win/window.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: bmp_to_raw_tool IN OUT\n");
        return 64;
    }
    FILE* in = std::fopen(argv[1], "rb");
    if (!in) return kBmpToRawNoInput;
    FILE* out = std::fopen(argv[2], "wb");
    if (!out) {
        std::fclose(in);
        return kBmpToRawBadSize;
    }
    const int answer = ConvertBmpStream(in, out, platform::win::GetSystemMetrics(platform::win::SM_CXSCREEN),
                                        platform::win::GetSystemMetrics(platform::win::SM_CYSCREEN));
    std::fclose(in);
    return std::fclose(out) == 0 ? answer : kBmpToRawBadSize;
}
