/*
 * Holds at most one running socket channel and passes each line received to DockedPlayer::Command,
 * whose answer goes back. One mutex guards the slot that owns the channel, so starting and
 * stopping from different threads cannot interleave.
 */
#include "platform/docking/dock_control_channel.h"

#include <cstdio>
#include <mutex>

#include "platform/docking/docked_player.h"
#include "platform/os/command_line.h"
#include "platform/uiengine/console_channel.h"
#include "platform/uiengine/console_output.h"

namespace platform::docking {
namespace {

// The output comes first because the channel is built with a reference to it and must be destroyed
// before it.
struct Channel {
    uiengine::ConsoleOutput output;
    uiengine::ConsoleChannel channel{output};
};

std::mutex g_mutex;

// The channel's handler reaches the player: the player is made first, so that the channel (and its
// reader thread) goes before it at exit.
std::unique_ptr<Channel>& Slot() {
    DockedPlayer::Instance();
    static std::unique_ptr<Channel> slot;
    return slot;
}

}  // namespace

bool DockControlChannel::Start(const std::string& path, std::string* error) {
    std::lock_guard lock(g_mutex);
    // A second start succeeds without looking at path; the running channel stays on its first one.
    if (Slot()) return true;
    auto c = std::make_unique<Channel>();
    const bool ok = c->channel.StartSocket(
        path,
        [](std::string_view line) -> std::optional<std::string> {
            return DockedPlayer::Instance().Command(line);
        },
        error);
    if (!ok) return false;
    // Stored only after a successful start, so a failed one can be tried again.
    Slot() = std::move(c);
    return true;
}

void DockControlChannel::StartFromCommandLine() {
    // The first option with a value decides; failure is only printed.
    for (const auto& [name, value] : os::LoadTimeCommandLine().others) {
        if (name != "--dock-control" || value.empty()) continue;
        std::string error;
        if (!Start(value, &error)) std::fprintf(stderr, "TK58: --dock-control: %s\n", error.c_str());
        return;
    }
}

void DockControlChannel::Stop() {
    // Destroyed after the lock is released, so tearing down does not hold g_mutex.
    std::unique_ptr<Channel> c;
    {
        std::lock_guard lock(g_mutex);
        c = std::move(Slot());
    }
}

}  // namespace platform::docking
