/*
 * Keeps one option table for both readings of the command line: the platform layer fetches it
 * through ProgramOptionTable, and CheckProgramOptions parses against the same entries, so the two
 * accept the same option names. The check stops at the first fault, with parse errors ahead of the
 * program's own rules.
 */
#include "app/program_options.h"

#include <sys/stat.h>

namespace {

using platform::os::OptionSpec;
using platform::os::PlatformSetting;

// Constant data: the platform library reads it from its load-time constructor, before this program's
// own initialisers have run.
constexpr OptionSpec kOptions[] = {
    {"--root", "a folder", PlatformSetting::DeviceRoot},
    {"--port", "NAME=PATH", PlatformSetting::PortPath},
    {"--console", "", PlatformSetting::ConsoleOnStdio},
    {"--control", "a socket path", PlatformSetting::ConsoleSocket},
    {"--dock-control", "a socket path", PlatformSetting::None},
};

}  // namespace

platform::os::OptionTable platform::os::ProgramOptionTable() {
    return kOptions;
}

const char* ProgramUsage() {
    return "usage: TK58 --root DIR --port COM7:=PATH [--port NAME=PATH ...] [--console | --control SOCKET] "
           "[--dock-control SOCKET]";
}

std::string CheckProgramOptions(int argc, char** argv) {
    const auto cl = platform::os::CommandLine::Parse(argc, argv, kOptions, true);
    if (!cl.error.empty()) return cl.error;
    if (cl.console && !cl.control.empty()) return "--console and --control exclude each other";
    if (cl.root.empty()) return "--root DIR is required";
    struct stat st {};
    // S_ISDIR looks at st only when stat succeeded. stat follows symbolic links, so a link to a
    // folder passes.
    if (stat(cl.root.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
        return "--root '" + cl.root + "' is not a folder";
    return {};
}
