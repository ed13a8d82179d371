// The child's window channel: one packet as it came, parsed; what parses must write back to the very
// same bytes, and the payload of a copy-data packet goes through the navigation copy-data checks.
#include <cstddef>
#include <cstdint>
#include <algorithm>
#include <cstdlib>
#include <span>

#include "app/ui/ui.h"
#include "platform/process/child_link.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::span<const uint8_t> bytes(data, size);
    const auto packet = platform::process::ParseChildPacket(bytes);
    if (!packet) return 0;
    const std::vector<uint8_t> again = platform::process::EncodeChildPacket(*packet);
    if (again.size() != size || !std::equal(again.begin(), again.end(), data)) std::abort();
    if (packet->kind == platform::process::ChildPacketKind::CopyData) {
        platform::win::COPYDATASTRUCT copy{};
        copy.dwData = packet->wParam;
        copy.cbData = static_cast<uint32_t>(packet->payload.size());
        copy.lpData = packet->payload.empty() ? nullptr : packet->payload.data();
        for (uint32_t kind : {7u, 44u, 47u, packet->wParam}) (void)UI::ValidNaviCopyData(kind, &copy);
    }
    return 0;
}
