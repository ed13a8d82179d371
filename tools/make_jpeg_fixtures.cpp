// make-jpeg-fixtures KIND PATH [ARGS]: writes one test picture.
//   solid W H RRGGBB | blocks W H COLS ROWS RRGGBB... | truncated W H RRGGBB | notjpeg | claims W H
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "tools/jpeg_fixtures.h"

// Answers 2 for too few arguments, 1 when no picture was made or written, and 0 on success. An
// unknown KIND leaves bytes empty and therefore ends as 1.
int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s solid|blocks|truncated|notjpeg|claims PATH [ARGS]\n", argv[0]);
        return 2;
    }
    const std::string kind = argv[1];
    // A missing argument counts as 0. Base 0 also accepts hexadecimal with a prefix: 0x10 is 16.
    auto num = [&](int i) { return i < argc ? std::strtol(argv[i], nullptr, 0) : 0; };
    // Base 16 needs no prefix: FF8000 is read as 0xFF8000. A missing colour is black.
    auto colour = [&](int i) {
        return i < argc ? static_cast<uint32_t>(std::strtoul(argv[i], nullptr, 16)) : 0u;
    };
    std::vector<uint8_t> bytes;
    if (kind == "solid") {
        bytes = tools::SolidJpeg(num(3), num(4), colour(5));
    } else if (kind == "blocks") {
        std::vector<uint32_t> colours;
        // Arguments 3 to 6 are W H COLS ROWS, so the colours start at 7; with none given BlockJpeg
        // gets an empty list.
        for (int i = 7; i < argc; ++i) colours.push_back(colour(i));
        bytes = tools::BlockJpeg(num(3), num(4), num(5), num(6), colours);
    } else if (kind == "truncated") {
        bytes = tools::TruncatedJpeg(tools::SolidJpeg(num(3), num(4), colour(5)));
    } else if (kind == "notjpeg") {
        bytes = tools::NotAJpeg();
    } else if (kind == "claims") {
        bytes = tools::JpegClaimingSize(num(3), num(4));
    }
    if (bytes.empty() || !tools::WriteFile(argv[2], bytes)) {
        std::fprintf(stderr, "%s: cannot make %s\n", argv[0], argv[2]);
        return 1;
    }
    return 0;
}
