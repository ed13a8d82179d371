// Control lines come from a socket: any line is answered with "ok" or "error", and never crashes the
// player. No window is registered, so nothing is posted.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/docking/docked_player.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static platform::docking::DockedPlayer player;
    std::string_view text(reinterpret_cast<const char*>(data), size);
    while (!text.empty()) {
        const size_t end = text.find('\n');
        const std::string_view line = text.substr(0, end);
        if (line.rfind("dock", 0) != 0) {  // docking reads the mapped folder: not part of this target
            const std::string answer = player.Command(line);
            if (answer.rfind("ok", 0) != 0 && answer.rfind("error", 0) != 0) std::abort();
        }
        if (end == std::string_view::npos) break;
        text.remove_prefix(end + 1);
    }
    player.Reset();
    return 0;
}
