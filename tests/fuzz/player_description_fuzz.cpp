// A player's description is a file on a folder anybody can write: reading it must never crash, and
// every list it gives must resolve within its own items.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/docking/player_library.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    platform::docking::PlayerLibrary library;
    std::string error;
    const bool ok = library.Parse(std::string_view(reinterpret_cast<const char*>(data), size), &error);
    if (!ok && error.rfind("line ", 0) != 0) std::abort();
    if (!ok) return 0;
    for (uint8_t category = 0; category < 11; ++category)
        for (uint8_t level = 0; level < 4; ++level) {
            platform::docking::ItemAttribute a;
            a.category = category;
            a.level = level;
            a.index = {0, 0, 0};
            const auto list = library.Resolve(a);
            if (list && !list->tracks.empty() && list->tracks.size() != list->items.size()) std::abort();
            if (list)
                for (uint32_t id : list->tracks)
                    if (id >= library.Tracks().size()) std::abort();
        }
    return 0;
}
