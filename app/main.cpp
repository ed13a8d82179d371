// TK58: the head unit's front end. Until the start-up sequence is built, the program loads the
// protocol library (which attaches at load), checks its command line and exits cleanly.
#include <cstdio>

#include "platform/os/command_line.h"
#include "protocol/system_data.h"

int main(int argc, char** argv) {
    const auto cl = platform::os::CommandLine::Parse(argc, argv, true);
    if (!cl.error.empty()) {
        std::fprintf(stderr, "TK58: %s\n%s\n", cl.error.c_str(), platform::os::CommandLine::Usage());
        return 2;
    }
    return GetSystemDataPointer() ? 0 : 1;
}
