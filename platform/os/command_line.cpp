/*
 * Parse walks the arguments, looks each one up in the program's table with Find, and lets Take
 * store the value in the field its setting names. Apply then passes the root and the ports to the
 * device path layer. At load time ParseAtLoad does both for the running program and keeps the
 * result for LoadTimeCommandLine. Faults do not stop the parse; the first one stays in error.
 */
#include "platform/os/command_line.h"

#include "platform/os/device_path.h"

namespace platform::os {
namespace {
// Function-local: the load-time parse runs before the library's namespace-scope objects exist.
CommandLine& LoadTime() {
    static CommandLine cl;
    return cl;
}

const OptionSpec* Find(OptionTable options, std::string_view name) {
    for (const OptionSpec& spec : options)
        if (spec.name == name) return &spec;
    return nullptr;
}

void Take(CommandLine& cl, const OptionSpec& spec, std::string value) {
    switch (spec.setting) {
        case PlatformSetting::DeviceRoot:
            cl.root = std::move(value);
            break;
        case PlatformSetting::PortPath: {
            // Split at the first '=', so a path may contain more of them: "A=/x=y" gives the name
            // "A" and the path "/x=y". An empty name or path is not stored.
            const auto eq = value.find('=');
            if (eq == std::string::npos || eq == 0 || eq + 1 == value.size()) {
                if (cl.error.empty() && !value.empty())
                    cl.error = std::string(spec.name) + " wants " + std::string(spec.value) + ", got '" +
                               value + "'";
            } else {
                cl.ports.emplace_back(value.substr(0, eq), value.substr(eq + 1));
            }
            break;
        }
        case PlatformSetting::ConsoleOnStdio:
            cl.console = true;
            break;
        case PlatformSetting::ConsoleSocket:
            cl.control = std::move(value);
            break;
        case PlatformSetting::None:
            cl.others.emplace_back(spec.name, std::move(value));
            break;
    }
}
}  // namespace

CommandLine CommandLine::Parse(int argc, char** argv, OptionTable options, bool strict) {
    CommandLine cl;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        const OptionSpec* spec = Find(options, arg);
        if (!spec) {
            // The loop goes on after a fault, so later options still take effect, and the empty
            // check preserves the first message.
            if (strict && cl.error.empty()) cl.error = "unknown argument '" + std::string(arg) + "'";
            continue;
        }
        std::string value;
        if (!spec->value.empty()) {
            if (i + 1 >= argc) {
                if (cl.error.empty()) cl.error = std::string(arg) + " needs " + std::string(spec->value);
                continue;
            }
            // The next argument is taken as the value whatever it looks like, even if it starts
            // with "--".
            value = argv[++i];
        }
        Take(cl, *spec, std::move(value));
    }
    return cl;
}

void CommandLine::Apply() const {
    // Root and ports are replaced as a whole: an empty root unsets the device root, and ports from
    // an earlier Apply are gone.
    SetDeviceRoot(root);
    ClearPortPaths();
    for (const auto& [name, path] : ports) SetPortPath(name, path);
}

const CommandLine& LoadTimeCommandLine() {
    return LoadTime();
}

// glibc hands argc and argv to the constructors of a shared object; this runs before the protocol
// library's own load-time step, which depends on this library.
__attribute__((constructor)) static void ParseAtLoad(int argc, char** argv) {
    // ProgramOptionTable is a weak symbol, so its address is null when no program defines it.
    if (argc <= 0 || !argv || !ProgramOptionTable) return;
    LoadTime() = CommandLine::Parse(argc, argv, ProgramOptionTable(), false);
    LoadTime().Apply();
}

}  // namespace platform::os
