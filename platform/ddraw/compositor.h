#pragma once
// The screen as the display shows it: the primary, the video overlay where shown, then every other
// overlay where shown except its key pixels. 0x00RRGGBB, rows top-down.
#include <cstdint>
#include <vector>

namespace platform::ddraw {

struct ComposedFrame {
    int width = 0;
    int height = 0;
    std::vector<uint32_t> pixels;
};

// Composes into frame (reusing its storage).
void ComposeScreen(ComposedFrame& frame);

}  // namespace platform::ddraw
