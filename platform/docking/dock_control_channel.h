#pragma once
// The docked player's control channel: a Unix socket (mode 0600, this user only) that takes the
// player's control lines (docked_player.h) and answers each with one line. It shares the UI engine
// console's socket server.
#include <memory>
#include <string>

namespace platform::docking {

class DockControlChannel {
public:
    // Starts listening at path; false with the reason when it cannot.
    static bool Start(const std::string& path, std::string* error);
    // Starts at the path of the program's `--dock-control SOCKET` option, once; nothing without it.
    static void StartFromCommandLine();
    static void Stop();
};

// Whether a player is docked (its folder mapped, existing, not undocked).
bool DockPresent();

}  // namespace platform::docking
