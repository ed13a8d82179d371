#pragma once
// TK58 --root DIR --port COM7:=/dev/pts/3 [--port NAME=PATH ...] [--console | --control SOCKET]
#include <string>
#include <utility>
#include <vector>

namespace platform::os {

struct CommandLine {
    std::string root;
    std::vector<std::pair<std::string, std::string>> ports;  // port name, host path
    bool console = false;
    std::string control;  // Unix socket path of the UI engine console
    std::string error;    // empty when the line was understood

    // Parses argv; with strict false unknown arguments are skipped (test runners pass their own).
    static CommandLine Parse(int argc, char** argv, bool strict);
    // Applies the device root and the port map to the platform layers.
    void Apply() const;
    static const char* Usage();
};

// The options seen when the platform library was loaded (before main), already applied: the protocol
// library attaches at load and reads its ini files from the device root given here.
const CommandLine& LoadTimeCommandLine();

}  // namespace platform::os
