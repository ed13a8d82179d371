#include "platform/os/command_line.h"

#include <string_view>

#include "platform/os/device_path.h"

namespace platform::os {
namespace {
// Function-local: the load-time parse runs before the library's namespace-scope objects exist.
CommandLine& LoadTime() {
    static CommandLine cl;
    return cl;
}
}  // namespace

CommandLine CommandLine::Parse(int argc, char** argv, bool strict) {
    CommandLine cl;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        auto value = [&](const char* what) -> std::string {
            if (i + 1 >= argc) {
                if (cl.error.empty()) cl.error = std::string(arg) + " needs " + what;
                return {};
            }
            return argv[++i];
        };
        if (arg == "--root") {
            cl.root = value("a folder");
        } else if (arg == "--port") {
            const std::string spec = value("NAME=PATH");
            const auto eq = spec.find('=');
            if (eq == std::string::npos || eq == 0 || eq + 1 == spec.size()) {
                if (cl.error.empty() && !spec.empty()) cl.error = "--port wants NAME=PATH, got '" + spec + "'";
            } else {
                cl.ports.emplace_back(spec.substr(0, eq), spec.substr(eq + 1));
            }
        } else if (arg == "--console") {
            cl.console = true;
        } else if (arg == "--control") {
            cl.control = value("a socket path");
        } else if (strict && cl.error.empty()) {
            cl.error = "unknown argument '" + std::string(arg) + "'";
        }
    }
    if (strict && cl.error.empty() && cl.console && !cl.control.empty())
        cl.error = "--console and --control exclude each other";
    return cl;
}

void CommandLine::Apply() const {
    SetDeviceRoot(root);
    ClearPortPaths();
    for (const auto& [name, path] : ports) SetPortPath(name, path);
}

const char* CommandLine::Usage() {
    return "usage: TK58 --root DIR --port COM7:=PATH [--port NAME=PATH ...] [--console | --control SOCKET]";
}

const CommandLine& LoadTimeCommandLine() { return LoadTime(); }

// glibc hands argc and argv to the constructors of a shared object; this runs before the protocol
// library's own load-time step, which depends on this library.
__attribute__((constructor)) static void ParseAtLoad(int argc, char** argv) {
    if (argc <= 0 || !argv) return;
    LoadTime() = CommandLine::Parse(argc, argv, false);
    LoadTime().Apply();
}

}  // namespace platform::os
