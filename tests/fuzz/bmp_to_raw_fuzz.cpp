// Any file as the boot logo: the converter answers one of its codes and, when it answers 0, wrote
// exactly the screen's pixels. Input and output are files in memory.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "app/bootlogo/bmp_to_raw.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // A small screen keeps each run short; the first byte picks one of a few.
    static constexpr int32_t kScreens[][2] = {{8, 4}, {1, 1}, {33, 3}, {16, 16}};
    if (size < 1) return 0;
    const auto& screen = kScreens[data[0] % 4];
    FILE* in = fmemopen(const_cast<uint8_t*>(data + 1), size - 1, "rb");
    if (!in) return 0;
    char* raw = nullptr;
    size_t rawSize = 0;
    FILE* out = open_memstream(&raw, &rawSize);
    if (!out) {
        std::fclose(in);
        return 0;
    }
    const int answer = ConvertBmpStream(in, out, screen[0], screen[1]);
    std::fclose(in);
    std::fclose(out);
    switch (answer) {
        case kBmpToRawDone:
            if (rawSize != static_cast<size_t>(screen[0]) * screen[1] * 4) std::abort();
            break;
        case kBmpToRawNotBmp:
        case kBmpToRawBadSize:
        case kBmpToRawUnsupported:
            break;
        default:
            std::abort();
    }
    std::free(raw);
    return 0;
}
