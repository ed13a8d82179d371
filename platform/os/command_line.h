#pragma once
// A program's command line as `--name value` pairs and `--name` flags, read against the program's own
// table of options. The platform layers take their settings from it (the device root, the serial-port
// map, where the UI engine's console goes); which option carries which setting is the table's choice.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace platform::os {

// The platform setting an option's value goes to.
enum class PlatformSetting : uint8_t {
    None,            // the program's own option
    DeviceRoot,      // the folder below which the system's absolute paths live
    PortPath,        // NAME=PATH: the host device of a serial port or device of the system
    ConsoleOnStdio,  // flag: the UI engine's console on standard input and output
    ConsoleSocket,   // the Unix socket of the UI engine's console
};

// One option: `--name VALUE`, or the flag `--name` when value is empty.
struct OptionSpec {
    std::string_view name;   // with its leading "--"
    std::string_view value;  // what the value is, as errors name it ("a folder", "NAME=PATH")
    PlatformSetting setting = PlatformSetting::None;
};
using OptionTable = std::span<const OptionSpec>;

struct CommandLine {
    std::string root;
    std::vector<std::pair<std::string, std::string>> ports;  // port name, host path
    bool console = false;
    std::string control;  // Unix socket path of the UI engine console
    // Options of no platform setting, in order: name, value ("" for a flag).
    std::vector<std::pair<std::string, std::string>> others;
    std::string error;  // the first fault; empty when the line was understood

    // Reads argv against options; with strict false unknown arguments are skipped (test runners pass
    // their own).
    static CommandLine Parse(int argc, char** argv, OptionTable options, bool strict);
    // Applies the device root and the port map to the platform layers.
    void Apply() const;
};

// The table of the running program's options. A program defines it so that the platform layers read
// their settings when they are loaded, before main: the protocol library attaches at load and reads its
// ini files from the device root. Without it (a binary of no program) nothing is read at load.
OptionTable ProgramOptionTable() __attribute__((weak));

// The options seen when the platform library was loaded, already applied.
const CommandLine& LoadTimeCommandLine();

}  // namespace platform::os
