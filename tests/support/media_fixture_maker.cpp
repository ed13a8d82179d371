// Makes the media fixtures of the end-to-end tests and of `make run`:
//   media_fixture_maker mp3 PATH TITLE SECONDS | avi PATH FRAMES | broken PATH
// Exits 0 when the file was written.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "tests/support/media_fixtures.h"

int main(int argc, char** argv) {
    const std::string kind = argc > 1 ? argv[1] : "";
    bool ok = false;
    if (kind == "mp3" && argc == 5) {
        ok = media_fixtures::MakeMp3(argv[2], argv[3], std::atof(argv[4]));
    } else if (kind == "avi" && argc == 4) {
        ok = media_fixtures::MakeAvi(argv[2], std::atoi(argv[3]));
    } else if (kind == "broken" && argc == 3) {
        ok = media_fixtures::MakeBroken(argv[2]);
    } else {
        std::fprintf(stderr, "usage: %s mp3 PATH TITLE SECONDS | avi PATH FRAMES | broken PATH\n", argv[0]);
        return 2;
    }
    return ok ? 0 : 1;
}
